// The command line run on a request: the session with the tool, each command, and the output
// written whole or not at all.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <ostream>
#include <unordered_set>

#include "analysis/callers.h"
#include "analysis/link_by_name.h"
#include "analysis/loose_ends.h"
#include "analysis/report_formats.h"
#include "analysis/structured_report.h"
#include "analysis/use_case_list.h"
#include "cli/cli_request.h"
#include "cli/edit_distance.h"
#include "cli/name_lookup.h"
#include "cli/output_file.h"
#include "cli/output_spool.h"
#include "diagram/call_order.h"
#include "diagram/dot_diagram.h"
#include "diagram/mermaid_diagram.h"
#include "diagram/svg_layout.h"
#include "model_access/quote.h"
#include "model_tool/stand_in_tool.h"
#include "report/buffer_report_window.h"
#include "report/print_model_report_module.h"
#include "report/report_error.h"
#include "report/report_in_processes.h"
#include "report/runs_in_processes.h"
#include "site/html_site.h"
#include "site/site_directory.h"

namespace cli {

using namespace analysis;
using model_access::Quote;

std::string ReportAsLines(std::string_view reportText) {
  std::string lines;
  lines.reserve(reportText.size() + 1);
  // Runs between CR LF pairs are copied whole: a report is megabytes of short lines.
  for (std::size_t from = 0; from < reportText.size();) {
    std::size_t pair = reportText.find("\r\n", from);
    if (pair == std::string_view::npos) pair = reportText.size();
    lines.append(reportText.substr(from, pair - from));
    from = pair + 1;  // the LF stays
  }
  lines += '\n';
  return lines;
}

std::string ReportAsTerminalLines(std::string_view reportText) {
  std::string lines;
  lines.reserve(reportText.size() + 1);
  for (std::size_t i = 0; i < reportText.size(); ++i) {
    if (reportText[i] == '\r' && i + 1 < reportText.size() && reportText[i + 1] == '\n') {
      lines += '\n';
      ++i;
      continue;
    }
    lines += model_access::EscapeControls(reportText.substr(i, 1));
  }
  lines += '\n';
  return lines;
}

namespace {

void PrintError(std::ostream& err, const std::string& message) {
  err << "ucparticipants-cli: error: " << message << '\n';
}

// A failure at a line of a file is printed as editors and build logs find it:
// "FILE:LINE:COLUMN: error: MESSAGE" (the column left out when not known).
void PrintFailure(std::ostream& err, const std::exception& error) {
  const auto* failure = dynamic_cast<const report::ReportError*>(&error);
  if (failure == nullptr || !failure->Location() || failure->Location()->line <= 0) {
    PrintError(err, error.what());
    return;
  }
  const model_access::FileLocation& at = *failure->Location();
  err << at.file << ':' << at.line;
  if (at.column > 0) err << ':' << at.column;
  err << ": error: " << failure->Unlocated() << '\n';
}

// A failure that ends the run with status 1 after its message.
struct RunFailure {
  std::string message;
};

// One run's connection to the tool: the engine, the window it writes to, and the tool whose
// launchers it was given, which answers what the driver asks of the opened model.
class Session {
 public:
  // With linkByName, the engine sees the model through the links of this run (see
  // analysis/link_by_name.h), which Link fills once the use cases are listed.
  Session(report::ReportObserver* observer, bool linkByName, model_tool::ToolOptions options)
      : tool_(options),
        links_(linkByName ? std::make_shared<NameLinks>() : nullptr),
        engine_(links_ ? LinkingLauncherFactory(tool_.LauncherFactory(), links_)
                       : tool_.LauncherFactory()) {
    engine_.SetObserver(observer);
  }

  void Open(const std::string& path) { engine_.OpenModelFile(path, window_); }

  // Links the behaviours that no use case owns to their namesakes, when asked to.
  void Link() {
    if (links_) links_->LinkUnowned(FindUnownedBehaviours(engine_, tool_.Model()), engine_);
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
  // Reports the use cases of labels in turn into the window, the plain text of many shared
  // among processes: only the text comes back from them, nothing an observer would hear.
  void ReportText(const std::vector<std::string>& labels) {
    const std::vector<std::string_view> views(labels.begin(), labels.end());
    report::ReportUseCasesInProcesses(engine_, views, window_, report::ProcessesFor(views.size()));
  }
  const model_tool::StandInTool& Tool() const { return tool_; }
  // The model as the engine sees it: with the links of this run, if any.
  const model_access::ModelDocument& Model() const {
    // The engine holds the linked document while the model is open.
    if (links_)
      if (const auto linked = links_->Document()) return *linked;
    return tool_.Model();
  }
  const NameLinks* Links() const { return links_.get(); }

 private:
  model_tool::StandInTool tool_;
  std::shared_ptr<NameLinks> links_;
  report::PrintModelReportModule engine_;
  report::BufferReportWindow window_;
};

void PrintNotes(const model_tool::StandInTool& tool, bool verbose, std::ostream& err) {
  const std::vector<model_tool::LoadNote>& notes = tool.ReaderNotes();
  if (notes.empty()) return;
  if (!verbose) {
    err << tool.NotesWarning() << '\n';
    return;
  }
  err << "warning: " << tool.NotesSummary() << '\n';
  for (const model_tool::LoadNote& note : notes)
    err << "note: " << model_tool::StandInTool::NoteLine(note) << '\n';
}

// The most candidates an ambiguity message lists, and the most "did you mean" suggestions.
constexpr std::size_t kCandidatesShown = 10;
constexpr std::size_t kSuggestions = 3;

// The forms a person may type, quoted, the first few of them and then how many more.
std::string Candidates(const NameIndex& index, const std::vector<std::size_t>& items) {
  std::vector<std::string> typable;
  for (std::size_t i = 0; i < items.size() && i < kCandidatesShown; ++i)
    typable.push_back(index.Typable(items[i]));
  std::string text = QuotedAlternatives(typable);
  if (items.size() > kCandidatesShown)
    text += " (and " + std::to_string(items.size() - kCandidatesShown) + " more)";
  return text;
}

std::string DidYouMean(const std::vector<std::string>& suggestions) {
  return "; did you mean " + QuotedAlternatives(suggestions) + "?";
}

// The listed use cases, each in every form a person may name it.
std::vector<Nameable> ListedUseCaseNames(const report::PrintModelReportModule& engine,
                                         const model_access::ModelDocument& model) {
  std::vector<Nameable> items;
  for (ListedUseCase& listed : ListedUseCases(engine, model))
    items.push_back({std::move(listed.label), std::move(listed.id), std::move(listed.qualifiedName),
                     std::move(listed.name)});
  return items;
}

// The label of the use case typed names (see NameIndex::Find); the index is made the first time
// a name is not a label, since most runs give labels as the list command prints them.
std::string LabelNamed(const std::string& typed, const CliRequest& request,
                       const report::PrintModelReportModule& engine,
                       const model_access::ModelDocument& model, std::optional<NameIndex>& index) {
  if (engine.HasUseCase(typed)) return typed;
  if (!index) index.emplace(ListedUseCaseNames(engine, model));
  const std::vector<std::size_t> found = index->Find(typed);
  if (found.size() == 1) return index->Item(found.front()).label;
  if (found.size() > 1)
    throw RunFailure{"the name " + Quote(typed) + " names " + std::to_string(found.size()) +
                     " use cases of " + Quote(request.modelPath) + "; give one of " +
                     Candidates(*index, found)};
  const std::vector<std::string> near = index->Suggestions(typed, kSuggestions);
  throw RunFailure{"no use case of " + Quote(request.modelPath) + " has the label " + Quote(typed) +
                   (near.empty() ? " (the list command shows the labels)" : DidYouMean(near))};
}

// The labels to work on: the use cases the given names name, each found before anything is
// written, or every listed one when none is given and all is set.
std::vector<std::string> ChooseLabels(const CliRequest& request,
                                      const report::PrintModelReportModule& engine,
                                      const model_access::ModelDocument& model, bool all) {
  if (all) {
    const std::vector<std::string_view>& listed = engine.UseCaseLabelList();
    return {listed.begin(), listed.end()};
  }
  std::optional<NameIndex> index;
  std::vector<std::string> labels;
  for (const std::string& typed : request.labels)
    labels.push_back(LabelNamed(typed, request, engine, model, index));
  return labels;
}

// The operation named by an Id, or else by a qualified name that exactly one element listed
// as some classifier's operation has, or else by the plain name of exactly one of them.
ElementSummary ResolveOperation(const model_tool::StandInTool& tool, const std::string& name) {
  try {
    return SummarizeElement(tool.Model().FindElementById(name));
  } catch (const model_access::ToolError&) {
    // No element has that Id: the name may be a qualified one.
  }
  const std::vector<std::string> ids = tool.OperationIdsNamed(name);
  if (ids.size() > 1) {
    std::string quoted;
    for (const std::string& id : ids) quoted += (quoted.empty() ? "" : ", ") + Quote(id);
    throw RunFailure{"the qualified name " + Quote(name) + " names " + std::to_string(ids.size()) +
                     " operations (Ids " + quoted + "); give one of their Ids"};
  }
  if (ids.size() == 1) return SummarizeElement(tool.Model().FindElementById(ids.front()));
  std::vector<Nameable> operations;
  for (model_tool::StandInTool::NamedOperation& operation : tool.Operations())
    operations.push_back({{},
                          std::move(operation.id),
                          std::move(operation.qualifiedName),
                          std::move(operation.name)});
  const NameIndex index(std::move(operations));
  const std::vector<std::size_t> found = index.Find(name);
  if (found.size() == 1)
    return SummarizeElement(tool.Model().FindElementById(index.Item(found.front()).id));
  if (found.size() > 1)
    throw RunFailure{"the name " + Quote(name) + " names " + std::to_string(found.size()) +
                     " operations of " + Quote(tool.ModelPath()) + "; give one of " +
                     Candidates(index, found)};
  const std::vector<std::string> near = index.Suggestions(name, kSuggestions);
  throw RunFailure{"no element of " + Quote(tool.ModelPath()) + " has the Id " + Quote(name) +
                   ", and no operation has it as qualified name" +
                   (near.empty() ? "" : DidYouMean(near))};
}

// The use cases left out of the list: the first few, then how many more, so that a model with
// a million shared labels does not bury the terminal.
void PrintListWarnings(const std::vector<std::string>& warnings, std::ostream& err) {
  constexpr std::size_t kShown = 10;
  for (std::size_t i = 0; i < warnings.size() && i < kShown; ++i)
    err << "warning: " << warnings[i] << '\n';
  if (warnings.size() > kShown)
    err << "warning: " << warnings.size() - kShown
        << " more use cases are left out of the list for the same reason; see loose-ends\n";
}

// The output must not replace the model, nor any file the model was read from.
void RefuseOutputOntoTheModel(const CliRequest& request, const model_tool::StandInTool& tool) {
  if (request.outputPath.empty()) return;
  const std::string refusal = "cannot write " + Quote(request.outputPath) + ": it is ";
  if (IsSameFile(request.outputPath, request.modelPath))
    throw RunFailure{refusal + "the model file " + Quote(request.modelPath) +
                     " itself; give another output path"};
  for (const std::string& read : tool.ReferencedFiles())
    if (IsSameFile(request.outputPath, read))
      throw RunFailure{refusal + Quote(read) + ", a file the model is read from; give another " +
                       "output path"};
}

std::vector<ReaderNote> ReaderNotes(const model_tool::StandInTool& tool) {
  std::vector<ReaderNote> notes;
  for (const model_tool::LoadNote& note : tool.ReaderNotes())
    notes.push_back({note.category, note.id, note.detail});
  return notes;
}

std::vector<UnsignedMessageNote> UnsignedMessages(const model_tool::StandInTool& tool) {
  std::vector<UnsignedMessageNote> messages;
  for (const model_tool::UnsignedMessage& message : tool.UnsignedMessages())
    messages.push_back({message.messageId, message.actionId, message.messageName,
                        message.receiverName, message.sameNamedOperations,
                        message.sameNamedOperationIds, message.boundByName});
  return messages;
}

// The messages and steps whose calls this run matched by name, for the report to mark.
std::unordered_set<std::string> BoundByName(const model_tool::StandInTool& tool) {
  std::unordered_set<std::string> ids;
  for (const model_tool::UnsignedMessage& message : tool.UnsignedMessages())
    if (message.boundByName) ids.insert({message.messageId, message.actionId});
  return ids;
}

// One label per line; for a terminal, control characters in a label are escaped, so that a label
// that holds a line break stays on its line and a model cannot drive the terminal. With
// nullTerminated, every label as it is, ended by NUL, for xargs -0 and the like.
std::string ListOutput(const report::BufferReportWindow& window, bool toTerminal,
                       bool nullTerminated) {
  std::string output;
  for (const std::string& entry : window.Entries()) {
    if (nullTerminated)
      output += entry + '\0';
    else
      output += (toTerminal ? model_access::EscapeControls(entry) : entry) + '\n';
  }
  return output;
}

// A diagram of the whole report: Mermaid, or the DOT or SVG of its one use case.
std::string DiagramOutput(Format format, const StructuredReport& report,
                          const diagram::CallOrder& order) {
  if (format == Format::Mermaid) return diagram::ReportMermaid(report, order);
  // The command line gives these formats exactly one use case.
  const diagram::DotGraph graph = diagram::UseCaseGraph(report.useCases.at(0), order);
  if (format == Format::Dot) return diagram::DotText(graph);
  diagram::SvgResult svg = diagram::LayOutAsSvg(graph);
  if (!svg.error.empty()) throw RunFailure{"cannot draw the diagram: " + svg.error};
  return std::move(svg.svg);
}

// The renderer of a structured format written a use case at a time; none for the text and for
// the diagrams, which are drawn from the whole report.
std::unique_ptr<ReportRenderer> RendererOf(Format format) {
  switch (format) {
    case Format::Json: return JsonRenderer();
    case Format::Markdown: return MarkdownRenderer();
    case Format::Csv: return CsvRenderer();
    case Format::Mermaid:
    case Format::Dot:
    case Format::Svg:
    case Format::Text: break;
  }
  return nullptr;
}

bool DrawsDiagrams(const CliRequest& request) {
  return request.command == Command::Html ||
         (request.command == Command::Report &&
          (request.format == Format::Dot || request.format == Format::Svg ||
           request.format == Format::Mermaid));
}

// Reports every listed use case and writes the site of them into the output directory.
void WriteSite(const CliRequest& request, Session& session, ReportCollector& collector,
               const diagram::CallOrder& order, bool leaveBuilder) {
  report::PrintModelReportModule& engine = session.Engine();
  const std::vector<std::string> labels = ChooseLabels(request, engine, session.Model(), true);
  // Each use case is taken from the collector as it is finished, handed to the site and dropped:
  // the site keeps what its other pages show of it.
  std::vector<UseCaseEntry> reported;
  struct SinkDropped {
    ReportCollector& collector;
    ~SinkDropped() { collector.SetUseCaseSink(nullptr); }
  } sinkDropped{collector};
  collector.SetUseCaseSink([&](UseCaseEntry& useCase) {
    if (session.Links()) AddLinkedBehaviours(useCase, *session.Links());
    reported.push_back(std::move(useCase));
  });
  const std::vector<UnsignedMessageNote> unsignedMessages = UnsignedMessages(session.Tool());
  // The site's pages show each use case's loose ends only, found by each layout process for its
  // share of the labels; the model's own would be looked for in every process, and shown by none.
  const site::ShareLooseEnds looseEnds = [&](std::size_t first, std::size_t stride) {
    std::vector<std::string> share;
    for (std::size_t l = first; l < labels.size(); l += stride) share.push_back(labels[l]);
    return LooseEndsReport{session.Model().Name(),
                           {},
                           FindUseCaseLooseEnds(engine, session.Model(), share, &unsignedMessages)};
  };
  // Laying out a diagram takes milliseconds: a large model's are shared among the cores, laid
  // out while the report goes on.
  constexpr std::size_t kUseCasesPerProcess = 100;
  const unsigned processes = static_cast<unsigned>(
      std::clamp<std::size_t>(labels.size() / kUseCasesPerProcess, 1, report::UsableCores()));
  // A site is whole or not written: a failure of the report leaves nothing behind.
  const std::string failure = site::WriteSiteDirectory(
      request.outputPath, request.replaceOutput, [&](const site::SiteSink& sink) {
        auto builder = std::make_unique<site::SiteBuilder>(collector.Report().modelName, order,
                                                           sink, processes, looseEnds);
        for (std::size_t l = 0; l < labels.size(); ++l) {
          engine.ReportUseCase(labels[l]);
          for (const UseCaseEntry& useCase : reported) builder->Add(useCase, l);
          reported.clear();
        }
        collector.SetUseCaseSink(nullptr);
        builder->Finish();
        // Finished, it holds what the pages showed of every use case, left like the model to the
        // process's end: freeing it takes a while.
        if (leaveBuilder) static_cast<void>(builder.release());
      });
  if (!failure.empty()) throw RunFailure{failure};
}

// Reports the use cases of labels in a structured form into output, each rendered as it is
// finished. Many are shared among processes, each rendering its run into a file of its own that
// output takes in as it is: the parts of a large document are never copied.
void ReportRendered(const std::vector<std::string>& labels, Format format, Session& session,
                    ReportCollector& collector, ReportRenderer& renderer, OutputSpool& output) {
  report::PrintModelReportModule& engine = session.Engine();
  const std::string modelName = collector.Report().modelName;
  // The collector hands each use case to into, and what it renders to write.
  auto renderWith = [&](ReportRenderer& into, std::function<void(const std::string&)> write) {
    collector.SetUseCaseSink([&session, &into, write = std::move(write)](UseCaseEntry& useCase) {
      if (session.Links()) AddLinkedBehaviours(useCase, *session.Links());
      write(into.UseCase(useCase));
    });
  };
  auto report = [&](std::size_t begin, std::size_t end) {
    for (std::size_t l = begin; l < end; ++l) engine.ReportUseCase(labels[l]);
  };
  output.Append(renderer.Begin(modelName));
  renderWith(renderer, [&output](const std::string& piece) { output.Append(piece); });
  report::DoInProcesses(
      labels.size(), report::ProcessesFor(labels.size()),
      {.makeFile = [] { return OutputSpool::MakeFile(); },
       .inProcess =
           [&](std::size_t begin, std::size_t end, int file) {
             const std::unique_ptr<ReportRenderer> resumed = RendererOf(format);
             resumed->ResumeAfter(modelName, begin);
             bool written = true;
             renderWith(*resumed, [&written, file](const std::string& piece) {
               written = written && WriteWhole(file, piece);
             });
             report(begin, end);
             return written;
           },
       // A file the output cannot take in makes its failure, told once the report is done.
       .take =
           [&output](int file) {
             output.AppendFile(::dup(file));
             return true;
           },
       .here = report});
}

// Runs the command on the open session, adding what goes to the output to output.
void RunCommand(const CliRequest& request, Session& session, ReportCollector& collector,
                const diagram::CallOrder& order, OutputSpool& output, int& status,
                std::ostream& err, bool leaveModel) {
  report::PrintModelReportModule& engine = session.Engine();
  switch (request.command) {
    case Command::List:
      if (request.format == Format::Json)
        output.AppendOwned(
            UseCaseListJson(session.Model().Name(), ListedUseCases(engine, session.Model())));
      else
        output.AppendOwned(
            ListOutput(session.Window(), request.toTerminal, request.nullTerminated));
      return;

    case Command::Report: {
      const std::vector<std::string> labels =
          ChooseLabels(request, engine, session.Model(), request.allUseCases);
      // A structured form is written a use case at a time, as each is reported.
      const std::unique_ptr<ReportRenderer> renderer = RendererOf(request.format);
      // The sink uses the renderer and the output of this call only.
      struct SinkDropped {
        ReportCollector& collector;
        ~SinkDropped() { collector.SetUseCaseSink(nullptr); }
      } sinkDropped{collector};
      try {
        if (renderer)
          ReportRendered(labels, request.format, session, collector, *renderer, output);
        else if (request.format == Format::Text)
          session.ReportText(labels);
        else
          for (const std::string& label : labels) engine.ReportUseCase(label);
      } catch (const report::ReportError& error) {
        // What was written before the failure is still the user's: the text shows it. A
        // structured document would be incomplete, so none is written.
        PrintFailure(err, error);
        status = kExitModelError;
        if (request.format != Format::Text) {
          output.Clear();
          return;
        }
      }
      if (renderer) {
        output.Append(renderer->End());
        return;
      }
      if (request.format != Format::Text) {
        StructuredReport report = collector.Report();
        if (session.Links())
          for (UseCaseEntry& useCase : report.useCases)
            AddLinkedBehaviours(useCase, *session.Links());
        output.AppendOwned(DiagramOutput(request.format, report, order));
        return;
      }
      const std::string_view text = session.Window().Text().View();
      if (request.raw)
        output.Append(text);
      else
        output.AppendOwned(request.toTerminal ? ReportAsTerminalLines(text) : ReportAsLines(text));
      return;
    }

    case Command::LooseEnds: {
      const std::vector<std::string> labels =
          ChooseLabels(request, engine, session.Model(), request.labels.empty());
      const std::vector<UnsignedMessageNote> unsignedMessages = UnsignedMessages(session.Tool());
      const LooseEndsReport report =
          FindLooseEnds(engine, session.Model(), labels, ReaderNotes(session.Tool()),
                        session.Links(), &unsignedMessages);
      output.AppendOwned(request.format == Format::Json ? LooseEndsJson(report)
                                                        : LooseEndsText(report));
      return;
    }

    case Command::Callers: {
      const CallersReport callers =
          FindCallers(engine, session.Model(), ResolveOperation(session.Tool(), request.operation));
      output.AppendOwned(request.format == Format::Json ? CallersJson(callers)
                                                        : CallersText(callers));
      return;
    }

    case Command::Html: WriteSite(request, session, collector, order, leaveModel); return;

    case Command::Convert: {
      const std::string text = session.Tool().ModelAsCvm();
      if (std::string failure = WriteOutputFile(request.outputPath, text); !failure.empty())
        throw RunFailure{failure};
      return;
    }
  }
}

}  // namespace

namespace {

int Run(const CliRequest& request, std::ostream& out, std::ostream& err, bool leaveModel) {
  // Left to the process's end, the collector and the session are never taken apart: for a large
  // model that is seconds of freeing that no one waits for.
  auto collectorHeld = std::make_unique<ReportCollector>();
  ReportCollector& collector = *collectorHeld;
  const bool structured = (request.command == Command::Report && request.format != Format::Text) ||
                          request.command == Command::Html;
  // A diagram also needs the order of the calls, which the recorder asks on the way.
  auto recorderHeld = std::make_unique<diagram::CallOrderRecorder>(collector);
  report::ReportObserver* observer = nullptr;
  if (structured)
    observer = DrawsDiagrams(request) ? static_cast<report::ReportObserver*>(recorderHeld.get())
                                      : &collector;
  // The plain text report leaves the observer unset, so the engine asks the tool exactly what
  // it always asks.
  auto sessionHeld = std::make_unique<Session>(
      observer, request.linkByName,
      model_tool::ToolOptions{.matchCallsByName = request.matchCallsByName});
  Session& session = *sessionHeld;
  struct LeftToExit {
    std::unique_ptr<ReportCollector>& collector;
    std::unique_ptr<diagram::CallOrderRecorder>& recorder;
    std::unique_ptr<Session>& session;
    bool leave;
    ~LeftToExit() {
      if (!leave) return;
      static_cast<void>(session.release());
      static_cast<void>(recorder.release());
      static_cast<void>(collector.release());
    }
  } leftToExit{collectorHeld, recorderHeld, sessionHeld, leaveModel};
  int status = kExitOk;
  OutputSpool output;
  try {
    session.Open(request.modelPath);
    if (request.matchCallsByName) collector.SetBoundByName(BoundByName(session.Tool()));
    RefuseOutputOntoTheModel(request, session.Tool());
    PrintNotes(session.Tool(), request.verbose, err);
    PrintListWarnings(session.Engine().LoadUseCaseList(), err);
    session.Link();
    if (request.command != Command::LooseEnds) {
      const std::string empty = EmptyReportsNote(session.Engine(), session.Model());
      if (!empty.empty()) err << "note: " << empty << "; see loose-ends\n";
    }
    RunCommand(request, session, collector, recorderHeld->Order(), output, status, err, leaveModel);
    session.Engine().CloseModelFile();
  } catch (const RunFailure& failure) {
    PrintError(err, failure.message);
    session.CloseQuietly();
    return kExitModelError;
  } catch (const std::exception& error) {
    PrintFailure(err, error);
    session.CloseQuietly();
    return kExitModelError;
  }

  if (request.command == Command::Convert || request.command == Command::Html) return status;
  if (!output.Failure().empty()) {
    PrintError(err, output.Failure());
    return kExitModelError;
  }
  const ContentPieces content = [&output](const std::function<bool(std::string_view)>& write) {
    return output.ForEachPiece(write);
  };
  if (request.outputPath.empty()) {
    errno = 0;
    const bool whole = content([&out](std::string_view piece) {
      out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
      return static_cast<bool>(out);
    });
    out.flush();
    if (out && whole) return status;
    if (out) {
      PrintError(err, std::string("cannot read back the output kept in a temporary file: ") +
                          std::strerror(errno));
      return kExitModelError;
    }
    // A reader that went away (a closed pipe) is no error to tell, as for other tools.
    if (errno == EPIPE) return kExitModelError;
    PrintError(err, std::string("cannot write the output: ") +
                        (errno != 0 ? std::strerror(errno) : "the stream refused it"));
    return kExitModelError;
  }
  // A file is written whole or not at all: never after a failure.
  if (status != kExitOk) return status;
  if (std::string failure = WriteOutputFile(request.outputPath, content); !failure.empty()) {
    PrintError(err, failure);
    return kExitModelError;
  }
  return status;
}

}  // namespace

int RunCli(const CliRequest& request, std::ostream& out, std::ostream& err) {
  return Run(request, out, err, false);
}

int RunCliLeavingModel(const CliRequest& request, std::ostream& out, std::ostream& err) {
  return Run(request, out, err, true);
}

}  // namespace cli
