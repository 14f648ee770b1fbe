// The UML 2 mapping's behaviours: what a use case's behaviours are, and interactions,
// collaborations, activities and state machines with their lanes, roles, nodes and steps.
#include "model_access/quote.h"
#include "model_tool/formats/xmi/uml2_mapper.h"
#include "model_tool/formats/xmi/uml2_metaclasses.h"

namespace model_tool::uml2 {

using model_access::Quote;

// The list is touched before the loop, so that happens even for a node with no owned behaviour.
void Uml2Mapper::FillOwnedBehaviours(Node node, ElementIndex index, GraphLog& out) const {
  out.TouchList(index, ListKind::Behaviours);
  for (Node behaviour : Children(node, "ownedBehavior"))
    out.AppendItem(index, ListKind::Behaviours, Present(behaviour, out));
}

// Gathers candidates in found first and presents them only at the end, so a behaviour reached by
// several routes is listed once, where it was first met. The order is: owned, classifier
// behaviour, nested collaborations, types of collaboration uses, clients, then the interactions
// that those already found refer to.
void Uml2Mapper::FillUseCaseBehaviours(Node useCase, ElementIndex index, GraphLog& out) const {
  out.TouchList(index, ListKind::Behaviours);
  std::vector<Node> found;
  std::unordered_set<const void*> seen;
  auto add = [&](Node behaviour) {
    // Drops null nodes, and repeats by node identity; the loop over found below needs this to end.
    if (behaviour && seen.insert(Key(behaviour)).second) found.push_back(behaviour);
  };
  // UML 2.0 exporters (VP) write owned behaviours as ownedMember.
  for (Node behaviour : Children(
           useCase, [](std::string_view p) { return p == "ownedBehavior" || p == "ownedMember"; }))
    if (XmiDocument::LocalName(behaviour) == "ownedBehavior" || IsUml2Behavior(Type(behaviour)))
      add(behaviour);
  // Often one of the owned behaviours again, which add() drops; it adds something when the
  // behaviour is held elsewhere.
  const XmiRef classifierBehaviour = Value(useCase, "classifierBehavior", out);
  if (classifierBehaviour.Resolved()) add(classifierBehaviour.target);
  // Goes by type and not by property name, so a collaboration nested under some other property is
  // found too. References are passed over: this step takes only what is written inside the use
  // case.
  for (Node child : useCase.children())
    if (child.type() == XmlKind::Element && !doc_.IsReference(child) &&
        Type(child) == "Collaboration")
      add(child);
  for (Node use : Children(useCase, "collaborationUse")) {
    const XmiRef type = Value(use, "type", out);
    if (type.Resolved() && Type(type.target) == "Collaboration") add(type.target);
  }
  if (auto it = clientsOf_.find(Key(useCase)); it != clientsOf_.end())
    for (Node client : it->second) {
      const std::string_view type = Type(client);
      if (type == "Collaboration" || IsUml2Behavior(type)) add(client);
    }
  // found grows while it is walked, hence the index and the size read anew each time; a range-for
  // would be left with dead iterators. This follows references transitively: if A uses B and B
  // uses C, found goes from A to A, B to A, B, C. Should C use A, seen refuses it and the loop
  // ends.
  for (std::size_t i = 0; i < found.size(); ++i)
    if (Type(found[i]) == "Interaction")
      for (Node referred : ReferredInteractions(found[i], out)) add(referred);
  for (Node behaviour : found) out.AppendItem(index, ListKind::Behaviours, Present(behaviour, out));
}

// Searches the fragments and operands at every depth with an explicit stack, but goes only one
// reference far: it does not enter the interactions it finds. FillUseCaseBehaviours does that by
// calling it again for each. Repeats are possible here and are dropped by the caller.
std::vector<Node> Uml2Mapper::ReferredInteractions(Node interaction, NoteSink& notes) const {
  std::vector<Node> out;
  std::vector<Node> stack{interaction};
  while (!stack.empty()) {
    const Node node = stack.back();
    stack.pop_back();
    if (node != interaction && Type(node) == "InteractionUse") {
      const XmiRef referred = Value(node, "refersTo", notes);
      if (referred.Resolved() && Type(referred.target) == "Interaction")
        out.push_back(referred.target);
    }
    for (Node child :
         Children(node, [](std::string_view p) { return p == "fragment" || p == "operand"; }))
      stack.push_back(child);
  }
  return out;
}

void Uml2Mapper::FillLifeline(Node lifeline, ElementIndex index, GraphLog& out) const {
  // Read before the group opens, so that the note on a dangling value does not depend on whether
  // the interaction has already given the lane its references.
  const XmiRef represents = Value(lifeline, "represents", out);  // noted here when it is dangling
  // The interaction that holds a lane gives it its references as it lists it.
  const std::size_t unlessListed = out.UnlessRef(index, RefKind::Subject);
  const TargetRef ref = ParticipantRef(lifeline, represents, out);
  SetRef(out, index, RefKind::Subject, ref);
  SetRef(out, index, RefKind::Base, ref);
  out.EndGroup(unlessListed);
}

// Gives the action that stands for the message's step and adds the operation it calls, if known,
// to calls, from which the caller may infer lanes. A signature nested in the message itself is
// presented as that action; otherwise a facade is made, with a metaclass chosen from the signature
// first and from messageSort second.
ElementIndex Uml2Mapper::MessageAction(Node message, std::vector<Node>& calls,
                                       GraphLog& out) const {
  const SentLink sent = SentBy(message);
  const XmiRef& signature = sent.ref;
  // A contained value alone is not enough: SentBy may have found it through another element, and
  // then it is not the message's own action.
  if (signature.contained && sent.owner == message) {
    const ElementIndex action = Present(signature.target, out);
    out.SetAction(action, action);  // it is the message's step
    if (Type(signature.target) == "CallOperationAction") {
      const XmiRef operation = OperationOf(signature.target, out);
      if (operation.Resolved() && Type(operation.target) == "Operation")
        calls.push_back(operation.target);
    }
    return action;
  }
  // A dangling signature is noted. An event's is not: tools leave events behind when the
  // operation goes, so the call shows it (kind 0, the raw id) where a use case reaches it.
  if (!signature.Resolved() && !signature.raw.empty() && signature.libraryType.empty() &&
      sent.owner == message)
    Value(message, "signature", out);  // records it
  const std::string sort = message.attribute("messageSort").value();
  XmiRef operation;
  std::string metaclass;
  if (sent.signal) {
    // A signal settles the metaclass unless the sort is "reply". Then it stays empty and the sort
    // decides below, giving ReturnAction.
    if (sort != "reply") metaclass = "SendAction";  // a reply's ends may repeat the signal
  } else if (signature.Resolved()) {
    const std::string_view type = Type(signature.target);
    if (type == "Operation") {
      // With an operation only "reply" is told apart: a createMessage whose signature is an
      // operation becomes a CallAction, not a CreateAction, because the choice by sort below runs
      // only while metaclass is empty.
      operation = signature;
      metaclass = sort == "reply" ? "ReturnAction" : "CallAction";
    } else if (type == "Signal" || type == "Reception") {
      metaclass = "SendAction";
    } else {
      operation = signature;
    }
  } else if (auto it = eaOperationOf_.find(Key(message)); it != eaOperationOf_.end()) {
    operation = doc_.Resolve(message, it->second);
    // When this id leads nowhere either, the signature is put back, so CallRef works from what the
    // message itself says.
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
  const ElementIndex action = out.Facade(
      message, {metaclass, doc_.FacadeId(message, "action"), name}, doc_.OwnerOf(message));
  // The facade is its own step and its own action, as a nested action is its own action above.
  out.AppendItem(action, ListKind::Steps, action);
  out.SetAction(action, action);
  if (metaclass == "CallAction") {
    const TargetRef ref = CallRef(operation, name, out);
    // The same kinds as in Counts: only then is there an operation whose owner can be looked up
    // for a lane.
    if (ref.data.kind == 1 || ref.data.kind == 3) calls.push_back(operation.target);
    SetRef(out, action, RefKind::Call, ref);
  }
  return action;
}

// Lanes come first, as whether one of them has a known participant decides if lanes are inferred
// from the calls that the messages make. Each message is listed both as a node and as a message,
// with its action as its step.
void Uml2Mapper::FillInteraction(Node interaction, ElementIndex index, GraphLog& out) const {
  out.TouchList(index, ListKind::Lanes);
  out.TouchList(index, ListKind::Nodes);
  out.TouchList(index, ListKind::Messages);
  bool resolved = false;
  for (Node lifeline : Children(interaction, "lifeline")) {
    // A lane always answers Subject, whatever type the file gives the element.
    const ElementIndex lane = Present(lifeline, out);
    // Read from the document without a sink, since FillLifeline notes a dangling value; noting it
    // here as well would report it twice.
    const TargetRef ref = ParticipantRef(lifeline, doc_.Value(lifeline, "represents"), out);
    resolved |= Counts(ref.data);
    SetRef(out, lane, RefKind::Subject, ref);
    SetRef(out, lane, RefKind::Base, ref);
    out.AppendItem(index, ListKind::Lanes, lane);
  }
  std::vector<Node> calls;
  for (Node message : Children(interaction, "message")) {
    const ElementIndex item = Present(message, out);
    const ElementIndex action = MessageAction(message, calls, out);
    // What the call names is known once the action's own Fill, if it has one, is made good.
    out.Later(kNoteUnsignedCall, item, action, static_cast<std::int32_t>(out.KeepNodes({message})));
    out.AppendItem(item, ListKind::Steps, action);
    out.SetAction(item, action);
    out.AppendItem(index, ListKind::Nodes, item);
    out.AppendItem(index, ListKind::Messages, item);
  }
  // One lane with a known participant is enough to rule out inference, even if the others have
  // none.
  if (!resolved) InferLater(interaction, index, calls, kInferLanes, out);
}

// Puts off inference, which writes to the graph itself, by logging its arguments. The behaviour is
// kept first and its calls straight after, so nothing may be kept between the two KeepNodes calls.
// With first 40 and three calls, the behaviour is node 40, the calls are 41 to 43, and the logged
// count is 3, the behaviour not included.
void Uml2Mapper::InferLater(Node behaviour, ElementIndex index, const std::vector<Node>& calls,
                            Later which, GraphLog& out) {
  const ElementIndex first = out.KeepNodes({behaviour});
  out.KeepNodes(calls);
  out.Later(which, index, first, static_cast<std::int32_t>(calls.size()));
}

// Works on the graph and not on a log, because it has to see the Call reference that the action
// ended up with. The receiver is sought from the message's receiveEvent through the lifeline that
// it covers, and stays empty if a link on that way is missing.
void Uml2Mapper::NoteUnsignedCall(Node message, ElementIndex item, ElementIndex action) {
  const RefRecord* call = graph_.Ref(action, RefKind::Call);
  // Passes over actions without a Call reference, calls that found a target, and those of kind 0
  // that still have an id to show.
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

// Tells a known participant from an unknown one: kind 1 is an element of the main file and 3 one
// of another file, as InferParticipants sets them.
bool Uml2Mapper::Counts(const RefData& ref) { return ref.kind == 1 || ref.kind == 3; }

// Makes one lane or role for each distinct classifier that owns a called operation, in the order
// of first call. Calls to A.x, B.y and A.z give "lane1" for A and "lane2" for B; list and refKind
// tell where they are put.
void Uml2Mapper::InferParticipants(Node behaviour, ElementIndex index,
                                   const std::vector<Node>& calls, ListKind list, RefKind refKind) {
  std::unordered_set<const void*> owners;
  int n = 0;
  for (Node operation : calls) {
    const Node owner = doc_.OwnerOf(operation);
    // The insertion comes last, so only classifiers enter owners, and n, raised further down,
    // numbers the lanes without gaps.
    if (!owner || !IsUml2Classifier(Type(owner)) || !owners.insert(Key(owner)).second) continue;
    const ElementIndex target = Element(owner);
    RefData ref;
    ref.kind = doc_.InMainFile(owner) ? 1 : 3;
    ref.text = doc_.Name(owner);
    ref.targetId = graph_.Data(target).id;
    const ElementIndex lane = Facade("Lane", doc_.FacadeId(behaviour, "lane" + std::to_string(++n)),
                                     ref.text, QualifiedName(behaviour));
    // ref is moved only here, after its text has named the lane.
    graph_.SetRef(lane, refKind, std::move(ref));
    graph_.AppendItem(index, list, lane);
  }
}

// Takes roles from three places in turn: collaborationRole, owned attributes, and the lifelines of
// owned interactions. If none has a known participant, the operations called by the messages are
// collected and roles are inferred from their owners.
void Uml2Mapper::FillCollaboration(Node collaboration, ElementIndex index, GraphLog& out) const {
  out.TouchList(index, ListKind::Roles);
  out.TouchList(index, ListKind::Interactions);
  std::unordered_set<const void*> listed;
  bool resolved = false;
  auto addRole = [&](Node role, const XmiRef& link) {
    // A property may be both a collaborationRole and an owned attribute; the first listing stands.
    if (!listed.insert(Key(role)).second) return;
    const ElementIndex item = Present(role, out);
    const TargetRef ref = ParticipantRef(role, link, out);
    resolved |= Counts(ref.data);
    SetRef(out, item, RefKind::Base, ref);
    out.AppendItem(index, ListKind::Roles, item);
  };
  for (const XmiRef& role : Values(collaboration, "collaborationRole", out))
    if (role.Resolved()) addRole(role.target, doc_.Value(role.target, "type"));
  for (Node property : Children(collaboration, "ownedAttribute"))
    addRole(property, doc_.Value(property, "type"));
  std::vector<Node> interactions;
  for (Node behaviour : Children(collaboration, "ownedBehavior"))
    if (Type(behaviour) == "Interaction") interactions.push_back(behaviour);
  for (Node interaction : interactions) {
    out.AppendItem(index, ListKind::Interactions, Present(interaction, out));
    for (Node lifeline : Children(interaction, "lifeline")) {
      const XmiRef represents = doc_.Value(lifeline, "represents");
      // A lifeline that stands for a role already listed would show the same participant twice.
      // Other lifelines become roles themselves.
      if (represents.Resolved() && listed.count(Key(represents.target))) continue;
      addRole(lifeline, represents);
    }
  }
  if (resolved) return;
  std::vector<Node> calls;
  for (Node interaction : interactions)
    for (Node message : Children(interaction, "message")) {
      // Finds the called operation much as MessageAction does, but presents and notes nothing.
      // Signals and replies are left out, as they call no operation whose owner would be a
      // participant.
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
  InferLater(collaboration, index, calls, kInferRoles, out);
}

// Lists the partitions, nested ones included, as lanes, then the nodes. The operations called by
// the nodes serve to infer lanes when no partition has a known participant.
void Uml2Mapper::FillActivity(Node activity, ElementIndex index, GraphLog& out) const {
  out.TouchList(index, ListKind::Lanes);
  out.TouchList(index, ListKind::Nodes);
  std::unordered_set<const void*> listed;
  bool resolved = false;
  auto addLane = [&](Node partition) {
    if (!listed.insert(Key(partition)).second) return;
    const ElementIndex lane = Present(partition, out);
    const TargetRef ref = ParticipantRef(partition, doc_.Value(partition, "represents"), out);
    resolved |= Counts(ref.data);
    SetRef(out, lane, RefKind::Subject, ref);
    out.AppendItem(index, ListKind::Lanes, lane);
  };
  std::vector<Node> stack;
  auto pushChildren = [&](Node node, bool top) {
    std::vector<Node> next = Children(node, [&](std::string_view p) {
      return top ? (p == "group" || p == "ownedGroup" || p == "partition")
                 : (p == "subpartition" || p == "subPartition" || p == "subgroup");
    });
    // Pushed in reverse so that the first is popped first. With A holding A1, and B after A, the
    // lanes come out as A, A1, B.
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
  // Partitions given by reference come last; addLane drops those the walk has listed.
  for (const XmiRef& partition : Values(activity, "partition", out))
    if (partition.Resolved() && Type(partition.target) == "ActivityPartition")
      addLane(partition.target);

  std::vector<Node> calls;
  for (Node node : ActivityNodes(activity, out)) {
    out.AppendItem(index, ListKind::Nodes, Present(node, out));
    const XmiRef operation = CalledOperation(node);
    if (operation.Resolved() && Type(operation.target) == "Operation")
      calls.push_back(operation.target);
  }
  if (!resolved) InferLater(activity, index, calls, kInferLanes, out);
}

// Lists nodes in document order, a structured node before its contents, then those the activity
// only refers to. FillStateMachine uses it too, for the activities that states run.
std::vector<Node> Uml2Mapper::ActivityNodes(Node activity, NoteSink& notes) const {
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
    // Tested before the node is opened, so a node met again is neither listed nor searched twice.
    if (!listed.insert(Key(node)).second) continue;
    out.push_back(node);
    if (IsStructuredNode(Type(node))) pushChildren(node);
  }
  // Contained values are nested elements, which are left to the walk above.
  for (const XmiRef& node : Values(activity, "node", notes))
    if (node.Resolved() && !node.contained && listed.insert(Key(node.target)).second)
      out.push_back(node.target);
  return out;
}

// Works in two passes: the first collects the states at every depth and the transitions by source,
// the second presents the states with their steps. A transition may be written after its source
// state or in another region, so leaving has to be complete before it is read.
void Uml2Mapper::FillStateMachine(Node machine, ElementIndex index, GraphLog& out) const {
  out.TouchList(index, ListKind::Lanes);
  out.TouchList(index, ListKind::Nodes);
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
        // A transition whose source is not resolved belongs to no state, so its effect gives no
        // step.
        if (source.Resolved()) leaving[Key(source.target)].push_back(transition);
      }
      for (Node vertex : Children(region, "subvertex")) next.push_back(vertex);
    }
    // next holds the vertices of all the node's regions, so reversing it whole keeps both the
    // regions and the states within them in order.
    for (auto it = next.rbegin(); it != next.rend(); ++it) stack.push_back(*it);
  }
  std::vector<Node> calls;
  for (Node state : states) {
    const ElementIndex item = Present(state, out);
    out.AppendItem(index, ListKind::Nodes, item);
    out.TouchList(item, ListKind::Steps);
    std::vector<Node> behaviours;
    // This order is the order of the steps; the effects of the transitions that leave the state
    // follow.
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
      // Only activities are opened for steps; a behaviour of another type adds none.
      if (Type(behaviour) != "Activity") continue;
      for (Node node : ActivityNodes(behaviour, out)) {
        const std::string_view type = Type(node);
        // Nodes that are not actions are no steps, and are not asked for an operation either.
        if (!IsAction(type)) continue;
        const ElementIndex step = Present(node, out);
        out.SetAction(step, step);  // an action is its own step
        out.AppendItem(item, ListKind::Steps, step);
        const XmiRef operation = CalledOperation(node);
        if (operation.Resolved() && Type(operation.target) == "Operation")
          calls.push_back(operation.target);
      }
    }
  }
  // Unlike the other behaviours, a state machine lists no lanes of its own here, so there is
  // nothing to test before inferring them.
  InferLater(machine, index, calls, kInferLanes, out);
}

}  // namespace model_tool::uml2
