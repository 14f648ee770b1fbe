// The report engine's procedures: opening and closing the model, the use-case list and the
// participants report, written over the walk layer (use_case_walk.h, behaviour_walk.h).
#include "report/print_model_report_module.h"

#include <functional>
#include <string_view>

#include "model_access/quote.h"
#include "report/behaviour_walk.h"
#include "report/report_error.h"
#include "report/use_case_walk.h"

namespace report {

using namespace model_access;

namespace {

// The failure of a step on the model file at path, said after context ("cannot open 'path'").
// A place in that file reads as "line L, column C: "; a place in another file keeps its name.
ReportError FailureOn(const std::string& context, const std::exception& error,
                      const std::string& path) {
  const auto* toolError = dynamic_cast<const ToolError*>(&error);
  if (toolError == nullptr || !toolError->Location())
    return ReportError(context + ": " + error.what());
  const FileLocation& at = *toolError->Location();
  std::string unlocated = context + ": " + toolError->Message();
  if (at.file != path) return ReportError(context + ": " + error.what(), std::move(unlocated), at);
  std::string where;
  if (at.line > 0) {
    where = "line " + std::to_string(at.line);
    if (at.column > 0) where += ", column " + std::to_string(at.column);
    where += ": ";
  }
  return ReportError(context + ": " + where + toolError->Message(), std::move(unlocated), at);
}

}  // namespace

PrintModelReportModule::PrintModelReportModule(LauncherFactory launcherFactory)
    : MakeLauncher(std::move(launcherFactory)) {}

void PrintModelReportModule::AddReportLine(const std::string& line) {
  if (ReportForm == nullptr) throw ReportError("no report window: open a model file first");
  ReportText text = ReportForm->GetReportText().Append("\r\n").Append(line);
  ReportForm->SetReportText(text);
}

void PrintModelReportModule::OpenModelFile(const std::string& path, ReportWindow& window) {
  if (IsConnected())
    throw ReportError("cannot open " + Quote(path) + ": the model " + Quote(ModelPath) +
                      " is open already");
  ReportForm = &window;
  ModelPath = path;
  try {
    ToolLauncher = MakeLauncher ? MakeLauncher() : nullptr;
    if (!ToolLauncher) throw ToolError("the modeling tool could not be started");
    ToolApp = As<Application>(ToolLauncher->GetApplication());
    ToolClient = As<Client>(ToolApp->OpenClient("name", "desc", "noop", 0));
    ModelDoc = As<ModelDocument>(ToolApp->OpenModel(path));
    ToolClient->Configure(1, "desc", 0);
    const std::string modelName = ModelDoc->Name();
    AddReportLine("Opening Model File: " + modelName);
    if (Observer) Observer->ModelOpened(modelName);
    RootElement = As<Model>(ModelDoc->Root());
  } catch (const std::exception& error) {
    Disconnect();
    throw FailureOn("cannot open " + Quote(path), error, path);
  }
}

void PrintModelReportModule::Disconnect() noexcept {
  // Each step on its own: a client that refuses Finish must still be closed and the
  // application still shut down.
  if (ToolClient) {
    try {
      ToolClient->Finish();
    } catch (...) {
    }
    try {
      ToolClient->Close();
    } catch (...) {
    }
  }
  if (ToolApp) {
    try {
      ToolApp->Shutdown();
    } catch (...) {
    }
  }
  ToolLauncher.reset();
  ToolApp.reset();
  ToolClient.reset();
  ModelDoc.reset();
  RootElement.reset();
  UseCaseLabels = OrderedDictionary();
  UseCaseIds = OrderedDictionary();
}

void PrintModelReportModule::CloseModelFile() {
  if (!ToolClient) return;
  // Each step on its own, as in Disconnect: a client that refuses Finish must still be closed
  // and the application still shut down. The first failure is the one reported.
  std::string failure;
  auto step = [&failure](auto&& call) {
    try {
      call();
    } catch (const std::exception& error) {
      if (failure.empty()) failure = error.what();
    }
  };
  step([this] { ToolClient->Finish(); });
  step([this] { ToolClient->Close(); });
  step([this] { ToolApp->Shutdown(); });
  ToolLauncher.reset();
  if (!failure.empty())
    throw ReportError("cannot close the model " + Quote(ModelPath) + ": " + failure);
}

std::vector<std::string> PrintModelReportModule::LoadUseCaseList() {
  if (!RootElement || !ToolLauncher) throw ReportError("cannot list use cases: no model is open");
  // The two share one store of texts: each label and Id is kept once for both.
  auto texts = std::make_shared<TextStore>();
  UseCaseLabels = OrderedDictionary(texts);
  UseCaseIds = OrderedDictionary(texts);
  Warnings.clear();
  try {
    CollectUseCases(As<NamedElement>(RootElement));
    for (std::string_view label : UseCaseLabels.Items()) ReportForm->AddUseCaseEntry(label);
  } catch (const std::exception& error) {
    Disconnect();
    throw FailureOn("cannot list the use cases of " + Quote(ModelPath), error, ModelPath);
  }
  return std::move(Warnings);
}

// The walk through models, packages and subsystems registers the use cases among the owned
// elements of each one it enters.
void PrintModelReportModule::CollectUseCases(const ObjectPtr& start) {
  WalkUseCaseContainers(start, [this](const ObjectPtr&, const ListPtr& ownedElements) {
    AddOwnedUseCases(ownedElements);
  });
}

void PrintModelReportModule::AddOwnedUseCases(const ListPtr& ownedElements) {
  const std::int32_t count = ownedElements->Count();
  for (std::int32_t i = 1; i <= count; ++i) {
    const ObjectPtr object = ownedElements->Item(i);
    Element& item = AsRef<Element>(object);
    if (item.Metaclass()->Name() != "UseCase") continue;
    const std::string id = item.Id();
    const std::string name = item.Name();  // asked before the qualified name
    const std::string qualifiedName = item.QualifiedName(true);
    const std::string label = UseCaseLabel(name, qualifiedName);
    // Each key is hashed once: the look-ups are kept for the adds.
    const OrderedDictionary::Lookup listedId = UseCaseLabels.Look(id);
    if (listedId.Found()) continue;  // reached again: listed once, at its first place
    const OrderedDictionary::Lookup listedLabel = UseCaseIds.Look(label);
    if (listedLabel.Found()) {
      Warnings.push_back("use case " + Quote(label) + " (Id " + Quote(id) +
                         ") is left out of the list: the use case with Id " +
                         Quote(listedLabel.Item()) + " has the same label");
      continue;
    }
    TextStore& texts = UseCaseLabels.Texts();
    const TextStore::Kept keptId = texts.Keep(id);
    const TextStore::Kept keptLabel = texts.Keep(label);
    UseCaseLabels.Add(listedId, keptId, keptLabel);
    UseCaseIds.Add(listedLabel, keptLabel, keptId);
  }
}

bool PrintModelReportModule::ReportUseCaseTo(std::string_view label, ReportWindow& window,
                                             ReportObserver* observer) {
  struct Restore {
    PrintModelReportModule& engine;
    ReportWindow* window;
    ReportObserver* observer;
    ~Restore() {
      engine.ReportForm = window;
      engine.Observer = observer;
    }
  } restore{*this, ReportForm, Observer};
  ReportForm = &window;
  Observer = observer;
  return ReportUseCase(label);
}

bool PrintModelReportModule::ReportUseCase(std::string_view label) {
  const OrderedDictionary::Lookup listed = UseCaseIds.Look(label);
  if (!listed.Found() || !ModelDoc) return false;
  const std::string id(listed.Item());
  try {
    OrderedDictionary reportedParticipants;
    UseCaseCalls calls;
    ObjectPtr found = ModelDoc->FindElementById(id);
    std::shared_ptr<Element> useCaseElement = As<Element>(found);
    As<UseCase>(found);
    std::shared_ptr<Classifier> useCase = As<Classifier>(found);
    AddReportLine("");
    const std::string qualifiedName = useCaseElement->QualifiedName(true);
    AddReportLine("Selected Use Case: " + qualifiedName);
    if (Observer) Observer->UseCaseStarted(std::string(label), id, qualifiedName, found);

    // The set of participants reported so far: a participant is reported at its first
    // reference only.
    auto isFirst = [&reportedParticipants](const std::string& participantId, Element& participant) {
      const OrderedDictionary::Lookup reported = reportedParticipants.Look(participantId);
      if (reported.Found()) return false;
      reportedParticipants.Add(reported, participantId, participant.QualifiedName(true));
      return true;
    };
    ForEachParticipant(*useCase, isFirst, [&](const ParticipantVisit& visit) {
      const std::string text = visit.reference.Text();  // asked before the target's metaclass
      const std::string metaclass = visit.participant.Metaclass()->Name();
      AddReportLine(text + " (" + metaclass + ")");
      if (Observer)
        Observer->ParticipantReported(visit.target, visit.participant.Id(), text, metaclass,
                                      visit.behaviour, visit.holder);
      ReportCalledOperations(As<Classifier>(visit.target), useCase, calls);
    });
    if (Observer) Observer->UseCaseFinished();
  } catch (const std::exception& error) {
    throw ReportError("cannot report the use case " + Quote(label) + ": " + error.what());
  }
  return true;
}

void PrintModelReportModule::ReadNextBehaviour(UseCaseCalls& calls) {
  ReadBehaviour& read = calls.behaviours.emplace_back();
  read.behaviour = calls.list->Item(static_cast<std::int32_t>(calls.behaviours.size()));
  const BehaviourShape shape = BehaviourShape::Of(read.behaviour);
  ForEachCallHolder(read.behaviour, shape, [&](const ObjectPtr& holder) {
    CallHolder& entry = read.holders.emplace_back();
    entry.holder = holder;
    const RefPtr called = CalledOperation(shape.Action(holder));
    if (!called || !CountsAsReference(called->Kind())) return;
    entry.callsSomething = true;
    entry.calledId = called->TargetId();
    entry.calledHash = std::hash<std::string_view>{}(entry.calledId);
  });
}

void PrintModelReportModule::ReportCalledOperations(const std::shared_ptr<Classifier>& participant,
                                                    const std::shared_ptr<Classifier>& useCase,
                                                    UseCaseCalls& calls) {
  OrderedDictionary listedOperations;
  ListPtr operations = participant->Operations();
  const std::int32_t operationCount = operations->Count();
  for (std::int32_t o = 1; o <= operationCount; ++o) {
    ObjectPtr item = operations->Item(o);
    std::shared_ptr<model_access::Operation> operation = As<model_access::Operation>(item);
    std::shared_ptr<Element> operationElement = As<Element>(item);
    const std::string operationId = operationElement->Id();
    const SearchedOperation searched{item, operationId, std::hash<std::string_view>{}(operationId)};

    // The first search reads the behaviours one by one, each before it is searched, as a search
    // of the tool would ask them; a failure of the tool stops the report at the same place.
    if (!calls.list) {
      calls.list = useCase->Behaviours();
      calls.count = calls.list->Count();
    }
    for (std::int32_t b = 0; b < calls.count; ++b) {
      if (static_cast<std::size_t>(b) == calls.behaviours.size()) ReadNextBehaviour(calls);
      const ReadBehaviour& behaviour = calls.behaviours[static_cast<std::size_t>(b)];
      if (!IsCalledIn(searched, behaviour)) continue;
      const OrderedDictionary::Lookup listed = listedOperations.Look(operationId);
      if (listed.Found()) continue;
      listedOperations.Add(listed, operationId, operationElement->QualifiedName(true));
      const std::string operationName = AsRef<NamedElement>(item).Name();
      AddReportLine("    Operation: " + operationName);
      if (Observer) Observer->OperationListed(item, operationId, operationName);
      ListPtr parameters = operation->Parameters();
      const std::int32_t parameterCount = parameters->Count();
      for (std::int32_t p = 1; p <= parameterCount; ++p) {
        ObjectPtr parameterItem = parameters->Item(p);
        std::shared_ptr<Parameter> parameter = As<Parameter>(parameterItem);
        const std::int32_t kind = parameter->Kind();
        const std::string name = AsRef<NamedElement>(parameterItem).Name();
        const std::string typeName = parameter->TypeName();
        AddReportLine(
            (kind == Parameter::kReturnKind ? "        Return: " : "        Parameter: ") + name +
            " Type: " + typeName);
        if (Observer) Observer->ParameterListed(parameterItem, name, kind, typeName);
      }
    }
  }
}

bool PrintModelReportModule::IsCalledIn(const SearchedOperation& operation,
                                        const ReadBehaviour& behaviour) {
  bool result = false;
  for (const CallHolder& holder : behaviour.holders) {
    if (!holder.callsSomething || holder.calledHash != operation.hash ||
        holder.calledId != operation.id)
      continue;
    result = true;
    if (Observer) Observer->CallFound(operation.handle, behaviour.behaviour, holder.holder);
  }
  return result;
}

}  // namespace report
