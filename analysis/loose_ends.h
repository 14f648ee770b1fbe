// What the participants report passes over without a word: references it does not follow,
// calls that no participant answers, near-miss call actions, empty behaviours and use cases,
// use cases left out of the list, packages the walk never enters, and what the reader skipped.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "analysis/link_by_name.h"
#include "analysis/structured_report.h"
#include "model_access/model_access.h"
#include "report/print_model_report_module.h"

namespace analysis {

// What the model's reader noted while loading: something it passed over or could not resolve.
struct ReaderNote {
  std::string category;  // a short, stable word group, such as "reference unresolved"
  std::string id;        // the Id of the element concerned, or empty
  std::string detail;    // a sentence for a person
};

// A message whose call names no operation (no signature, no event's operation), as the reader
// kept it: which of its receiver's operations share its name, and whether this run bound it to
// the one that does (--match-calls-by-name).
struct UnsignedMessageNote {
  std::string messageId;
  std::string actionId;
  std::string messageName;
  std::string receiverName;                      // empty when no lifeline receiving it names one
  std::vector<std::string> sameNamedOperations;  // qualified names
  std::vector<std::string> sameNamedOperationIds;
  bool boundByName = false;
};

struct LooseEnd {
  std::string kind;        // a stable code, such as "reference-kind-skipped"
  ElementSummary element;  // the element concerned (Id only for a reader's note)
  std::string detail;      // a sentence for a person; model texts quoted
};

struct UseCaseLooseEnds {
  std::string label;
  std::string id;
  std::string qualifiedName;
  std::vector<LooseEnd> looseEnds;
};

struct LooseEndsReport {
  std::string modelName;
  std::vector<LooseEnd> model;  // the model as a whole, in walk order
  std::vector<UseCaseLooseEnds> useCases;
};

// Looks at the opened model through the same object interface and by the same rules as the
// engine. labels must be listed by engine; notes are the reader's, reported with the model;
// links, when given, are the behaviours linked by name in this run, which are said to be linked;
// unsignedMessages, when given, tell the calls that name no operation from other kind-0 calls.
LooseEndsReport FindLooseEnds(const report::PrintModelReportModule& engine,
                              const model_access::ModelDocument& document,
                              const std::vector<std::string>& labels,
                              const std::vector<ReaderNote>& notes,
                              const NameLinks* links = nullptr,
                              const std::vector<UnsignedMessageNote>* unsignedMessages = nullptr);

// The loose ends of the listed use cases alone, as FindLooseEnds finds them, without the walks
// of the whole model: for a caller that shows each use case's own.
std::vector<UseCaseLooseEnds> FindUseCaseLooseEnds(
    const report::PrintModelReportModule& engine, const model_access::ModelDocument& document,
    const std::vector<std::string>& labels,
    const std::vector<UnsignedMessageNote>* unsignedMessages = nullptr);

// Why every report of the model would be a heading alone, in a few words for a person: "no use
// case found" when none is listed, "14 use cases, none owns a behaviour" when no listed one has a
// behaviour; "" otherwise. Asks each use case until one has a behaviour.
std::string EmptyReportsNote(const report::PrintModelReportModule& engine,
                             const model_access::ModelDocument& document);

std::string LooseEndsText(const LooseEndsReport& report);
std::string LooseEndsJson(const LooseEndsReport& report);

}  // namespace analysis
