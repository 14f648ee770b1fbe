/*
 * Builds a model element by element and then answers look-ups over it. Elements are known by their
 * position in elements_, and lists, actions and name owners refer to them by that position.
 * FindById searches the index that Finish builds, so it is of use only after Finish.
 */
#include "model_tool/model_graph.h"

namespace model_tool {

namespace {
const std::vector<ElementIndex> kEmptyList;
}

ElementIndex ModelGraph::AddElement(std::string_view metaclass, std::string_view id,
                                    std::string_view name, std::string_view qualifiedName) {
  // A metaclass name gets its number from the size of metaclasses_ before it is appended there, so
  // the third distinct name gets 2 and stands at metaclasses_[2].
  auto found = metaclassIndex_.find(metaclass);
  if (found == metaclassIndex_.end()) {
    found = metaclassIndex_.emplace(std::string(metaclass), static_cast<std::uint32_t>(metaclasses_.size())).first;
    metaclasses_.emplace_back(metaclass);
  }
  ElementData& data = elements_.emplace_back();
  data.metaclass = found->second;
  data.id = Keep(id);
  data.name = Keep(name);
  data.writtenQualifiedName = Keep(qualifiedName);
  return static_cast<ElementIndex>(elements_.size() - 1);
}

ElementIndex ModelGraph::AddElementNamedUnder(std::string_view metaclass, std::string_view id,
                                              std::string_view name, ElementIndex nameOwner) {
  // The written name stays empty: QualifiedName reads it only for an element without a nameOwner.
  const ElementIndex index = AddElement(metaclass, id, name, {});
  elements_[index].nameOwner = nameOwner;
  return index;
}

// The result points into data.lists, so it holds only until another list is added to the same
// element.
static std::vector<ElementIndex>& ListOf(ElementData& data, ListKind list) {
  for (auto& [kind, items] : data.lists)
    if (kind == list) return items;
  return data.lists.emplace_back(list, std::vector<ElementIndex>{}).second;
}

void ModelGraph::AppendItem(ElementIndex owner, ListKind list, ElementIndex item) {
  ListOf(elements_[owner], list).push_back(item);
}

void ModelGraph::TouchList(ElementIndex owner, ListKind list) { ListOf(elements_[owner], list); }

void ModelGraph::SetRef(ElementIndex owner, RefKind ref, RefData data) {
  elements_[owner].refs[static_cast<int>(ref)] = std::move(data);
}

void ModelGraph::SetAction(ElementIndex owner, ElementIndex action) {
  elements_[owner].action = action;
}

void ModelGraph::Finish() {
  idIndex_.Build(static_cast<std::uint32_t>(elements_.size()),
                 [this](std::uint32_t i) { return std::string_view(elements_[i].id); });
}

std::optional<ElementIndex> ModelGraph::FindById(std::string_view id) const {
  return idIndex_.Find(id, [this](std::uint32_t i) { return std::string_view(elements_[i].id); });
}

const std::vector<ElementIndex>& ModelGraph::List(ElementIndex owner, ListKind list) const {
  for (const auto& [kind, items] : elements_[owner].lists)
    if (kind == list) return items;
  return kEmptyList;
}

// Tells a list that was touched but stayed empty from one never written; List gives an empty
// vector for both.
bool ModelGraph::HasList(ElementIndex owner, ListKind list) const {
  for (const auto& entry : elements_[owner].lists)
    if (entry.first == list) return true;
  return false;
}

std::string ModelGraph::QualifiedName(ElementIndex index) const {
  // Up the owners to the nearest element whose name is written out, then down again.
  std::vector<ElementIndex> chain;
  ElementIndex at = index;
  // For C under B under A, with A written as M::A, the chain is C, B and the result M::A::B::C.
  // Owners must not form a circle, or the walk would not end.
  while (elements_[at].nameOwner) {
    chain.push_back(at);
    at = *elements_[at].nameOwner;
  }
  std::string name(elements_[at].writtenQualifiedName);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) name.append("::").append(elements_[*it].name);
  return name;
}

std::string ModelGraph::RelativeQualifiedName(ElementIndex index) const {
  if (index == root_) return std::string();
  std::string name = QualifiedName(index);
  const std::string rootName = QualifiedName(root_);
  // Asking for the "::" as well keeps a root M from cutting into Main::A, while M::A::B loses
  // three characters and becomes A::B.
  if (name.size() >= rootName.size() + 2 && name.compare(0, rootName.size(), rootName) == 0 &&
      name.compare(rootName.size(), 2, "::") == 0)
    name.erase(0, rootName.size() + 2);
  return name;
}

}  // namespace model_tool
