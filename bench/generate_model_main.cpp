// ucp-generate-model ELEMENTS OUTPUT [SEED]: writes a synthetic model for benchmarks, in the format
// OUTPUT's extension names: .cvm, .uml (UML 2 XMI) or .xmi (UML 1.4 XMI).
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>

#include "model_generator.h"

// Arguments are checked before the output is opened, so a wrong count or extension leaves an
// existing file untouched.
int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: ucp-generate-model ELEMENTS OUTPUT.cvm|OUTPUT.uml|OUTPUT.xmi [SEED]\n";
    return 2;
  }
  const std::string path = argv[2];
  // Without a dot, find_last_of gives npos, and npos + 1 wraps to 0: the whole path counts as the
  // extension, so "model" is refused.
  const std::string extension = path.substr(path.find_last_of('.') + 1);
  if (!bench::IsModelFormat(extension)) {
    std::cerr << "ucp-generate-model: '" << path
              << "' names no format: end it in .cvm, .uml (UML 2) or .xmi (UML 1.4)\n";
    return 2;
  }
  // Cleared so that the message below cannot show an error left by an earlier call.
  errno = 0;
  std::ofstream out(path, std::ios::binary);
  if (!out) {
    std::cerr << "ucp-generate-model: cannot write '" << path
              << "': " << (errno != 0 ? std::strerror(errno) : "the file cannot be created")
              << '\n';
    return 1;
  }
  const auto seed = argc > 3 ? static_cast<std::uint32_t>(std::stoul(argv[3])) : 1u;
  const std::uint64_t size = std::stoull(argv[1]);
  const bench::GeneratedModel model = bench::WriteModelAs(out, extension, size, seed);
  errno = 0;
  // Closing flushes the last buffered bytes, so the test after it catches failures of that flush
  // as well as of earlier writes.
  out.close();
  if (!out) {
    std::cerr << "ucp-generate-model: writing '" << path
              << "' failed: " << (errno != 0 ? std::strerror(errno) : "the stream refused it")
              << '\n';
    return 1;
  }
  std::cout << model.elements << " elements, " << model.useCases << " use cases\n";
  return 0;
}
