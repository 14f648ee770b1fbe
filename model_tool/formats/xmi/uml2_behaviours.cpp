// The UML 2 mapping's behaviours: what a use case's behaviours are, and interactions,
// collaborations, activities and state machines with their lanes, roles, nodes and steps.
#include "model_access/quote.h"
#include "model_tool/formats/xmi/uml2_mapper.h"
#include "model_tool/formats/xmi/uml2_metaclasses.h"

namespace model_tool::uml2 {

using model_access::Quote;

void Uml2Mapper::FillOwnedBehaviours(Node node, ElementIndex index) {
  graph_.TouchList(index, ListKind::Behaviours);
  for (Node behaviour : Children(node, "ownedBehavior"))
    graph_.AppendItem(index, ListKind::Behaviours, Element(behaviour));
}

void Uml2Mapper::FillUseCaseBehaviours(Node useCase, ElementIndex index) {
  graph_.TouchList(index, ListKind::Behaviours);
  std::vector<Node> found;
  std::unordered_set<const void*> seen;
  auto add = [&](Node behaviour) {
    if (behaviour && seen.insert(Key(behaviour)).second) found.push_back(behaviour);
  };
  // UML 2.0 exporters (VP) write owned behaviours as ownedMember.
  for (Node behaviour : Children(
           useCase, [](std::string_view p) { return p == "ownedBehavior" || p == "ownedMember"; }))
    if (XmiDocument::LocalName(behaviour) == "ownedBehavior" || IsUml2Behavior(Type(behaviour)))
      add(behaviour);
  const XmiRef classifierBehaviour = Value(useCase, "classifierBehavior");
  if (classifierBehaviour.Resolved()) add(classifierBehaviour.target);
  for (Node child : useCase.children())
    if (child.type() == XmlKind::Element && !doc_.IsReference(child) &&
        Type(child) == "Collaboration")
      add(child);
  for (Node use : Children(useCase, "collaborationUse")) {
    const XmiRef type = Value(use, "type");
    if (type.Resolved() && Type(type.target) == "Collaboration") add(type.target);
  }
  if (auto it = clientsOf_.find(Key(useCase)); it != clientsOf_.end())
    for (Node client : it->second) {
      const std::string_view type = Type(client);
      if (type == "Collaboration" || IsUml2Behavior(type)) add(client);
    }
  for (std::size_t i = 0; i < found.size(); ++i)
    if (Type(found[i]) == "Interaction")
      for (Node referred : ReferredInteractions(found[i])) add(referred);
  for (Node behaviour : found) graph_.AppendItem(index, ListKind::Behaviours, Element(behaviour));
}

std::vector<Node> Uml2Mapper::ReferredInteractions(Node interaction) {
  std::vector<Node> out;
  std::vector<Node> stack{interaction};
  while (!stack.empty()) {
    const Node node = stack.back();
    stack.pop_back();
    if (node != interaction && Type(node) == "InteractionUse") {
      const XmiRef referred = Value(node, "refersTo");
      if (referred.Resolved() && Type(referred.target) == "Interaction")
        out.push_back(referred.target);
    }
    for (Node child :
         Children(node, [](std::string_view p) { return p == "fragment" || p == "operand"; }))
      stack.push_back(child);
  }
  return out;
}

void Uml2Mapper::FillLifeline(Node lifeline, ElementIndex index) {
  const XmiRef represents = Value(lifeline, "represents");  // noted here when it is dangling
  // The interaction that holds a lane gives it its references as it lists it.
  if (graph_.Ref(index, RefKind::Subject)) return;
  const RefData ref = ParticipantRef(lifeline, represents);
  graph_.SetRef(index, RefKind::Subject, ref);
  graph_.SetRef(index, RefKind::Base, ref);
}

ElementIndex Uml2Mapper::MessageAction(Node message, std::vector<Node>& calls) {
  const SentLink sent = SentBy(message);
  const XmiRef& signature = sent.ref;
  if (signature.contained && sent.owner == message) {
    const ElementIndex action = Element(signature.target);
    graph_.SetAction(action, action);  // it is the message's step
    if (Type(signature.target) == "CallOperationAction") {
      const XmiRef operation = OperationOf(signature.target);
      if (operation.Resolved() && Type(operation.target) == "Operation")
        calls.push_back(operation.target);
    }
    return action;
  }
  // A dangling signature is noted. An event's is not: tools leave events behind when the
  // operation goes, so the call shows it (kind 0, the raw id) where a use case reaches it.
  if (!signature.Resolved() && !signature.raw.empty() && signature.libraryType.empty() &&
      sent.owner == message)
    Value(message, "signature");  // records it
  const std::string sort = message.attribute("messageSort").value();
  XmiRef operation;
  std::string metaclass;
  if (sent.signal) {
    if (sort != "reply") metaclass = "SendAction";  // a reply's ends may repeat the signal
  } else if (signature.Resolved()) {
    const std::string_view type = Type(signature.target);
    if (type == "Operation") {
      operation = signature;
      metaclass = sort == "reply" ? "ReturnAction" : "CallAction";
    } else if (type == "Signal" || type == "Reception") {
      metaclass = "SendAction";
    } else {
      operation = signature;
    }
  } else if (auto it = eaOperationOf_.find(Key(message)); it != eaOperationOf_.end()) {
    operation = doc_.Resolve(message, it->second);
    if (!operation.Resolved()) operation = signature;
  } else {
    operation = signature;
  }
  if (metaclass.empty()) {
    if (sort == "asynchSignal")
      metaclass = "SendAction";
    else if (sort == "createMessage")
      metaclass = "CreateAction";
    else if (sort == "deleteMessage")
      metaclass = "DestroyAction";
    else if (sort == "reply")
      metaclass = "ReturnAction";
    else
      metaclass = "CallAction";
  }
  const std::string name = doc_.Name(message);
  const ElementIndex action =
      AddNamedAs(metaclass, doc_.FacadeId(message, "action"), name, message);
  graph_.AppendItem(action, ListKind::Steps, action);
  graph_.SetAction(action, action);
  if (metaclass == "CallAction") {
    RefData ref = CallRef(message, operation, name);
    if (ref.kind == 1 || ref.kind == 3) calls.push_back(operation.target);
    graph_.SetRef(action, RefKind::Call, std::move(ref));
  }
  return action;
}

void Uml2Mapper::FillInteraction(Node interaction, ElementIndex index) {
  graph_.TouchList(index, ListKind::Lanes);
  graph_.TouchList(index, ListKind::Nodes);
  graph_.TouchList(index, ListKind::Messages);
  bool resolved = false;
  for (Node lifeline : Children(interaction, "lifeline")) {
    // A lane always answers Subject, whatever type the file gives the element.
    const ElementIndex lane = Element(lifeline);
    const RefData ref = ParticipantRef(lifeline, doc_.Value(lifeline, "represents"));
    resolved |= Counts(ref);
    graph_.SetRef(lane, RefKind::Subject, ref);
    graph_.SetRef(lane, RefKind::Base, ref);
    graph_.AppendItem(index, ListKind::Lanes, lane);
  }
  std::vector<Node> calls;
  for (Node message : Children(interaction, "message")) {
    const ElementIndex item = Element(message);
    const ElementIndex action = MessageAction(message, calls);
    NoteUnsignedCall(message, item, action);
    graph_.AppendItem(item, ListKind::Steps, action);
    graph_.SetAction(item, action);
    graph_.AppendItem(index, ListKind::Nodes, item);
    graph_.AppendItem(index, ListKind::Messages, item);
  }
  if (!resolved) InferParticipants(interaction, index, calls, ListKind::Lanes, RefKind::Subject);
}

void Uml2Mapper::NoteUnsignedCall(Node message, ElementIndex item, ElementIndex action) {
  const RefRecord* call = graph_.Ref(action, RefKind::Call);
  if (!call || call->kind != 0 || !std::string_view(call->targetId).empty()) return;
  UnsignedCall noted{item, action, std::nullopt, false};
  const XmiRef end = doc_.Value(message, "receiveEvent");
  if (end.Resolved()) {
    const XmiRef lifeline = doc_.Value(end.target, "covered");
    if (lifeline.Resolved())
      if (const ElementIndex known = PresentedAs(lifeline.target); known != kNotPresented)
        noted.receiver = known;
  }
  graph_.AddUnsignedCall(noted);
}

bool Uml2Mapper::Counts(const RefData& ref) { return ref.kind == 1 || ref.kind == 3; }

void Uml2Mapper::InferParticipants(Node behaviour, ElementIndex index,
                                   const std::vector<Node>& calls, ListKind list, RefKind refKind) {
  std::unordered_set<const void*> owners;
  int n = 0;
  for (Node operation : calls) {
    const Node owner = doc_.OwnerOf(operation);
    if (!owner || !IsUml2Classifier(Type(owner)) || !owners.insert(Key(owner)).second) continue;
    const ElementIndex target = Element(owner);
    RefData ref;
    ref.kind = doc_.InMainFile(owner) ? 1 : 3;
    ref.text = doc_.Name(owner);
    ref.targetId = graph_.Data(target).id;
    const ElementIndex lane = Facade("Lane", doc_.FacadeId(behaviour, "lane" + std::to_string(++n)),
                                     ref.text, QualifiedName(behaviour));
    graph_.SetRef(lane, refKind, std::move(ref));
    graph_.AppendItem(index, list, lane);
  }
}

void Uml2Mapper::FillCollaboration(Node collaboration, ElementIndex index) {
  graph_.TouchList(index, ListKind::Roles);
  graph_.TouchList(index, ListKind::Interactions);
  std::unordered_set<const void*> listed;
  bool resolved = false;
  auto addRole = [&](Node role, const XmiRef& link) {
    if (!listed.insert(Key(role)).second) return;
    const ElementIndex item = Element(role);
    RefData ref = ParticipantRef(role, link);
    resolved |= Counts(ref);
    graph_.SetRef(item, RefKind::Base, std::move(ref));
    graph_.AppendItem(index, ListKind::Roles, item);
  };
  for (const XmiRef& role : Values(collaboration, "collaborationRole"))
    if (role.Resolved()) addRole(role.target, doc_.Value(role.target, "type"));
  for (Node property : Children(collaboration, "ownedAttribute"))
    addRole(property, doc_.Value(property, "type"));
  std::vector<Node> interactions;
  for (Node behaviour : Children(collaboration, "ownedBehavior"))
    if (Type(behaviour) == "Interaction") interactions.push_back(behaviour);
  for (Node interaction : interactions) {
    graph_.AppendItem(index, ListKind::Interactions, Element(interaction));
    for (Node lifeline : Children(interaction, "lifeline")) {
      const XmiRef represents = doc_.Value(lifeline, "represents");
      if (represents.Resolved() && listed.count(Key(represents.target))) continue;
      addRole(lifeline, represents);
    }
  }
  if (resolved) return;
  std::vector<Node> calls;
  for (Node interaction : interactions)
    for (Node message : Children(interaction, "message")) {
      const SentLink sent = SentBy(message);
      if (sent.signal) continue;
      const XmiRef& signature = sent.ref;
      XmiRef operation = signature;
      if (signature.contained && Type(signature.target) == "CallOperationAction")
        operation = doc_.Value(signature.target, "operation");
      else if (!signature.Resolved())
        if (auto it = eaOperationOf_.find(Key(message)); it != eaOperationOf_.end())
          operation = doc_.Resolve(message, it->second);
      if (operation.Resolved() && Type(operation.target) == "Operation" &&
          message.attribute("messageSort").value() != std::string_view("reply"))
        calls.push_back(operation.target);
    }
  InferParticipants(collaboration, index, calls, ListKind::Roles, RefKind::Base);
}

void Uml2Mapper::FillActivity(Node activity, ElementIndex index) {
  graph_.TouchList(index, ListKind::Lanes);
  graph_.TouchList(index, ListKind::Nodes);
  std::unordered_set<const void*> listed;
  bool resolved = false;
  auto addLane = [&](Node partition) {
    if (!listed.insert(Key(partition)).second) return;
    const ElementIndex lane = Element(partition);
    RefData ref = ParticipantRef(partition, doc_.Value(partition, "represents"));
    resolved |= Counts(ref);
    graph_.SetRef(lane, RefKind::Subject, std::move(ref));
    graph_.AppendItem(index, ListKind::Lanes, lane);
  };
  std::vector<Node> stack;
  auto pushChildren = [&](Node node, bool top) {
    std::vector<Node> next = Children(node, [&](std::string_view p) {
      return top ? (p == "group" || p == "ownedGroup" || p == "partition")
                 : (p == "subpartition" || p == "subPartition" || p == "subgroup");
    });
    for (auto it = next.rbegin(); it != next.rend(); ++it)
      if (Type(*it) == "ActivityPartition") stack.push_back(*it);
  };
  pushChildren(activity, true);
  while (!stack.empty()) {
    const Node partition = stack.back();
    stack.pop_back();
    addLane(partition);
    pushChildren(partition, false);
  }
  for (const XmiRef& partition : Values(activity, "partition"))
    if (partition.Resolved() && Type(partition.target) == "ActivityPartition")
      addLane(partition.target);

  std::vector<Node> calls;
  for (Node node : ActivityNodes(activity)) {
    graph_.AppendItem(index, ListKind::Nodes, Element(node));
    const XmiRef operation = CalledOperation(node);
    if (operation.Resolved() && Type(operation.target) == "Operation")
      calls.push_back(operation.target);
  }
  if (!resolved) InferParticipants(activity, index, calls, ListKind::Lanes, RefKind::Subject);
}

std::vector<Node> Uml2Mapper::ActivityNodes(Node activity) {
  std::vector<Node> out;
  std::unordered_set<const void*> listed;
  std::vector<Node> stack;
  auto pushChildren = [&](Node node) {
    std::vector<Node> next = Children(node, IsNodeProperty);
    for (auto it = next.rbegin(); it != next.rend(); ++it) stack.push_back(*it);
  };
  pushChildren(activity);
  while (!stack.empty()) {
    const Node node = stack.back();
    stack.pop_back();
    if (!listed.insert(Key(node)).second) continue;
    out.push_back(node);
    if (IsStructuredNode(Type(node))) pushChildren(node);
  }
  for (const XmiRef& node : Values(activity, "node"))
    if (node.Resolved() && !node.contained && listed.insert(Key(node.target)).second)
      out.push_back(node.target);
  return out;
}

void Uml2Mapper::FillStateMachine(Node machine, ElementIndex index) {
  graph_.TouchList(index, ListKind::Lanes);
  graph_.TouchList(index, ListKind::Nodes);
  std::unordered_map<const void*, std::vector<Node>> leaving;
  std::vector<Node> states;
  std::vector<Node> stack{machine};
  while (!stack.empty()) {
    const Node node = stack.back();
    stack.pop_back();
    if (node != machine) states.push_back(node);
    std::vector<Node> regions = Children(node, "region");
    std::vector<Node> next;
    for (Node region : regions) {
      for (Node transition : Children(region, "transition")) {
        const XmiRef source = doc_.Value(transition, "source");
        if (source.Resolved()) leaving[Key(source.target)].push_back(transition);
      }
      for (Node vertex : Children(region, "subvertex")) next.push_back(vertex);
    }
    for (auto it = next.rbegin(); it != next.rend(); ++it) stack.push_back(*it);
  }
  std::vector<Node> calls;
  for (Node state : states) {
    const ElementIndex item = Element(state);
    graph_.AppendItem(index, ListKind::Nodes, item);
    graph_.TouchList(item, ListKind::Steps);
    std::vector<Node> behaviours;
    for (const char* property : {"entry", "doActivity", "exit"}) {
      const XmiRef behaviour = doc_.Value(state, property);
      if (behaviour.Resolved()) behaviours.push_back(behaviour.target);
    }
    if (auto it = leaving.find(Key(state)); it != leaving.end())
      for (Node transition : it->second) {
        const XmiRef effect = doc_.Value(transition, "effect");
        if (effect.Resolved()) behaviours.push_back(effect.target);
      }
    for (Node behaviour : behaviours) {
      if (Type(behaviour) != "Activity") continue;
      for (Node node : ActivityNodes(behaviour)) {
        const std::string_view type = Type(node);
        if (!IsAction(type)) continue;
        const ElementIndex step = Element(node);
        graph_.SetAction(step, step);  // an action is its own step
        graph_.AppendItem(item, ListKind::Steps, step);
        const XmiRef operation = CalledOperation(node);
        if (operation.Resolved() && Type(operation.target) == "Operation")
          calls.push_back(operation.target);
      }
    }
  }
  InferParticipants(machine, index, calls, ListKind::Lanes, RefKind::Subject);
}

}  // namespace model_tool::uml2
