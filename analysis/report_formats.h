// The participants report in the forms that scripts and wiki pages read: JSON, Markdown and a
// CSV traceability matrix, all rendered from one StructuredReport (docs/report-formats.md).
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "analysis/json_writer.h"
#include "analysis/structured_report.h"

namespace analysis {

std::string ReportJson(const StructuredReport& report);
std::string ReportMarkdown(const StructuredReport& report);
std::string ReportCsv(const StructuredReport& report);

// One of those forms made a use case at a time, so that a large report is written as it is
// made and never held whole: the pieces, in order, are Begin's, each use case's, End's, and
// together they are the document the function above makes of the same report.
class ReportRenderer {
 public:
  virtual ~ReportRenderer() = default;
  virtual std::string Begin(std::string_view modelName) = 0;
  virtual std::string UseCase(const UseCaseEntry& useCase) = 0;
  virtual std::string End() = 0;
  // Puts a new renderer where one would be after Begin and useCasesBefore calls of UseCase,
  // writing nothing: the use cases from there on are then rendered as that one would render
  // them, a run of them apart from the rest.
  virtual void ResumeAfter(std::string_view modelName, std::size_t useCasesBefore) = 0;
};

std::unique_ptr<ReportRenderer> JsonRenderer();
std::unique_ptr<ReportRenderer> MarkdownRenderer();
std::unique_ptr<ReportRenderer> CsvRenderer();

// An element as a JSON object (id, name, qualifiedName, metaclass), and a call site as one of
// behaviour and through; shared by every JSON document of the analyses.
void WriteElementJson(JsonWriter& json, const ElementSummary& element);
void WriteCallSiteJson(JsonWriter& json, const CallSite& site);
// Opens a JSON document of the given kind: its "document" and "version" members.
void BeginJsonDocument(JsonWriter& json, std::string_view kind);
// The members that name a participant as its report line does: text, metaclass, id, name and
// qualifiedName (the caller opens and closes the object).
void WriteParticipantMembers(JsonWriter& json, const ParticipantEntry& participant);

// Model text made inert for Markdown: the characters that start markup are escaped with a
// backslash and control characters written as \n, \t, \r or \xHH.
std::string MarkdownText(std::string_view text);

// One CSV field: quoted, with quotes doubled, when it holds a comma, a quote, CR or LF; a field
// that a spreadsheet would run as a formula (beginning with =, +, -, @, a tab or CR) is quoted
// with a ' before it, so that it stays text.
std::string CsvField(std::string_view text);

}  // namespace analysis
