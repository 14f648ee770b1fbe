// Fuzz target: the bytes are a zipped model (.zargo or zipped XMI), read by the zip reader and
// then opened, listed and reported by the engine.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine_run.h"
#include "in_memory_tool.h"
#include "model_tool/formats/zip/zip_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  fuzzing::ReportEveryUseCase(fuzzing::InMemoryLauncherFactory([bytes](const std::string& path) {
                                return model_tool::ReadZippedModel(bytes, path);
                              }),
                              "/nonexistent-fuzz-input/model.zargo");
  return 0;
}
