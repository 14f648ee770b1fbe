// The in-memory model that the stand-in tool serves: elements with their metaclass, texts,
// lists and references, built by a file reader (.cvm, XMI) and then frozen by Finish().
// Readers only build; the tool's object kinds (stored_objects.h) read it.
#pragma once

#include <absl/container/inlined_vector.h>

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "model_tool/graph/chunked_vector.h"
#include "model_tool/graph/id_index.h"
#include "model_tool/graph/load_note.h"
#include "model_tool/graph/text_arena.h"

namespace model_tool {

using ElementIndex = std::uint32_t;

// The items copied, on this thread, in joining lists that go on in others: tests read it to show
// that a question about a model joins only the lists it must.
std::size_t& ListItemsJoined();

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

// A reference as a reader gives it to the graph.
struct RefData {
  std::int32_t kind = 0;
  std::string text;
  std::string targetId;
};

inline constexpr std::uint32_t kNoRef = UINT32_MAX;
inline constexpr std::uint32_t kNoText = UINT32_MAX;

// One written list of an element: the items it holds, in order, are a span of the graph's items.
struct ListRecord {
  ListKind kind;
  std::uint32_t begin;
  std::uint32_t count;
};

// An element index or none, used like std::optional<ElementIndex> in half its size: every element
// keeps two, and a million elements are read into memory at once.
class OptionalIndex {
 public:
  constexpr OptionalIndex() = default;
  constexpr OptionalIndex(std::nullopt_t) {}                      // NOLINT: as std::optional
  constexpr OptionalIndex(ElementIndex index) : value_(index) {}  // NOLINT: as std::optional
  constexpr explicit operator bool() const { return value_ != kNone; }
  constexpr bool has_value() const { return value_ != kNone; }
  constexpr ElementIndex operator*() const { return value_; }
  friend constexpr bool operator==(OptionalIndex, OptionalIndex) = default;

 private:
  // No file within the size limit holds this many elements.
  static constexpr ElementIndex kNone = UINT32_MAX;
  ElementIndex value_ = kNone;
};

// A reference as the graph keeps it. Its target's Id is written out, or, when targetElement is
// set, that element's Id: read it through ModelGraph::TargetId.
struct RefRecord {
  std::int32_t kind = 0;
  StoredText text;
  StoredText targetId;
  OptionalIndex targetElement;
};

// A message that calls without naming what: no signature and no event's operation. Kept so that
// its call can be matched by name when asked, and said to call nothing otherwise.
struct UnsignedCall {
  ElementIndex message = 0;
  ElementIndex action = 0;  // its CallAction, whose Operation reference has kind 0
  OptionalIndex receiver;   // the lane of its receive end, when it names one
  bool boundByName = false;
};

// Texts are kept in the graph's arena and lists in the graph's flat arrays; set both through
// the graph.
struct ElementData {
  std::uint32_t metaclass = 0;  // index into the graph's metaclass names
  std::int32_t parameterKind = 0;
  std::uint32_t firstList = 0;  // the element's written lists: ListRecords firstList.. in order
  std::uint8_t listCount = 0;
  // An element without a name is "(unnamed)" in a qualified name derived from its owner's.
  bool unnamedUnderOwner = false;
  // While the graph is built: the element has lists written item by item, and firstList is the
  // first of them among the graph's open lists.
  bool listsOpen = false;
  StoredText id;
  StoredText name;
  // The qualified name (with the root's name) is either written out, kept by the graph at this
  // place (most elements have none), or, when nameOwner is set, derived when asked: the owner's
  // qualified name, "::" and this element's name (or "(unnamed)"). Deriving keeps deep nesting
  // linear in memory. Read it through ModelGraph::QualifiedName.
  std::uint32_t writtenQualifiedNameAt = kNoText;
  OptionalIndex nameOwner;
  OptionalIndex action;
  // Where the graph keeps the type name, which only parameters have: read it through
  // ModelGraph::TypeName.
  std::uint32_t typeNameAt = kNoText;
  // The written references, by RefKind, as places among the graph's references (most elements
  // have none). Read them through ModelGraph::Ref.
  std::array<std::uint32_t, kRefKindCount> refs{kNoRef, kNoRef, kNoRef};
};

class ModelGraph {
 public:
  ModelGraph();
  ~ModelGraph();
  // Move-only: the elements' texts point into this graph's arena.
  ModelGraph(ModelGraph&&) noexcept;
  ModelGraph& operator=(ModelGraph&&) noexcept;

  // --- Building -------------------------------------------------------------------------
  // Adds an element and returns its index. Ids must be unique; readers check that before.
  // References to elements already added stay valid.
  ElementIndex AddElement(std::string_view metaclass, std::string_view id, std::string_view name,
                          std::string_view qualifiedName);
  // Adds an element whose qualified name is nameOwner's, "::" and its name.
  ElementIndex AddElementNamedUnder(std::string_view metaclass, std::string_view id,
                                    std::string_view name, ElementIndex nameOwner);
  // Adds an element with no name whose qualified name is nameOwner's and "::(unnamed)".
  ElementIndex AddUnnamedElementUnder(std::string_view metaclass, std::string_view id,
                                      ElementIndex nameOwner);
  void SetTypeName(ElementIndex index, std::string_view typeName);
  ElementData& Data(ElementIndex index) { return elements_[index]; }
  // Appends item to one of owner's lists (creating the list on first use), in any order of
  // owners and lists.
  void AppendItem(ElementIndex owner, ListKind list, ElementIndex item);
  // Marks a list as written even while it stays empty.
  void TouchList(ElementIndex owner, ListKind list);
  // Replaces the item at position (0-based) of a list written before; also once finished.
  void SetListItem(ElementIndex owner, ListKind list, std::uint32_t position, ElementIndex item);
  // Gives all of owner's lists at once, for readers that know an element's lists whole: their
  // kinds in order, each with its count of items, and all their items one list after another.
  // Not for an owner that AppendItem or TouchList has written to.
  struct ListShape {
    ListKind kind;
    std::uint32_t count;
  };
  void SetLists(ElementIndex owner, std::span<const ListShape> lists,
                std::span<const ElementIndex> items);
  // Once finished, owner's list goes on with the items of from's list of the same kind, leaving
  // out items it holds already. With several such lists, added in order, they are followed breadth
  // first, each once, and so are the lists they go on in: the order in which a classifier
  // inherits its generals' operations. A chain of heirs then keeps each operation once, not once
  // per heir. owner's list is written through AppendItem or TouchList.
  void AddListTail(ElementIndex owner, ListKind list, ElementIndex from);
  // Writes or replaces a reference.
  void SetRef(ElementIndex owner, RefKind ref, const RefData& data) {
    SetRef(owner, ref, data.kind, data.text, data.targetId);
  }
  // The same from texts that the graph copies: no RefData to fill for each reference.
  void SetRef(ElementIndex owner, RefKind ref, std::int32_t kind, std::string_view text,
              std::string_view targetId);
  // The same where the target's Id is the Id of the element target: it is not copied.
  void SetRefTo(ElementIndex owner, RefKind ref, std::int32_t kind, std::string_view text,
                ElementIndex target);
  void SetRefText(ElementIndex owner, RefKind ref, std::string_view text);
  void SetAction(ElementIndex owner, ElementIndex action);
  void AddUnsignedCall(const UnsignedCall& call) { unsignedCalls_.push_back(call); }
  // While on, the graph's fresh storage is made ready on threads of their own, its pages written
  // there: for a reader that adds a large file's elements from one thread. Off before Finish.
  void MakeStorageAhead(bool on);
  void SetRoot(ElementIndex root) { root_ = root; }
  void SetDocumentName(std::string name) { documentName_ = std::move(name); }
  // Freezes the lists and indexes the ids. Call once, last: the id index refers into the
  // elements, so nothing may be added afterwards.
  void Finish() {
    FinishLists();
    IndexIds();
  }
  // Finish's two steps, which touch different records: a reader may take them side by side.
  void FinishLists();
  void IndexIds();

  // --- Reading --------------------------------------------------------------------------
  const std::string& DocumentName() const { return documentName_; }
  ElementIndex Root() const { return root_; }
  std::size_t Size() const { return elements_.size(); }
  const ElementData& Data(ElementIndex index) const { return elements_[index]; }
  // The type name of a parameter; empty for other elements.
  std::string_view TypeName(ElementIndex index) const {
    const std::uint32_t at = elements_[index].typeNameAt;
    return at == kNoText ? std::string_view() : std::string_view(typeNames_[at]);
  }
  const std::string& MetaclassName(std::uint32_t metaclass) const {
    return metaclasses_[metaclass];
  }
  std::uint32_t MetaclassCount() const { return static_cast<std::uint32_t>(metaclasses_.size()); }
  std::optional<ElementIndex> FindById(std::string_view id) const;
  // Every element whose id an earlier element has already, as (earlier, later), in element
  // order; readers that must refuse them check this after Finish.
  const std::vector<std::pair<ElementIndex, ElementIndex>>& DuplicateIds() const {
    return idIndex_.Duplicates();
  }
  // The items of one list of an element; empty when the list was not written. Valid until the
  // graph next changes.
  std::span<const ElementIndex> List(ElementIndex owner, ListKind list) const;
  bool HasList(ElementIndex owner, ListKind list) const;
  // The Id a reference names.
  std::string_view TargetId(const RefRecord& ref) const {
    return ref.targetElement ? elements_[*ref.targetElement].id.View() : ref.targetId.View();
  }
  // A written reference, or null.
  const RefRecord* Ref(ElementIndex owner, RefKind ref) const {
    const std::uint32_t at = elements_[owner].refs[static_cast<std::size_t>(ref)];
    return at == kNoRef ? nullptr : &refRecords_[at];
  }
  // The written lists of a finished graph's element, in the order written, and their items.
  std::span<const ListRecord> ListsOf(ElementIndex owner) const {
    const ElementData& data = elements_[owner];
    return {listRecords_.data() + data.firstList, data.listCount};
  }
  // Every written list of a finished graph, and the number of written references: the places
  // that ElementData::firstList and ElementData::refs count in.
  std::span<const ListRecord> AllLists() const { return listRecords_; }
  std::size_t RefCount() const { return refRecords_.size(); }
  // list is one of AllLists or ListsOf. A list that goes on in another is joined on first ask.
  std::span<const ElementIndex> Items(const ListRecord& list) const {
    if (!tails_.empty()) {
      const auto tails = tails_.find(static_cast<std::uint32_t>(&list - listRecords_.data()));
      if (tails != tails_.end() && &listRecords_[tails->first] == &list)
        return Joined(tails->first);
    }
    return {listItems_.data() + list.begin, list.count};
  }
  // The items written into list itself, without those of the lists it goes on in. Every item of
  // a joined list is written into one of the lists it joins, so a pass over all lists' written
  // items meets every item without joining anything.
  std::span<const ElementIndex> WrittenItems(const ListRecord& list) const {
    return {listItems_.data() + list.begin, list.count};
  }
  // The qualified name with the root's name.
  std::string QualifiedName(ElementIndex index) const;
  // The same without the root's name and the "::" after it (the root itself: empty; a name
  // that does not begin with the root's is given whole).
  std::string RelativeQualifiedName(ElementIndex index) const;
  const std::vector<UnsignedCall>& UnsignedCalls() const { return unsignedCalls_; }
  std::vector<UnsignedCall>& UnsignedCalls() { return unsignedCalls_; }
  const std::vector<LoadNote>& Notes() const { return notes_; }
  void AddNote(LoadNote note) { notes_.push_back(std::move(note)); }
  // The files read for the model besides the one opened, in the order read.
  const std::vector<std::string>& SourceFiles() const { return sourceFiles_; }
  void AddSourceFile(std::string path) { sourceFiles_.push_back(std::move(path)); }

 private:
  // In chunks: adding never moves the elements, so a reader may hold a reference to one while it
  // adds others, and growing a large model copies nothing.
  ChunkedVector<ElementData> elements_;
  ChunkedVector<StoredText> typeNames_;  // in chunks, as the references
  ChunkedVector<StoredText> writtenQualifiedNames_;
  // The qualified name written out for an element; empty when it has none.
  std::string_view WrittenQualifiedName(ElementIndex index) const {
    const std::uint32_t at = elements_[index].writtenQualifiedNameAt;
    return at == kNoText ? std::string_view() : writtenQualifiedNames_[at].View();
  }
  TextArena texts_;
  StoredText Keep(std::string_view text) { return StoredText::Of(text, texts_); }
  // A list written item by item. Most hold a few items, kept in the record itself; the lists of
  // an owner are chained in the order first written.
  struct OpenListRecord {
    ListKind kind{};
    std::uint32_t nextOfOwner = kNoOpenList;
    absl::InlinedVector<ElementIndex, 4> items;
  };
  static constexpr std::uint32_t kNoOpenList = UINT32_MAX;
  absl::InlinedVector<ElementIndex, 4>& OpenList(ElementIndex owner, ListKind list);
  // owner's open list of kind list, or null.
  const OpenListRecord* FindOpenList(ElementIndex owner, ListKind list) const;
  // The first of owner's open lists; kNoOpenList when it has none.
  std::uint32_t FirstOpenList(ElementIndex owner) const {
    const ElementData& data = elements_[owner];
    return data.listsOpen ? data.firstList : kNoOpenList;
  }

  // Lists of all elements in two flat arrays: a large model's lists then cost their items and
  // not two allocations each.
  std::vector<ListRecord> listRecords_;
  std::vector<ElementIndex> listItems_;
  ChunkedVector<RefRecord> refRecords_;  // in chunks: growing copies none
  // owner's record of ref, made when it has none, to be written.
  RefRecord& WrittenRef(ElementIndex owner, RefKind ref);
  // Lists written item by item, each owner's chained from its record; Finish moves them into the
  // flat arrays. In chunks, so that growing moves no list.
  ChunkedVector<OpenListRecord> openLists_;
  // Lists that go on in other elements' lists: by owner and kind while building, then by the
  // list's place among listRecords_; each is joined on first ask and kept.
  std::vector<std::tuple<ElementIndex, ListKind, ElementIndex>> pendingTails_;
  struct Tails {
    std::uint32_t begin;  // the lists' places, among tailLists_
    std::uint32_t count;
  };
  std::unordered_map<std::uint32_t, Tails> tails_;
  std::vector<std::uint32_t> tailLists_;
  struct JoinedLists {
    std::mutex mutex;
    std::unordered_map<std::uint32_t, std::vector<ElementIndex>> lists;
  };
  std::unique_ptr<JoinedLists> joined_ = std::make_unique<JoinedLists>();
  std::span<const ElementIndex> Joined(std::uint32_t record) const;
  const ListRecord* RecordOf(ElementIndex owner, ListKind list) const;

  std::vector<std::string> metaclasses_;
  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const {
      return std::hash<std::string_view>{}(text);
    }
  };
  std::unordered_map<std::string, std::uint32_t, TextHash, std::equal_to<>> metaclassIndex_;
  // A model has a few dozen metaclasses and a million elements: a small table, indexed by the
  // length and the ends of a name, answers most look-ups before the hash table.
  static constexpr std::size_t kRecentMetaclasses = 32;
  std::array<std::uint32_t, kRecentMetaclasses> recentMetaclasses_{};
  std::uint32_t MetaclassIndex(std::string_view metaclass);
  IdIndex idIndex_;
  ElementIndex root_ = 0;
  std::string documentName_;
  std::vector<LoadNote> notes_;
  std::vector<std::string> sourceFiles_;
  std::vector<UnsignedCall> unsignedCalls_;
  struct StorageAhead;
  std::unique_ptr<StorageAhead> storageAhead_;
};

}  // namespace model_tool
