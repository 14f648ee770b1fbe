/*
 * Stores ids in an open-addressed table with linear probing. Enter, Replace and Find share SlotOf,
 * which stops at the id or at the first free slot, so a free slot must remain for a probe to end;
 * Enter grows the table before it passes three quarters full. EnterInShare probes by itself within
 * one share and leaves the counting to its caller.
 */
#include "model_tool/formats/xmi/xmi_id_table.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "model_tool/formats/xmi/text_hash.h"

namespace model_tool {

std::uint64_t XmiIdTable::Hash(std::string_view id) { return TextHash{}(id); }

bool XmiIdTable::SameId(const char* entered, std::string_view id) {
  // strnlen stops at the entered id's end, so a shorter one is never read past, even against a
  // view that holds a NUL.
  return strnlen(entered, id.size() + 1) == id.size() &&
         std::memcmp(entered, id.data(), id.size()) == 0;
}

void XmiIdTable::Reserve(std::size_t count) {
  // The added third keeps the load within three quarters: 12 ids fit in 16 slots, while 13 give 17
  // and so 32.
  const std::size_t wanted = std::bit_ceil(std::max<std::size_t>(16, count + count / 3));
  if (wanted <= slots_.size()) return;
  std::vector<Slot> old = std::move(slots_);
  slots_.assign(wanted, Slot{});
  mask_ = slots_.size() - 1;
  for (const Slot& slot : old) {
    if (!slot.id) continue;
    // The slot kept only the low half of the hash, so the half that places it is computed again
    // from the text.
    std::size_t at = Place(Hash(slot.id)) & mask_;
    while (slots_[at].id) at = (at + 1) & mask_;
    slots_[at] = slot;
  }
}

// The extra third in Reserve makes this a doubling: 16 slots ask for 24 ids, thus 32 slots. An
// empty table gets 16.
void XmiIdTable::Grow() { Reserve(slots_.size() * 3 / 2); }

std::size_t XmiIdTable::SlotOf(std::string_view id, std::uint64_t hash) const {
  const auto hash32 = static_cast<std::uint32_t>(hash);
  for (std::size_t at = Place(hash) & mask_;; at = (at + 1) & mask_) {
    const Slot& slot = slots_[at];
    if (!slot.id || (slot.hash == hash32 && SameId(slot.id, id))) return at;
  }
}

XmiIdTable::Entered XmiIdTable::Enter(std::string_view id, XmlNode node, std::uint64_t hash) {
  // This must come before SlotOf, as growing moves the slots and an empty table has none to probe.
  if ((count_ + 1) * 4 > slots_.size() * 3) Grow();
  Slot& slot = slots_[SlotOf(id, hash)];
  if (slot.id) return {XmlNode(first_ + slot.row), false};
  slot = Slot{id.data(), static_cast<std::uint32_t>(hash),
              static_cast<std::uint32_t>(node.Row() - first_)};
  ++count_;
  return {node, true};
}

bool XmiIdTable::EnterInShare(const Candidate& candidate, std::size_t share, int shift) {
  const auto hash32 = static_cast<std::uint32_t>(candidate.hash);
  // The bound is tested before the slot is read, so the last share stops at the table's end
  // without wrapping.
  for (std::size_t at = Place(candidate.hash) & mask_; at >> shift == share; ++at) {
    Slot& slot = slots_[at];
    if (!slot.id) {
      slot = Slot{candidate.id.data(), hash32,
                  static_cast<std::uint32_t>(candidate.node.Row() - first_)};
      return true;
    }
    if (slot.hash == hash32 && SameId(slot.id, candidate.id)) return false;
  }
  return false;  // out of the share: left to enter in turn
}

void XmiIdTable::Replace(std::string_view id, XmlNode node) {
  Slot& slot = slots_[SlotOf(id, Hash(id))];
  if (slot.id) slot.row = static_cast<std::uint32_t>(node.Row() - first_);
}

XmlNode XmiIdTable::Find(std::string_view id) const {
  // SlotOf would read a slot that does not exist.
  if (slots_.empty()) return {};
  const Slot& slot = slots_[SlotOf(id, Hash(id))];
  return slot.id ? XmlNode(first_ + slot.row) : XmlNode();
}

}  // namespace model_tool
