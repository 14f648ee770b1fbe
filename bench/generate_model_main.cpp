// ucp-generate-model ELEMENTS OUTPUT.cvm [SEED]: writes a synthetic model for benchmarks.
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include "model_generator.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: ucp-generate-model ELEMENTS OUTPUT.cvm [SEED]\n";
    return 2;
  }
  std::ofstream out(argv[2], std::ios::binary);
  if (!out) {
    std::cerr << "ucp-generate-model: cannot write '" << argv[2] << "'\n";
    return 1;
  }
  const auto seed = argc > 3 ? static_cast<std::uint32_t>(std::stoul(argv[3])) : 1u;
  const bench::GeneratedModel model = bench::WriteModel(out, std::stoull(argv[1]), seed);
  out.close();
  if (!out) {
    std::cerr << "ucp-generate-model: writing '" << argv[2] << "' failed\n";
    return 1;
  }
  std::cout << model.elements << " elements, " << model.useCases << " use cases\n";
  return 0;
}
