// OpenedModel: the model document over a finished graph, and the handles to its objects.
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
    : ServedModel(std::move(graph), std::move(path)), emptyList_(this, nullptr) {
  const ModelGraph& held = Graph();  // the parameter is moved from
  // A large model's objects are made side by side, as most of their cost is first touching the
  // memory they take.
  constexpr std::size_t kMadeInPartsFrom = std::size_t{1} << 16;
  constexpr std::size_t kParts = 8;
  const std::size_t parts = held.Size() < kMadeInPartsFrom ? 1 : kParts;
  const std::span<const ListRecord> lists = held.AllLists();
  lists_.MakeAll(lists.size(), parts, [&](std::size_t i) { return StoredList(this, &lists[i]); });
  // Each reference is found from its owner, which the references do not name.
  refs_.MakeAll(held.RefCount(), parts, [](std::size_t) { return StoredRef(); });
  std::vector<std::uint32_t> metaclassOf(held.Size());
  InParallelRuns(held.Size(), parts, [&](std::size_t, std::size_t begin, std::size_t end) {
    for (auto i = static_cast<ElementIndex>(begin); i < end; ++i) {
      const ElementData& data = held.Data(i);
      metaclassOf[i] = data.metaclass;
      for (int r = 0; r < kRefKindCount; ++r)
        if (const std::uint32_t at = data.refs[static_cast<std::size_t>(r)]; at != kNoRef)
          refs_[at] = StoredRef(this, i, held.Ref(i, static_cast<RefKind>(r)));
    }
  });
  SetMetaclassOf(std::move(metaclassOf));
  metaclasses_.reserve(held.MetaclassCount());
  for (std::uint32_t m = 0; m < held.MetaclassCount(); ++m) metaclasses_.emplace_back(this, m);
}

OpenedModel::~OpenedModel() = default;

std::string OpenedModel::Name() const {
  CheckOpen();
  return Graph().DocumentName();
}

model_access::ObjectPtr OpenedModel::Root() const {
  CheckOpen();
  if (Graph().Size() == 0) throw ToolError("the model " + Quote(Path()) + " has no root element");
  return ElementHandle(Graph().Root());
}

model_access::ObjectPtr OpenedModel::FindElementById(const std::string& id) const {
  CheckOpen();
  std::optional<ElementIndex> index = Graph().FindById(id);
  if (!index) throw ToolError("no element of " + Quote(Path()) + " has the Id " + Quote(id));
  return ElementHandle(*index);
}

// List, reference and metaclass handles share ownership of the whole model (the aliasing
// constructor): no allocation per handle. They are asked for through an element, so the pool
// holds the model then, and its reference is the cheapest to share.
template <class T>
std::shared_ptr<T> OpenedModel::Share(const T* object) const {
  T* const shared = const_cast<T*>(object);
  if (const std::shared_ptr<const ServedModel>& model = Pool().Model()) return {model, shared};
  return {shared_from_this(), shared};
}

model_access::ListPtr OpenedModel::ListHandle(ElementIndex owner, ListKind list) const {
  const ElementData& data = Graph().Data(owner);
  const std::span<const ListRecord> lists = Graph().ListsOf(owner);
  const StoredList* found = &emptyList_;
  for (std::size_t p = 0; p < lists.size(); ++p)
    if (lists[p].kind == list) found = &lists_[data.firstList + p];
  return Share<model_access::ElementList>(found);
}

model_access::RefPtr OpenedModel::RefHandle(ElementIndex owner, RefKind ref) const {
  const std::uint32_t at = Graph().Data(owner).refs[static_cast<std::size_t>(ref)];
  if (at == kNoRef) return nullptr;
  return Share<model_access::ElementRef>(&refs_[at]);
}

std::shared_ptr<model_access::Metaclass> OpenedModel::MetaclassHandle(
    std::uint32_t metaclass) const {
  return Share<model_access::Metaclass>(&metaclasses_[metaclass]);
}

}  // namespace model_tool
