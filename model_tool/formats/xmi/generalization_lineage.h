// The lineage of classifiers along their generalizations, for the UML 2 and the UML 1.x mappings
// alike: the classifier and its ancestors, breadth first, keeping only those that add something
// to inherit. Memoised, and a classifier with one general builds on its general's lineage, so a
// chain of generalizations is walked once rather than once per classifier; lineages share tails.
#pragma once

#include <absl/container/flat_hash_map.h>
#include <absl/container/flat_hash_set.h>

#include <cstddef>
#include <deque>
#include <functional>
#include <span>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "model_tool/formats/xmi/xml_tree.h"

namespace model_tool {

class GeneralizationLineages {
 public:
  struct Cell {
    XmlNode classifier;
    const Cell* rest;
  };
  // A classifier's generals, in the order written.
  using Generals = std::function<const std::vector<XmlNode>&(XmlNode)>;
  // Whether a classifier adds something to inherit (operations, realizations, ports...).
  using Adds = std::function<bool(XmlNode)>;

  // visits counts every step taken, so that tests can hold the cost to linear.
  GeneralizationLineages(Generals generals, Adds adds, std::size_t& visits)
      : generals_(std::move(generals)), adds_(std::move(adds)), visits_(visits) {}

  // The lineage of classifier, nearest first; nullptr when nothing in it adds anything. Ends in a
  // generalization cycle too, with each classifier once.
  const Cell* Of(XmlNode classifier);
  // Whether classifier's lineage is general's, with classifier in front when it adds something:
  // it inherits all that general's lineage gives, and is in no cycle through it.
  bool Extends(XmlNode classifier, XmlNode general);

 private:
  const Cell* Walk(XmlNode classifier);
  bool Holds(const Cell* lineage, XmlNode classifier);

  Generals generals_;
  Adds adds_;
  std::size_t& visits_;
  std::deque<Cell> cells_;
  std::unordered_map<const void*, const Cell*> lineage_;  // nullptr: nothing inherited
  std::unordered_set<const void*> walked_;                // in a lineage that Walk made
};

// Of the classifiers given (those that add nothing to inherit but their own operations), the ones
// whose every ancestor is given too or was found so before (closedBefore): their inherited
// operations are exactly their generals' lists, breadth first, so a list can go on in its
// generals' lists instead of holding copies. Linear in the classifiers and their generals.
absl::flat_hash_set<const void*> ClosedUnderGeneralization(
    std::span<const XmlNode> classifiers, const GeneralizationLineages::Generals& generals,
    const std::function<bool(XmlNode)>& closedBefore);

}  // namespace model_tool
