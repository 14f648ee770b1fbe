#include "cli/cli_request.h"

#include <ostream>

#include "model_access/quote.h"
#include "model_tool/tool_session.h"
#include "report/buffer_report_window.h"
#include "report/print_model_report_module.h"
#include "report/report_error.h"

namespace cli {

using model_access::Quote;

std::string ReportAsLines(std::string_view reportText) {
  std::string lines;
  lines.reserve(reportText.size() + 1);
  for (std::size_t i = 0; i < reportText.size(); ++i) {
    if (reportText[i] == '\r' && i + 1 < reportText.size() && reportText[i + 1] == '\n') continue;
    lines += reportText[i];
  }
  lines += '\n';
  return lines;
}

namespace {

void PrintError(std::ostream& err, const std::string& message) {
  err << "ucparticipants-cli: error: " << message << '\n';
}

// The labels to report, checked against the list before anything is written.
bool ChooseLabels(const CliRequest& request, const report::PrintModelReportModule& engine,
                  std::vector<std::string>& chosen, std::ostream& err) {
  if (request.allUseCases) {
    chosen = engine.UseCaseLabelList();
    return true;
  }
  for (const std::string& label : request.labels) {
    if (!engine.HasUseCase(label)) {
      PrintError(err, "no use case of " + Quote(request.modelPath) + " has the label " +
                          Quote(label) + " (the list command shows the labels)");
      return false;
    }
  }
  chosen = request.labels;
  return true;
}

}  // namespace

int RunCli(const CliRequest& request, std::ostream& out, std::ostream& err) {
  report::PrintModelReportModule engine(model_tool::StandInLauncherFactory());
  report::BufferReportWindow window;
  int status = kExitOk;
  try {
    engine.OpenModelFile(request.modelPath, window);
    for (const std::string& warning : engine.LoadUseCaseList()) err << "warning: " << warning << '\n';

    if (request.command == Command::List) {
      for (const std::string& entry : window.Entries()) out << entry << '\n';
    } else {
      std::vector<std::string> labels;
      if (!ChooseLabels(request, engine, labels, err)) {
        engine.CloseModelFile();
        return kExitModelError;
      }
      try {
        for (const std::string& label : labels) engine.ReportUseCase(label);
      } catch (const report::ReportError& error) {
        // What was written before the failure is still the user's: print it, then the error.
        PrintError(err, error.what());
        status = kExitModelError;
      }
      const std::string_view text = window.Text().View();
      if (request.raw) {
        out << text;
      } else {
        out << ReportAsLines(text);
      }
    }
    engine.CloseModelFile();
  } catch (const std::exception& error) {
    PrintError(err, error.what());
    return kExitModelError;
  }
  out.flush();
  return status;
}

}  // namespace cli
