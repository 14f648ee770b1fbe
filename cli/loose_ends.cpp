/*
 * Looks for what the participants report drops, in two passes over the same objects the engine
 * reads. FindLooseEnds first sends a ContainerWalk from the document's root through models,
 * packages and subsystems, adds the reader's notes to the same list, and then runs a new
 * UseCaseCheck for each label asked for. A UseCaseCheck gathers participants, their operations and
 * the calls made across the behaviours of one use case, and matches calls to operations at the
 * end. Both classes append to a list their caller owns. LooseEndsText and LooseEndsJson turn the
 * finished report into output and look up nothing more.
 */
#include "cli/loose_ends.h"

#include <cctype>
#include <unordered_set>

#include "cli/json_writer.h"
#include "cli/report_formats.h"
#include "model_access/quote.h"

namespace cli {

using namespace model_access;

namespace {

// Shared by role and lane references and by the operation of a call action, so that all of them
// are followed by one rule. The messages below spell out "kinds 1 and 3" and must change together
// with it.
bool CountsAsParticipantKind(std::int32_t kind) { return kind == 1 || kind == 3; }

std::string MetaclassOf(const ObjectPtr& object) {
  return As<Element>(object)->Metaclass()->Name();
}

// "CallAction" up to letter case and blanks, but not exactly.
bool NearlyCallAction(const std::string& metaclass) {
  // The exact name folds to the same text as a near miss, so it has to be ruled out first.
  if (metaclass == "CallAction") return false;
  std::string folded;
  for (const char c : metaclass) {
    // The cast matters: isspace and tolower are undefined for negative values, which a plain char
    // can hold in non-ASCII text.
    if (std::isspace(static_cast<unsigned char>(c))) continue;
    folded += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  // "Call Action" and "callaction" both fold to this; "CallActions" does not.
  return folded == "callaction";
}

// The walk over models, packages and subsystems, as the engine does it, noting the use cases
// it leaves out and the packages that stand among owned elements but are never entered.
class ContainerWalk {
 public:
  ContainerWalk(const report::PrintModelReportModule& engine, std::vector<LooseEnd>& out)
      : engine_(engine), out_(out) {}

  // Depth first with an explicit stack, so deep nesting does not use up the call stack. The
  // packages noted on the way are judged after the loop, when it is known which containers were
  // entered.
  void Run(const ObjectPtr& root) {
    std::vector<ObjectPtr> stack{root};
    while (!stack.empty()) {
      ObjectPtr element = stack.back();
      stack.pop_back();
      const std::string metaclass = MetaclassOf(element);
      const bool package = metaclass == "Model" || metaclass == "Package";
      // Anything else on a list of nested packages is passed over before its Id is noted as
      // entered.
      if (!package && metaclass != "Subsystem") continue;
      // A container can be reached twice, for example a subsystem that is both nested and owned.
      // The second visit stops here, which also ends the walk if containers form a cycle.
      if (!entered_.insert(As<Element>(element)->Id()).second) continue;
      const ListPtr owned = package ? As<Package>(element)->OwnedElements()
                                    : As<Classifier>(element)->OwnedElements();
      const ListPtr nested = package ? As<Package>(element)->Packages()
                                     : As<Subsystem>(element)->Packages();
      // Nested packages come before owned subsystems, whatever their order in the model.
      std::vector<ObjectPtr> next;
      for (std::int32_t i = 1; i <= nested->Count(); ++i) next.push_back(nested->Item(i));
      for (std::int32_t i = 1; i <= owned->Count(); ++i) {
        ObjectPtr item = owned->Item(i);
        const std::string itemMetaclass = MetaclassOf(item);
        if (itemMetaclass == "UseCase") CheckListed(item);
        // Owned subsystems are walked into, while owned packages and models are only noted, for
        // the check after the loop.
        if (itemMetaclass == "Subsystem") next.push_back(item);
        if (itemMetaclass == "Package" || itemMetaclass == "Model")
          ownedPackages_.push_back({item, SummarizeElement(element)});
      }
      // Pushed in reverse because the stack gives back the last one first: with next A, B, S the
      // stack gets S, B, A, and A is opened next with all it contains before B.
      stack.insert(stack.end(), next.rbegin(), next.rend());
    }
    // This cannot be decided when the package is found, since a list of nested packages met later
    // may still lead to it.
    for (const auto& [package, owner] : ownedPackages_) {
      ElementSummary summary = SummarizeElement(package);
      // The order of the two tests keeps entered packages out of reported_. A package owned in two
      // places is reported once, with the owner met first.
      if (entered_.count(summary.id) || !reported_.insert(summary.id).second) continue;
      out_.push_back({"package-not-walked", summary,
                      "it stands among the owned elements of " + Quote(owner.qualifiedName) +
                          " (Id " + Quote(owner.id) +
                          ") but in no list of nested packages, so its use cases are not listed"});
    }
  }

 private:
  // Builds the use case's label, "name (qualified name)", and asks the engine which Id it lists
  // under it. Two use cases with equal labels share one entry, so the one whose Id does not come
  // back is left out of the list.
  void CheckListed(const ObjectPtr& useCase) {
    ElementSummary summary = SummarizeElement(useCase);
    const std::string label = summary.name + " (" + summary.qualifiedName + ")";
    const std::string listedId = engine_.UseCaseIdOf(label);
    // The insert runs only for a use case that is left out, and keeps it from being reported again
    // if it is owned in several places.
    if (listedId == summary.id || !reported_.insert(summary.id).second) return;
    out_.push_back({"use-case-left-out", summary,
                    "its label " + Quote(label) + " is that of the use case with Id " +
                        Quote(listedId) + ", which is listed"});
  }

  // The engine and the list are held by reference and must outlive the walk.
  const report::PrintModelReportModule& engine_;
  std::vector<LooseEnd>& out_;
  // Ids of the containers opened so far.
  std::unordered_set<std::string> entered_;
  // Ids already reported, use cases and packages alike.
  std::unordered_set<std::string> reported_;
  // Each package or model found among owned elements, with a summary of its owner for the message.
  std::vector<std::pair<ObjectPtr, ElementSummary>> ownedPackages_;
};

// A call action that counts, found in a behaviour.
struct CountingCall {
  // The message or step whose action makes the call; the loose end is reported on it, not on the
  // action.
  ElementSummary through;
  // Kept as an Id and not resolved yet, so a call to an element that does not exist is recorded
  // too.
  std::string targetId;
  std::string text;
};

// Checks one use case. Its sets and calls grow over all behaviours and are never cleared, so a
// second use case needs a new object.
class UseCaseCheck {
 public:
  UseCaseCheck(const ModelDocument& document, std::vector<LooseEnd>& out)
      : document_(document), out_(out) {}

  void Run(const ObjectPtr& useCase) {
    ListPtr behaviours = As<Classifier>(useCase)->Behaviours();
    if (behaviours->Count() == 0) {
      out_.push_back({"use-case-without-behaviours", SummarizeElement(useCase),
                      "the report shows its heading alone"});
      return;
    }
    // A behaviour listed twice is checked once, or its findings would be doubled.
    std::unordered_set<std::string> seen;
    for (std::int32_t b = 1; b <= behaviours->Count(); ++b) {
      ObjectPtr behaviour = behaviours->Item(b);
      if (seen.insert(As<Element>(behaviour)->Id()).second) CheckBehaviour(behaviour);
    }
    // Left until all behaviours are read: a call in the first may be answered by a participant
    // that appears only in the second.
    for (const CountingCall& call : calls_) {
      if (ownedOperations_.count(call.targetId)) continue;
      std::string where;
      // The lookup only chooses the wording: a ToolError means the Id is dangling, otherwise the
      // element exists but belongs to no participant.
      try {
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
  // Handles both shapes of behaviour with the same steps: a collaboration has roles with a base
  // and interactions with messages, any other behaviour has lanes with a subject and nodes with
  // steps. Holders come first, to collect operations, then the actions.
  void CheckBehaviour(const ObjectPtr& behaviour) {
    const ElementSummary summary = SummarizeElement(behaviour);
    const bool collaboration = summary.metaclass == "Collaboration";
    ListPtr holders = collaboration ? As<Collaboration>(behaviour)->Roles()
                                    : As<Behaviour>(behaviour)->Lanes();
    const char* refName = collaboration ? "Role.Base" : "Lane.Subject";
    int counting = 0;
    for (std::int32_t i = 1; i <= holders->Count(); ++i) {
      ObjectPtr holder = holders->Item(i);
      RefPtr ref;
      try {
        ref = collaboration ? As<Role>(holder)->Base() : As<Lane>(holder)->Subject();
      } catch (const ToolError& error) {
        // The reference itself could not be had, so the error's own text is the detail; the other
        // holders are still checked.
        out_.push_back({"reference-missing", SummarizeElement(holder), error.what()});
        continue;
      }
      if (!CountsAsParticipantKind(ref->Kind())) {
        out_.push_back({"reference-kind-skipped", SummarizeElement(holder),
                        std::string(refName) + " " + Quote(ref->Text()) + " (target Id " +
                            Quote(ref->TargetId()) + ") has kind " + std::to_string(ref->Kind()) +
                            "; only kinds 1 and 3 are followed"});
        continue;
      }
      // The kind is right, but the Id may still lead to no element, which shows only when the
      // target is fetched.
      ObjectPtr target;
      try {
        target = ref->Target();
      } catch (const ToolError&) {
        out_.push_back({"reference-leads-nowhere", SummarizeElement(holder),
                        std::string(refName) + " " + Quote(ref->Text()) + " names the Id " +
                            Quote(ref->TargetId()) + ", which no element has"});
        continue;
      }
      // Counted before the duplicate test, so a behaviour whose participants were all met in an
      // earlier one is not reported as having none.
      ++counting;
      // Operations of a known participant are already in the set.
      if (!participants_.insert(As<Element>(target)->Id()).second) continue;
      ListPtr operations = As<Classifier>(target)->Operations();
      for (std::int32_t o = 1; o <= operations->Count(); ++o)
        ownedOperations_.insert(As<Element>(operations->Item(o))->Id());
    }
    // Also true of a behaviour with no roles or lanes at all.
    if (counting == 0)
      out_.push_back({"behaviour-without-participants", summary,
                      collaboration ? "none of its roles has a base of kind 1 or 3"
                                    : "none of its lanes has a subject of kind 1 or 3"});

    ListPtr outer = collaboration ? As<Collaboration>(behaviour)->Interactions()
                                  : As<Behaviour>(behaviour)->Nodes();
    for (std::int32_t i = 1; i <= outer->Count(); ++i) {
      ListPtr inner = collaboration ? As<Interaction>(outer->Item(i))->Messages()
                                    : As<Node>(outer->Item(i))->Steps();
      for (std::int32_t k = 1; k <= inner->Count(); ++k) CheckAction(inner->Item(k), collaboration);
    }
  }

  // Stops at the first thing wrong, so a message or step yields one finding here or one recorded
  // call, never both.
  void CheckAction(const ObjectPtr& through, bool inMessage) {
    ObjectPtr action;
    try {
      action = inMessage ? As<Message>(through)->Action() : As<Step>(through)->Action();
    } catch (const ToolError& error) {
      out_.push_back({"reference-missing", SummarizeElement(through), error.what()});
      return;
    }
    const std::string metaclass = MetaclassOf(action);
    // Has to come before the exact test below, which would drop near misses silently.
    if (NearlyCallAction(metaclass)) {
      out_.push_back({"near-miss-call-action", SummarizeElement(through),
                      "its action's metaclass is " + Quote(metaclass) +
                          ", not exactly 'CallAction', so it calls nothing"});
      return;
    }
    // Other kinds of action are no loose end.
    if (metaclass != "CallAction") return;
    RefPtr call;
    try {
      call = As<CallAction>(action)->Operation();
    } catch (const ToolError& error) {
      out_.push_back({"reference-missing", SummarizeElement(through), error.what()});
      return;
    }
    if (!CountsAsParticipantKind(call->Kind())) {
      out_.push_back({"reference-kind-skipped", SummarizeElement(through),
                      "CallAction.Operation " + Quote(call->Text()) + " (target Id " +
                          Quote(call->TargetId()) + ") has kind " + std::to_string(call->Kind()) +
                          "; only kinds 1 and 3 are followed"});
      return;
    }
    calls_.push_back({SummarizeElement(through), call->TargetId(), call->Text()});
  }

  const ModelDocument& document_;
  std::vector<LooseEnd>& out_;
  std::unordered_set<std::string> participants_;
  std::unordered_set<std::string> ownedOperations_;
  std::vector<CountingCall> calls_;
};

// Writes the array alone; the caller writes its key first.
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
  if (looseEnds.empty()) text += "  none\n";
  for (const LooseEnd& looseEnd : looseEnds) {
    text += "  " + looseEnd.kind + ": ";
    // Both are empty for a reader's note without an element, which then shows its Id alone. An
    // element with a metaclass but no qualified name still gets its empty quotes.
    if (!looseEnd.element.qualifiedName.empty() || !looseEnd.element.metaclass.empty())
      text += Quote(looseEnd.element.qualifiedName) + " ";
    text += "(Id " + Quote(looseEnd.element.id) + "): " + looseEnd.detail + "\n";
  }
}

}  // namespace

LooseEndsReport FindLooseEnds(const report::PrintModelReportModule& engine,
                              const ModelDocument& document, const std::vector<std::string>& labels,
                              const std::vector<model_tool::LoadNote>& notes) {
  LooseEndsReport report;
  report.modelName = document.Name();
  ContainerWalk(engine, report.model).Run(document.Root());
  for (const model_tool::LoadNote& note : notes) {
    // Starts with the note's Id alone; the lookup below replaces this with the full summary when
    // the element exists.
    LooseEnd looseEnd{"reader-note", {note.id, "", "", ""}, note.category + ": " + note.detail};
    try {
      if (!note.id.empty()) looseEnd.element = SummarizeElement(document.FindElementById(note.id));
    } catch (const ToolError&) {
      // A note about something the reader did not keep as an element: its Id is all there is.
    }
    report.model.push_back(std::move(looseEnd));
  }
  for (const std::string& label : labels) {
    const std::string id = engine.UseCaseIdOf(label);
    // No ToolError is caught here, so a label the engine does not know may end the whole search
    // instead of giving an empty entry.
    ObjectPtr useCase = document.FindElementById(id);
    UseCaseLooseEnds entry{label, id, As<Element>(useCase)->QualifiedName(true), {}};
    // The check writes straight into the entry, so the entry is moved into the report only
    // afterwards.
    UseCaseCheck(document, entry.looseEnds).Run(useCase);
    report.useCases.push_back(std::move(entry));
  }
  return report;
}

std::string LooseEndsText(const LooseEndsReport& report) {
  std::string text = "Loose ends of " + Quote(report.modelName) + "\n\nThe model:\n";
  AppendLines(text, report.model);
  for (const UseCaseLooseEnds& useCase : report.useCases) {
    text += "\nUse case " + Quote(useCase.label) + " (Id " + Quote(useCase.id) + "):\n";
    AppendLines(text, useCase.looseEnds);
  }
  return text;
}

std::string LooseEndsJson(const LooseEndsReport& report) {
  JsonWriter json;
  // Opens the outermost object as well, which the last EndObject below closes.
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
  json.EndObject();
  return json.Take();
}

}  // namespace cli
