// Loose ends: the engine's walks again, this time noting what they pass over.
#include "analysis/loose_ends.h"

#include <cctype>
#include <unordered_map>
#include <unordered_set>

#include "analysis/json_writer.h"
#include "analysis/report_formats.h"
#include "analysis/unowned_behaviours.h"
#include "model_access/quote.h"
#include "report/behaviour_walk.h"
#include "report/use_case_walk.h"

namespace analysis {

using namespace model_access;

namespace {

std::string MetaclassOf(const ObjectPtr& object) { return report::MetaclassNameOf(object); }

// "CallAction" up to letter case and blanks, but not exactly.
bool NearlyCallAction(const std::string& metaclass) {
  // The exact name folds to the same text, so it has to be ruled out first. "Call Action" and
  // "callaction" then count as near misses, while "CallActions" does not.
  if (report::IsCallActionName(metaclass)) return false;
  std::string folded;
  for (const char c : metaclass) {
    // isspace and tolower are undefined for negative values other than EOF, which a signed char
    // can hold for non-ASCII bytes.
    if (std::isspace(static_cast<unsigned char>(c))) continue;
    folded += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return folded == "callaction";
}

// The engine's walk over models, packages and subsystems, noting the use cases it leaves out of
// the list and the packages that stand among owned elements but are never entered.
class ContainerCheck {
 public:
  // Findings go straight into the caller's vector, which has to outlive the check.
  ContainerCheck(const report::PrintModelReportModule& engine, std::vector<LooseEnd>& out)
      : engine_(engine), out_(out) {}

  // Works in two phases. The walk records which containers it enters, checks use cases at once and
  // collects the packages and models among owned elements. Those are judged only after the walk,
  // because a package may be seen among owned elements before the walk enters it.
  void Run(const ObjectPtr& root) {
    report::WalkUseCaseContainers(root, [this](const ObjectPtr& container, const ListPtr& owned) {
      entered_.insert(AsRef<Element>(container).Id());
      const std::int32_t count = owned->Count();
      for (std::int32_t i = 1; i <= count; ++i) {
        ObjectPtr item = owned->Item(i);
        const std::string itemMetaclass = MetaclassOf(item);
        if (itemMetaclass == "UseCase") CheckListed(item);
        // The owner is summarized now, since the detail text names it after the walk has moved on.
        if (itemMetaclass == "Package" || itemMetaclass == "Model")
          ownedPackages_.push_back({item, SummarizeElement(container)});
      }
    });
    for (const auto& [package, owner] : ownedPackages_) {
      ElementSummary summary = SummarizeElement(package);
      // The order of the two tests matters: only a package that was not entered is put into
      // reported_. One that stands under two owners is reported once, with the first owner met.
      if (entered_.count(summary.id) || !reported_.insert(summary.id).second) continue;
      out_.push_back({"package-not-walked", summary,
                      "it stands among the owned elements of " + Quote(owner.qualifiedName) +
                          " (Id " + Quote(owner.id) +
                          ") but in no list of nested packages, so its use cases are not listed"});
    }
  }

 private:
  // Forms the label with the engine's own function and asks the engine which Id stands behind it.
  // If use cases with Ids a and b share a label and the engine answers a, then a passes and b is
  // reported as left out.
  void CheckListed(const ObjectPtr& useCase) {
    ElementSummary summary = SummarizeElement(useCase);
    const std::string label = report::UseCaseLabel(summary.name, summary.qualifiedName);
    const std::string listedId = engine_.UseCaseIdOf(label);
    if (listedId == summary.id || !reported_.insert(summary.id).second) return;
    out_.push_back({"use-case-left-out", summary,
                    "its label " + Quote(label) + " is that of the use case with Id " +
                        Quote(listedId) + ", which is listed"});
  }

  const report::PrintModelReportModule& engine_;
  std::vector<LooseEnd>& out_;
  // Ids of the containers the walk entered.
  std::unordered_set<std::string> entered_;
  // Shared by use cases and packages; it keeps an element met more than once from being reported
  // again.
  std::unordered_set<std::string> reported_;
  std::vector<std::pair<ObjectPtr, ElementSummary>> ownedPackages_;
};

// A call action that counts, found in a behaviour.
struct CountingCall {
  // The message or step that holds the call, not the action, so that the finding points to what
  // the walk met.
  ElementSummary through;
  std::string targetId;
  std::string text;
};

// The unsigned messages by the Ids of their messages and actions: a behaviour's steps may list
// either.
using UnsignedById = std::unordered_map<std::string, const UnsignedMessageNote*>;

// Why an unsigned message calls nothing, and what matching by name would make of it.
std::string CallsNothingDetail(const UnsignedMessageNote& message) {
  // The opening holds for each unsigned message; what follows depends on the receiver and on how
  // many of its operations bear the name: no receiver, none, one, or several.
  std::string detail = "the message " + Quote(message.messageName) +
                       " has no signature and no event naming an operation, so it calls nothing; ";
  if (message.receiverName.empty())
    return detail + "no lifeline receiving it stands for a classifier";
  const std::string receiver = "its receiver " + Quote(message.receiverName);
  const std::size_t count = message.sameNamedOperations.size();
  if (count == 0) return detail + receiver + " has no operation of that name";
  if (count == 1)
    return detail + receiver + " has the operation " + Quote(message.sameNamedOperations.front()) +
           ", which --match-calls-by-name reads it as calling";
  // With several candidates each is listed with its Id, as their names may be alike. Names and Ids
  // are parallel lists and need the same length.
  detail += receiver + " has " + std::to_string(count) + " operations of that name (";
  for (std::size_t i = 0; i < count; ++i)
    detail += (i == 0 ? "" : ", ") + Quote(message.sameNamedOperations[i]) + " Id " +
              Quote(message.sameNamedOperationIds[i]);
  return detail + "), so matching by name leaves it alone";
}

class UseCaseCheck {
 public:
  // Serves one use case: the sets below gather over all its behaviours, so a second Run on the
  // same object would mix two use cases.
  UseCaseCheck(const ModelDocument& document, std::vector<LooseEnd>& out,
               const UnsignedById& unsignedMessages)
      : document_(document), out_(out), unsigned_(unsignedMessages) {}

  // Gathers first and judges afterwards. A call in the first behaviour may go to an operation
  // whose owner takes part only in the third, so calls are compared with the owned operations once
  // all behaviours are read.
  void Run(const ObjectPtr& useCase) {
    ListPtr behaviours = AsRef<Classifier>(useCase).Behaviours();
    const std::int32_t count = behaviours->Count();
    // Without behaviours there is nothing more to check, so this is the use case's only finding.
    if (count == 0) {
      out_.push_back({"use-case-without-behaviours", SummarizeElement(useCase),
                      "the report shows its heading alone"});
      return;
    }
    // The list may name a behaviour twice; it is then checked once, so its findings do not repeat.
    std::unordered_set<std::string> seen;
    for (std::int32_t b = 1; b <= count; ++b) {
      ObjectPtr behaviour = behaviours->Item(b);
      if (seen.insert(AsRef<Element>(behaviour).Id()).second) CheckBehaviour(behaviour);
    }
    for (const CountingCall& call : calls_) {
      // Some participant owns the operation, so the call has a place in the report.
      if (ownedOperations_.count(call.targetId)) continue;
      std::string where;
      try {
        // Looked up only to see whether it throws, which tells an existing operation that no
        // participant owns from an Id that leads nowhere.
        document_.FindElementById(call.targetId);
        where = "no participant of the use case owns it";
      } catch (const ToolError&) {
        where = "no element has that Id";
      }
      out_.push_back({"call-to-no-participant", call.through,
                      "it calls " + Quote(call.text) + " (Id " + Quote(call.targetId) + "), but " +
                          where + ", so the report lists the call nowhere"});
    }
  }

 private:
  // Looks at the roles or lanes first and then at the messages or steps. One missing or skipped
  // reference does not stop the check, since CheckParticipant and CheckAction each turn it into a
  // finding and return.
  void CheckBehaviour(const ObjectPtr& behaviour) {
    const ElementSummary summary = SummarizeElement(behaviour);
    const report::BehaviourShape shape = report::BehaviourShape::Of(behaviour);
    // Counts roles or lanes, not distinct participants: two lanes for the same element make 2. One
    // whose element was already met in an earlier behaviour counts as well.
    int counting = 0;
    report::ForEachParticipantHolder(behaviour, shape, [&](const ObjectPtr& holder) {
      if (CheckParticipant(holder, shape)) ++counting;
    });
    if (counting == 0)
      out_.push_back({"behaviour-without-participants", summary,
                      shape.IsCollaboration() ? "none of its roles has a base of kind 1 or 3"
                                              : "none of its lanes has a subject of kind 1 or 3"});
    report::ForEachCallHolder(behaviour, shape,
                              [&](const ObjectPtr& holder) { CheckAction(holder, shape); });
  }

  // Whether the role's or lane's reference counts and leads to an element.
  bool CheckParticipant(const ObjectPtr& holder, report::BehaviourShape shape) {
    // Three things can fail, in this order: the reference is missing, its kind is not followed, or
    // its target does not exist. Each adds one finding and returns false.
    RefPtr ref;
    try {
      ref = shape.ParticipantReference(holder);
    } catch (const ToolError& error) {
      out_.push_back({"reference-missing", SummarizeElement(holder), error.what()});
      return false;
    }
    // Comes before the target is fetched, so a reference of another kind is reported as skipped
    // whether or not its Id exists.
    if (!report::CountsAsReference(ref->Kind())) {
      out_.push_back({"reference-kind-skipped", SummarizeElement(holder),
                      std::string(shape.ReferenceName()) + " " + Quote(ref->Text()) +
                          " (target Id " + Quote(ref->TargetId()) + ") has kind " +
                          std::to_string(ref->Kind()) + "; only kinds 1 and 3 are followed"});
      return false;
    }
    ObjectPtr target;
    try {
      target = ref->Target();
    } catch (const ToolError&) {
      out_.push_back({"reference-leads-nowhere", SummarizeElement(holder),
                      std::string(shape.ReferenceName()) + " " + Quote(ref->Text()) +
                          " names the Id " + Quote(ref->TargetId()) + ", which no element has"});
      return false;
    }
    // The operations of a participant met before are already gathered, so they are not read again.
    // The answer is still true, because the role or lane counts for its own behaviour.
    if (!participants_.insert(AsRef<Element>(target).Id()).second) return true;
    ListPtr operations = AsRef<Classifier>(target).Operations();
    const std::int32_t count = operations->Count();
    for (std::int32_t o = 1; o <= count; ++o)
      ownedOperations_.insert(AsRef<Element>(operations->Item(o)).Id());
    return true;
  }

  // Passes the action through a chain of tests and ends at the first that rules the call out. Only
  // a call that gets through them all is kept for Run to compare with the owned operations.
  void CheckAction(const ObjectPtr& through, report::BehaviourShape shape) {
    ObjectPtr action;
    try {
      action = shape.Action(through);
    } catch (const ToolError& error) {
      out_.push_back({"reference-missing", SummarizeElement(through), error.what()});
      return;
    }
    const std::string metaclass = MetaclassOf(action);
    // Has to come before the test for a null operation further down, which returns without a
    // finding.
    if (NearlyCallAction(metaclass)) {
      out_.push_back({"near-miss-call-action", SummarizeElement(through),
                      "its action's metaclass is " + Quote(metaclass) +
                          ", not exactly 'CallAction', so it calls nothing"});
      return;
    }
    RefPtr call;
    try {
      call = report::CalledOperation(action);
    } catch (const ToolError& error) {
      out_.push_back({"reference-missing", SummarizeElement(through), error.what()});
      return;
    }
    // An action that calls no operation is ordinary, not a loose end.
    if (!call) return;
    // The walk may offer a message or an action, and the table has keys for both, so a lookup by
    // the holder's Id serves either.
    const auto found = unsigned_.find(AsRef<Element>(through).Id());
    const UnsignedMessageNote* unsignedMessage = found == unsigned_.end() ? nullptr : found->second;
    // Ends here, so the reference of a message that names no operation is not reported a second
    // time for its kind or its target.
    if (unsignedMessage && !unsignedMessage->boundByName) {
      out_.push_back({"message-calls-nothing", SummarizeElement(through),
                      CallsNothingDetail(*unsignedMessage)});
      return;
    }
    // A finding, but not the end: the call was bound by name and still has to pass the kind test
    // and find an owner. The text takes the first of sameNamedOperations, so a note marked
    // boundByName needs at least one.
    if (unsignedMessage)
      out_.push_back({"call-bound-by-name", SummarizeElement(through),
                      "the message " + Quote(unsignedMessage->messageName) +
                          " names no operation; this run reads it as calling " +
                          Quote(unsignedMessage->sameNamedOperations.front()) +
                          ", the one operation of its receiver " +
                          Quote(unsignedMessage->receiverName) +
                          " of that name (--match-calls-by-name)"});
    if (!report::CountsAsReference(call->Kind())) {
      out_.push_back({"reference-kind-skipped", SummarizeElement(through),
                      "CallAction.Operation " + Quote(call->Text()) + " (target Id " +
                          Quote(call->TargetId()) + ") has kind " + std::to_string(call->Kind()) +
                          "; only kinds 1 and 3 are followed"});
      return;
    }
    // Kept without a verdict, since the operation's owner may turn up in a later behaviour.
    calls_.push_back({SummarizeElement(through), call->TargetId(), call->Text()});
  }

  const ModelDocument& document_;
  std::vector<LooseEnd>& out_;
  const UnsignedById& unsigned_;
  // Ids of the elements whose operations have been read.
  std::unordered_set<std::string> participants_;
  // Operation Ids of all participants met so far, over all behaviours of the use case.
  std::unordered_set<std::string> ownedOperations_;
  std::vector<CountingCall> calls_;
};

// Writes one whole array as a value, so the caller writes its key first. The model and the use
// cases share this form, and an empty list gives [].
void WriteLooseEnds(JsonWriter& json, const std::vector<LooseEnd>& looseEnds) {
  json.BeginArray();
  for (const LooseEnd& looseEnd : looseEnds) {
    json.BeginObject();
    json.Member("kind", looseEnd.kind);
    json.Member("id", looseEnd.element.id);
    json.Member("name", looseEnd.element.name);
    json.Member("qualifiedName", looseEnd.element.qualifiedName);
    json.Member("metaclass", looseEnd.element.metaclass);
    json.Member("detail", looseEnd.detail);
    json.EndObject();
  }
  json.EndArray();
}

void AppendLines(std::string& text, const std::vector<LooseEnd>& looseEnds) {
  // Says so in words, so that a heading does not stand above nothing.
  if (looseEnds.empty()) text += "  none\n";
  for (const LooseEnd& looseEnd : looseEnds) {
    text += "  " + looseEnd.kind + ": ";
    // A reader note whose element could not be found has neither name nor metaclass; its line then
    // shows the Id alone instead of an empty pair of quotes.
    if (!looseEnd.element.qualifiedName.empty() || !looseEnd.element.metaclass.empty())
      text += Quote(looseEnd.element.qualifiedName) + " ";
    text += "(Id " + Quote(looseEnd.element.id) + "): " + looseEnd.detail + "\n";
  }
}

// links may be null, which reads like a behaviour without a link. With links present, a behaviour
// that has two namesakes still falls through to the second part, because LinkUnowned links only
// those with exactly one.
std::string UnownedDetail(const UnownedBehaviour& unowned, const NameLinks* links) {
  const std::string linkedTo =
      links ? links->LabelLinkedTo(AsRef<Element>(unowned.behaviour).Id()) : std::string();
  if (!linkedTo.empty())
    return "no use case owns it or reaches it; linked by name to the listed use case " +
           Quote(linkedTo) + " for this run (--link-by-name), whose reports read it";
  std::string detail = "no use case owns it or reaches it, so no report reads it; ";
  if (unowned.namesakes.empty()) return detail + "no listed use case has a name like it";
  detail += unowned.namesakes.size() == 1 ? "its name matches the listed use case "
                                          : "its name matches the listed use cases ";
  for (std::size_t i = 0; i < unowned.namesakes.size(); ++i)
    detail += (i == 0 ? "" : ", ") + Quote(unowned.namesakes[i]);
  return detail;
}

}  // namespace

// Gives one entry for each label passed in, in that order, even when nothing was found for it.
// unsignedMessages may be null; no message is then treated as unsigned.
std::vector<UseCaseLooseEnds> FindUseCaseLooseEnds(
    const report::PrintModelReportModule& engine, const ModelDocument& document,
    const std::vector<std::string>& labels,
    const std::vector<UnsignedMessageNote>* unsignedMessages) {
  // Holds pointers into *unsignedMessages, so that vector must not change while the table is in
  // use.
  UnsignedById unsignedById;
  if (unsignedMessages)
    for (const UnsignedMessageNote& message : *unsignedMessages) {
      // Each note is entered under two Ids. emplace leaves an existing key alone, so the first
      // note stays if an Id comes up again.
      unsignedById.emplace(message.messageId, &message);
      unsignedById.emplace(message.actionId, &message);
    }
  std::vector<UseCaseLooseEnds> useCases;
  for (const std::string& label : labels) {
    const std::string id = engine.UseCaseIdOf(label);
    ObjectPtr useCase = document.FindElementById(id);
    UseCaseLooseEnds entry{label, id, As<Element>(useCase)->QualifiedName(true), {}};
    // The check writes into entry.looseEnds through a reference, so it has to be finished before
    // entry is moved into the list. Being a temporary, it is gone at the end of this statement.
    UseCaseCheck(document, entry.looseEnds, unsignedById).Run(useCase);
    useCases.push_back(std::move(entry));
  }
  return useCases;
}

// The model's list is filled in a fixed order: use cases and packages left out, behaviours of no
// use case, then the reader's notes. The findings of the use cases named by labels are kept apart
// from it.
LooseEndsReport FindLooseEnds(const report::PrintModelReportModule& engine,
                              const ModelDocument& document, const std::vector<std::string>& labels,
                              const std::vector<ReaderNote>& notes, const NameLinks* links,
                              const std::vector<UnsignedMessageNote>* unsignedMessages) {
  LooseEndsReport report;
  report.modelName = document.Name();
  ContainerCheck(engine, report.model).Run(document.Root());
  for (const UnownedBehaviour& unowned : FindUnownedBehaviours(engine, document))
    report.model.push_back({"behaviour-of-no-use-case", SummarizeElement(unowned.behaviour),
                            UnownedDetail(unowned, links)});
  for (const ReaderNote& note : notes) {
    // Starts with the Id alone, which remains if the lookup below throws or the note has no Id.
    LooseEnd looseEnd{"reader-note", {note.id, "", "", ""}, note.category + ": " + note.detail};
    try {
      if (!note.id.empty()) looseEnd.element = SummarizeElement(document.FindElementById(note.id));
    } catch (const ToolError&) {
      // A note about something the reader did not keep as an element: its Id is all there is.
    }
    report.model.push_back(std::move(looseEnd));
  }
  report.useCases = FindUseCaseLooseEnds(engine, document, labels, unsignedMessages);
  return report;
}

// Gives an explanation only when no listed use case has a behaviour; the first one that has any
// ends the search with an empty string. For three use cases without behaviours it gives "3 use
// cases, none owns a behaviour".
std::string EmptyReportsNote(const report::PrintModelReportModule& engine,
                             const ModelDocument& document) {
  const std::vector<std::string_view>& labels = engine.UseCaseLabelList();
  if (labels.empty()) return "no use case found";
  for (std::string_view label : labels) {
    // Found by Id, so behaviours linked by name count as well when document carries links.
    const ObjectPtr useCase = document.FindElementById(engine.UseCaseIdOf(label));
    if (AsRef<Classifier>(useCase).Behaviours()->Count() > 0) return "";
  }
  if (labels.size() == 1) return "1 use case, and it owns no behaviour";
  return std::to_string(labels.size()) + " use cases, none owns a behaviour";
}

// Shows use cases without findings too, with "none" under the heading, so a reader can tell that
// they were checked.
std::string LooseEndsText(const LooseEndsReport& report) {
  std::string text = "Loose ends of " + Quote(report.modelName) + "\n\nThe model:\n";
  AppendLines(text, report.model);
  for (const UseCaseLooseEnds& useCase : report.useCases) {
    text += "\nUse case " + Quote(useCase.label) + " (Id " + Quote(useCase.id) + "):\n";
    AppendLines(text, useCase.looseEnds);
  }
  return text;
}

// The model's findings stand inside the "model" object beside its name, those of each use case
// inside its own entry.
std::string LooseEndsJson(const LooseEndsReport& report) {
  JsonWriter json;
  BeginJsonDocument(json, "ucparticipants-loose-ends");
  json.Key("model");
  json.BeginObject();
  json.Member("name", report.modelName);
  json.Key("looseEnds");
  WriteLooseEnds(json, report.model);
  json.EndObject();
  json.Key("useCases");
  json.BeginArray();
  for (const UseCaseLooseEnds& useCase : report.useCases) {
    json.BeginObject();
    json.Member("label", useCase.label);
    json.Member("qualifiedName", useCase.qualifiedName);
    json.Member("id", useCase.id);
    json.Key("looseEnds");
    WriteLooseEnds(json, useCase.looseEnds);
    json.EndObject();
  }
  json.EndArray();
  // Ends the object begun by BeginJsonDocument, which Take requires to be closed.
  json.EndObject();
  return json.Take();
}

}  // namespace analysis
