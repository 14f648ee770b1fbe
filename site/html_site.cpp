#include "site/html_site.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <unordered_map>

#include "diagram/diagram_text.h"
#include "diagram/dot_diagram.h"
#include "diagram/svg_layout.h"
#include "diagram/use_case_calls.h"
#include "site/page_processes.h"
#include "site/site_assets.h"
#include "site/site_index.h"
#include "site/site_pages.h"
#include "site/use_case_message.h"

namespace site {

namespace {

using analysis::OperationEntry;
using analysis::ParticipantEntry;
using analysis::UseCaseEntry;
using diagram::HtmlText;

// A grid of more cells than this is no page a browser shows well; the matrix is then a list.
constexpr std::size_t kMatrixCells = 200000;

// The participants' pages are shared among a few threads, each taking some hundreds of them.
constexpr std::size_t kParticipantWriters = 8;
constexpr std::size_t kParticipantsPerWriter = 200;

// From this many processes on, they wait on each other to add pages to a directory.
constexpr std::size_t kProcessesWaitingOnADirectory = 4;

std::string NamedOr(const analysis::ElementSummary& element) {
  if (!element.name.empty()) return element.name;
  return "(unnamed " + element.metaclass + ")";
}

// What the site keeps of each use case once its page is on its way, so that the report's entries
// need not stay: the index's line and the matrix's row of each use case, and the participants by
// Id, each with its operations by Id and their callers: a page each.
struct ParticipantIndex {
  struct Call {
    std::size_t useCase;
    std::string through;    // the call's step or message, named
    std::string behaviour;  // the behaviour it is in, named
  };
  struct Operation {
    std::string signature;
    std::vector<Call> callers;
  };
  struct Participant {
    // As its first entry shows it.
    std::string text;
    std::string metaclass;
    std::string id;
    std::string qualifiedName;
    std::vector<std::size_t> useCases;
    std::vector<Operation> operations;
    std::unordered_map<std::string, std::size_t> operationIndex;
  };
  // A use case's participants in its entry's order: their pages and the texts it shows them by.
  struct Row {
    std::vector<std::size_t> pages;
    std::vector<std::string> texts;
  };
  std::vector<IndexedUseCase> useCases;
  std::vector<Row> rows;
  std::vector<Participant> participants;
  std::unordered_map<std::string, std::size_t> index;

  // Keeps use case u, which comes after those kept, and numbers its participants where they first
  // come in the list; returns where its page's links lead.
  PageNumbers Add(const UseCaseEntry& useCase, std::size_t u) {
    PageNumbers numbers;
    useCases.push_back(Indexed(useCase));
    Row& row = rows.emplace_back();
    for (const ParticipantEntry& entry : useCase.participants) {
      const auto [at, added] = index.emplace(entry.id, participants.size());
      if (added)
        participants.push_back(
            {entry.text, entry.metaclass, entry.id, entry.qualifiedName, {}, {}, {}});
      numbers.participants.push_back(at->second);
      row.pages.push_back(at->second);
      row.texts.push_back(entry.text);
      std::vector<std::size_t>& operations = numbers.operations.emplace_back();
      Participant& participant = participants[at->second];
      participant.useCases.push_back(u);
      for (const OperationEntry& operation : entry.operations) {
        const auto [op, new_] =
            participant.operationIndex.emplace(operation.id, participant.operations.size());
        if (new_) participant.operations.push_back({diagram::OperationSignature(operation), {}});
        operations.push_back(op->second);
        for (const analysis::CallSite& site : operation.calls)
          participant.operations[op->second].callers.push_back(
              {u, NamedOr(site.through), NamedOr(site.behaviour)});
      }
    }
    return numbers;
  }
};

// The index's line of figures: how many use cases, participants, operations and calls.
std::string Counts(const ParticipantIndex& index) {
  std::size_t operations = 0;
  std::size_t calls = 0;
  for (const ParticipantIndex::Participant& participant : index.participants) {
    operations += participant.operations.size();
    for (const ParticipantIndex::Operation& operation : participant.operations)
      calls += operation.callers.size();
  }
  return std::to_string(index.useCases.size()) + " use cases, " +
         std::to_string(index.participants.size()) + " participants, " +
         std::to_string(operations) + " operations called, " + std::to_string(calls) +
         " calls &middot; <a href=\"matrix.html\">use case &times; participant</a>";
}

std::string LooseEndsSection(const analysis::UseCaseLooseEnds* looseEnds) {
  if (looseEnds == nullptr || looseEnds->looseEnds.empty())
    return "<p class=\"quiet\">No loose ends.</p>\n";
  std::string html = "<details>\n<summary>Loose ends (" +
                     std::to_string(looseEnds->looseEnds.size()) + ")</summary>\n<ul>\n";
  for (const analysis::LooseEnd& end : looseEnds->looseEnds)
    html += "<li><code>" + HtmlText(end.kind) + "</code> " + HtmlText(end.detail) + "</li>\n";
  return html + "</ul>\n</details>\n";
}

// A use case's page but for the diagram's layout and the loose ends.
struct UseCaseDraft {
  std::string head;         // up to the diagram
  diagram::DotGraph graph;  // the diagram to lay out
  std::string table;        // from the participants to the loose ends' heading
};

UseCaseDraft DraftUseCasePage(const std::string& modelName, const UseCaseEntry& useCase,
                              const PageNumbers& numbers, const diagram::CallOrder& order) {
  // The diagram hands back the entry's own participants and operations.
  const auto pageOf = [&](const ParticipantEntry& participant) {
    return numbers
        .participants[static_cast<std::size_t>(&participant - useCase.participants.data())];
  };
  const auto anchorOf = [&](const ParticipantEntry& participant, const OperationEntry& operation) {
    const std::size_t p = static_cast<std::size_t>(&participant - useCase.participants.data());
    return numbers
        .operations[p][static_cast<std::size_t>(&operation - participant.operations.data())];
  };
  diagram::DiagramLinks links;
  links.participant = [&](const ParticipantEntry& participant) {
    return "../" + ParticipantPath(pageOf(participant));
  };
  links.operation = [&](const ParticipantEntry& participant, const OperationEntry& operation) {
    return "../" + ParticipantPath(pageOf(participant)) + "#o" +
           std::to_string(anchorOf(participant, operation) + 1);
  };
  UseCaseDraft draft{{}, diagram::UseCaseGraph(useCase, order, links), {}};
  draft.head = "<nav><a href=\"../index.html\">" + HtmlText(modelName) +
               "</a> &rsaquo; use case</nav>\n<header>\n<h1>" + HtmlText(useCase.label) +
               "</h1>\n<p class=\"quiet\">" + HtmlText(useCase.qualifiedName) +
               " &middot; Id <code>" + HtmlText(useCase.id) +
               "</code></p>\n</header>\n<main>\n<h2>Diagram</h2>\n";
  std::string& body = draft.table;
  body = "<h2>Participants</h2>\n";
  if (useCase.participants.empty()) {
    body += "<p>No behaviour of this use case reports a participant.</p>\n";
  } else {
    body +=
        "<table>\n<thead><tr><th>Participant</th><th>Metaclass</th><th>Brought in by</th>"
        "<th>Operation</th><th>Parameters</th><th>Called by</th></tr></thead>\n<tbody>\n";
    for (const ParticipantEntry& participant : useCase.participants) {
      const std::string participantPath = "../" + ParticipantPath(pageOf(participant));
      const std::size_t rows = std::max<std::size_t>(1, participant.operations.size());
      const std::string span = rows > 1 ? " rowspan=\"" + std::to_string(rows) + "\"" : "";
      body += "<tr><td" + span + "><a href=\"" + participantPath + "\">" +
              HtmlText(participant.text) + "</a></td><td" + span + ">" +
              HtmlText(participant.metaclass) + "</td><td" + span + ">" +
              HtmlText(NamedOr(participant.broughtInBy.behaviour)) + " / " +
              HtmlText(NamedOr(participant.broughtInBy.through)) + "</td>";
      if (participant.operations.empty()) body += "<td></td><td></td><td></td></tr>\n";
      for (std::size_t o = 0; o < participant.operations.size(); ++o) {
        const OperationEntry& operation = participant.operations[o];
        if (o > 0) body += "<tr>";
        std::string parameters;
        for (const analysis::ParameterEntry& parameter : operation.parameters)
          parameters += "<div>" + HtmlText(parameter.kind == 3 ? "return" : parameter.name) + ": " +
                        HtmlText(parameter.typeName) + "</div>";
        std::string calls;
        for (const analysis::CallSite& site : operation.calls)
          calls += "<div>" + HtmlText(NamedOr(site.through)) + " <span class=\"quiet\">in " +
                   HtmlText(NamedOr(site.behaviour)) + "</span></div>";
        body += "<td><a href=\"" + participantPath + "#o" +
                std::to_string(anchorOf(participant, operation) + 1) + "\">" +
                HtmlText(operation.name) + "</a></td><td>" + parameters + "</td><td>" + calls +
                "</td></tr>\n";
      }
    }
    body += "</tbody>\n</table>\n";
  }
  body += "<h2>Loose ends</h2>\n";
  return draft;
}

// Lays out the draft's diagram and adds its loose ends: the page whole.
std::string FinishedUseCasePage(const UseCaseEntry& useCase, const UseCaseDraft& draft,
                                const analysis::UseCaseLooseEnds* looseEnds) {
  const diagram::SvgResult svg = diagram::LayOutAsSvg(draft.graph);
  const std::string_view figure = diagram::InlineSvg(svg.svg);
  const std::string ends = LooseEndsSection(looseEnds);
  // Made in one buffer, the diagram copied once.
  std::string body;
  body.reserve(draft.head.size() + figure.size() + draft.table.size() + ends.size() + 64);
  body += draft.head;
  if (svg.error.empty())
    body.append("<figure class=\"diagram\">\n").append(figure).append("</figure>\n");
  else
    body += "<p class=\"error\">The diagram could not be drawn: " + HtmlText(svg.error) + "</p>\n";
  body.append(draft.table).append(ends).append("</main>\n");
  return Page(useCase.label, "../", body);
}

// The loose ends of each use case by its Id; of a repeated Id, the first.
class LooseEndsById {
 public:
  explicit LooseEndsById(analysis::LooseEndsReport report) : report_(std::move(report)) {
    for (const analysis::UseCaseLooseEnds& ends : report_.useCases) byId_.emplace(ends.id, &ends);
  }
  const analysis::UseCaseLooseEnds* Find(const std::string& id) const {
    const auto found = byId_.find(id);
    return found == byId_.end() ? nullptr : found->second;
  }

 private:
  analysis::LooseEndsReport report_;
  std::unordered_map<std::string, const analysis::UseCaseLooseEnds*> byId_;
};

std::string ParticipantPage(const std::string& modelName, const ParticipantIndex& index,
                            const ParticipantIndex::Participant& participant) {
  std::string body = "<nav><a href=\"../index.html\">" + HtmlText(modelName) +
                     "</a> &rsaquo; participant</nav>\n<header>\n<h1>" +
                     HtmlText(participant.text) + " <small>(" + HtmlText(participant.metaclass) +
                     ")</small></h1>\n<p class=\"quiet\">" + HtmlText(participant.qualifiedName) +
                     " &middot; Id <code>" + HtmlText(participant.id) +
                     "</code></p>\n</header>\n<main>\n<h2>Takes part in " +
                     std::to_string(participant.useCases.size()) + " use cases</h2>\n<ul>\n";
  for (const std::size_t u : participant.useCases)
    body += "<li><a href=\"../" + UseCasePath(u) + "\">" + HtmlText(index.useCases[u].label) +
            "</a></li>\n";
  body += "</ul>\n<h2>Operations called</h2>\n";
  if (participant.operations.empty()) body += "<p>None of its operations is called.</p>\n";
  for (std::size_t o = 0; o < participant.operations.size(); ++o) {
    const ParticipantIndex::Operation& operation = participant.operations[o];
    body += "<h3 id=\"o" + std::to_string(o + 1) + "\">" + HtmlText(operation.signature) +
            "</h3>\n<ul>\n";
    for (const ParticipantIndex::Call& call : operation.callers)
      body += "<li><a href=\"../" + UseCasePath(call.useCase) + "\">" +
              HtmlText(index.useCases[call.useCase].label) + "</a>: " + HtmlText(call.through) +
              " <span class=\"quiet\">in " + HtmlText(call.behaviour) + "</span></li>\n";
    body += "</ul>\n";
  }
  body += "</main>\n";
  return Page(participant.text, "../", body);
}

std::string MatrixPage(const std::string& modelName, const ParticipantIndex& index) {
  std::string body = "<nav><a href=\"index.html\">" + HtmlText(modelName) +
                     "</a> &rsaquo; matrix</nav>\n<h1>Use case &times; participant</h1>\n";
  const std::size_t columns = index.participants.size();
  const std::size_t useCases = index.useCases.size();
  if (useCases * columns > kMatrixCells) {
    body += "<p>" + std::to_string(useCases) + " use cases &times; " + std::to_string(columns) +
            " participants are too many for a grid: each use case with its participants.</p>\n"
            "<table>\n<thead><tr><th>Use case</th><th>Participants</th></tr></thead>\n<tbody>\n";
    for (std::size_t u = 0; u < useCases; ++u) {
      body += "<tr><td><a href=\"" + UseCasePath(u) + "\">" + HtmlText(index.useCases[u].label) +
              "</a></td><td>";
      const ParticipantIndex::Row& row = index.rows[u];
      for (std::size_t p = 0; p < row.pages.size(); ++p)
        body += std::string(p == 0 ? "" : ", ") + "<a href=\"" + ParticipantPath(row.pages[p]) +
                "\">" + HtmlText(row.texts[p]) + "</a>";
      body += "</td></tr>\n";
    }
    body += "</tbody>\n</table>\n";
    return Page("Use case x participant", "", body);
  }
  body += "<table class=\"matrix\">\n<thead><tr><th></th>";
  for (std::size_t p = 0; p < columns; ++p)
    body += "<th class=\"column\"><a href=\"" + ParticipantPath(p) + "\">" +
            HtmlText(index.participants[p].text) + "</a></th>";
  body += "</tr></thead>\n<tbody>\n";
  for (std::size_t u = 0; u < useCases; ++u) {
    std::vector<bool> takesPart(columns, false);
    for (const std::size_t p : index.rows[u].pages) takesPart[p] = true;
    body += "<tr><th><a href=\"" + UseCasePath(u) + "\">" + HtmlText(index.useCases[u].label) +
            "</a></th>";
    for (std::size_t p = 0; p < columns; ++p)
      body += takesPart[p] ? "<td class=\"in\">&#x25CF;</td>" : "<td></td>";
    body += "</tr>\n";
  }
  body += "</tbody>\n</table>\n";
  return Page("Use case x participant", "", body);
}

}  // namespace

struct SiteBuilder::State {
  std::string modelName;
  const diagram::CallOrder& order;
  SiteSink sink;
  ParticipantIndex index;
  std::size_t added = 0;
  std::unique_ptr<PageProcesses> processes;  // none: the pages are laid out here
  std::unique_ptr<LooseEndsById> looseEnds;  // without processes
};

SiteBuilder::SiteBuilder(std::string modelName, const diagram::CallOrder& order,
                         const SiteSink& sink, unsigned processes, const ShareLooseEnds& looseEnds)
    : state_(new State{std::move(modelName), order, sink, {}, 0, nullptr, nullptr}) {
  if (processes <= 1) {
    state_->looseEnds = std::make_unique<LooseEndsById>(looseEnds(0, 1));
    return;
  }
  // Each process finds its share's loose ends while the first use cases are reported, then
  // drafts the pages of the use cases it is sent, so that this process only reports.
  const std::string& name = state_->modelName;
  state_->processes = std::make_unique<PageProcesses>(
      processes, [&looseEnds, &sink, &name, processes](std::size_t process,
                                                       const PageProcesses::NextMessage& next) {
        const LooseEndsById ends(looseEnds(process, processes));
        std::string message;
        while (next(message)) {
          const UseCaseMessage sent = UnpackedUseCase(message);
          const UseCaseEntry& useCase = sent.useCase;
          sink(UseCasePath(sent.u),
               FinishedUseCasePage(useCase,
                                   DraftUseCasePage(name, useCase, sent.numbers, sent.order),
                                   ends.Find(useCase.id)));
          for (std::size_t p = sent.firstNew; p < sent.endNew; ++p) sink(ParticipantPath(p), "");
        }
      });
}

SiteBuilder::~SiteBuilder() = default;

void SiteBuilder::Add(const UseCaseEntry& useCase, std::size_t label) {
  State& state = *state_;
  const std::size_t u = state.added++;
  const std::size_t known = state.index.participants.size();
  const PageNumbers numbers = state.index.Add(useCase, u);
  if (!state.processes) {
    state.sink(UseCasePath(u),
               FinishedUseCasePage(useCase,
                                   DraftUseCasePage(state.modelName, useCase, numbers, state.order),
                                   state.looseEnds->Find(useCase.id)));
    return;
  }
  const bool makesPages = state.processes->Count() >= kProcessesWaitingOnADirectory;
  const std::size_t endNew = makesPages ? state.index.participants.size() : known;
  state.processes->Send(label % state.processes->Count(),
                        PackedUseCase(u, known, endNew, useCase, numbers, state.order));
}

void SiteBuilder::Finish() {
  State& state = *state_;
  const ParticipantIndex& index = state.index;
  const SiteSink& sink = state.sink;
  if (state.processes) state.processes->EndInput();
  // Threads, joined before this returns whatever fails.
  struct AllJoined {
    std::vector<std::thread>& threads;
    void Join() {
      for (std::thread& thread : threads)
        if (thread.joinable()) thread.join();
    }
    ~AllJoined() { Join(); }
  };
  // The index and the matrix are written while the processes lay out the last diagrams: with
  // processes, each by a thread of its own that goes on beside the participants' pages.
  std::exception_ptr indexFailure;
  std::exception_ptr matrixFailure;
  const auto indexPages = [&] {
    try {
      sink("site.css", kSiteCss);
      sink("filter.js", kFilterScript);
      sink(kSiteMarker, "A site of the use-case participants report; it may be replaced whole.\n");
      WriteIndex(state.modelName, index.useCases, Counts(index), sink);
    } catch (...) {
      indexFailure = std::current_exception();
    }
  };
  const auto matrixPage = [&] {
    try {
      sink("matrix.html", MatrixPage(state.modelName, index));
    } catch (...) {
      matrixFailure = std::current_exception();
    }
  };
  std::vector<std::thread> ownThreads;
  AllJoined ownJoined{ownThreads};
  const auto beside = [&](const auto& write) {
    if (state.processes) {
      try {
        ownThreads.emplace_back(write);
        return;
      } catch (const std::system_error&) {
        // Written here, then.
      }
    }
    write();
  };
  beside(indexPages);
  beside(matrixPage);
  // A participant's page needs every use case, all added by now. The pages are made of what was
  // kept of them, by threads that go on beside the last layouts: the layout processes reserve
  // the pages they see first, empty, and never write over a page that is there. Threads share
  // the work, where processes forked now would first copy this process's page tables.
  const std::size_t processes = state.processes ? state.processes->Count() : 1;
  const std::size_t participants = index.participants.size();
  const std::size_t writers =
      std::min({processes, kParticipantWriters, participants / kParticipantsPerWriter});
  const auto participantPages = [&](std::size_t first, std::size_t stride) {
    for (std::size_t p = first; p < participants; p += stride)
      sink(ParticipantPath(p), ParticipantPage(state.modelName, index, index.participants[p]));
  };
  std::vector<std::exception_ptr> failures(std::max<std::size_t>(writers, 1));
  const auto share = [&](std::size_t w, std::size_t stride) {
    try {
      participantPages(w, stride);
    } catch (...) {
      failures[w] = std::current_exception();
    }
  };
  std::vector<std::thread> threads;
  AllJoined writersJoined{threads};
  if (writers > 1) {
    threads.reserve(writers);
    try {
      for (std::size_t w = 0; w < writers; ++w) threads.emplace_back(share, w, writers);
    } catch (const std::system_error&) {
      // A thread that cannot start leaves its share to this one, once the layouts are done.
    }
  }
  // A failure of the layouts is told first.
  if (state.processes) state.processes->Finish();
  state.processes.reset();
  if (writers <= 1) share(0, 1);
  for (std::size_t w = threads.size(); w < writers; ++w) share(w, writers);
  writersJoined.Join();
  ownJoined.Join();
  if (indexFailure) std::rethrow_exception(indexFailure);
  if (matrixFailure) std::rethrow_exception(matrixFailure);
  for (const std::exception_ptr& failure : failures)
    if (failure) std::rethrow_exception(failure);
}

void BuildSite(const SiteInput& input, const SiteSink& sink, unsigned processes) {
  const analysis::StructuredReport& report = input.report;
  processes = static_cast<unsigned>(std::min<std::size_t>(processes, report.useCases.size()));
  SiteBuilder builder(report.modelName, input.order, sink, processes,
                      [&input](std::size_t, std::size_t) { return input.looseEnds; });
  for (std::size_t u = 0; u < report.useCases.size(); ++u) builder.Add(report.useCases[u], u);
  builder.Finish();
}

}  // namespace site
