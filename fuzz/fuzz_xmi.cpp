// Fuzz target: the bytes are an XMI document (UML 2.x or 1.x), read by the XMI reader itself
// and then opened, listed and reported by the engine.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine_run.h"
#include "in_memory_tool.h"
#include "model_tool/formats/xmi/xmi_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // A directory that does not exist: hrefs to local files find nothing to read.
  fuzzing::ReportEveryUseCase(fuzzing::InMemoryLauncherFactory([bytes](const std::string& path) {
                                return model_tool::ReadXmi(bytes, path);
                              }),
                              "/nonexistent-fuzz-input/model.xmi");
  return 0;
}
