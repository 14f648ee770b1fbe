#include "model_tool/server/opened_model.h"

#include <utility>

#include "model_access/quote.h"

namespace model_tool {

using model_access::Quote;
using model_access::ToolError;

std::shared_ptr<OpenedModel> OpenedModel::Create(ModelGraph graph, std::string path) {
  return std::shared_ptr<OpenedModel>(new OpenedModel(std::move(graph), std::move(path)));
}

OpenedModel::OpenedModel(ModelGraph graph, std::string path)
    : graph_(std::move(graph)),
      path_(std::move(path)),
      pool_(ElementPool::Create()),
      emptyList_(this, {}) {
  lists_.reserve(graph_.AllLists().size());
  for (const ListRecord& list : graph_.AllLists()) lists_.emplace_back(this, graph_.Items(list));
  refs_.resize(graph_.RefCount());
  metaclassOf_.resize(graph_.Size());
  for (ElementIndex i = 0; i < graph_.Size(); ++i) {
    const ElementData& data = graph_.Data(i);
    metaclassOf_[i] = data.metaclass;
    for (int r = 0; r < kRefKindCount; ++r)
      if (const std::uint32_t at = data.refs[static_cast<std::size_t>(r)]; at != kNoRef)
        refs_[at] = StoredRef(this, i, graph_.Ref(i, static_cast<RefKind>(r)));
  }
  metaclasses_.reserve(graph_.MetaclassCount());
  for (std::uint32_t m = 0; m < graph_.MetaclassCount(); ++m) metaclasses_.emplace_back(this, m);
}

OpenedModel::~OpenedModel() { pool_->Release(); }

void OpenedModel::ThrowClosed() const {
  throw ToolError("the model " + Quote(path_) + " has been closed");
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

// An element's object is handed out for each request and lives as long as a handle to it; it
// keeps the model alive. Objects for every element touched would take more memory than the graph.
model_access::ObjectPtr OpenedModel::ElementHandle(ElementIndex index) const {
  return pool_->Handle(*this, index);
}

// List, reference and metaclass handles share ownership of the whole model (the aliasing
// constructor): no allocation per handle. They are asked for through an element, so the pool
// holds the model then, and its reference is the cheapest to share.
template <class T>
std::shared_ptr<T> OpenedModel::Share(const T* object) const {
  T* const shared = const_cast<T*>(object);
  if (const std::shared_ptr<const OpenedModel>& model = pool_->Model()) return {model, shared};
  return {shared_from_this(), shared};
}

model_access::ListPtr OpenedModel::ListHandle(ElementIndex owner, ListKind list) const {
  const ElementData& data = graph_.Data(owner);
  const std::span<const ListRecord> lists = graph_.ListsOf(owner);
  const StoredList* found = &emptyList_;
  for (std::size_t p = 0; p < lists.size(); ++p)
    if (lists[p].kind == list) found = &lists_[data.firstList + p];
  return Share<model_access::ElementList>(found);
}

model_access::RefPtr OpenedModel::RefHandle(ElementIndex owner, RefKind ref) const {
  const std::uint32_t at = graph_.Data(owner).refs[static_cast<std::size_t>(ref)];
  if (at == kNoRef) return nullptr;
  return Share<model_access::ElementRef>(&refs_[at]);
}

std::shared_ptr<model_access::Metaclass> OpenedModel::MetaclassHandle(std::uint32_t metaclass) const {
  return Share<model_access::Metaclass>(&metaclasses_[metaclass]);
}

}  // namespace model_tool
