// Memoised lineages along generalizations: one walk per chain, a full walk where a classifier has
// several generals or a cycle closes.
#include "model_tool/formats/xmi/generalization_lineage.h"

#include <unordered_set>

namespace model_tool {

namespace {

const void* Key(XmlNode node) { return node.internal_object(); }

}  // namespace

const GeneralizationLineages::Cell* GeneralizationLineages::Of(XmlNode classifier) {
  if (auto it = lineage_.find(Key(classifier)); it != lineage_.end()) return it->second;
  std::vector<XmlNode> path;
  std::unordered_set<const void*> onPath;
  XmlNode end = classifier;
  while (!lineage_.contains(Key(end)) && generals_(end).size() == 1 &&
         onPath.insert(Key(end)).second) {
    ++visits_;
    path.push_back(end);
    end = generals_(end).front();
  }
  if (!lineage_.contains(Key(end))) lineage_[Key(end)] = Walk(end);
  for (auto it = path.rbegin(); it != path.rend(); ++it) {
    if (lineage_.contains(Key(*it))) continue;  // where a cycle closed, walked above
    // With one general the breadth-first order is the classifier, then its general's order
    // without it; only a cycle can bring the classifier back, and then it is walked. A lineage
    // can hold it only if a full walk put it in one: lineages built here hold classifiers whose
    // own lineage was settled before, which this one's is not.
    const Cell* inherited = lineage_.at(Key(generals_(*it).front()));
    if (!adds_(*it))
      lineage_[Key(*it)] = inherited;
    else if (walked_.contains(Key(*it)) && Holds(inherited, *it))
      lineage_[Key(*it)] = Walk(*it);
    else
      lineage_[Key(*it)] = &cells_.emplace_back(Cell{*it, inherited});
  }
  return lineage_.at(Key(classifier));
}

bool GeneralizationLineages::Extends(XmlNode classifier, XmlNode general) {
  const Cell* own = Of(classifier);
  const Cell* inherited = Of(general);
  return own == inherited || (own && own->classifier == classifier && own->rest == inherited);
}

const GeneralizationLineages::Cell* GeneralizationLineages::Walk(XmlNode classifier) {
  std::vector<XmlNode> order{classifier};
  std::unordered_set<const void*> seen{Key(classifier)};
  for (std::size_t i = 0; i < order.size(); ++i) {
    ++visits_;
    for (XmlNode general : generals_(order[i]))
      if (seen.insert(Key(general)).second) order.push_back(general);
  }
  const Cell* head = nullptr;
  for (auto it = order.rbegin(); it != order.rend(); ++it)
    if (adds_(*it)) {
      head = &cells_.emplace_back(Cell{*it, head});
      walked_.insert(Key(*it));
    }
  return head;
}

bool GeneralizationLineages::Holds(const Cell* lineage, XmlNode classifier) {
  for (; lineage; lineage = lineage->rest) {
    ++visits_;
    if (lineage->classifier == classifier) return true;
  }
  return false;
}

absl::flat_hash_set<const void*> ClosedUnderGeneralization(
    std::span<const XmlNode> classifiers, const GeneralizationLineages::Generals& generals,
    const std::function<bool(XmlNode)>& closedBefore) {
  absl::flat_hash_set<const void*> closed;
  closed.reserve(classifiers.size());
  for (XmlNode classifier : classifiers) closed.insert(Key(classifier));
  // Heirs among the given, by general; then leave out, heir after heir, every classifier with a
  // general neither given nor closed before.
  absl::flat_hash_map<const void*, std::vector<XmlNode>> heirs;
  std::vector<XmlNode> open;
  for (XmlNode classifier : classifiers)
    for (XmlNode general : generals(classifier)) {
      if (closed.contains(Key(general)))
        heirs[Key(general)].push_back(classifier);
      else if (!closedBefore(general))
        open.push_back(classifier);
    }
  while (!open.empty()) {
    const XmlNode classifier = open.back();
    open.pop_back();
    if (closed.erase(Key(classifier)) == 0) continue;
    if (auto it = heirs.find(Key(classifier)); it != heirs.end())
      open.insert(open.end(), it->second.begin(), it->second.end());
  }
  return closed;
}

}  // namespace model_tool
