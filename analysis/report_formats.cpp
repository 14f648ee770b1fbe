// The report as JSON, Markdown and CSV.
#include "analysis/report_formats.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "analysis/json_writer.h"

namespace analysis {

namespace {

// Decides the side of the signature in CSV, the "return" flag in JSON and the "Return:" label in
// Markdown. ReportText compares against its own literal 3, so the two must change together.
constexpr std::int32_t kReturnKind = 3;

// Writes one complete object as an element of the caller's open array. Both arrays are written
// even when empty, so a reader finds "parameters" and "calledBy" without testing for them.
void WriteOperation(JsonWriter& json, const OperationEntry& operation) {
  json.BeginObject();
  json.Member("name", operation.name);
  json.Member("id", operation.id);
  json.Member("qualifiedName", operation.qualifiedName);
  json.Key("parameters");
  json.BeginArray();
  for (const ParameterEntry& parameter : operation.parameters) {
    json.BeginObject();
    json.Member("name", parameter.name);
    json.Member("typeName", parameter.typeName);
    json.Key("kind");
    json.Number(parameter.kind);
    json.Key("return");
    json.Bool(parameter.kind == kReturnKind);
    json.EndObject();
  }
  json.EndArray();
  json.Key("calledBy");
  json.BeginArray();
  for (const CallSite& site : operation.calls) WriteCallSiteJson(json, site);
  json.EndArray();
  json.EndObject();
}

// WriteParticipantMembers adds its members to the object opened here and does not open one itself,
// so its call has to stay between BeginObject and the next key.
void WriteParticipant(JsonWriter& json, const ParticipantEntry& participant) {
  json.BeginObject();
  WriteParticipantMembers(json, participant);
  json.Key("broughtInBy");
  WriteCallSiteJson(json, participant.broughtInBy);
  json.Key("operations");
  json.BeginArray();
  for (const OperationEntry& operation : participant.operations) WriteOperation(json, operation);
  json.EndArray();
  json.EndObject();
}

// A name for Markdown; an empty one in italics, which no escaped name can look like.
std::string MarkdownName(std::string_view name) {
  return name.empty() ? "*no name*" : MarkdownText(name);
}

// "metaclass name (Id id)" for Markdown lines.
std::string MarkdownElement(const ElementSummary& element) {
  return MarkdownText(element.metaclass) + " " + MarkdownName(element.name) + " (Id " +
         MarkdownText(element.id) + ")";
}

// Gives the behaviour first, then the message or step in it. The boundBy mark is not part of this
// line; WriteCallSiteJson writes it.
std::string MarkdownCallSite(const CallSite& site) {
  return MarkdownElement(site.behaviour) + ", " + MarkdownElement(site.through);
}

// Parameters a: int and b: Text with an unnamed return of type Bool give "op(a: int, b: Text):
// Bool"; a return named r gives "op(a: int, b: Text): r: Bool". Without a return the part after
// the closing parenthesis is left out. The text is raw: quoting its commas is left to CsvField.
std::string Signature(const OperationEntry& operation) {
  std::string in;
  std::string out;
  for (const ParameterEntry& parameter : operation.parameters) {
    // A reference to one of the two strings, so the separator depends on that side alone. A return
    // listed between two inputs neither breaks their order nor adds a stray comma.
    std::string& side = parameter.kind == kReturnKind ? out : in;
    if (!side.empty()) side += ", ";
    if (parameter.kind == kReturnKind && parameter.name.empty()) {
      side += parameter.typeName;
    } else {
      side += parameter.name + ": " + parameter.typeName;
    }
  }
  return operation.name + "(" + in + ")" + (out.empty() ? "" : ": " + out);
}

// The behaviours that call an operation, each once, in the order of their first call.
std::string CallingBehaviours(const OperationEntry& operation) {
  std::vector<std::string> seen;
  std::string text;
  for (const CallSite& site : operation.calls) {
    // Compared by Id, not by name: two messages in one behaviour add its name once, while two
    // behaviours that share a qualified name both appear.
    if (std::find(seen.begin(), seen.end(), site.behaviour.id) != seen.end()) continue;
    seen.push_back(site.behaviour.id);
    if (!text.empty()) text += "; ";
    text += site.behaviour.qualifiedName;
  }
  return text;
}

}  // namespace

// Writes a whole object as one value, so the caller must have written a key or be inside an array.
void WriteElementJson(JsonWriter& json, const ElementSummary& element) {
  json.BeginObject();
  json.Member("id", element.id);
  json.Member("name", element.name);
  json.Member("qualifiedName", element.qualifiedName);
  json.Member("metaclass", element.metaclass);
  json.EndObject();
}

// Leaves the outermost object open for the caller to add its members and end it;
// JsonReportRenderer does so in End.
void BeginJsonDocument(JsonWriter& json, std::string_view kind) {
  json.BeginObject();
  json.Member("document", kind);
  json.Key("version");
  json.Number(1);
}

void WriteParticipantMembers(JsonWriter& json, const ParticipantEntry& participant) {
  json.Member("text", participant.text);
  json.Member("metaclass", participant.metaclass);
  json.Member("id", participant.id);
  json.Member("name", participant.name);
  json.Member("qualifiedName", participant.qualifiedName);
}

void WriteCallSiteJson(JsonWriter& json, const CallSite& site) {
  json.BeginObject();
  json.Key("behaviour");
  WriteElementJson(json, site.behaviour);
  json.Key("through");
  WriteElementJson(json, site.through);
  // Left out when empty, so a missing "boundBy" means that the call was not matched by its
  // message's name.
  if (!site.boundBy.empty()) json.Member("boundBy", site.boundBy);
  json.EndObject();
}

namespace {

// One writer lives through the calls, carrying the open containers and the comma state from piece
// to piece. The order must therefore be Begin or ResumeAfter once, then the use cases, then End. A
// piece alone is not valid JSON; joined in order, they form the document.
class JsonReportRenderer final : public ReportRenderer {
 public:
  std::string Begin(std::string_view modelName) override {
    BeginJsonDocument(json_, "ucparticipants-report");
    json_.Key("model");
    json_.BeginObject();
    json_.Member("name", modelName);
    json_.EndObject();
    json_.Key("useCases");
    json_.BeginArray();
    // Hands over the text so far while the outer object and the "useCases" array stay open in the
    // writer.
    return json_.TakeWritten();
  }

  std::string UseCase(const UseCaseEntry& useCase) override {
    json_.BeginObject();
    json_.Member("label", useCase.label);
    json_.Member("qualifiedName", useCase.qualifiedName);
    json_.Member("id", useCase.id);
    json_.Key("participants");
    json_.BeginArray();
    for (const ParticipantEntry& participant : useCase.participants)
      WriteParticipant(json_, participant);
    json_.EndArray();
    // Only with --link-by-name: which of its behaviours were linked to it by their names.
    if (!useCase.linkedByName.empty()) {
      json_.Key("linkedByName");
      json_.BeginArray();
      for (const ElementSummary& behaviour : useCase.linkedByName)
        WriteElementJson(json_, behaviour);
      json_.EndArray();
    }
    json_.EndObject();
    return json_.TakeWritten();
  }

  std::string End() override {
    // Closes the "useCases" array, then the document object that BeginJsonDocument opened. The
    // "model" object was already closed in Begin.
    json_.EndArray();
    json_.EndObject();
    return json_.Take();
  }

  void ResumeAfter(std::string_view modelName, std::size_t useCasesBefore) override {
    Begin(modelName);
    // All that the use cases before leave behind is that the array is not empty: the next one
    // comes after a comma.
    if (useCasesBefore > 0) {
      // One empty object stands in for any number of earlier use cases, as one and five hundred
      // leave the array in the same state.
      json_.BeginObject();
      json_.EndObject();
    }
    // Drops the opening text and the placeholder, so that the next UseCase call returns its own
    // text alone.
    json_.TakeWritten();
  }

 private:
  JsonWriter json_;
};

// Makes the same calls as a caller that writes piece by piece, which keeps the whole document and
// the joined pieces identical. The rvalue reference lets callers pass a temporary renderer, used
// up by this one run.
std::string Rendered(ReportRenderer&& renderer, const StructuredReport& report) {
  std::string document = renderer.Begin(report.modelName);
  for (const UseCaseEntry& useCase : report.useCases) document += renderer.UseCase(useCase);
  document += renderer.End();
  return document;
}

}  // namespace

std::unique_ptr<ReportRenderer> JsonRenderer() { return std::make_unique<JsonReportRenderer>(); }

std::string ReportJson(const StructuredReport& report) {
  return Rendered(JsonReportRenderer(), report);
}

// "a_b|c" becomes "a\_b\|c". Line breaks become visible two-character escapes, since a real one
// inside a name would end the heading or list item it stands in.
std::string MarkdownText(std::string_view text) {
  static constexpr std::string_view kMarkup = "\\`*_[]<>#|~&!";
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    // Where char is signed, the bytes of a UTF-8 sequence are negative and would pass the test for
    // control characters below. As unsigned they are 0x80 or more and are copied unchanged.
    const unsigned char u = static_cast<unsigned char>(c);
    if (kMarkup.find(c) != std::string_view::npos) {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (u < 0x20 || u == 0x7f) {
      // The escape takes four characters and a terminator, so eight bytes suffice; the byte 0x07
      // gives "\x07".
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned>(u));
      out += escaped;
    } else {
      out += c;
    }
  }
  return out;
}

namespace {

// Keeps no state between calls. Use cases are second-level headings and participants third-level,
// and each piece starts with a blank line that separates it from the one before.
class MarkdownReportRenderer final : public ReportRenderer {
 public:
  std::string Begin(std::string_view modelName) override {
    return "# Participants report of " + MarkdownText(modelName) + "\n";
  }

  std::string UseCase(const UseCaseEntry& useCase) override {
    std::string md = "\n## " + MarkdownText(useCase.label) + "\n\n";
    md += "- Qualified name: " + MarkdownText(useCase.qualifiedName) + "\n";
    md += "- Id: " + MarkdownText(useCase.id) + "\n";
    if (useCase.participants.empty()) md += "- Participants: none\n";
    for (const ParticipantEntry& participant : useCase.participants) {
      // MarkdownText leaves parentheses alone, so these two are escaped by hand.
      md += "\n### " + MarkdownName(participant.text) + " \\(" +
            MarkdownText(participant.metaclass) + "\\)\n\n";
      md += "- Qualified name: " + MarkdownText(participant.qualifiedName) + "\n";
      md += "- Id: " + MarkdownText(participant.id) + "\n";
      md += "- Brought in by: " + MarkdownCallSite(participant.broughtInBy) + "\n";
      if (participant.operations.empty()) {
        md += "- Called operations: none\n";
        continue;
      }
      md += "- Called operations:\n";
      for (const OperationEntry& operation : participant.operations) {
        // The indent makes the nesting: two spaces put an operation under "Called operations",
        // four put its parameters and call sites under the operation.
        md += "  - " + MarkdownName(operation.name) + " (Id " + MarkdownText(operation.id) + ")\n";
        for (const ParameterEntry& parameter : operation.parameters) {
          md += parameter.kind == kReturnKind ? "    - Return: " : "    - Parameter: ";
          md += MarkdownName(parameter.name) + ", type " + MarkdownText(parameter.typeName) + "\n";
        }
        for (const CallSite& site : operation.calls)
          md += "    - Called by: " + MarkdownCallSite(site) + "\n";
      }
    }
    return md;
  }

  std::string End() override { return {}; }
  // Each use case is rendered on its own.
  void ResumeAfter(std::string_view, std::size_t) override {}
};

}  // namespace

std::unique_ptr<ReportRenderer> MarkdownRenderer() {
  return std::make_unique<MarkdownReportRenderer>();
}

std::string ReportMarkdown(const StructuredReport& report) {
  return Rendered(MarkdownReportRenderer(), report);
}

// A plain "abc" and an empty text come back unquoted; "a,b" is quoted as it stands; -5 becomes
// "'-5" with the double quotes included.
std::string CsvField(std::string_view text) {
  // A spreadsheet runs a cell that begins so as a formula: a quote before it keeps it text.
  const bool formula =
      !text.empty() && std::string_view("=+-@\t\r").find(text[0]) != std::string_view::npos;
  if (!formula && text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  // The apostrophe goes inside the opening quote, so it is part of the value that a CSV reader
  // gets back.
  std::string out = formula ? "\"'" : "\"";
  for (const char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

namespace {

// Writes a row per called operation, repeating the use case and participant columns. A participant
// without operations, or a use case without participants, still gets one row with the remaining
// columns empty, so neither drops out of the matrix.
class CsvReportRenderer final : public ReportRenderer {
 public:
  // The model's name is not used: the header row is fixed, and its ten columns set the order that
  // the rows in UseCase must follow.
  std::string Begin(std::string_view) override {
    return "use_case,use_case_id,participant,participant_metaclass,participant_id,brought_in_by,"
           "operation,operation_id,signature,called_by\n";
  }

  std::string UseCase(const UseCaseEntry& useCase) override {
    std::string csv;
    // Nothing checks the number of fields, so a new column needs a change in the header and in the
    // three calls below. The views may point at temporaries such as Signature's result, because
    // they are copied into csv before the call's full expression ends.
    auto row = [&csv](std::initializer_list<std::string_view> fields) {
      bool first = true;
      for (std::string_view field : fields) {
        if (!first) csv += ',';
        first = false;
        csv += CsvField(field);
      }
      csv += '\n';
    };
    if (useCase.participants.empty())
      row({useCase.label, useCase.id, "", "", "", "", "", "", "", ""});
    for (const ParticipantEntry& participant : useCase.participants) {
      const std::string& behaviour = participant.broughtInBy.behaviour.qualifiedName;
      if (participant.operations.empty())
        row({useCase.label, useCase.id, participant.text, participant.metaclass, participant.id,
             behaviour, "", "", "", ""});
      for (const OperationEntry& operation : participant.operations)
        row({useCase.label, useCase.id, participant.text, participant.metaclass, participant.id,
             behaviour, operation.name, operation.id, Signature(operation),
             CallingBehaviours(operation)});
    }
    return csv;
  }

  std::string End() override { return {}; }
  // Each use case is rendered on its own.
  void ResumeAfter(std::string_view, std::size_t) override {}
};

}  // namespace

std::unique_ptr<ReportRenderer> CsvRenderer() { return std::make_unique<CsvReportRenderer>(); }

std::string ReportCsv(const StructuredReport& report) {
  return Rendered(CsvReportRenderer(), report);
}

}  // namespace analysis
