// What a UML 2 message or action calls, besides a signature and a CallOperationAction's
// operation: the operation of an event at one of a message's ends (as tools of the UML 2.0-2.3
// era record a call), and the operation whose method a CallBehaviorAction's behaviour is.
#include "model_tool/formats/xmi/uml2_mapper.h"
#include "model_tool/formats/xmi/uml2_metaclasses.h"

namespace model_tool::uml2 {

namespace {

// Events that name an operation: a call received or sent.
bool IsOperationEvent(std::string_view type) {
  return type == "CallEvent" || type == "ReceiveOperationEvent" || type == "SendOperationEvent";
}

// Events that name a signal: a send, never a call.
bool IsSignalEvent(std::string_view type) {
  return type == "SignalEvent" || type == "ReceiveSignalEvent" || type == "SendSignalEvent";
}

}  // namespace

Uml2Mapper::SentLink Uml2Mapper::SentBy(Node message) const {
  XmiRef signature = doc_.Value(message, "signature");
  if (signature.Resolved() || !signature.raw.empty()) return {signature, message, "signature"};
  // The receive end tells what arrived; the send end is read only when it says nothing.
  for (const char* end : {"receiveEvent", "sendEvent"}) {
    const XmiRef occurrence = doc_.Value(message, end);
    if (!occurrence.Resolved()) continue;
    const XmiRef event = doc_.Value(occurrence.target, "event");
    if (!event.Resolved()) continue;
    const std::string_view type = Type(event.target);
    const bool signal = IsSignalEvent(type);
    if (!signal && !IsOperationEvent(type)) continue;
    const char* property = signal ? "signal" : "operation";
    XmiRef link = doc_.Value(event.target, property);
    if (link.Resolved() || !link.raw.empty())
      return {std::move(link), event.target, property, signal};
  }
  return {signature, message, "signature"};
}

void Uml2Mapper::FindMethods() {
  for (const Node operation : survey_.withMethods) {
    if (Type(operation) != "Operation" || doc_.InExtension(operation)) continue;
    // A behaviour listed by two operations is the first one's method.
    for (const XmiRef& behaviour : doc_.Values(operation, "method"))
      if (behaviour.Resolved()) methodOf_.try_emplace(Key(behaviour.target), operation);
  }
}

XmiRef Uml2Mapper::MethodOf(Node behaviour) const {
  XmiRef named = doc_.Value(behaviour, "specification");
  if (named.Resolved() && Type(named.target) == "Operation") return named;
  auto it = methodOf_.find(Key(behaviour));
  if (it == methodOf_.end()) return {};
  XmiRef operation;
  operation.target = it->second;
  operation.raw = doc_.RawId(it->second);
  return operation;
}

XmiRef Uml2Mapper::MethodCalled(Node action) const {
  if (Type(action) != "CallBehaviorAction") return {};
  const XmiRef behaviour = doc_.Value(action, "behavior");
  if (!behaviour.Resolved() || !IsUml2Behavior(Type(behaviour.target))) return {};
  return MethodOf(behaviour.target);
}

XmiRef Uml2Mapper::CalledOperation(Node action) const {
  if (Type(action) == "CallOperationAction") return doc_.Value(action, "operation");
  return MethodCalled(action);
}

}  // namespace model_tool::uml2
