#include "model_tool/opened_model.h"

#include <cassert>
#include <utility>

#include "model_access/quote.h"

namespace model_tool {

using model_access::Quote;
using model_access::ToolError;

namespace {
const std::vector<ElementIndex> kNoItems;
}

std::shared_ptr<OpenedModel> OpenedModel::Create(ModelGraph graph, std::string path) {
  std::shared_ptr<OpenedModel> model(new OpenedModel(std::move(graph), std::move(path)));
  model->BuildObjects();
  return model;
}

OpenedModel::OpenedModel(ModelGraph graph, std::string path)
    : graph_(std::move(graph)), path_(std::move(path)), emptyList_(this, &kNoItems) {}

void OpenedModel::BuildObjects() {
  const std::size_t count = graph_.Size();
  std::size_t listCount = 0;
  std::size_t refCount = 0;
  for (ElementIndex i = 0; i < count; ++i) {
    const ElementData& data = graph_.Data(i);
    listCount += data.lists.size();
    for (int r = 0; r < kRefKindCount; ++r) refCount += std::as_const(data.refs)[r].has_value();
  }
  elements_.reserve(count);
  lists_.reserve(listCount);
  refs_.reserve(refCount);
  firstList_.reserve(count + 1);
  firstRef_.reserve(count + 1);
  for (ElementIndex i = 0; i < count; ++i) {
    const ElementData& data = graph_.Data(i);
    elements_.emplace_back(this, i);
    firstList_.push_back(static_cast<std::uint32_t>(lists_.size()));
    for (const auto& entry : data.lists) lists_.emplace_back(this, &entry.second);
    firstRef_.push_back(static_cast<std::uint32_t>(refs_.size()));
    for (int r = 0; r < kRefKindCount; ++r) {
      if (!data.refs[r]) continue;
      // Targets are found once here, not at every Target() call.
      refs_.emplace_back(this, i, static_cast<RefKind>(r), graph_.FindById(data.refs[r]->targetId));
    }
  }
  firstList_.push_back(static_cast<std::uint32_t>(lists_.size()));
  firstRef_.push_back(static_cast<std::uint32_t>(refs_.size()));
  metaclasses_.reserve(graph_.MetaclassCount());
  for (std::uint32_t m = 0; m < graph_.MetaclassCount(); ++m) metaclasses_.emplace_back(this, m);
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
  const model_access::ToolObject* object = &elements_[index];
  return model_access::ObjectPtr(shared_from_this(), const_cast<model_access::ToolObject*>(object));
}

model_access::ListPtr OpenedModel::ListHandle(ElementIndex owner, ListKind list) const {
  const auto& lists = graph_.Data(owner).lists;
  const StoredList* found = &emptyList_;
  for (std::size_t p = 0; p < lists.size(); ++p)
    if (lists[p].first == list) found = &lists_[firstList_[owner] + p];
  return model_access::ListPtr(shared_from_this(), const_cast<StoredList*>(found));
}

model_access::RefPtr OpenedModel::RefHandle(ElementIndex owner, RefKind ref) const {
  // The owner's written references stand in refs_ in Base, Subject, Call order.
  std::uint32_t position = firstRef_[owner];
  const ElementData& data = std::as_const(graph_).Data(owner);
  for (int r = 0; r < static_cast<int>(ref); ++r) position += data.refs[r].has_value();
  assert(data.refs[static_cast<int>(ref)] && "RefHandle is asked only for a written reference");
  return model_access::RefPtr(shared_from_this(), const_cast<StoredRef*>(&refs_[position]));
}

std::shared_ptr<model_access::Metaclass> OpenedModel::MetaclassHandle(std::uint32_t metaclass) const {
  const StoredMetaclass* found = &metaclasses_[metaclass];
  return std::shared_ptr<model_access::Metaclass>(shared_from_this(),
                                                  const_cast<StoredMetaclass*>(found));
}

}  // namespace model_tool
