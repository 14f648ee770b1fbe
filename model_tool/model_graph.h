// The in-memory model that the stand-in tool serves: elements with their metaclass, texts,
// lists and references, built by a file reader (.cvm, XMI) and then frozen by Finish().
// Readers only build; the tool's object kinds (stored_objects.h) read it.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model_tool/id_index.h"
#include "model_tool/text_arena.h"

namespace model_tool {

using ElementIndex = std::uint32_t;

// The lists an element can hold, as named in the tool's interface.
enum class ListKind : std::uint8_t {
  OwnedElements,
  Packages,
  Behaviours,
  Operations,
  Roles,
  Interactions,
  Lanes,
  Nodes,
  Steps,
  Messages,
  Parameters,
};
inline constexpr int kListKindCount = 11;

// The references an element can hold: Role.Base, Lane.Subject, CallAction.Operation.
enum class RefKind : std::uint8_t { Base, Subject, Call };
inline constexpr int kRefKindCount = 3;

struct RefData {
  std::int32_t kind = 0;
  std::string text;
  std::string targetId;
};

// The references of one element, kept out of line: most elements have none, and three empty
// slots in every element would double a large model's size. Reads of an element without
// references cost nothing; writing one makes the slots.
class RefSlots {
 public:
  RefSlots() = default;
  RefSlots(const RefSlots& other)
      : slots_(other.slots_ ? std::make_unique<Slots>(*other.slots_) : nullptr) {}
  RefSlots& operator=(const RefSlots& other) {
    slots_ = other.slots_ ? std::make_unique<Slots>(*other.slots_) : nullptr;
    return *this;
  }
  RefSlots(RefSlots&&) noexcept = default;
  RefSlots& operator=(RefSlots&&) noexcept = default;

  const std::optional<RefData>& operator[](int ref) const {
    static const std::optional<RefData> kNone;
    return slots_ ? (*slots_)[static_cast<std::size_t>(ref)] : kNone;
  }
  std::optional<RefData>& operator[](int ref) {
    if (!slots_) slots_ = std::make_unique<Slots>();
    return (*slots_)[static_cast<std::size_t>(ref)];
  }
  bool Any() const { return slots_ != nullptr; }

 private:
  using Slots = std::array<std::optional<RefData>, kRefKindCount>;
  std::unique_ptr<Slots> slots_;
};

// Texts are kept in the graph's arena; set them through the graph.
struct ElementData {
  std::uint32_t metaclass = 0;  // index into the graph's metaclass names
  StoredText id;
  StoredText name;
  // The qualified name (with the root's name) is either written out here, or, when nameOwner is
  // set, derived when asked: the owner's qualified name, "::" and this element's name. Deriving
  // keeps deep nesting linear in memory. Read it through ModelGraph::QualifiedName.
  StoredText writtenQualifiedName;
  std::optional<ElementIndex> nameOwner;
  std::int32_t parameterKind = 0;
  StoredText typeName;
  std::optional<ElementIndex> action;
  RefSlots refs;
  // Only the lists that were written; a list not here is empty.
  std::vector<std::pair<ListKind, std::vector<ElementIndex>>> lists;
};

// Something a reader passed over or could not resolve, kept so that nothing is dropped silently.
struct LoadNote {
  std::string category;  // a short, stable word group, such as "reference unresolved"
  std::string id;        // the Id of the element concerned, or empty
  std::string detail;    // a sentence for a person
};

class ModelGraph {
 public:
  ModelGraph() = default;
  // Move-only: the elements' texts point into this graph's arena.
  ModelGraph(ModelGraph&&) noexcept = default;
  ModelGraph& operator=(ModelGraph&&) noexcept = default;

  // --- Building -------------------------------------------------------------------------
  // Adds an element and returns its index. Ids must be unique; readers check that before.
  // References to elements already added stay valid.
  ElementIndex AddElement(std::string_view metaclass, std::string_view id, std::string_view name,
                          std::string_view qualifiedName);
  // Adds an element whose qualified name is nameOwner's, "::" and its name.
  ElementIndex AddElementNamedUnder(std::string_view metaclass, std::string_view id,
                                    std::string_view name, ElementIndex nameOwner);
  void SetTypeName(ElementIndex index, std::string_view typeName) {
    elements_[index].typeName = Keep(typeName);
  }
  ElementData& Data(ElementIndex index) { return elements_[index]; }
  // Appends item to one of owner's lists (creating the list on first use).
  void AppendItem(ElementIndex owner, ListKind list, ElementIndex item);
  // Marks a list as written even while it stays empty.
  void TouchList(ElementIndex owner, ListKind list);
  void SetRef(ElementIndex owner, RefKind ref, RefData data);
  void SetAction(ElementIndex owner, ElementIndex action);
  void SetRoot(ElementIndex root) { root_ = root; }
  void SetDocumentName(std::string name) { documentName_ = std::move(name); }
  // Indexes the ids. Call once, last: the id index refers into the elements, so nothing may be
  // added afterwards.
  void Finish();

  // --- Reading --------------------------------------------------------------------------
  const std::string& DocumentName() const { return documentName_; }
  ElementIndex Root() const { return root_; }
  std::size_t Size() const { return elements_.size(); }
  const ElementData& Data(ElementIndex index) const { return elements_[index]; }
  const std::string& MetaclassName(std::uint32_t metaclass) const { return metaclasses_[metaclass]; }
  std::uint32_t MetaclassCount() const { return static_cast<std::uint32_t>(metaclasses_.size()); }
  std::optional<ElementIndex> FindById(std::string_view id) const;
  // Every element whose id an earlier element has already, as (earlier, later), in element
  // order; readers that must refuse them check this after Finish.
  const std::vector<std::pair<ElementIndex, ElementIndex>>& DuplicateIds() const {
    return idIndex_.Duplicates();
  }
  // The items of one list of an element; empty when the list was not written.
  const std::vector<ElementIndex>& List(ElementIndex owner, ListKind list) const;
  bool HasList(ElementIndex owner, ListKind list) const;
  // The qualified name with the root's name.
  std::string QualifiedName(ElementIndex index) const;
  // The same without the root's name and the "::" after it (the root itself: empty; a name
  // that does not begin with the root's is given whole).
  std::string RelativeQualifiedName(ElementIndex index) const;
  const std::vector<LoadNote>& Notes() const { return notes_; }
  void AddNote(LoadNote note) { notes_.push_back(std::move(note)); }

 private:
  // A deque: adding never moves the elements, so a reader may hold a reference to one while it
  // adds others, and growing a large model copies nothing.
  std::deque<ElementData> elements_;
  TextArena texts_;
  StoredText Keep(std::string_view text) { return StoredText(texts_.Keep(text)); }

  std::vector<std::string> metaclasses_;
  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
  };
  std::unordered_map<std::string, std::uint32_t, TextHash, std::equal_to<>> metaclassIndex_;
  IdIndex idIndex_;
  ElementIndex root_ = 0;
  std::string documentName_;
  std::vector<LoadNote> notes_;
};

}  // namespace model_tool
