// What the engine makes of one model file through the stand-in tool: the error of opening or
// listing it, or its use-case list and the report of the use cases asked for.
#pragma once

#include <string>
#include <vector>

namespace robustness {

struct EngineOutcome {
  std::string error;  // the ReportError of opening or listing; empty when both worked
  std::vector<std::string> labels;
  std::vector<std::string> warnings;
  std::string text;         // the report area afterwards
  std::string reportError;  // the first ReportError of a report, if any
  bool connectedAfterError = false;
};

// Opens and lists the file at path; then reports the labels at the given positions of the list
// (negative counts from the end), in that order; then closes.
EngineOutcome RunEngine(const std::string& path, const std::vector<int>& reportAt = {});

}  // namespace robustness
