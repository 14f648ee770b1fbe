/*
 * Builds a model as flat tables addressed by element index, then answers questions about its
 * lists, references and names. While building, a list written item by item sits in a chain of open
 * records hanging from its owner, and a list that continues in another element's is only noted.
 * FinishLists copies the chains into shared arrays of records and items and turns the notes into
 * links between records; IndexIds then makes ids searchable. ElementData::firstList changes
 * meaning at that point, from an open record to a flat one, and listsOpen tells which holds.
 * Joining linked lists and composing qualified names wait until someone asks.
 */
#include "model_tool/graph/model_graph.h"

#include <algorithm>
#include <deque>
#include <stdexcept>
#include <system_error>
#include <unordered_set>

namespace model_tool {

std::size_t& ListItemsJoined() {
  thread_local std::size_t items = 0;
  return items;
}

// Gives a metaclass name its number, adding it on first sight. The small table is tried first:
// "Lane" gives 4 * 7 + 76 * 3 + 101 = 357, so slot 357 % 32 = 5. Names that share a slot merely
// displace each other, since the text is compared before an entry is believed.
std::uint32_t ModelGraph::MetaclassIndex(std::string_view metaclass) {
  std::size_t slot = metaclass.size();
  if (!metaclass.empty())
    slot = slot * 7 + static_cast<unsigned char>(metaclass.front()) * 3 +
           static_cast<unsigned char>(metaclass.back());
  std::uint32_t& recent = recentMetaclasses_[slot % kRecentMetaclasses];
  // Entries start at 0, which is no valid number while metaclasses_ is empty, so the size is
  // tested before the name is read.
  if (recent < metaclasses_.size() && metaclasses_[recent] == metaclass) return recent;
  auto found = metaclassIndex_.find(metaclass);
  if (found == metaclassIndex_.end()) {
    found = metaclassIndex_
                .emplace(std::string(metaclass), static_cast<std::uint32_t>(metaclasses_.size()))
                .first;
    // Must follow the emplace above, which took the size before this push as the new name's
    // number.
    metaclasses_.emplace_back(metaclass);
  }
  recent = found->second;
  return recent;
}

// One supply for each container that MakeStorageAhead connects, made with that container's own
// chunk size. Written qualified names have none and make their storage themselves.
struct ModelGraph::StorageAhead {
  ChunkSupply<ElementData> elements{decltype(elements_)::kChunkSize};
  ChunkSupply<StoredText> typeNames{decltype(typeNames_)::kChunkSize};
  ChunkSupply<RefRecord> refs{decltype(refRecords_)::kChunkSize};
  ChunkSupply<OpenListRecord> openLists{decltype(openLists_)::kChunkSize};
  ChunkSupply<char> texts{TextArena::kBlockBytes};
};

// These four are defined here, where StorageAhead is a complete type, because destroying its
// unique_ptr needs the full definition.
ModelGraph::ModelGraph() = default;
ModelGraph::~ModelGraph() = default;
ModelGraph::ModelGraph(ModelGraph&&) noexcept = default;
ModelGraph& ModelGraph::operator=(ModelGraph&&) noexcept = default;

// Connects the containers to the supplies, or disconnects them. If a supply's construction throws,
// storageAhead_ stays null and each container is given a null supply. Switching on twice keeps the
// existing supplies.
void ModelGraph::MakeStorageAhead(bool on) {
  if (on && !storageAhead_) {
    try {
      storageAhead_ = std::make_unique<StorageAhead>();
    } catch (const std::system_error&) {
      on = false;  // no thread to spare: the storage is made where it is needed, as without
    }
  }
  StorageAhead* const ahead = on ? storageAhead_.get() : nullptr;
  elements_.SupplyFrom(ahead ? &ahead->elements : nullptr);
  typeNames_.SupplyFrom(ahead ? &ahead->typeNames : nullptr);
  refRecords_.SupplyFrom(ahead ? &ahead->refs : nullptr);
  openLists_.SupplyFrom(ahead ? &ahead->openLists : nullptr);
  texts_.SupplyFrom(ahead ? &ahead->texts : nullptr);
  // Last, once no container points at a supply any more.
  if (!on) storageAhead_.reset();
}

// An empty qualifiedName takes no place in writtenQualifiedNames_, so the element's qualified name
// reads as empty unless a nameOwner is set afterwards.
ElementIndex ModelGraph::AddElement(std::string_view metaclass, std::string_view id,
                                    std::string_view name, std::string_view qualifiedName) {
  const std::uint32_t metaclassIndex = MetaclassIndex(metaclass);
  ElementData& data = elements_.emplace_back();
  data.metaclass = metaclassIndex;
  data.id = Keep(id);
  data.name = Keep(name);
  if (!qualifiedName.empty()) {
    data.writtenQualifiedNameAt = static_cast<std::uint32_t>(writtenQualifiedNames_.size());
    writtenQualifiedNames_.emplace_back() = Keep(qualifiedName);
  }
  return static_cast<ElementIndex>(elements_.size() - 1);
}

// A second call overwrites the text at the place the element already has, so typeNames_ grows by
// at most one entry per element.
void ModelGraph::SetTypeName(ElementIndex index, std::string_view typeName) {
  std::uint32_t& at = elements_[index].typeNameAt;
  if (at == kNoText) {
    at = static_cast<std::uint32_t>(typeNames_.size());
    typeNames_.emplace_back();
  }
  typeNames_[at] = Keep(typeName);
}

ElementIndex ModelGraph::AddUnnamedElementUnder(std::string_view metaclass, std::string_view id,
                                                ElementIndex nameOwner) {
  const ElementIndex index = AddElement(metaclass, id, {}, {});
  elements_[index].nameOwner = nameOwner;
  elements_[index].unnamedUnderOwner = true;
  return index;
}

ElementIndex ModelGraph::AddElementNamedUnder(std::string_view metaclass, std::string_view id,
                                              std::string_view name, ElementIndex nameOwner) {
  const ElementIndex index = AddElement(metaclass, id, name, {});
  elements_[index].nameOwner = nameOwner;
  return index;
}

// Finds owner's open list of this kind or chains a new one at the end. For an owner with
// Operations and then Roles, firstList leads to Operations, whose nextOfOwner leads to Roles; link
// stops at the field to fill, so a third kind is hooked onto Roles. Only for use before
// FinishLists, and not for an owner given its lists by SetLists: the first new record would
// overwrite its firstList.
absl::InlinedVector<ElementIndex, 4>& ModelGraph::OpenList(ElementIndex owner, ListKind list) {
  if (owner >= elements_.size()) throw std::out_of_range("a list written for no element");
  ElementData& data = elements_[owner];
  std::uint32_t* link = &data.firstList;
  if (data.listsOpen) {
    for (;;) {
      OpenListRecord& record = openLists_[*link];
      if (record.kind == list) return record.items;
      link = &record.nextOfOwner;
      if (*link == kNoOpenList) break;
    }
  }
  data.listsOpen = true;
  *link = static_cast<std::uint32_t>(openLists_.size());
  OpenListRecord& record = openLists_.emplace_back();
  record.kind = list;
  return record.items;
}

void ModelGraph::AppendItem(ElementIndex owner, ListKind list, ElementIndex item) {
  OpenList(owner, list).push_back(item);
}

void ModelGraph::TouchList(ElementIndex owner, ListKind list) { OpenList(owner, list); }

// position is not checked and must lie within the items written so far. In a finished graph it
// counts only the list's own written items, not those of lists it goes on in, and a list that was
// never written is left alone.
void ModelGraph::SetListItem(ElementIndex owner, ListKind list, std::uint32_t position,
                             ElementIndex item) {
  if (FirstOpenList(owner) != kNoOpenList) {
    OpenList(owner, list)[position] = item;
    return;
  }
  for (const ListRecord& record : ListsOf(owner))
    if (record.kind == list) listItems_[record.begin + position] = item;
}

// The counts must add up to items.size(), since each record's begin is derived from them: with 10
// items stored already, lists of 2 and 3 items begin at 10 and 12. All records of an owner are
// adjacent, which lets firstList and listCount describe them.
void ModelGraph::SetLists(ElementIndex owner, std::span<const ListShape> lists,
                          std::span<const ElementIndex> items) {
  ElementData& data = elements_[owner];
  data.firstList = static_cast<std::uint32_t>(listRecords_.size());
  data.listCount = static_cast<std::uint8_t>(lists.size());
  auto begin = static_cast<std::uint32_t>(listItems_.size());
  for (const ListShape& list : lists) {
    listRecords_.push_back({list.kind, begin, list.count});
    begin += list.count;
  }
  listItems_.insert(listItems_.end(), items.begin(), items.end());
}

// Only noted here, because a list has no place in listRecords_ to link to until FinishLists has
// run.
void ModelGraph::AddListTail(ElementIndex owner, ListKind list, ElementIndex from) {
  pendingTails_.emplace_back(owner, list, from);
}

// Sees flat records only, not open ones. The pointer leads into listRecords_, so subtracting the
// array's start gives the list's place.
const ListRecord* ModelGraph::RecordOf(ElementIndex owner, ListKind list) const {
  for (const ListRecord& record : ListsOf(owner))
    if (record.kind == list) return &record;
  return nullptr;
}

// Joins a list with the lists it goes on in, breadth first, each list and each item once. Where
// the list next in turn is the last one waiting and is joined already, what follows is its joined
// items (every list reached before has had its own followed), so a chain is walked once for all
// the lists along it.
std::span<const ElementIndex> ModelGraph::Joined(std::uint32_t record) const {
  // Reading is const yet fills this cache, so the lock covers the whole join. The returned span
  // stays valid after unlocking: an entry is written once, and an unordered_map does not move its
  // elements when it grows.
  const std::lock_guard lock(joined_->mutex);
  if (auto done = joined_->lists.find(record); done != joined_->lists.end()) return done->second;
  std::vector<ElementIndex> items;
  std::unordered_set<ElementIndex> held;
  auto take = [&](std::span<const ElementIndex> from) {
    for (ElementIndex item : from)
      if (held.insert(item).second) items.push_back(item);
  };
  std::deque<std::uint32_t> waiting{record};
  std::unordered_set<std::uint32_t> reached{record};
  while (!waiting.empty()) {
    const std::uint32_t at = waiting.front();
    waiting.pop_front();
    // With other lists still waiting, a joined result would break the order. If A goes on in B and
    // C, and B in D, the order is A, B, C, D; taking B's joined items at B's turn would put D's
    // before C's.
    if (at != record && waiting.empty()) {
      if (auto done = joined_->lists.find(at); done != joined_->lists.end()) {
        take(done->second);
        break;
      }
    }
    const ListRecord& list = listRecords_[at];
    take({listItems_.data() + list.begin, list.count});
    if (auto tails = tails_.find(at); tails != tails_.end())
      for (std::uint32_t t = 0; t < tails->second.count; ++t)
        if (const std::uint32_t tail = tailLists_[tails->second.begin + t];
            reached.insert(tail).second)
          waiting.push_back(tail);
  }
  // Counts fresh joins only; an answer from the cache returned earlier.
  ListItemsJoined() += items.size();
  return joined_->lists[record] = std::move(items);
}

RefRecord& ModelGraph::WrittenRef(ElementIndex owner, RefKind ref) {
  std::uint32_t& at = elements_[owner].refs[static_cast<std::size_t>(ref)];
  if (at == kNoRef) {
    at = static_cast<std::uint32_t>(refRecords_.size());
    return refRecords_.emplace_back();
  }
  return refRecords_[at];
}

// Replaces the whole record, which also clears a target element set by SetRefTo, so that TargetId
// reads the text given here.
void ModelGraph::SetRef(ElementIndex owner, RefKind ref, std::int32_t kind, std::string_view text,
                        std::string_view targetId) {
  WrittenRef(owner, ref) = RefRecord{kind, Keep(text), Keep(targetId), std::nullopt};
}

void ModelGraph::SetRefTo(ElementIndex owner, RefKind ref, std::int32_t kind, std::string_view text,
                          ElementIndex target) {
  WrittenRef(owner, ref) = RefRecord{kind, Keep(text), StoredText(), target};
}

// Does nothing when the reference was never written.
void ModelGraph::SetRefText(ElementIndex owner, RefKind ref, std::string_view text) {
  const std::uint32_t at = elements_[owner].refs[static_cast<std::size_t>(ref)];
  if (at != kNoRef) refRecords_[at].text = Keep(text);
}

void ModelGraph::SetAction(ElementIndex owner, ElementIndex action) {
  elements_[owner].action = action;
}

// Freezes the open lists first, since the noted continuations can be resolved only against flat
// records.
void ModelGraph::FinishLists() {
  std::vector<ListShape> shapes;  // one element's at a time, reusing their room
  std::vector<ElementIndex> items;
  for (ElementIndex owner = 0; owner < elements_.size(); ++owner) {
    ElementData& data = elements_[owner];
    if (!data.listsOpen) continue;
    shapes.clear();
    items.clear();
    for (std::uint32_t at = data.firstList; at != kNoOpenList; at = openLists_[at].nextOfOwner) {
      const OpenListRecord& record = openLists_[at];
      shapes.push_back({record.kind, static_cast<std::uint32_t>(record.items.size())});
      items.insert(items.end(), record.items.begin(), record.items.end());
    }
    data.listsOpen = false;
    // Overwrites firstList, so the chain that starts there has to be walked to its end before
    // this.
    SetLists(owner, shapes, items);
  }
  openLists_ = {};
  std::vector<std::pair<std::uint32_t, std::uint32_t>> links;  // list -> the list it goes on in
  for (const auto& [owner, list, from] : pendingTails_) {
    const ListRecord* record = RecordOf(owner, list);
    const ListRecord* tail = RecordOf(from, list);
    // A continuation is dropped unless both elements have the list written, even if empty;
    // TouchList is enough for that.
    if (record && tail)
      links.emplace_back(record - listRecords_.data(), tail - listRecords_.data());
  }
  pendingTails_ = {};
  // Brings the links of one list together, so that a begin and a count describe them, and being
  // stable keeps the order in which they were added. Links 5->9, 2->7, 5->3 become 2->7, 5->9,
  // 5->3: tailLists_ holds 7, 9, 3 and list 5 gets begin 1, count 2.
  std::stable_sort(links.begin(), links.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [record, tail] : links) {
    const auto at =
        tails_.try_emplace(record, Tails{static_cast<std::uint32_t>(tailLists_.size()), 0}).first;
    tailLists_.push_back(tail);
    ++at->second.count;
  }
}

// The index stores hashes and element numbers, not ids, and reads the ids back through this
// function. They must therefore not change afterwards.
void ModelGraph::IndexIds() {
  idIndex_.Build(static_cast<std::uint32_t>(elements_.size()),
                 [this](std::uint32_t i) { return std::string_view(elements_[i].id); });
}

// Finds nothing before IndexIds has run. Where elements share an id, the earliest is returned.
std::optional<ElementIndex> ModelGraph::FindById(std::string_view id) const {
  return idIndex_.Find(id, [this](std::uint32_t i) { return std::string_view(elements_[i].id); });
}

const ModelGraph::OpenListRecord* ModelGraph::FindOpenList(ElementIndex owner,
                                                           ListKind list) const {
  for (std::uint32_t at = FirstOpenList(owner); at != kNoOpenList; at = openLists_[at].nextOfOwner)
    if (openLists_[at].kind == list) return &openLists_[at];
  return nullptr;
}

// Works in both phases: an owner with open lists is answered from its chain alone, any other from
// the flat records, where a list that goes on in others may be joined now.
std::span<const ElementIndex> ModelGraph::List(ElementIndex owner, ListKind list) const {
  if (FirstOpenList(owner) != kNoOpenList) {
    const OpenListRecord* open = FindOpenList(owner, list);
    return open ? std::span<const ElementIndex>(open->items) : std::span<const ElementIndex>();
  }
  const ListRecord* record = RecordOf(owner, list);
  return record ? Items(*record) : std::span<const ElementIndex>();
}

// True for a list that was touched but holds nothing, which List cannot tell from an unwritten
// one.
bool ModelGraph::HasList(ElementIndex owner, ListKind list) const {
  if (FirstOpenList(owner) != kNoOpenList) return FindOpenList(owner, list) != nullptr;
  return RecordOf(owner, list) != nullptr;
}

// For an unnamed element under "P" under a root written as "M", the first walk measures 11 + 3 and
// adds 1 for "M", the 15 characters of "M::P::(unnamed)". Owners must not form a cycle, or the
// walk would not end.
std::string ModelGraph::QualifiedName(ElementIndex index) const {
  // Up the owners to the nearest element whose name is written out, measuring; then the name is
  // written from its end, up the same way: one allocation, whatever the depth.
  const auto segment = [this](ElementIndex at) {
    return elements_[at].unnamedUnderOwner ? std::string_view("(unnamed)")
                                           : elements_[at].name.View();
  };
  std::size_t length = 0;
  ElementIndex at = index;
  while (elements_[at].nameOwner) {
    length += segment(at).size() + 2;
    at = *elements_[at].nameOwner;
  }
  const std::string_view written = WrittenQualifiedName(at);
  std::string name(written.size() + length, '\0');
  char* end = name.data() + name.size();
  for (at = index; elements_[at].nameOwner; at = *elements_[at].nameOwner) {
    const std::string_view part = segment(at);
    end -= part.size();
    part.copy(end, part.size());
    end -= 2;
    end[0] = ':';
    end[1] = ':';
  }
  written.copy(name.data(), written.size());
  return name;
}

// With a root named "M", "M::P" becomes "P", while "Main::P" stays whole because "::" does not
// follow the "M". The length test comes first so that the second compare never starts beyond the
// end of the name, which would throw.
std::string ModelGraph::RelativeQualifiedName(ElementIndex index) const {
  if (index == root_) return std::string();
  std::string name = QualifiedName(index);
  const std::string rootName = QualifiedName(root_);
  if (name.size() >= rootName.size() + 2 && name.compare(0, rootName.size(), rootName) == 0 &&
      name.compare(rootName.size(), 2, "::") == 0)
    name.erase(0, rootName.size() + 2);
  return name;
}

}  // namespace model_tool
