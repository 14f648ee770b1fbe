// The stored object kinds: each call checks that the model is open and reads the graph.
#include "model_tool/server/stored_objects.h"

#include "model_access/quote.h"
#include "model_tool/server/served_model.h"

namespace model_tool {

using model_access::Quote;
using model_access::ToolError;

// Each kind is a separate base with its own table pointer, so its part of the object lies at its
// own address. The static_cast moves the pointer there before the type is lost in void*; a caller
// must cast the result back to exactly the kind it asked for. A base added to the class needs a
// case here too, or asking for it gives null.
void* StoredElement::CastToKind(model_access::KindId kind) noexcept {
  namespace ma = model_access;
  switch (kind) {
    case ma::KindId::Element: return static_cast<ma::Element*>(this);
    case ma::KindId::NamedElement: return static_cast<ma::NamedElement*>(this);
    case ma::KindId::Package: return static_cast<ma::Package*>(this);
    case ma::KindId::Model: return static_cast<ma::Model*>(this);
    case ma::KindId::Subsystem: return static_cast<ma::Subsystem*>(this);
    case ma::KindId::Classifier: return static_cast<ma::Classifier*>(this);
    case ma::KindId::UseCase: return static_cast<ma::UseCase*>(this);
    case ma::KindId::Collaboration: return static_cast<ma::Collaboration*>(this);
    case ma::KindId::Behaviour: return static_cast<ma::Behaviour*>(this);
    case ma::KindId::Interaction: return static_cast<ma::Interaction*>(this);
    case ma::KindId::Node: return static_cast<ma::Node*>(this);
    case ma::KindId::Step: return static_cast<ma::Step*>(this);
    case ma::KindId::Message: return static_cast<ma::Message*>(this);
    case ma::KindId::Role: return static_cast<ma::Role*>(this);
    case ma::KindId::Lane: return static_cast<ma::Lane*>(this);
    case ma::KindId::CallAction: return static_cast<ma::CallAction*>(this);
    case ma::KindId::Operation: return static_cast<ma::Operation*>(this);
    case ma::KindId::Parameter: return static_cast<ma::Parameter*>(this);
    default: return nullptr;
  }
}

std::string StoredElement::Name() const {
  model_->CheckOpen();
  // The text is copied out, so the caller's string does not depend on the graph.
  return std::string(model_->Graph().Data(index_).name);
}

std::string StoredElement::Id() const {
  model_->CheckOpen();
  return std::string(model_->Graph().Data(index_).id);
}

std::string StoredElement::QualifiedName(bool includeRoot) const {
  model_->CheckOpen();
  if (includeRoot) return model_->Graph().QualifiedName(index_);
  return model_->Graph().RelativeQualifiedName(index_);
}

std::shared_ptr<model_access::Metaclass> StoredElement::Metaclass() const {
  model_->CheckOpen();
  // Two steps: the dense copy gives the metaclass number of this element, and the model turns that
  // number into a handle to its one shared object.
  return model_->MetaclassHandle(model_->MetaclassOf(index_));
}

model_access::ListPtr StoredElement::ListHandle(ListKind list) const {
  model_->CheckOpen();
  // A list this element does not hold comes back as the model's shared empty list, not as null, so
  // callers can ask Count at once. The open check is made here for all the list calls below.
  return model_->ListHandle(index_, list);
}

model_access::ListPtr StoredElement::OwnedElements() const {
  return ListHandle(ListKind::OwnedElements);
}
model_access::ListPtr StoredElement::Packages() const { return ListHandle(ListKind::Packages); }
model_access::ListPtr StoredElement::Behaviours() const { return ListHandle(ListKind::Behaviours); }
model_access::ListPtr StoredElement::Operations() const { return ListHandle(ListKind::Operations); }
model_access::ListPtr StoredElement::Roles() const { return ListHandle(ListKind::Roles); }
model_access::ListPtr StoredElement::Interactions() const {
  return ListHandle(ListKind::Interactions);
}
model_access::ListPtr StoredElement::Lanes() const { return ListHandle(ListKind::Lanes); }
model_access::ListPtr StoredElement::Nodes() const { return ListHandle(ListKind::Nodes); }
model_access::ListPtr StoredElement::Steps() const { return ListHandle(ListKind::Steps); }
model_access::ListPtr StoredElement::Messages() const { return ListHandle(ListKind::Messages); }
model_access::ListPtr StoredElement::Parameters() const { return ListHandle(ListKind::Parameters); }

model_access::RefPtr StoredElement::RefHandle(RefKind ref, const char* what) const {
  model_->CheckOpen();
  model_access::RefPtr handle = model_->RefHandle(index_, ref);
  // The model answers null for a reference the element does not hold; here that becomes an error
  // naming the element and, through what, the thing asked for, such as "has no base".
  if (!handle) throw ToolError(model_access::DescribeObject(this) + " has no " + what);
  return handle;
}

model_access::RefPtr StoredElement::Base() const { return RefHandle(RefKind::Base, "base"); }
model_access::RefPtr StoredElement::Subject() const {
  return RefHandle(RefKind::Subject, "subject");
}
model_access::RefPtr StoredElement::Operation() const {
  return RefHandle(RefKind::Call, "called operation");
}

model_access::ObjectPtr StoredElement::Action() const {
  model_->CheckOpen();
  // The action is stored as an element index in the element's own data, so no reference object or
  // lookup by Id comes into it.
  const auto& action = model_->Graph().Data(index_).action;
  if (!action) throw ToolError(model_access::DescribeObject(this) + " has no action");
  return model_->ElementHandle(*action);
}

std::int32_t StoredElement::Kind() const {
  model_->CheckOpen();
  // Read without a look at the metaclass: an element that is no parameter answers with whatever
  // its data holds.
  return model_->Graph().Data(index_).parameterKind;
}

std::string StoredElement::TypeName() const {
  model_->CheckOpen();
  return std::string(model_->Graph().TypeName(index_));
}

std::string StoredMetaclass::Name() const {
  model_->CheckOpen();
  // Here index_ is a metaclass number, not the index of an element.
  return model_->Graph().MetaclassName(index_);
}

std::span<const ElementIndex> StoredList::Items() const {
  // The null record is that of the shared empty list. This does not check that the model is open;
  // Count and Item do so before they call it.
  return record_ ? model_->Graph().Items(*record_) : std::span<const ElementIndex>();
}

std::int32_t StoredList::Count() const {
  model_->CheckOpen();
  return static_cast<std::int32_t>(Items().size());
}

model_access::ObjectPtr StoredList::Item(std::int32_t index) const {
  model_->CheckOpen();
  const std::span<const ElementIndex> items = Items();
  // Positions count from 1: with three items, 1 gives items[0] and 3 gives items[2], while 0 and 4
  // throw. The test for less than 1 must stay, since 0 would pass the second test and then read
  // before the first item. In an empty list every index throws, with the range shown as 1..0.
  if (index < 1 || static_cast<std::size_t>(index) > items.size())
    throw ToolError("list index " + std::to_string(index) + " is outside 1.." +
                    std::to_string(items.size()));
  return model_->ElementHandle(items[static_cast<std::size_t>(index) - 1]);
}

// The other calls reach the record through here, which gives them their open check. A default-made
// StoredRef has no model and must be assigned a real one before it is asked anything.
const RefRecord& StoredRef::Data() const {
  model_->CheckOpen();
  return *record_;
}

std::int32_t StoredRef::Kind() const { return Data().kind; }
std::string StoredRef::Text() const { return std::string(Data().text); }
std::string StoredRef::TargetId() const { return std::string(model_->Graph().TargetId(Data())); }

model_access::ObjectPtr StoredRef::Target() const {
  const RefRecord& data = Data();
  // A separate flag tells "not looked up yet" from "looked up and not found", so a missing Id is
  // searched for once and later calls go straight to the error. What is kept is the index, not a
  // handle: a handle kept here would make the pool hold the model that owns this reference, and
  // neither would be freed.
  if (!resolved_) {
    target_ = model_->Graph().FindById(model_->Graph().TargetId(data));
    resolved_ = true;
  }
  const std::optional<ElementIndex>& target = target_;
  // The owner's index serves this message alone. Its temporary handle lives until the whole
  // expression is done, long enough for DescribeObject to use the plain pointer.
  if (!target)
    throw ToolError("the reference " + Quote(data.text) + " of " +
                    model_access::DescribeObject(model_->ElementHandle(owner_).get()) +
                    " names the Id " + Quote(model_->Graph().TargetId(data)) +
                    ", which no element has");
  return model_->ElementHandle(*target);
}

}  // namespace model_tool
