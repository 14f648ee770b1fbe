// The walk through the whole model that finds behaviours beside the use cases instead of in them.
#include "analysis/unowned_behaviours.h"

#include <algorithm>
#include <cctype>
#include <unordered_map>
#include <unordered_set>

#include "report/behaviour_walk.h"

namespace analysis {

using namespace model_access;

namespace {

bool IsBehaviourMetaclass(std::string_view metaclass) {
  return metaclass == "Interaction" || metaclass == "Activity" || metaclass == "StateMachine" ||
         metaclass == "Collaboration";
}

bool IsPackageMetaclass(std::string_view metaclass) {
  return metaclass == "Model" || metaclass == "Package";
}

// The lists an element holds others in: a model's or package's owned elements and nested
// packages, a subsystem's too, and any other classifier's owned elements.
std::vector<ListPtr> ChildListsOf(const ObjectPtr& element, std::string_view metaclass) {
  if (IsPackageMetaclass(metaclass))
    return {AsRef<Package>(element).OwnedElements(), AsRef<Package>(element).Packages()};
  try {
    if (metaclass == "Subsystem")
      return {AsRef<Classifier>(element).OwnedElements(), AsRef<Subsystem>(element).Packages()};
    return {AsRef<Classifier>(element).OwnedElements()};
  } catch (const ConversionError&) {
    return {};  // an element that holds no others
  }
}

class Walk {
 public:
  void Run(const ObjectPtr& root) {
    struct Visit {
      ObjectPtr element;
      bool inContainer;  // stands in a model, package or subsystem
    };
    std::vector<Visit> stack{{root, false}};
    while (!stack.empty()) {
      const Visit visit = std::move(stack.back());
      stack.pop_back();
      if (!visited_.insert(AsRef<Element>(visit.element).Id()).second) continue;
      const std::string metaclass = report::MetaclassNameOf(visit.element);
      if (metaclass == "UseCase") NoteReached(visit.element);
      if (visit.inContainer && IsBehaviourMetaclass(metaclass))
        candidates_.push_back(visit.element);
      const bool container = IsPackageMetaclass(metaclass) || metaclass == "Subsystem";
      std::vector<Visit> children;
      for (const ListPtr& list : ChildListsOf(visit.element, metaclass)) {
        const std::int32_t count = list->Count();
        for (std::int32_t i = 1; i <= count; ++i) children.push_back({list->Item(i), container});
      }
      stack.insert(stack.end(), children.rbegin(), children.rend());
    }
  }

  // The candidates that no use case reached, in walk order.
  std::vector<ObjectPtr> Unreached() const {
    std::vector<ObjectPtr> unreached;
    for (const ObjectPtr& candidate : candidates_)
      if (!reached_.count(AsRef<Element>(candidate).Id())) unreached.push_back(candidate);
    return unreached;
  }

 private:
  // A use case's behaviours, and the interactions of its collaborations, are read by its report.
  void NoteReached(const ObjectPtr& useCase) {
    const ListPtr behaviours = AsRef<Classifier>(useCase).Behaviours();
    const std::int32_t count = behaviours->Count();
    for (std::int32_t b = 1; b <= count; ++b) {
      const ObjectPtr behaviour = behaviours->Item(b);
      reached_.insert(AsRef<Element>(behaviour).Id());
      if (!report::BehaviourShape::Of(behaviour).IsCollaboration()) continue;
      const ListPtr interactions = AsRef<Collaboration>(behaviour).Interactions();
      const std::int32_t interactionCount = interactions->Count();
      for (std::int32_t i = 1; i <= interactionCount; ++i)
        reached_.insert(AsRef<Element>(interactions->Item(i)).Id());
    }
  }

  std::unordered_set<std::string> visited_;
  std::unordered_set<std::string> reached_;
  std::vector<ObjectPtr> candidates_;
};

// The names a behaviour may be known by: its own, and for a collaboration (often anonymous) those
// of its interactions.
std::vector<std::string> NamesOf(const ObjectPtr& behaviour) {
  std::vector<std::string> names{AsRef<Element>(behaviour).Name()};
  if (!report::BehaviourShape::Of(behaviour).IsCollaboration()) return names;
  const ListPtr interactions = AsRef<Collaboration>(behaviour).Interactions();
  const std::int32_t count = interactions->Count();
  for (std::int32_t i = 1; i <= count; ++i)
    names.push_back(AsRef<Element>(interactions->Item(i)).Name());
  return names;
}

}  // namespace

std::string NameKey(std::string_view name) {
  std::string key;
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x80) {
      key += c;
    } else if (std::isalnum(byte)) {
      key += static_cast<char>(std::tolower(byte));
    }
  }
  return key;
}

std::vector<UnownedBehaviour> FindUnownedBehaviours(const report::PrintModelReportModule& engine,
                                                    const ModelDocument& document) {
  Walk walk;
  walk.Run(document.Root());
  const std::vector<ObjectPtr> unreached = walk.Unreached();
  if (unreached.empty()) return {};

  // Listed use cases by the key of their name, as places in the list.
  const std::vector<std::string_view>& labels = engine.UseCaseLabelList();
  std::unordered_map<std::string, std::vector<std::size_t>> placesByKey;
  for (std::size_t place = 0; place < labels.size(); ++place) {
    const ObjectPtr useCase = document.FindElementById(engine.UseCaseIdOf(labels[place]));
    placesByKey[NameKey(AsRef<Element>(useCase).Name())].push_back(place);
  }
  std::vector<UnownedBehaviour> found;
  for (const ObjectPtr& behaviour : unreached) {
    std::vector<std::size_t> places;
    for (const std::string& name : NamesOf(behaviour)) {
      const std::string key = NameKey(name);
      if (key.empty()) continue;
      const auto matching = placesByKey.find(key);
      if (matching != placesByKey.end())
        places.insert(places.end(), matching->second.begin(), matching->second.end());
    }
    std::sort(places.begin(), places.end());
    places.erase(std::unique(places.begin(), places.end()), places.end());
    UnownedBehaviour entry{behaviour, {}};
    for (const std::size_t place : places) entry.namesakes.emplace_back(labels[place]);
    found.push_back(std::move(entry));
  }
  return found;
}

}  // namespace analysis
