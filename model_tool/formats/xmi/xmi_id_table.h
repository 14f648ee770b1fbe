// The elements of one parsed file by their ids. A look-up in a table of a million ids lands in a
// random place, so each costs a miss of the caches: a slot here is 16 bytes and holds what a
// probe needs (the id's text and its hash), where a general hash map of views reads a control
// byte, then a slot of 24, then the text.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "model_tool/formats/in_parallel.h"
#include "model_tool/formats/xmi/xml_tree.h"

namespace model_tool {

class XmiIdTable {
 public:
  // The table keeps elements of the tree whose document row is first; the ids entered must live
  // as long as the table, each followed by a NUL (attribute values of that tree are).
  explicit XmiIdTable(const XmlRow* first = nullptr) : first_(first) {}
  // Room for count ids without growing.
  void Reserve(std::size_t count);
  // The element entered under id, or, when there is none, node, which is entered. The answer
  // says which; the element entered may be replaced through Replace.
  struct Entered {
    XmlNode node;
    bool inserted;
  };
  Entered Enter(std::string_view id, XmlNode node) { return Enter(id, node, Hash(id)); }
  // The same with id's Hash, computed before.
  Entered Enter(std::string_view id, XmlNode node, std::uint64_t hash);
  static std::uint64_t Hash(std::string_view id);
  // Starts fetching the slot where the id of hash goes, for a look-up or entry to come.
  void Prefetch(std::uint64_t hash) const {
    // No test for an empty table (its mask is 0): GCC drops a prefetch under a condition.
    __builtin_prefetch(slots_.data() + (Place(hash) & mask_));
  }
  // Entering side by side: the slots are cut into `shares` (a power of two, 2 or more, the
  // table holding 64 slots a share at least), and the ids placed in a share are entered by its
  // own thread, without growing. An id held already, or whose place is taken as far as the end of
  // its share, is not entered: entering those in turn, in order, afterwards leaves the table as
  // entering every id in turn would, the first of each id entered (ids alike have one place and
  // one probe, and a share only fills).
  bool CanEnterInShares(std::size_t shares) const {
    return shares >= 2 && std::has_single_bit(shares) && slots_.size() >= shares * 64;
  }
  std::size_t ShareOf(std::uint64_t hash, std::size_t shares) const {
    return (Place(hash) & mask_) >> (std::countr_zero(slots_.size()) - std::countr_zero(shares));
  }
  struct Candidate {
    std::string_view id;
    std::uint64_t hash = 0;
    XmlNode node;
  };
  // feed(share, enter) calls enter(candidate) for each id placed in the share, in order; enter
  // tells whether it was entered.
  template <typename Feed>
  void EnterInShares(std::size_t shares, const Feed& feed) {
    std::vector<std::size_t> added(shares, 0);
    const int shift = std::countr_zero(slots_.size()) - std::countr_zero(shares);
    InParallel(shares, [&](std::size_t share) {
      feed(share, [&](const Candidate& candidate) {
        const bool entered = EnterInShare(candidate, share, shift);
        added[share] += entered ? 1 : 0;
        return entered;
      });
    });
    for (const std::size_t n : added) count_ += n;
  }
  // Replaces the element entered under id; id must have been entered.
  void Replace(std::string_view id, XmlNode node);
  XmlNode Find(std::string_view id) const;
  std::size_t size() const { return count_; }

 private:
  struct Slot {
    const char* id = nullptr;  // nullptr: free
    std::uint32_t hash = 0;
    std::uint32_t row = 0;  // the element, as rows after first_
  };
  // A slot holds the hash's low half, and is placed by its high half: the probes along a run of
  // slots then compare bits that did not place them.
  static std::size_t Place(std::uint64_t hash) { return static_cast<std::size_t>(hash >> 32); }
  static bool SameId(const char* entered, std::string_view id);
  bool EnterInShare(const Candidate& candidate, std::size_t share, int shift);
  // The slot of id, or the free slot where it would go.
  std::size_t SlotOf(std::string_view id, std::uint64_t hash) const;
  void Grow();

  const XmlRow* first_;
  std::vector<Slot> slots_;  // a power of two in size, at most three quarters full
  std::size_t mask_ = 0;     // its size less one; 0 while empty
  std::size_t count_ = 0;
};

}  // namespace model_tool
