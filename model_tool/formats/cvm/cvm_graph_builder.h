// GraphBuilder: the graph of a .cvm document, built alike for both of its readers. They scan the
// text and tell the builder what they find; it keeps the format's rules on ids, kinds and <ref>
// items, and words the faults it finds (each reader adds the place, or declines).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model_tool/formats/cvm/cvm_syntax.h"
#include "model_tool/graph/model_graph.h"

namespace model_tool::cvm {

inline constexpr ElementIndex kNoOwner = UINT32_MAX;

// Where an element or a <ref> item goes: an item of one of its owner's lists, or the owner's
// action. The root has no owner.
struct Slot {
  ElementIndex owner = kNoOwner;
  bool inAction = false;
  ListKind list = ListKind::OwnedElements;  // when not in the action
  std::uint32_t item = 0;
};

// The attributes of an <element> as read; the optional ones are empty where not written.
struct ElementAttributes {
  std::string_view metaclass;
  std::optional<std::string_view> id;
  std::string_view name;
  std::optional<std::string_view> qualifiedName;
  std::optional<std::string_view> kind;
  std::optional<std::string_view> type;
};

// A rule that an <element>'s attributes break, in the order they are checked.
enum class ElementFault : std::uint8_t { None, AssignedId, Kind };

class GraphBuilder {
 public:
  // fileName gives the default model name.
  explicit GraphBuilder(const std::string& fileName) : fileName_(fileName) {}

  // The name written on <cvm>, or, when there is none, the file's name without its extension.
  void SetDocumentName(std::optional<std::string_view> written);

  // Adds the element under owner (kNoOwner: the root) and gives its index, unless its id or kind
  // breaks a rule, which it tells instead, adding nothing. Its place in owner is the caller's:
  // an item of a list (AppendItem, or Place once the list is given) or the action (Place).
  // Inlined: the one-pass reader calls it for every element, and its attributes are then read
  // straight from where the scanner holds them.
  [[gnu::always_inline]] ElementFault AddElement(const ElementAttributes& element,
                                                 ElementIndex owner, ElementIndex& index) {
    index = static_cast<ElementIndex>(graph_.Size());
    std::string_view id;
    if (element.id) {
      id = *element.id;
      if (id.starts_with('#')) return ElementFault::AssignedId;
    } else {
      assignedId_ = "#" + std::to_string(index + 1);
      id = assignedId_;
    }
    std::int32_t kind = 0;
    if (element.kind) {
      const std::optional<std::int32_t> parsed = ParseKind(*element.kind);
      if (!parsed) return ElementFault::Kind;
      kind = *parsed;
    }
    if (element.qualifiedName) {
      graph_.AddElement(element.metaclass, id, element.name, *element.qualifiedName);
    } else if (owner == kNoOwner) {
      graph_.AddElement(element.metaclass, id, element.name, element.name);
    } else {
      graph_.AddElementNamedUnder(element.metaclass, id, element.name, owner);
    }
    graph_.Data(index).parameterKind = kind;
    if (element.type) graph_.SetTypeName(index, *element.type);
    if (owner == kNoOwner) graph_.SetRoot(index);
    return ElementFault::None;
  }

  // <base>, <subject> or <call> of owner.
  void SetReference(ElementIndex owner, RefKind ref, std::int32_t kind, std::string_view target,
                    std::string_view text) {
    graph_.SetRef(owner, ref, kind, text, target);
  }

  // --- Lists ------------------------------------------------------------------------------
  // An element's lists are gathered while it is read and given to the graph at once, all of them
  // in the two flat arrays of the graph. Lists of elements read meanwhile are gathered after them
  // and given first: ListsMark, taken before an element's first list, tells whose are whose.
  std::uint32_t ListsMark() const { return static_cast<std::uint32_t>(pendingLists_.size()); }
  // A list written in the element being read, even if it stays empty; gives its place.
  std::uint32_t OpenList(ListKind kind) {
    pendingLists_.push_back({kind, 0});
    return static_cast<std::uint32_t>(pendingLists_.size() - 1);
  }
  void AppendItem(std::uint32_t list, ElementIndex item) {
    pendingItems_.push_back(item);
    ++pendingLists_[list].count;
  }
  // Gives owner the lists opened since mark, with their items, which are the last gathered.
  void CloseLists(ElementIndex owner, std::uint32_t mark) {
    if (mark == pendingLists_.size()) return;
    std::size_t itemCount = 0;
    for (std::size_t l = mark; l < pendingLists_.size(); ++l) itemCount += pendingLists_[l].count;
    const std::size_t firstItem = pendingItems_.size() - itemCount;
    graph_.SetLists(owner, std::span(pendingLists_).subspan(mark),
                    std::span(pendingItems_).subspan(firstItem));
    pendingLists_.resize(mark);
    pendingItems_.resize(firstItem);
  }
  // Puts item in slot: the owner's action, or an item of a list given to the graph already.
  void Place(const Slot& slot, ElementIndex item) {
    if (slot.inAction) {
      graph_.SetAction(slot.owner, item);
    } else {
      graph_.SetListItem(slot.owner, slot.list, slot.item, item);
    }
  }

  // --- <ref> items ------------------------------------------------------------------------
  // A <ref> item for slot, whose list item (if any) the caller has appended as a placeholder.
  void AddRefItem(const Slot& slot, std::string_view id) {
    refs_.push_back({slot, std::string(id)});
  }
  std::size_t RefItemCount() const { return refs_.size(); }

  // --- After the whole document -----------------------------------------------------------
  // Freezes the graph and gives the first element whose id an earlier one has, as (earlier,
  // later), if any. Assigned ids ('#' and the position) are unique by their making.
  std::optional<std::pair<ElementIndex, ElementIndex>> Finish();
  // Puts the target of every <ref> item in its slot, in the order they were added; on the first
  // whose id no element has, stops and gives its number in that order. Filling slots changes no
  // id, so the finished id index stays valid.
  std::optional<std::size_t> ResolveRefs();
  ModelGraph Take() { return std::move(graph_); }

  // --- Faults, worded without their place -------------------------------------------------
  static std::string Message(ElementFault fault, const ElementAttributes& element);
  static std::string KindMessage(std::string_view kind);
  std::string DuplicateIdMessage(ElementIndex later, const std::string& firstPlace) const;
  std::string UnresolvedRefMessage(std::size_t ref) const;

 private:
  struct PendingRef {
    Slot slot;
    std::string id;
  };

  const std::string& fileName_;
  ModelGraph graph_;
  std::string assignedId_;
  std::vector<ModelGraph::ListShape> pendingLists_;
  std::vector<ElementIndex> pendingItems_;
  std::vector<PendingRef> refs_;
};

}  // namespace model_tool::cvm
