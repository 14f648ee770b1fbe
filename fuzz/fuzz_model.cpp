// Fuzz target: the bytes are a model file of any format the stand-in tool reads (told by
// content, as for a file on disk); the engine opens it, lists it and reports every use case.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine_run.h"
#include "in_memory_tool.h"
#include "model_tool/formats/model_loader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // A directory that does not exist: nothing a model refers to is read from the disk.
  fuzzing::ReportEveryUseCase(fuzzing::InMemoryLauncherFactory([bytes](const std::string& path) {
                                return model_tool::LoadModelText(bytes, path);
                              }),
                              "/nonexistent-fuzz-input/model.cvm");
  return 0;
}
