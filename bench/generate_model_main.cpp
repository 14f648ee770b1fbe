// ucp-generate-model ELEMENTS OUTPUT [SEED]: writes a synthetic model for benchmarks, in the format
// OUTPUT's extension names: .cvm, .uml (UML 2 XMI) or .xmi (UML 1.4 XMI).
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>

#include "model_generator.h"
#include "model_plan.h"
#include "xmi_model_writer.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: ucp-generate-model ELEMENTS OUTPUT.cvm|OUTPUT.uml|OUTPUT.xmi [SEED]\n";
    return 2;
  }
  const std::string path = argv[2];
  const std::string extension = path.substr(path.find_last_of('.') + 1);
  if (extension != "cvm" && extension != "uml" && extension != "xmi") {
    std::cerr << "ucp-generate-model: '" << path
              << "' names no format: end it in .cvm, .uml (UML 2) or .xmi (UML 1.4)\n";
    return 2;
  }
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
  std::uint64_t elements = 0;
  std::uint64_t useCases = 0;
  if (extension == "cvm") {
    const bench::GeneratedModel model = bench::WriteModel(out, size, seed);
    elements = model.elements;
    useCases = model.useCases;
  } else {
    const bench::ModelPlan plan = bench::PlanModel(size, seed);
    elements = extension == "uml" ? bench::WriteUml2(out, plan) : bench::WriteUml14(out, plan);
    useCases = plan.useCases;
  }
  errno = 0;
  out.close();
  if (!out) {
    std::cerr << "ucp-generate-model: writing '" << path
              << "' failed: " << (errno != 0 ? std::strerror(errno) : "the stream refused it")
              << '\n';
    return 1;
  }
  std::cout << elements << " elements, " << useCases << " use cases\n";
  return 0;
}
