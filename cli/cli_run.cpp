#include "cli/cli_request.h"

#include <algorithm>
#include <ostream>

#include "cli/atomic_file.h"
#include "cli/callers.h"
#include "cli/loose_ends.h"
#include "cli/report_formats.h"
#include "cli/structured_report.h"
#include "model_access/quote.h"
#include "model_tool/formats/cvm/cvm_writer.h"
#include "model_tool/formats/xmi/load_notes.h"
#include "model_tool/server/opened_model.h"
#include "model_tool/server/tool_session.h"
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

// A failure that ends the run with status 1 after its message.
struct RunFailure {
  std::string message;
};

// One run's connection to the tool: the engine, the window it writes to, and the launcher it
// was given, kept so that the driver can reach the opened model's graph and the reader's notes.
class Session {
 public:
  explicit Session(report::ReportObserver* observer)
      : engine_([this, standIn = model_tool::StandInLauncherFactory()] {
          launcher_ = standIn();
          return launcher_;
        }) {
    engine_.SetObserver(observer);
  }

  void Open(const std::string& path) {
    engine_.OpenModelFile(path, window_);
    auto application =
        std::dynamic_pointer_cast<model_tool::ToolApplication>(launcher_->GetApplication());
    model_ = application ? application->LastOpenedModel() : nullptr;
    if (!model_) throw RunFailure{"the tool keeps no model for " + Quote(path)};
  }

  // Closes the model after a failure; a second failure would add nothing the user can act on.
  void CloseQuietly() noexcept {
    try {
      engine_.CloseModelFile();
    } catch (...) {
    }
  }

  report::PrintModelReportModule& Engine() { return engine_; }
  const report::BufferReportWindow& Window() const { return window_; }
  const model_tool::OpenedModel& Model() const { return *model_; }

 private:
  std::shared_ptr<model_access::Launcher> launcher_;
  report::PrintModelReportModule engine_;
  report::BufferReportWindow window_;
  std::shared_ptr<model_tool::OpenedModel> model_;
};

void PrintNotes(const std::vector<model_tool::LoadNote>& notes, bool verbose, std::ostream& err) {
  if (notes.empty()) return;
  if (!verbose) {
    err << model_tool::NotesWarning(notes) << '\n';
    return;
  }
  err << "warning: " << model_tool::SummarizeNotes(notes) << '\n';
  for (const model_tool::LoadNote& note : notes) err << "note: " << model_tool::FormatNote(note) << '\n';
}

// The labels to work on: the given ones, each checked against the list before anything is
// written, or every listed one when none is given and all is set.
std::vector<std::string> ChooseLabels(const CliRequest& request,
                                      const report::PrintModelReportModule& engine, bool all) {
  if (all) {
    const std::vector<std::string_view>& listed = engine.UseCaseLabelList();
    return {listed.begin(), listed.end()};
  }
  for (const std::string& label : request.labels) {
    if (!engine.HasUseCase(label))
      throw RunFailure{"no use case of " + Quote(request.modelPath) + " has the label " +
                       Quote(label) + " (the list command shows the labels)"};
  }
  return request.labels;
}

// The operation named by an Id, or else by a qualified name that exactly one element listed
// as some classifier's operation has.
ElementSummary ResolveOperation(const model_tool::OpenedModel& model, const std::string& name) {
  const model_tool::ModelGraph& graph = model.Graph();
  if (graph.FindById(name)) return SummarizeElement(model.FindElementById(name));
  std::vector<model_tool::ElementIndex> operations;
  for (model_tool::ElementIndex i = 0; i < graph.Size(); ++i) {
    for (model_tool::ElementIndex item : graph.List(i, model_tool::ListKind::Operations)) {
      if (graph.QualifiedName(item) != name) continue;
      if (std::find(operations.begin(), operations.end(), item) == operations.end())
        operations.push_back(item);
    }
  }
  if (operations.empty())
    throw RunFailure{"no element of " + Quote(model.Path()) + " has the Id " + Quote(name) +
                     ", and no operation has it as qualified name"};
  if (operations.size() > 1) {
    std::string ids;
    for (model_tool::ElementIndex index : operations)
      ids += (ids.empty() ? "" : ", ") + Quote(graph.Data(index).id);
    throw RunFailure{"the qualified name " + Quote(name) + " names " +
                     std::to_string(operations.size()) + " operations (Ids " + ids +
                     "); give one of their Ids"};
  }
  return SummarizeElement(model.FindElementById(std::string(graph.Data(operations.front()).id)));
}

std::string ListOutput(const report::BufferReportWindow& window) {
  std::string output;
  for (const std::string& entry : window.Entries()) output += entry + '\n';
  return output;
}

std::string FormatReport(Format format, const StructuredReport& report) {
  switch (format) {
    case Format::Json: return ReportJson(report);
    case Format::Markdown: return ReportMarkdown(report);
    case Format::Csv: return ReportCsv(report);
    case Format::Text: break;
  }
  return {};
}

// Runs the command on the open session; returns what goes to the output.
std::string RunCommand(const CliRequest& request, Session& session, const ReportCollector& collector,
                       int& status, std::ostream& err) {
  report::PrintModelReportModule& engine = session.Engine();
  switch (request.command) {
    case Command::List:
      return ListOutput(session.Window());

    case Command::Report: {
      const std::vector<std::string> labels = ChooseLabels(request, engine, request.allUseCases);
      try {
        for (const std::string& label : labels) engine.ReportUseCase(label);
      } catch (const report::ReportError& error) {
        // What was written before the failure is still the user's: the text shows it. A
        // structured document would be incomplete, so none is written.
        PrintError(err, error.what());
        status = kExitModelError;
        if (request.format != Format::Text) return {};
      }
      if (request.format != Format::Text) return FormatReport(request.format, collector.Report());
      const std::string_view text = session.Window().Text().View();
      return request.raw ? std::string(text) : ReportAsLines(text);
    }

    case Command::LooseEnds: {
      const std::vector<std::string> labels = ChooseLabels(request, engine, request.labels.empty());
      const LooseEndsReport report = FindLooseEnds(engine, session.Model(), labels,
                                                   session.Model().Graph().Notes());
      return request.format == Format::Json ? LooseEndsJson(report) : LooseEndsText(report);
    }

    case Command::Callers: {
      CallersReport callers{session.Model().Name(),
                            ResolveOperation(session.Model(), request.operation), {}};
      for (std::string_view label : engine.UseCaseLabelList()) {
        const std::string id = engine.UseCaseIdOf(label);
        model_access::ObjectPtr useCase = session.Model().FindElementById(id);
        std::vector<CallSite> calls = FindCalls(useCase, callers.operation.id);
        if (calls.empty()) continue;
        callers.useCases.push_back({std::string(label), id,
                                    SummarizeElement(useCase).qualifiedName, std::move(calls), {}});
        engine.ReportUseCase(label);  // the collector hears under which participants it stands
      }
      AddReportedUnder(callers, collector.Report());
      return request.format == Format::Json ? CallersJson(callers) : CallersText(callers);
    }

    case Command::Convert: {
      const std::string text = model_tool::WriteCvm(session.Model().Graph());
      if (std::string failure = WriteFileAtomically(request.outputPath, text); !failure.empty())
        throw RunFailure{failure};
      return {};
    }
  }
  return {};
}

}  // namespace

int RunCli(const CliRequest& request, std::ostream& out, std::ostream& err) {
  ReportCollector collector;
  const bool structured = request.command == Command::Callers ||
                          (request.command == Command::Report && request.format != Format::Text);
  // The plain text report leaves the observer unset, so the engine asks the tool exactly what
  // it always asks.
  Session session(structured ? &collector : nullptr);
  int status = kExitOk;
  std::string output;
  try {
    session.Open(request.modelPath);
    PrintNotes(session.Model().Graph().Notes(), request.verbose, err);
    for (const std::string& warning : session.Engine().LoadUseCaseList())
      err << "warning: " << warning << '\n';
    output = RunCommand(request, session, collector, status, err);
    session.Engine().CloseModelFile();
  } catch (const RunFailure& failure) {
    PrintError(err, failure.message);
    session.CloseQuietly();
    return kExitModelError;
  } catch (const std::exception& error) {
    PrintError(err, error.what());
    session.CloseQuietly();
    return kExitModelError;
  }

  if (request.command == Command::Convert) return status;
  if (request.outputPath.empty()) {
    out << output;
    out.flush();
    return status;
  }
  // A file is written whole or not at all: never after a failure.
  if (status != kExitOk) return status;
  if (std::string failure = WriteFileAtomically(request.outputPath, output); !failure.empty()) {
    PrintError(err, failure);
    return kExitModelError;
  }
  return status;
}

}  // namespace cli
