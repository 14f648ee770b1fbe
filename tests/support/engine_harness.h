// Runs the report engine over a model file as the window would, through the stand-in tool: open,
// list, report every use case once in list order, close. For tests of the model readers.
#pragma once

#include <string>
#include <vector>

namespace engine_harness {

struct EngineRun {
  std::vector<std::string> labels;
  std::vector<std::string> warnings;
  std::string report;  // the report area afterwards, every CR LF written as "\n"
};

EngineRun RunEngine(const std::string& path);

}  // namespace engine_harness
