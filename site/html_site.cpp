#include "site/html_site.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <iostream>
#include <stdexcept>
#include <unordered_map>

#include "diagram/diagram_text.h"
#include "diagram/dot_diagram.h"
#include "diagram/svg_layout.h"
#include "diagram/use_case_calls.h"
#include "site/site_assets.h"
#include "site/site_index.h"
#include "site/site_pages.h"

namespace site {

namespace {

using analysis::OperationEntry;
using analysis::ParticipantEntry;
using analysis::UseCaseEntry;
using diagram::HtmlText;

// A grid of more cells than this is no page a browser shows well; the matrix is then a list.
constexpr std::size_t kMatrixCells = 200000;

std::string NamedOr(const analysis::ElementSummary& element) {
  if (!element.name.empty()) return element.name;
  return "(unnamed " + element.metaclass + ")";
}

// The participants of every use case by Id, each with its operations by Id: one page each.
struct ParticipantIndex {
  struct Call {
    std::size_t useCase;
    const analysis::CallSite* site;
  };
  struct Operation {
    const OperationEntry* entry;
    std::vector<Call> callers;
  };
  struct Participant {
    const ParticipantEntry* entry;
    std::vector<std::size_t> useCases;
    std::vector<Operation> operations;
    std::unordered_map<std::string, std::size_t> operationIndex;
  };
  std::vector<Participant> participants;
  std::unordered_map<std::string, std::size_t> index;

  explicit ParticipantIndex(const analysis::StructuredReport& report) {
    for (std::size_t u = 0; u < report.useCases.size(); ++u)
      for (const ParticipantEntry& entry : report.useCases[u].participants) {
        const auto [at, added] = index.emplace(entry.id, participants.size());
        if (added) participants.push_back({&entry, {}, {}, {}});
        Participant& participant = participants[at->second];
        participant.useCases.push_back(u);
        for (const OperationEntry& operation : entry.operations) {
          const auto [op, new_] =
              participant.operationIndex.emplace(operation.id, participant.operations.size());
          if (new_) participant.operations.push_back({&operation, {}});
          for (const analysis::CallSite& site : operation.calls)
            participant.operations[op->second].callers.push_back({u, &site});
        }
      }
  }
  std::size_t Of(const ParticipantEntry& entry) const { return index.at(entry.id); }
  std::size_t OperationOf(const ParticipantEntry& entry, const OperationEntry& operation) const {
    return participants[Of(entry)].operationIndex.at(operation.id);
  }
};

// The index's line of figures: how many use cases, participants, operations and calls.
std::string Counts(const analysis::StructuredReport& report, const ParticipantIndex& index) {
  std::size_t operations = 0;
  std::size_t calls = 0;
  for (const ParticipantIndex::Participant& participant : index.participants) {
    operations += participant.operations.size();
    for (const ParticipantIndex::Operation& operation : participant.operations)
      calls += operation.callers.size();
  }
  return std::to_string(report.useCases.size()) + " use cases, " +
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

std::string UseCasePage(const analysis::StructuredReport& report, std::size_t u,
                        const ParticipantIndex& index, const diagram::CallOrder& order,
                        const analysis::UseCaseLooseEnds* looseEnds) {
  const UseCaseEntry& useCase = report.useCases[u];
  diagram::DiagramLinks links;
  links.participant = [&](const ParticipantEntry& participant) {
    return "../" + ParticipantPath(index.Of(participant));
  };
  links.operation = [&](const ParticipantEntry& participant, const OperationEntry& operation) {
    return "../" + ParticipantPath(index.Of(participant)) + "#o" +
           std::to_string(index.OperationOf(participant, operation) + 1);
  };
  const diagram::SvgResult svg = diagram::LayOutAsSvg(diagram::UseCaseDot(useCase, order, links));
  std::string body = "<nav><a href=\"../index.html\">" + HtmlText(report.modelName) +
                     "</a> &rsaquo; use case</nav>\n<header>\n<h1>" + HtmlText(useCase.label) +
                     "</h1>\n<p class=\"quiet\">" + HtmlText(useCase.qualifiedName) +
                     " &middot; Id <code>" + HtmlText(useCase.id) +
                     "</code></p>\n</header>\n<main>\n<h2>Diagram</h2>\n";
  if (svg.error.empty())
    body +=
        "<figure class=\"diagram\">\n" + std::string(diagram::InlineSvg(svg.svg)) + "</figure>\n";
  else
    body += "<p class=\"error\">The diagram could not be drawn: " + HtmlText(svg.error) + "</p>\n";
  body += "<h2>Participants</h2>\n";
  if (useCase.participants.empty()) {
    body += "<p>No behaviour of this use case reports a participant.</p>\n";
  } else {
    body +=
        "<table>\n<thead><tr><th>Participant</th><th>Metaclass</th><th>Brought in by</th>"
        "<th>Operation</th><th>Parameters</th><th>Called by</th></tr></thead>\n<tbody>\n";
    for (const ParticipantEntry& participant : useCase.participants) {
      const std::string participantPath = "../" + ParticipantPath(index.Of(participant));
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
                std::to_string(index.OperationOf(participant, operation) + 1) + "\">" +
                HtmlText(operation.name) + "</a></td><td>" + parameters + "</td><td>" + calls +
                "</td></tr>\n";
      }
    }
    body += "</tbody>\n</table>\n";
  }
  body += "<h2>Loose ends</h2>\n" + LooseEndsSection(looseEnds) + "</main>\n";
  return Page(useCase.label, "../", body);
}

std::string ParticipantPage(const analysis::StructuredReport& report,
                            const ParticipantIndex::Participant& participant) {
  const ParticipantEntry& entry = *participant.entry;
  std::string body = "<nav><a href=\"../index.html\">" + HtmlText(report.modelName) +
                     "</a> &rsaquo; participant</nav>\n<header>\n<h1>" + HtmlText(entry.text) +
                     " <small>(" + HtmlText(entry.metaclass) +
                     ")</small></h1>\n<p class=\"quiet\">" + HtmlText(entry.qualifiedName) +
                     " &middot; Id <code>" + HtmlText(entry.id) +
                     "</code></p>\n</header>\n<main>\n<h2>Takes part in " +
                     std::to_string(participant.useCases.size()) + " use cases</h2>\n<ul>\n";
  for (const std::size_t u : participant.useCases)
    body += "<li><a href=\"../" + UseCasePath(u) + "\">" + HtmlText(report.useCases[u].label) +
            "</a></li>\n";
  body += "</ul>\n<h2>Operations called</h2>\n";
  if (participant.operations.empty()) body += "<p>None of its operations is called.</p>\n";
  for (std::size_t o = 0; o < participant.operations.size(); ++o) {
    const ParticipantIndex::Operation& operation = participant.operations[o];
    body += "<h3 id=\"o" + std::to_string(o + 1) + "\">" +
            HtmlText(diagram::OperationSignature(*operation.entry)) + "</h3>\n<ul>\n";
    for (const ParticipantIndex::Call& call : operation.callers)
      body += "<li><a href=\"../" + UseCasePath(call.useCase) + "\">" +
              HtmlText(report.useCases[call.useCase].label) +
              "</a>: " + HtmlText(NamedOr(call.site->through)) + " <span class=\"quiet\">in " +
              HtmlText(NamedOr(call.site->behaviour)) + "</span></li>\n";
    body += "</ul>\n";
  }
  body += "</main>\n";
  return Page(entry.text, "../", body);
}

std::string MatrixPage(const analysis::StructuredReport& report, const ParticipantIndex& index) {
  std::string body = "<nav><a href=\"index.html\">" + HtmlText(report.modelName) +
                     "</a> &rsaquo; matrix</nav>\n<h1>Use case &times; participant</h1>\n";
  const std::size_t columns = index.participants.size();
  if (report.useCases.size() * columns > kMatrixCells) {
    body += "<p>" + std::to_string(report.useCases.size()) + " use cases &times; " +
            std::to_string(columns) +
            " participants are too many for a grid: each use case with its participants.</p>\n"
            "<table>\n<thead><tr><th>Use case</th><th>Participants</th></tr></thead>\n<tbody>\n";
    for (std::size_t u = 0; u < report.useCases.size(); ++u) {
      body += "<tr><td><a href=\"" + UseCasePath(u) + "\">" + HtmlText(report.useCases[u].label) +
              "</a></td><td>";
      bool first = true;
      for (const ParticipantEntry& participant : report.useCases[u].participants) {
        body += std::string(first ? "" : ", ") + "<a href=\"" +
                ParticipantPath(index.Of(participant)) + "\">" + HtmlText(participant.text) +
                "</a>";
        first = false;
      }
      body += "</td></tr>\n";
    }
    body += "</tbody>\n</table>\n";
    return Page("Use case x participant", "", body);
  }
  body += "<table class=\"matrix\">\n<thead><tr><th></th>";
  for (std::size_t p = 0; p < columns; ++p)
    body += "<th class=\"column\"><a href=\"" + ParticipantPath(p) + "\">" +
            HtmlText(index.participants[p].entry->text) + "</a></th>";
  body += "</tr></thead>\n<tbody>\n";
  for (std::size_t u = 0; u < report.useCases.size(); ++u) {
    std::vector<bool> takesPart(columns, false);
    for (const ParticipantEntry& participant : report.useCases[u].participants)
      takesPart[index.Of(participant)] = true;
    body += "<tr><th><a href=\"" + UseCasePath(u) + "\">" + HtmlText(report.useCases[u].label) +
            "</a></th>";
    for (std::size_t p = 0; p < columns; ++p)
      body += takesPart[p] ? "<td class=\"in\">&#x25CF;</td>" : "<td></td>";
    body += "</tr>\n";
  }
  body += "</tbody>\n</table>\n";
  return Page("Use case x participant", "", body);
}

// Calls build(first, stride) in processes forked from this one, each taking every stride-th of
// [0, count) from its first, and meanwhile() in this one; throws with the first child's message
// when one fails, or what meanwhile() threw once the children are done.
template <class Build, class Meanwhile>
void InProcesses(std::size_t count, unsigned processes, Build&& build, Meanwhile&& meanwhile) {
  // Nothing buffered may be written twice, by the parent and again by a child.
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  struct Child {
    pid_t pid;
    int messages;
  };
  std::vector<Child> children;
  std::string failure;
  const std::size_t stride = std::min<std::size_t>(count, processes);
  for (std::size_t first = 0; first < stride; ++first) {
    int channel[2];
    if (::pipe(channel) != 0) {
      failure = "cannot start a process to lay out diagrams";
      break;
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(channel[0]);
      int status = 0;
      try {
        build(first, stride);
      } catch (const std::exception& error) {
        status = 1;
        const std::string message = error.what();
        const ssize_t written = ::write(channel[1], message.data(), message.size());
        static_cast<void>(written);  // the status tells the failure even without its message
      } catch (...) {
        status = 1;
      }
      // The child leaves at once: the parent's objects are the parent's to take apart.
      ::_exit(status);
    }
    ::close(channel[1]);
    if (pid < 0) {
      ::close(channel[0]);
      failure = "cannot start a process to lay out diagrams";
      break;
    }
    children.push_back({pid, channel[0]});
  }
  std::exception_ptr own;
  if (failure.empty()) {
    try {
      meanwhile();
    } catch (...) {
      own = std::current_exception();
    }
  }
  for (const Child& child : children) {
    std::string message;
    char buffer[512];
    for (ssize_t got; (got = ::read(child.messages, buffer, sizeof buffer)) > 0;)
      message.append(buffer, static_cast<std::size_t>(got));
    ::close(child.messages);
    int status = 0;
    ::waitpid(child.pid, &status, 0);
    const bool failed = !WIFEXITED(status) || WEXITSTATUS(status) != 0;
    if (failed && failure.empty())
      failure = message.empty() ? "a process laying out diagrams failed" : message;
  }
  if (!failure.empty()) throw std::runtime_error(failure);
  if (own) std::rethrow_exception(own);
}

}  // namespace

void BuildSite(const SiteInput& input, const SiteSink& sink, unsigned processes) {
  const analysis::StructuredReport& report = input.report;
  const ParticipantIndex index(report);
  std::unordered_map<std::string, const analysis::UseCaseLooseEnds*> looseEnds;
  for (const analysis::UseCaseLooseEnds& ends : input.looseEnds.useCases)
    looseEnds.emplace(ends.id, &ends);
  sink("site.css", kSiteCss);
  sink("filter.js", kFilterScript);
  sink(kSiteMarker, "A site of the use-case participants report; it may be replaced whole.\n");
  WriteIndex(report, Counts(report, index), sink);
  sink("matrix.html", MatrixPage(report, index));
  const auto useCasePages = [&](std::size_t first, std::size_t stride) {
    for (std::size_t u = first; u < report.useCases.size(); u += stride) {
      const auto ends = looseEnds.find(report.useCases[u].id);
      sink(UseCasePath(u), UseCasePage(report, u, index, input.order,
                                       ends == looseEnds.end() ? nullptr : ends->second));
    }
  };
  // The participants' pages need no layout: this process writes them while the others lay out.
  const auto participantPages = [&] {
    for (std::size_t p = 0; p < index.participants.size(); ++p)
      sink(ParticipantPath(p), ParticipantPage(report, index.participants[p]));
  };
  if (processes > 1 && report.useCases.size() > 1) {
    InProcesses(report.useCases.size(), processes, useCasePages, participantPages);
    return;
  }
  useCasePages(0, 1);
  participantPages();
}

}  // namespace site
