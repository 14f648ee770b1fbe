// The UML 1.x mapping's behaviours: which collaborations and state machines describe a use
// case, and how activity graphs and state machines present their lanes, states and steps.
#include "model_access/quote.h"
#include "model_tool/formats/xmi/uml1_builder.h"

namespace model_tool::uml1 {

using model_access::Quote;

namespace {

bool IsStateMachine(std::string_view metaclass) {
  return metaclass == "StateMachine" || metaclass == "ActivityGraph";
}

}  // namespace

void Builder::MapBehaviours() {
  IndexNestedMachines();
  MapInRuns(&Builder::MapBehavioursOf);
}

void Builder::MapBehavioursOf(const Definition& def, GraphLog& out) const {
  if (def.metaclass == "UseCase") MapUseCaseBehaviours(def, out);
  if (IsStateMachine(def.metaclass)) MapStateMachine(def, out);
}

// A machine belongs to the use case it is written in when nothing but wrappers and other
// definitions (no use case, no machine, nor XMI's own elements) stand between them. Owners come
// before what they hold, so one pass finds for every definition the use case it is within.
void Builder::IndexNestedMachines() {
  constexpr std::uint32_t kNone = Definition::kNoOwner;
  std::vector<std::uint32_t> within(defs_.size(), kNone);
  for (std::size_t i = 0; i < defs_.size(); ++i) {
    const Definition& def = defs_[i];
    if (def.adopted || def.ownedAcrossXmi || !def.HasOwner()) continue;
    const std::string_view owner = defs_[def.ownerDef].metaclass;
    within[i] = owner == "UseCase"      ? def.ownerDef
                : IsStateMachine(owner) ? kNone
                                        : within[def.ownerDef];
    if (IsStateMachine(def.metaclass) && within[i] != kNone)
      nestedMachines_[within[i]].push_back(def.node);
  }
}

// In order: collaborations the use case owns; collaborations that name it as their represented
// classifier; state machines and activity graphs within it or named as its behaviour; state
// machines and activity graphs whose context it is.
void Builder::MapUseCaseBehaviours(const Definition& def, GraphLog& out) const {
  out.TouchList(def.element, ListKind::Behaviours);
  absl::flat_hash_set<NodeKey> seen;
  auto add = [&](XmlNode behaviour) {
    if (seen.insert(Key(behaviour)).second)
      out.AppendItem(def.element, ListKind::Behaviours, *ElementOf(behaviour));
  };
  // What the use case owns: its own ownedElement, and elements written elsewhere that name it
  // as their namespace.
  Nodes owned = Targets(def, "ownedElement");
  if (auto adopted = adoptedBy_.find(Key(def.node)); adopted != adoptedBy_.end())
    owned.insert(owned.end(), adopted->second.begin(), adopted->second.end());
  for (XmlNode element : owned)
    if (MetaclassOf(element) == "Collaboration") add(element);
  if (auto it = representingCollabs_.find(Key(def.node)); it != representingCollabs_.end())
    for (XmlNode collaboration : it->second) add(collaboration);

  if (auto nested = nestedMachines_.find(static_cast<std::size_t>(&def - defs_.data()));
      nested != nestedMachines_.end())
    for (XmlNode machine : nested->second) add(machine);
  for (XmlNode element : owned)
    if (IsStateMachine(MetaclassOf(element))) add(element);
  for (XmlNode behaviour : Targets(def, "behavior"))
    if (IsStateMachine(MetaclassOf(behaviour))) add(behaviour);
  if (auto it = machinesByContext_.find(Key(def.node)); it != machinesByContext_.end())
    for (XmlNode machine : it->second) add(machine);
}

// Lanes: the context classifier (unless it is a use case), then the partitions. Nodes: the
// state vertices from the top state down, in pre-order.
void Builder::MapStateMachine(const Definition& def, GraphLog& out) const {
  out.Behaviour(def.node);
  out.TouchList(def.element, ListKind::Lanes);
  out.TouchList(def.element, ListKind::Nodes);
  const XmiRef context = Value(def, "context");
  if (context.Resolved() && Def(context.target)) {
    const XmlNode classifier = FinalClassifier(context.target);
    if (classifier && MetaclassOf(classifier) != "UseCase") {
      const std::string name = doc_.Name(classifier);
      const ElementIndex lane = out.Facade(def.node, {"Partition", "context", name});
      out.SetRef(lane, RefKind::Subject, ClassifierRef(classifier, name));
      out.AppendItem(def.element, ListKind::Lanes, lane);
    }
  } else if (!context.raw.empty()) {
    NoteUnresolved(def.node, "context", context, out);
  }
  MapPartitions(def, def.element, out);
  for (XmlNode vertex : StateVertices(def.node)) {
    out.AppendItem(def.element, ListKind::Nodes, *ElementOf(vertex));
    MapStateSteps(vertex, out);
  }
}

std::vector<XmlNode> Builder::StateVertices(XmlNode machine) const {
  std::vector<XmlNode> vertices;
  absl::flat_hash_set<NodeKey> seen;
  std::vector<XmlNode> stack;
  const Nodes top = Targets(machine, "top");
  stack.assign(top.rbegin(), top.rend());
  while (!stack.empty()) {
    XmlNode state = stack.back();
    stack.pop_back();
    if (!seen.insert(Key(state)).second) continue;
    vertices.push_back(state);
    const Nodes sub = Targets(state, "subvertex");
    for (auto it = sub.rbegin(); it != sub.rend(); ++it) stack.push_back(*it);
  }
  return vertices;
}

// A state's steps: the actions of its entry, do and exit, of the effects of its outgoing
// transitions, and a call of the operation of each call event it defers or that triggers one
// of its outgoing transitions (how activity graphs of some tools say that an action state, or
// a decision, calls an operation of the graph's context).
void Builder::MapStateSteps(XmlNode state, GraphLog& out) const {
  const ElementIndex element = *ElementOf(state);
  out.TouchList(element, ListKind::Steps);
  // A state of several machines is given its steps by the first.
  const std::size_t once = out.Once(state);
  for (std::string_view property : {"entry", "doActivity", "exit"})
    for (XmlNode action : Targets(state, property)) AppendActionSteps(element, action, out);

  Nodes outgoing = Targets(state, "outgoing");
  if (auto it = transitionsBySource_.find(Key(state)); it != transitionsBySource_.end())
    outgoing.insert(outgoing.end(), it->second.begin(), it->second.end());
  absl::flat_hash_set<NodeKey> seenTransitions;
  std::vector<XmlNode> callEvents;
  for (XmlNode transition : outgoing) {
    if (MetaclassOf(transition) != "Transition" || !seenTransitions.insert(Key(transition)).second)
      continue;
    for (XmlNode action : Targets(transition, "effect")) AppendActionSteps(element, action, out);
    for (XmlNode trigger : TargetsNoting(*Def(transition), "trigger", out))
      if (MetaclassOf(trigger) == "CallEvent") callEvents.push_back(trigger);
  }
  std::vector<XmlNode> deferred;
  for (XmlNode event : TargetsNoting(*Def(state), "deferrableEvent", out))
    if (MetaclassOf(event) == "CallEvent") deferred.push_back(event);
  callEvents.insert(callEvents.begin(), deferred.begin(), deferred.end());

  int calls = 0;
  for (XmlNode event : callEvents) {
    const std::string name = doc_.Name(event);
    const std::string role = ++calls == 1 ? "call" : "call" + std::to_string(calls);
    const ElementIndex call = out.Facade(state, {"CallAction", role, name});
    out.SetAction(call, call);
    out.SetRef(call, RefKind::Call,
               OperationRef(event, name.empty() ? doc_.Name(state) : name, out));
    out.AppendItem(element, ListKind::Steps, call);
  }
  out.EndGroup(once);
}

// The action itself, or the actions of an action sequence flattened in order, each once.
std::vector<XmlNode> Builder::FlattenedActions(XmlNode action) const {
  std::vector<XmlNode> actions;
  std::vector<XmlNode> stack{action};
  absl::flat_hash_set<NodeKey> seen;
  while (!stack.empty()) {
    XmlNode node = stack.back();
    stack.pop_back();
    if (!seen.insert(Key(node)).second) continue;
    if (MetaclassOf(node) != "ActionSequence") {
      actions.push_back(node);
      continue;
    }
    const Nodes inner = Targets(node, "action");
    for (auto it = inner.rbegin(); it != inner.rend(); ++it) stack.push_back(*it);
  }
  return actions;
}

// Appends the action, or the actions of an action sequence (flattened), as steps.
void Builder::AppendActionSteps(ElementIndex state, XmlNode action, GraphLog& out) const {
  for (XmlNode node : FlattenedActions(action))
    if (MetaclassOf(node).ends_with("Action"))
      out.AppendItem(state, ListKind::Steps, *ElementOf(node));
}

// Partitions in pre-order; partitions nested in a partition's contents (as some tools group
// lanes in a dimension) follow the one that holds them.
void Builder::MapPartitions(const Definition& def, ElementIndex machine, GraphLog& out) const {
  std::vector<XmlNode> stack;
  const Nodes top = Targets(def, "partition");
  stack.assign(top.rbegin(), top.rend());
  absl::flat_hash_set<NodeKey> seen;
  while (!stack.empty()) {
    XmlNode partition = stack.back();
    stack.pop_back();
    if (MetaclassOf(partition) != "Partition" || !seen.insert(Key(partition)).second) continue;
    const ElementIndex lane = *ElementOf(partition);
    const Nodes contents = TargetsNoting(*Def(partition), "contents", out);
    out.SetRef(lane, RefKind::Subject, PartitionSubject(partition, contents, out));
    out.AppendItem(machine, ListKind::Lanes, lane);
    std::vector<XmlNode> nested;
    for (XmlNode content : contents)
      if (MetaclassOf(content) == "Partition") nested.push_back(content);
    for (auto it = nested.rbegin(); it != nested.rend(); ++it) stack.push_back(*it);
  }
}

// UML 1.x partitions name no classifier of their own: the first classifier among their
// contents stands for them, else the one classifier of the file that has the partition's name.
RefData Builder::PartitionSubject(XmlNode partition, const Nodes& contents, NoteSink& notes) const {
  const std::string name(NameOf(*Def(partition)));
  for (XmlNode content : contents) {
    if (IsPlaceholderRootClass(content)) continue;
    if (FinalClassifier(content)) return ClassifierRef(content, name);
  }
  if (name.empty()) return {0, name, ""};
  const auto named = classifiersByName_.find(name);
  if (named == classifiersByName_.end()) return {0, name, ""};
  std::vector<XmlNode> candidates;
  for (XmlNode c : named->second)
    if (FinalClassifier(c) && !IsPlaceholderRootClass(c)) candidates.push_back(c);
  if (candidates.size() != 1) {
    if (candidates.size() > 1)
      notes.Note("reference ambiguous", doc_.GraphId(partition),
                 "the partition " + Quote(name) + " has the name of " +
                     std::to_string(candidates.size()) + " classifiers; it stands for none");
    return {0, name, ""};
  }
  RefData subject = ClassifierRef(candidates.front(), name);
  subject.text += " (by name)";
  return subject;
}

// A behaviour none of whose lanes or roles names a classifier takes as participants the
// classifiers that own the operations it calls, in order of first call.
void Builder::InferParticipants() {
  for (XmlNode behaviour : behaviours_) {
    const ElementIndex element = *ElementOf(behaviour);
    if (HasResolvedParticipant(element)) continue;
    const bool collaboration = MetaclassOf(behaviour) == "Collaboration";
    absl::flat_hash_set<NodeKey> seen;
    int count = 0;
    for (XmlNode operation : CalledOperations(element)) {
      const XmlNode owner = FinalClassifier(doc_.OwnerOf(operation));
      if (!owner || !seen.insert(Key(owner)).second) continue;
      const std::string name = doc_.Name(owner);
      const std::string role = "participant" + std::to_string(++count);
      if (collaboration) {
        const ElementIndex facade = AddFacade("ClassifierRole", behaviour, role, name);
        graph_.SetRef(facade, RefKind::Base, ClassifierRef(owner, name));
        graph_.AppendItem(element, ListKind::Roles, facade);
      } else {
        const ElementIndex facade = AddFacade("Partition", behaviour, role, name);
        graph_.SetRef(facade, RefKind::Subject, ClassifierRef(owner, name));
        graph_.AppendItem(element, ListKind::Lanes, facade);
      }
    }
  }
}

bool Builder::HasResolvedParticipant(ElementIndex behaviour) const {
  for (ListKind list : {ListKind::Roles, ListKind::Lanes}) {
    const RefKind ref = list == ListKind::Roles ? RefKind::Base : RefKind::Subject;
    for (ElementIndex item : graph_.List(behaviour, list)) {
      const RefRecord* data = graph_.Ref(item, ref);
      if (data && (data->kind == 1 || data->kind == 3)) return true;
    }
  }
  return false;
}

// The operations that the behaviour's call actions name (kind 1 or 3), in order of first call.
std::vector<XmlNode> Builder::CalledOperations(ElementIndex behaviour) const {
  std::vector<ElementIndex> actions;
  for (ElementIndex interaction : graph_.List(behaviour, ListKind::Interactions))
    for (ElementIndex message : graph_.List(interaction, ListKind::Messages))
      if (graph_.Data(message).action) actions.push_back(*graph_.Data(message).action);
  for (ElementIndex node : graph_.List(behaviour, ListKind::Nodes))
    for (ElementIndex step : graph_.List(node, ListKind::Steps))
      if (graph_.Data(step).action) actions.push_back(*graph_.Data(step).action);
  std::vector<XmlNode> operations;
  absl::flat_hash_set<NodeKey> seen;
  for (ElementIndex action : actions) {
    const ElementData& data = graph_.Data(action);
    if (graph_.MetaclassName(data.metaclass) != "CallAction") continue;
    const RefRecord* call = graph_.Ref(action, RefKind::Call);
    if (!call || (call->kind != 1 && call->kind != 3)) continue;
    const XmlNode operation = doc_.FindById(call->targetId);
    if (operation && seen.insert(Key(operation)).second) operations.push_back(operation);
  }
  return operations;
}

}  // namespace model_tool::uml1
