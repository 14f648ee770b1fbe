/*
 * Serves a finished graph as objects that callers hold through shared handles. An element's own
 * object and those of its lists and references are made together when first needed, and found
 * again through objects_. Each handle points at one such object but owns the whole model, so the
 * objects must keep their addresses as more are made. Name, Root and FindElementById refuse to
 * answer once the model is closed.
 */
#include "model_tool/opened_model.h"

#include <cassert>
#include <utility>

#include "model_access/quote.h"

namespace model_tool {

using model_access::Quote;
using model_access::ToolError;

// Handles are made with shared_from_this, which needs a model that a shared_ptr already owns.
std::shared_ptr<OpenedModel> OpenedModel::Create(ModelGraph graph, std::string path) {
  return std::shared_ptr<OpenedModel>(new OpenedModel(std::move(graph), std::move(path)));
}

// objects_ is sized from the member graph_, not from the moved parameter, so graph_ has to be
// initialised first.
OpenedModel::OpenedModel(ModelGraph graph, std::string path)
    : graph_(std::move(graph)),
      path_(std::move(path)),
      objects_(graph_.Size(), nullptr),
      emptyList_(this, {}) {
  metaclasses_.reserve(graph_.MetaclassCount());
  for (std::uint32_t m = 0; m < graph_.MetaclassCount(); ++m) metaclasses_.emplace_back(this, m);
}

// An element's lists and references are each appended as one unbroken run, of which only the start
// is kept: with 7 entries in lists_, an element with three lists gets firstList 7 and the places 7
// to 9.
OpenedModel::ElementObjects& OpenedModel::ObjectsOf(ElementIndex index) const {
  if (objects_[index]) return *objects_[index];
  auto* self = const_cast<OpenedModel*>(this);
  ElementObjects& made = madeObjects_.emplace_back(self, index);
  made.firstList = static_cast<std::uint32_t>(lists_.size());
  for (const ListRecord& list : graph_.ListsOf(index)) lists_.emplace_back(self, graph_.Items(list));
  made.firstRef = static_cast<std::uint32_t>(refs_.size());
  for (int r = 0; r < kRefKindCount; ++r) {
    const RefRecord* ref = graph_.Ref(index, static_cast<RefKind>(r));
    if (!ref) continue;
    // Targets are found once here, not at every Target() call.
    refs_.emplace_back(self, index, static_cast<RefKind>(r), graph_.FindById(ref->targetId));
  }
  // Set last, so that an exception above leaves the slot null and the next call starts a complete
  // new run.
  objects_[index] = &made;
  return made;
}

void OpenedModel::CheckOpen() const {
  if (closed_) throw ToolError("the model " + Quote(path_) + " has been closed");
}

std::string OpenedModel::Name() const {
  CheckOpen();
  return graph_.DocumentName();
}

model_access::ObjectPtr OpenedModel::Root() const {
  CheckOpen();
  // The root index is 0 even when none was set, so an empty graph has to be caught before it is
  // used.
  if (graph_.Size() == 0) throw ToolError("the model " + Quote(path_) + " has no root element");
  return ElementHandle(graph_.Root());
}

model_access::ObjectPtr OpenedModel::FindElementById(const std::string& id) const {
  CheckOpen();
  std::optional<ElementIndex> index = graph_.FindById(id);
  if (!index) throw ToolError("no element of " + Quote(path_) + " has the Id " + Quote(id));
  return ElementHandle(*index);
}

// Handles share ownership of the whole model (the aliasing constructor): no allocation per
// handle, and the model lives as long as any handle into it.
model_access::ObjectPtr OpenedModel::ElementHandle(ElementIndex index) const {
  model_access::ToolObject* object = &ObjectsOf(index).element;
  return model_access::ObjectPtr(shared_from_this(), object);
}

model_access::ListPtr OpenedModel::ListHandle(ElementIndex owner, ListKind list) const {
  // A list's place among the owner's records is also its place in the run that ObjectsOf made:
  // firstList 7 and p 2 give lists_[9]. A list that was not written gets the shared empty one.
  const std::span<const ListRecord> lists = graph_.ListsOf(owner);
  const StoredList* found = &emptyList_;
  for (std::size_t p = 0; p < lists.size(); ++p)
    if (lists[p].kind == list) found = &lists_[ObjectsOf(owner).firstList + p];
  return model_access::ListPtr(shared_from_this(), const_cast<StoredList*>(found));
}

model_access::RefPtr OpenedModel::RefHandle(ElementIndex owner, RefKind ref) const {
  // The owner's written references stand in refs_ in Base, Subject, Call order.
  std::uint32_t position = ObjectsOf(owner).firstRef;
  const ElementData& data = std::as_const(graph_).Data(owner);
  // Counts the written references before the wanted one: with Base and Call written but not
  // Subject, Call stands at firstRef + 1.
  for (int r = 0; r < static_cast<int>(ref); ++r) position += data.refs[r] != kNoRef;
  assert(data.refs[static_cast<int>(ref)] != kNoRef && "RefHandle is asked only for a written reference");
  return model_access::RefPtr(shared_from_this(), &refs_[position]);
}

std::shared_ptr<model_access::Metaclass> OpenedModel::MetaclassHandle(std::uint32_t metaclass) const {
  const StoredMetaclass* found = &metaclasses_[metaclass];
  return std::shared_ptr<model_access::Metaclass>(shared_from_this(),
                                                  const_cast<StoredMetaclass*>(found));
}

}  // namespace model_tool
