// The model-access layer that shows linked behaviours as a use case's own, and the links' table.
#include "analysis/link_by_name.h"

namespace analysis {

using namespace model_access;

namespace {

// A use case's behaviours followed by those linked to it.
class LinkedBehaviours final : public ElementList {
 public:
  // linked is kept as a reference into the links' own table, not copied, which is why the shared
  // pointer to the links comes with it.
  LinkedBehaviours(ListPtr owned, std::shared_ptr<const NameLinks> links,
                   const std::vector<ObjectPtr>& linked)
      : owned_(std::move(owned)), links_(std::move(links)), linked_(linked) {}
  std::int32_t Count() const override {
    return owned_->Count() + static_cast<std::int32_t>(linked_.size());
  }
  // Indexes count from 1 across both parts. With 3 owned and 2 linked behaviours, index 4 gives
  // linked_[0] and index 5 gives linked_[1]; index 6 is past the end and goes to the owned list,
  // as do 0 and negative ones.
  ObjectPtr Item(std::int32_t index) const override {
    const std::int32_t ownedCount = owned_->Count();
    if (index <= ownedCount) return owned_->Item(index);
    const std::size_t at = static_cast<std::size_t>(index - ownedCount - 1);
    if (at >= linked_.size()) return owned_->Item(index);  // the tool's own out-of-range error
    return linked_[at];
  }
  void* CastToKind(KindId kind) noexcept override {
    return kind == KindId::ElementList ? static_cast<ElementList*>(this) : nullptr;
  }

 private:
  ListPtr owned_;
  std::shared_ptr<const NameLinks> links_;  // keeps linked_ alive
  const std::vector<ObjectPtr>& linked_;
};

// A use case as the tool gives it, but for its behaviours.
class LinkedUseCase final : public Element, public NamedElement, public UseCase, public Classifier {
 public:
  // Built by LinkingDocument only for a use case that has at least one linked behaviour.
  LinkedUseCase(ObjectPtr inner, std::shared_ptr<const NameLinks> links,
                const std::vector<ObjectPtr>& linked)
      : inner_(std::move(inner)), links_(std::move(links)), linked_(linked) {}

  std::string Name() const override { return AsRef<Element>(inner_).Name(); }
  std::string Id() const override { return AsRef<Element>(inner_).Id(); }
  std::string QualifiedName(bool includeRoot) const override {
    return AsRef<Element>(inner_).QualifiedName(includeRoot);
  }
  std::shared_ptr<model_access::Metaclass> Metaclass() const override {
    return AsRef<Element>(inner_).Metaclass();
  }
  ListPtr OwnedElements() const override { return AsRef<Classifier>(inner_).OwnedElements(); }
  // Wraps the list anew at each call, around whatever the inner use case returns at that moment.
  ListPtr Behaviours() const override {
    return std::make_shared<LinkedBehaviours>(AsRef<Classifier>(inner_).Behaviours(), links_,
                                              linked_);
  }
  ListPtr Operations() const override { return AsRef<Classifier>(inner_).Operations(); }

  // Each base has its own address within the object, so the pointer is converted to the asked-for
  // base before it becomes a void*. Returning this directly would give a wrong address for some of
  // the bases.
  void* CastToKind(KindId kind) noexcept override {
    switch (kind) {
      case KindId::Element: return static_cast<Element*>(this);
      case KindId::NamedElement: return static_cast<NamedElement*>(this);
      case KindId::UseCase: return static_cast<UseCase*>(this);
      case KindId::Classifier: return static_cast<Classifier*>(this);
      default: return inner_->CastToKind(kind);  // the tool's object answers for the rest
    }
  }

 private:
  ObjectPtr inner_;
  std::shared_ptr<const NameLinks> links_;  // keeps linked_ alive
  const std::vector<ObjectPtr>& linked_;
};

// The links show only through FindElementById. Root hands out the inner objects, so a walk down
// from it meets use cases without their linked behaviours; code that wants those has to look the
// use case up by Id.
class LinkingDocument final : public ModelDocument {
 public:
  LinkingDocument(std::shared_ptr<ModelDocument> inner, std::shared_ptr<NameLinks> links)
      : inner_(std::move(inner)), links_(std::move(links)) {}
  std::string Name() const override { return inner_->Name(); }
  ObjectPtr Root() const override { return inner_->Root(); }
  ObjectPtr FindElementById(const std::string& id) const override {
    // The inner document is asked first, so an error for an unknown Id reaches the caller
    // unchanged.
    ObjectPtr found = inner_->FindElementById(id);
    const std::vector<ObjectPtr>& linked = links_->LinkedTo(id);
    // A use case without links, like an element of another kind, is returned as it is, with no
    // wrapper.
    if (linked.empty()) return found;
    return std::make_shared<LinkedUseCase>(std::move(found), links_, linked);
  }
  void* CastToKind(KindId kind) noexcept override {
    return kind == KindId::ModelDocument ? static_cast<ModelDocument*>(this) : nullptr;
  }

 private:
  std::shared_ptr<ModelDocument> inner_;
  // Owning here and weak on the side of NameLinks; two owning pointers would keep both objects
  // alive for ever.
  std::shared_ptr<NameLinks> links_;
};

class LinkingApplication final : public Application {
 public:
  LinkingApplication(std::shared_ptr<Application> inner, std::shared_ptr<NameLinks> links)
      : inner_(std::move(inner)), links_(std::move(links)) {}
  // Passed straight on: OpenModel is the only call that adds the layer.
  ObjectPtr OpenClient(const std::string& name, const std::string& description,
                       const std::string& mode, std::int32_t flags) override {
    return inner_->OpenClient(name, description, mode, flags);
  }
  ObjectPtr OpenModel(const std::string& path) override {
    auto document =
        std::make_shared<LinkingDocument>(As<ModelDocument>(inner_->OpenModel(path)), links_);
    // NameLinks keeps only a weak pointer, so the returned document lives as long as its caller
    // holds it. Opening another model replaces the one noted here.
    links_->SetDocument(document);
    return document;
  }
  void Shutdown() override { inner_->Shutdown(); }
  void* CastToKind(KindId kind) noexcept override {
    return kind == KindId::Application ? static_cast<Application*>(this) : nullptr;
  }

 private:
  std::shared_ptr<Application> inner_;
  std::shared_ptr<NameLinks> links_;
};

class LinkingLauncher final : public Launcher {
 public:
  LinkingLauncher(std::shared_ptr<Launcher> inner, std::shared_ptr<NameLinks> links)
      : inner_(std::move(inner)), links_(std::move(links)) {}
  // The application is wrapped at the first call and kept, so later calls return the same object
  // and inner_ is asked once.
  ObjectPtr GetApplication() override {
    if (!application_)
      application_ =
          std::make_shared<LinkingApplication>(As<Application>(inner_->GetApplication()), links_);
    return application_;
  }
  void* CastToKind(KindId kind) noexcept override {
    return kind == KindId::Launcher ? static_cast<Launcher*>(this) : nullptr;
  }

 private:
  std::shared_ptr<Launcher> inner_;
  std::shared_ptr<NameLinks> links_;
  ObjectPtr application_;
};

// LinkedTo returns a reference, so its empty answer needs an object that outlives the call.
const std::vector<ObjectPtr> kNoBehaviours;

}  // namespace

// Has to run before a use case is looked up through LinkingDocument, which decides at the lookup
// whether to wrap. Calls add up: passing the same behaviour twice would list it twice.
void NameLinks::LinkUnowned(const std::vector<UnownedBehaviour>& unowned,
                            const report::PrintModelReportModule& engine) {
  for (const UnownedBehaviour& entry : unowned) {
    // Namesakes {"A"} make a link; {} and {"A", "B"} do not.
    if (entry.namesakes.size() != 1) continue;
    const std::string useCaseId = engine.UseCaseIdOf(entry.namesakes.front());
    byUseCase_[useCaseId].push_back(entry.behaviour);
    labelOfBehaviour_[AsRef<Element>(entry.behaviour).Id()] = entry.namesakes.front();
  }
}

// Uses find so that asking adds no empty entry. The reference stays valid when other use cases are
// linked later, because a std::map does not move its elements.
const std::vector<ObjectPtr>& NameLinks::LinkedTo(const std::string& useCaseId) const {
  const auto found = byUseCase_.find(useCaseId);
  return found == byUseCase_.end() ? kNoBehaviours : found->second;
}

std::string NameLinks::LabelLinkedTo(const std::string& behaviourId) const {
  const auto found = labelOfBehaviour_.find(behaviourId);
  return found == labelOfBehaviour_.end() ? std::string() : found->second;
}

// Gives a null launcher when there is no inner factory or when it makes none, so callers have to
// test for that. All launchers of one factory share the same links.
LauncherFactory LinkingLauncherFactory(LauncherFactory inner, std::shared_ptr<NameLinks> links) {
  return [inner = std::move(inner), links = std::move(links)]() -> std::shared_ptr<Launcher> {
    std::shared_ptr<Launcher> launcher = inner ? inner() : nullptr;
    if (!launcher) return nullptr;
    return std::make_shared<LinkingLauncher>(std::move(launcher), links);
  };
}

// Needs useCase.id to be filled in already. The linked behaviours go into a list of their own, and
// the rest of the entry is left alone.
void AddLinkedBehaviours(UseCaseEntry& useCase, const NameLinks& links) {
  for (const ObjectPtr& behaviour : links.LinkedTo(useCase.id))
    useCase.linkedByName.push_back(SummarizeElement(behaviour));
}

}  // namespace analysis
