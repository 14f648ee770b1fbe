// Shared pieces of the engine tests: the expected text of a list of report lines, and an engine
// wired to a fake model and a buffer window.
#pragma once

#include <string>
#include <vector>

#include "fake_tool.h"
#include "report/buffer_report_window.h"
#include "report/print_model_report_module.h"

namespace enginetest {

// The report text that the given lines make: CR, LF and the line, for each.
inline std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += "\r\n" + line;
  return text;
}

struct Rig {
  fake::FakeModel model;
  report::BufferReportWindow window;
  report::PrintModelReportModule engine{model.Factory()};

  // Opens and lists; returns the warnings.
  std::vector<std::string> OpenAndList(const std::string& path = "m.cvm") {
    engine.OpenModelFile(path, window);
    return engine.LoadUseCaseList();
  }
  std::string Text() const { return std::string(window.Text().View()); }
};

}  // namespace enginetest
