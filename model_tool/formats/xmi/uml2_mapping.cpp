// The UML 2 mapping: the root, packages and subsystems, classifiers, operations and parameters,
// and the resolution of participant and call references.
#include "model_tool/formats/xmi/uml2_mapping.h"

#include <cstring>
#include <memory>
#include <stdexcept>

#include "model_access/quote.h"
#include "model_tool/formats/in_parallel.h"
#include "model_tool/formats/load_error.h"
#include "model_tool/formats/xmi/uml2_mapper.h"
#include "model_tool/formats/xmi/uml2_metaclasses.h"
#include "model_tool/formats/xmi/xmi_reader.h"

namespace model_tool {

namespace uml2 {

using model_access::Quote;

namespace {

// The type as the file writes it ("uml:Action", "tool:Swimlane").
std::string WrittenType(Node node, std::string_view type) {
  // The first attribute whose qualified name ends in ":type" decides, whatever its prefix. An
  // element typed through its property name has no such attribute, so the note then falls back to
  // the type that ReadType derived.
  for (XmlAttribute a : node.attributes())
    if (std::string_view(a.name()).ends_with(":type")) return a.value();
  return std::string(type);
}

// What Fill makes of elements whose type is no concrete UML 2 metaclass.
std::string UnknownTypeTreatment(std::string_view type) {
  // These answers describe the branches of Fill and must change with them. CallAction is tested
  // before the other actions, as in Fill, because it alone among them leads to an operation.
  if (type == "CallAction") return "they are read as calls of their operation";
  if (IsAction(type)) return "they are read as actions that call no operation";
  if (IsUml2Classifier(type)) return "they are read as classifiers";
  return "they are kept with their name and Id, and what they own is not listed";
}

std::string UnknownTypeNote(Node node, std::string_view type) {
  const std::string subject = "elements typed " + Quote(WrittenType(node, type));
  if (IsAbstractUml2Metaclass(type))
    return subject + " name the abstract metaclass " + std::string(type) +
           ", of which no element is an instance; " + UnknownTypeTreatment(type);
  return subject + " name no UML 2 metaclass; " + UnknownTypeTreatment(type);
}

// The metaclass presented for an element of type, but for the types that depend on the element.
std::string_view MetaclassOfType(std::string_view type) {
  // Two types are not fully settled here: Component may be presented as Subsystem and
  // CallBehaviorAction as CallAction, which depends on the node and is decided in Metaclass. An
  // empty type, left when neither an attribute nor the property tells one, becomes "Element".
  if (type == "CallOperationAction") return "CallAction";
  if (type.empty()) return "Element";
  return type;
}

}  // namespace

// The passes depend on one another. SurveyFiles collects the nodes that FindSubsystems and
// FindRealizations go through, and FindUnits gives units their owners before any qualified name or
// list of children is built. The graph is moved out at the end, so a mapper serves a single call.
ModelGraph Uml2Mapper::Map() {
  inParts_ = doc_.NodeCount() >= XmiDocument::ReadInPartsFrom();
  // From here a large file is read on several threads at once.
  if (inParts_) doc_.TellEveryElement();
  SurveyFiles();
  FindUnits();
  FindSubsystems();
  FindRealizations();
  FindEaOperationGuids();
  FindMethods();  // before any element is presented: a call of a method answers CallAction
  const ElementIndex root = MapRoot();
  graph_.SetRoot(root);
  graph_.SetDocumentName(DocumentNameOf(doc_.Path()));
  if (inParts_) {
    // The order matters: ReadEveryClassifiersParts uses typeOf_ directly as an index into a table
    // with one slot for each type name, so the types must have been told first.
    TellEveryType();
    ReadEveryClassifiersParts();
    graph_.MakeStorageAhead(true);
  }
  // Heirs are settled once every reachable element is filled: their generals' lists are then
  // known to exist, or their own is collected, which may reach elements still to fill.
  while (!pending_.empty() || !heirs_.empty()) {
    // Filling queues heirs, and settling them can present further operations and so refill
    // pending_. The list of heirs is taken out before it is settled, so the next round sees only
    // the heirs added since. The loop ends when a round leaves both queues empty.
    FillPending();
    SettleHeirs(std::exchange(heirs_, {}));
  }
  graph_.MakeStorageAhead(false);
  return std::move(graph_);
}

void Uml2Mapper::FillPending() {
  // A batch is what is queued when it begins: what its logs present is queued after it, as one
  // element after the other would queue it. Runs of a few elements, and a few runs a thread at
  // least, keep the threads busy alike.
  constexpr std::size_t kMostInRun = 64;
  constexpr std::size_t kRunsInBatch = 64;
  std::vector<GraphLog> logs(inParts_ ? kRunsInBatch : 1);
  const std::unique_ptr<Crew> crew =
      inParts_ ? std::make_unique<Crew>(XmiDocument::kPartsRead) : nullptr;
  std::vector<Pending> batch;
  while (!pending_.empty()) {
    // A small file is mapped one element at a time through a single log, a large one in batches of
    // at most 64 * 64 = 4096 elements. Both take elements from the front of the queue and append
    // at its end, so they meet the elements in the same order.
    const std::size_t size = inParts_ ? std::min(pending_.size(), kMostInRun * kRunsInBatch) : 1;
    batch.assign(std::make_move_iterator(pending_.begin()),
                 std::make_move_iterator(pending_.begin() + static_cast<std::ptrdiff_t>(size)));
    // The batch is copied out and removed before any run starts, because making a log good
    // presents elements, and MakeElement appends those to pending_.
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(size));
    // Were kPartsRead 8, a batch of 100 elements would give 100 / 32 = 3 elements a run and (100 +
    // 2) / 3 = 34 runs, the last holding one element. A batch of one gives 0, clamped to one run
    // of one. The span over logs needs the number of runs to stay within kRunsInBatch.
    const std::size_t inRun =
        std::clamp<std::size_t>(size / (4 * XmiDocument::kPartsRead), 1, kMostInRun);
    const std::size_t runs = (size + inRun - 1) / inRun;
    MapRunsInOrder(
        crew.get(), std::span(logs).first(runs),
        [&](std::size_t run, GraphLog& out) {
          for (std::size_t i = run * inRun; i < std::min(size, (run + 1) * inRun); ++i)
            Fill(batch[i].node, batch[i].index, batch[i].type, out);
        },
        [this](const GraphLog& log) { MakeGood(log); }, MakingGood::kWhileMapping);
  }
}

// The work is split so that threads never share a map: in the passes over the elements a part
// writes to its own map in met and to its own elements' slots, and only the loop between them, on
// one thread, changes typePlaces_ and typeNames_. If part 0 numbers Class 0 and part 1 numbers it
// 3, both marks end as the one place of Class.
void Uml2Mapper::TellEveryType() {
  // Each part numbers the types it meets and marks its elements with those numbers; the numbers
  // are then turned into places among all the types, part after part. The parts are the same in
  // both passes.
  constexpr std::uint32_t kMet = std::uint32_t{1} << 31;  // a part's number, not yet a place
  std::vector<TextMap<std::uint32_t>> met(XmiDocument::kPartsRead);
  doc_.ForElementsInParts([&](std::size_t part, XmlNode node, std::size_t number) {
    std::uint32_t& known = typeOf_[number];
    // Elements already presented, such as the root, hold a final place and keep it. That place
    // lacks the kMet bit, so the second pass leaves it alone too.
    if (known != kUnread) return;
    TextMap<std::uint32_t>& types = met[part];
    known =
        kMet |
        types.try_emplace(ReadType(node), static_cast<std::uint32_t>(types.size())).first->second;
  });
  std::vector<std::vector<std::uint32_t>> placeOf(met.size());
  for (std::size_t part = 0; part < met.size(); ++part) {
    placeOf[part].resize(met[part].size());
    for (const auto& [type, at] : met[part]) {
      const auto place =
          typePlaces_.try_emplace(type, static_cast<std::uint32_t>(typeNames_.size()));
      if (place.second) typeNames_.push_back(type);
      placeOf[part][at] = place.first->second;
    }
  }
  doc_.ForElementsInParts([&](std::size_t part, XmlNode, std::size_t number) {
    std::uint32_t& known = typeOf_[number];
    // kUnread is ruled out before the bit is tested, so that a slot never marked is not taken for
    // a part's number and used to index placeOf.
    if (known != kUnread && (known & kMet) != 0) known = placeOf[part][known & ~kMet];
  });
}

// Although const, this fills the slot and can add a type to the shared tables. In a large file
// TellEveryType has filled the slots beforehand, so that Present, running on several threads,
// finds the place there and only reads.
std::uint32_t Uml2Mapper::TypePlace(Node node) const {
  // References lead to the same elements again and again, and reading a type means a pass over
  // the element's attributes.
  std::uint32_t& known = typeOf_[doc_.NodeNumber(node)];
  if (known == kUnread) {
    const std::string_view type = ReadType(node);
    const auto [place, added] =
        typePlaces_.try_emplace(type, static_cast<std::uint32_t>(typeNames_.size()));
    if (added) typeNames_.push_back(type);
    known = place->second;
  }
  return known;
}

const Uml2Mapper::TypeFacts& Uml2Mapper::FactsOfType(std::uint32_t place) {
  // The table follows typeNames_, which may have grown since the last call. A later call for a new
  // type can resize it again, so a returned reference should not be kept across such a call.
  if (place >= typeFacts_.size()) typeFacts_.resize(typeNames_.size());
  TypeFacts& facts = typeFacts_[place];
  if (!facts.told) {
    const std::string_view type = typeNames_[place];
    facts.told = true;
    facts.recognised = type.empty() || IsUml2Metaclass(type);
    // For these two types the stored metaclass is not enough, and MakeElement asks Metaclass about
    // the node instead.
    facts.metaclassByNode = type == "Component" || type == "CallBehaviorAction";
    facts.metaclass = MetaclassOfType(type);
  }
  return facts;
}

// A type written on the element wins, then the one its property implies: an ownedAttribute without
// a type is a Property. Failing both, the tag itself is the type, but only at the top of a file or
// directly under an XMI structure element. A nested packagedElement without a type therefore
// yields an empty type, not its tag.
std::string_view Uml2Mapper::ReadType(Node node) const {
  if (const std::string_view type = doc_.TypeName(node); !type.empty()) return type;
  static const TextMap<std::string_view> kByProperty = {
      {"ownedOperation", "Operation"},
      {"ownedParameter", "Parameter"},
      {"ownedAttribute", "Property"},
      {"ownedEnd", "Property"},
      {"lifeline", "Lifeline"},
      {"message", "Message"},
      {"ownedUseCase", "UseCase"},
      {"include", "Include"},
      {"extend", "Extend"},
      {"collaborationUse", "CollaborationUse"},
      {"generalization", "Generalization"},
      {"ownedComment", "Comment"},
      {"region", "Region"},
      {"subvertex", "State"},
      {"transition", "Transition"},
      {"interfaceRealization", "InterfaceRealization"},
      {"ownedLiteral", "EnumerationLiteral"},
      {"packageImport", "PackageImport"},
      {"elementImport", "ElementImport"},
      {"packageMerge", "PackageMerge"},
      {"profileApplication", "ProfileApplication"},
      {"ownedRule", "Constraint"},
      {"subpartition", "ActivityPartition"},
      {"subPartition", "ActivityPartition"}};
  const std::string_view local = XmiDocument::LocalName(node);
  if (auto it = kByProperty.find(local); it != kByProperty.end()) return it->second;
  if (!node.parent() || node.parent().type() != XmlKind::Element ||
      doc_.IsXmiStructure(node.parent()))
    return local;  // a top element written as <uml:Model>
  return {};
}

bool Uml2Mapper::IsSubsystem(Node node) const { return subsystems_.count(Key(node)) > 0; }

std::string_view Uml2Mapper::Metaclass(Node node, std::string_view type) const {
  if (type == "Component" && IsSubsystem(node)) return "Subsystem";
  if (type == "CallBehaviorAction" && CallsMethod(node)) return "CallAction";
  return MetaclassOfType(type);
}

// Creates the element in the graph at once, where Present only writes the wish into a log. It
// changes shared state and so belongs on the thread that makes the logs good, not in the const
// Fill methods.
ElementIndex Uml2Mapper::Element(Node node) {
  if (const ElementIndex known = PresentedAs(node); known != kNotPresented) return known;
  std::string idStorage;
  std::string nameStorage;
  return MakeElement(node, ReadPresenting(node, idStorage, nameStorage));
}

ElementIndex Uml2Mapper::Present(Node node, GraphLog& out) const {
  if (const ElementIndex known = PresentedAs(node); known != kNotPresented) return known;
  std::string idStorage;
  std::string nameStorage;
  const Presenting presenting = ReadPresenting(node, idStorage, nameStorage);
  // The entry's number: whether the node's id is its own, and its type's place.
  return out.Present(node, presenting.owner,
                     static_cast<std::int32_t>(TypePlace(node) << 1 | (presenting.own ? 1 : 0)),
                     {presenting.graphId, presenting.name});
}

ElementIndex Uml2Mapper::MakePresented(const GraphLog& log, const GraphLog::Entry& entry) {
  const Node node = log.NodeAt(entry.item);
  // Asked again because several logs, or one log twice, may present the same node before any of
  // them is made good. The first entry creates the element and later ones find it, so a node has
  // one element however often it was logged.
  if (const ElementIndex known = PresentedAs(node); known != kNotPresented) return known;
  // Present packed two facts into this number. Place 5 with an id of its own is 5 << 1 | 1 = 11;
  // here 11 & 1 gives back the flag and 11 >> 1 the place 5. The owner lies in the node slot after
  // the node.
  const auto number = static_cast<std::uint32_t>(entry.number);
  return MakeElement(node, Presenting{log.Text(entry, 0), (number & 1) != 0, log.Text(entry, 1),
                                      log.NodeAt(entry.item + 1), number >> 1});
}

Uml2Mapper::Presenting Uml2Mapper::ReadPresenting(Node node, std::string& idStorage,
                                                  std::string& nameStorage) const {
  // Views of the document, mostly: the graph keeps its own copies.
  const XmiElementFacts facts = doc_.Facts(node);
  // The views in the result may point into idStorage and nameStorage, so the caller's strings must
  // outlive its use. The type's place is not set here; MakeElement looks it up when it finds
  // kUnread.
  Presenting presenting;
  presenting.graphId = doc_.GraphIdIn(node, facts.rawId, idStorage);
  presenting.own = OnlyItsOwn(presenting.graphId, node);
  presenting.name = doc_.NameIn(node, facts.nameAttribute, nameStorage);
  presenting.owner = doc_.OwnerOf(node);
  return presenting;
}

// Turns what was read about a node into an element and queues it for filling. The id is settled
// first because the notes and the graph need its final form. An index must be registered for the
// node here, or a second reference to it would create a second element.
ElementIndex Uml2Mapper::MakeElement(Node node, const Presenting& presenting) {
  std::string idStorage;
  const std::string_view id =
      presenting.own ? presenting.graphId : UniqueId(presenting.graphId, node, idStorage);
  const std::uint32_t typePlace =
      presenting.typePlace != kUnread ? presenting.typePlace : TypePlace(node);
  const std::string_view type = typeNames_[typePlace];
  const TypeFacts& facts = FactsOfType(typePlace);
  // The set of unknown types makes this one note for each type, carrying the id of the first
  // element met with it, however many elements share it.
  if (!facts.recognised && unknownTypes_.emplace(type).second)
    doc_.Note("type not recognised", std::string(id), UnknownTypeNote(node, type));
  const ElementIndex index =
      AddNamedAs(facts.metaclassByNode ? Metaclass(node, type) : facts.metaclass, id,
                 presenting.name, node, presenting.owner, !presenting.own);
  // Atomic because threads filling other runs may ask PresentedAs about this node meanwhile.
  // Relaxed order is enough: a thread that misses the new value merely logs the node again, and
  // MakePresented then finds the element.
  std::atomic_ref(indexOf_[doc_.NodeNumber(node)]).store(index, std::memory_order_relaxed);
  pending_.push_back({node, index, type});
  return index;
}

// Tells when an id can skip the set of used ids. A leading "~" marks ids such as the "~model" of
// the made root, and "#" appears in the suffixed ids UniqueId builds. With both excluded, a made
// id can never equal one passed here, which is why such elements need no tracking.
bool Uml2Mapper::OnlyItsOwn(std::string_view id, Node node) const {
  return !id.empty() && id.front() != '~' && id.find('#') == std::string_view::npos &&
         doc_.InMainFile(node) && doc_.IdCarriedOnce(id);
}

// Ids wait in idsToEnter_ until UniqueId needs the set, and are then entered together. A file
// whose ids all pass OnlyItsOwn never pays for building it.
const TextSet& Uml2Mapper::UsedIds() {
  usedIds_.reserve(usedIds_.size() + idsToEnter_.size());
  for (const ElementIndex index : idsToEnter_) usedIds_.insert(graph_.Data(index).id);
  idsToEnter_.clear();
  return usedIds_;
}

// The first element with an id keeps it and later ones get suffixes from 2 upwards: three elements
// with the id "a" become "a", "a#2" and "a#3". If "a#2" is already used, the next free number is
// taken. The result may point into storage, which must live until the graph has copied it.
std::string_view Uml2Mapper::UniqueId(std::string_view id, Node node, std::string& storage) {
  const TextSet& usedIds = UsedIds();
  if (!usedIds.contains(id)) return id;
  const std::string first(id);
  // A raw id written twice is recorded by the document already.
  const std::string_view raw = doc_.RawId(node);
  const bool noted = !raw.empty() && doc_.FindInFileOf(node, raw) != node;
  // Suffixes below the one remembered are taken already: ids are never given back.
  int& next = nextSuffix_.try_emplace(first, 2).first->second;
  for (;; ++next) {
    ++DuplicateIdCandidates();
    std::string candidate = first + "#" + std::to_string(next);
    if (usedIds.contains(candidate)) continue;
    // Moved past the number just given, so the next duplicate of this id starts there. Without the
    // remembered suffix, many elements sharing one id would each try all earlier numbers again.
    ++next;
    if (!noted)
      doc_.Note("id duplicated", first,
                "a second element " + Quote(doc_.Name(node)) + " has the id " + Quote(first) +
                    "; it is presented as " + Quote(candidate));
    storage = std::move(candidate);
    return storage;
  }
}

// Adds an element with no node behind it. Nothing is queued for it, so Fill never sees it and the
// caller has to fill its lists, as MapRoot does.
ElementIndex Uml2Mapper::Facade(std::string_view metaclass, std::string id, std::string name,
                                std::string qualifiedName) {
  const ElementIndex index =
      graph_.AddElement(metaclass, std::move(id), std::move(name), std::move(qualifiedName));
  Remember(index);
  return index;
}

ElementIndex Uml2Mapper::AddNamedAs(std::string_view metaclass, std::string_view id,
                                    std::string_view name, Node namedAs, Node owner, bool tracked) {
  // Under an owner already presented the qualified name is derived when asked, which keeps deep
  // nesting linear.
  const ElementIndex presentedOwner = owner ? PresentedAs(owner) : kNotPresented;
  ElementIndex index;
  if (presentedOwner == kNotPresented)
    index = graph_.AddElement(metaclass, id, name, QualifiedName(namedAs));
  else if (name.empty())
    index = graph_.AddUnnamedElementUnder(metaclass, id, presentedOwner);
  else
    index = graph_.AddElementNamedUnder(metaclass, id, name, presentedOwner);
  // MakeElement passes false for ids that OnlyItsOwn has accepted. Elements whose id could meet
  // another one are remembered, so that UniqueId can compare against them.
  if (tracked) Remember(index);
  return index;
}

// Climbs the owners until one with a known name is found, then builds downwards from it. A class C
// in a nameless package in P gives "P::(unnamed)::C". The climb ends only if ownership has no
// cycles, which ReadUnitProxy checks before it adopts a unit.
std::string Uml2Mapper::QualifiedName(Node node) {
  std::vector<Node> chain;
  Node known;
  for (Node n = node; n; n = doc_.OwnerOf(n)) {
    if (qualifiedNames_.count(Key(n))) {
      known = n;
      break;
    }
    chain.push_back(n);
  }
  std::string prefix;
  if (known)
    prefix = qualifiedNames_.at(Key(known));
  else if (syntheticRoot_ && doc_.InMainFile(chain.back()))
    prefix = rootName_;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    std::string name = doc_.Name(*it);
    if (name.empty()) name = "(unnamed)";
    prefix = prefix.empty() ? std::move(name) : prefix + "::" + name;
    // The owners' names are kept, for their other elements. The node's own is mostly asked once,
    // as it is presented, and then kept by the graph; asked again, it is built on its owner's.
    if (*it != node) qualifiedNames_.emplace(Key(*it), prefix);
  }
  return prefix;
}

// A file whose top element is no XMI structure is itself the root. Otherwise the candidates are
// the top's UML children: a sole Model wins over packages beside it, a sole package or profile is
// taken as it is, and with several of them a root is made up to hold them all.
ElementIndex Uml2Mapper::MapRoot() {
  const Node top = doc_.DocumentElement();
  if (!doc_.IsXmiStructure(top)) return Element(top);
  std::vector<Node> packages;
  std::vector<Node> models;
  for (Node child : top.children()) {
    if (child.type() != XmlKind::Element || doc_.IsReference(child)) continue;
    const std::string_view type = Type(child);
    const bool umlPrefix =
        std::string_view(child.name()).find(':') != std::string_view::npos && IsUmlElement(child);
    // Stereotype applications stand beside the model under the same top element. Without a prefix
    // bound to a UML namespace, one whose name happens to be Package would be taken for a root
    // candidate.
    if (!umlPrefix) continue;
    if (type == "Model") models.push_back(child);
    if (type == "Package" || type == "Model" || type == "Profile") packages.push_back(child);
  }
  // One model is the root; packages beside it are not part of it.
  if (models.size() == 1) {
    for (Node package : packages)
      if (package != models.front() && Type(package) != "Profile")
        doc_.Note("package outside the model", doc_.GraphId(package),
                  "the package " + Quote(doc_.Name(package)) + " stands beside the model " +
                      Quote(doc_.Name(models.front())) + " and is not walked");
    return Element(models.front());
  }
  // Reached with no model or with several. Models are among the packages too, so two models
  // without a package count as two here and get the made root.
  if (packages.size() == 1) return Element(packages.front());
  if (packages.empty())
    throw LoadError(doc_.Path(), 0, 0, "this XMI file holds no UML model or package");
  syntheticRoot_ = true;
  rootName_ = DocumentNameOf(doc_.Path());
  const ElementIndex root = Facade("Model", "~model", rootName_, rootName_);
  // The lists are touched here because this root is never queued for Fill. Profiles become owned
  // elements of the root but are left out of its packages.
  graph_.TouchList(root, ListKind::OwnedElements);
  graph_.TouchList(root, ListKind::Packages);
  for (Node package : packages) {
    const ElementIndex index = Element(package);
    graph_.AppendItem(root, ListKind::OwnedElements, index);
    if (Type(package) != "Profile") graph_.AppendItem(root, ListKind::Packages, index);
  }
  return root;
}

// The nearest declaration of the prefix going outwards decides, even when it names another
// namespace, as XML scoping requires. A prefix declared nowhere counts as not UML. The caller
// checks that the name has a colon; without one the whole name would be looked up as a prefix.
bool Uml2Mapper::IsUmlElement(Node node) const {
  const std::string_view name = node.name();
  const std::string prefix(name.substr(0, name.find(':')));
  for (Node n = node; n; n = n.parent()) {
    const XmlAttribute a = n.attribute(("xmlns:" + prefix).c_str());
    if (!a) continue;
    const std::string_view uri = a.value();
    return uri.find("/uml2/") != std::string_view::npos ||
           uri.find("/spec/UML/") != std::string_view::npos ||
           uri.find("schema.omg.org/spec/UML") != std::string_view::npos;
  }
  return false;
}

std::vector<Node> Uml2Mapper::Children(Node node, std::string_view property) const {
  return Children(node, [&](std::string_view p) { return p == property; });
}

// Collects the use cases nested at any depth in a classifier, so that the package can list them
// directly: for a class A with a nested class B that owns use case U, the package lists A and then
// U. Nested subsystems are not entered, since FillSubsystem lists their use cases.
std::vector<Node> Uml2Mapper::HoistedUseCases(Node classifier) const {
  std::vector<Node> out;
  std::vector<Node> stack{classifier};
  while (!stack.empty()) {
    const Node node = stack.back();
    stack.pop_back();
    if (node != classifier && IsSubsystem(node)) continue;
    if (node != classifier && Type(node) == "UseCase") out.push_back(node);
    std::vector<Node> next = Children(
        node, [](std::string_view p) { return p == "ownedUseCase" || p == "nestedClassifier"; });
    // Pushed in reverse so that the stack gives the children back in document order, with a use
    // case before those nested in it.
    for (auto it = next.rbegin(); it != next.rend(); ++it) stack.push_back(*it);
  }
  return out;
}

void Uml2Mapper::FillPackage(Node node, ElementIndex index, GraphLog& out) const {
  out.TouchList(index, ListKind::OwnedElements);
  out.TouchList(index, ListKind::Packages);
  for (Node child : Children(node, IsPackagedProperty)) {
    const ElementIndex item = Present(child, out);
    out.AppendItem(index, ListKind::OwnedElements, item);
    const std::string_view type = Type(child);
    // A module recognised by the prefix of its raw id remains an owned element but is not listed
    // as a package.
    if (IsPackageType(type) && !IsMagicDrawModule(child))
      out.AppendItem(index, ListKind::Packages, item);
    // Packages, profiles and subsystems list their own contents when they are filled, so hoisting
    // from them would list a use case under two owners.
    if (!IsSubsystem(child) && !IsPackageType(type) && type != "Profile")
      for (Node useCase : HoistedUseCases(child))
        out.AppendItem(index, ListKind::OwnedElements, Present(useCase, out));
  }
}

bool Uml2Mapper::IsMagicDrawModule(Node node) const {
  // The length 10 is that of the literal, underscore included. A shorter or empty raw id simply
  // compares unequal, as substr from position 0 cannot throw.
  return doc_.RawId(node).substr(0, 10) == "magicdraw_";
}

void Uml2Mapper::FillSubsystem(Node node, ElementIndex index, GraphLog& out) const {
  out.TouchList(index, ListKind::OwnedElements);
  out.TouchList(index, ListKind::Packages);
  for (Node child : Children(node, [](std::string_view p) {
         return IsPackagedProperty(p) || p == "ownedUseCase" || p == "nestedClassifier" ||
                p == "ownedBehavior";
       })) {
    const ElementIndex item = Present(child, out);
    out.AppendItem(index, ListKind::OwnedElements, item);
    const std::string_view type = Type(child);
    // The property is checked as well as the type: an element of a package type reached through
    // nestedClassifier or ownedBehavior is owned by the subsystem but not counted among its
    // packages.
    if (IsPackageType(type) && IsPackagedProperty(XmiDocument::LocalName(child)))
      out.AppendItem(index, ListKind::Packages, item);
    if (!IsSubsystem(child) && !IsPackageType(type) && type != "Profile")
      for (Node useCase : HoistedUseCases(child))
        out.AppendItem(index, ListKind::OwnedElements, Present(useCase, out));
  }
  // A subsystem is a Component presented like a package, so it gets the packages' lists and also
  // the operations and behaviours of a classifier. Fill tests for subsystems first, and
  // FillClassifier never sees them.
  ListOperations(node, index, out);
  FillOwnedBehaviours(node, index, out);
}

void Uml2Mapper::FindUnits() {
  // Outwards from the opened file's root, so that a unit goes to the proxy nearest to it; then
  // the files reached only by other hrefs, so that their units are named through them.
  std::unordered_set<const void*> read;
  std::deque<Node> tops{doc_.DocumentElement()};
  auto readAll = [&] {
    while (!tops.empty()) {
      const Node top = tops.front();
      tops.pop_front();
      // The queue makes the walk breadth first. A unit named by proxies at two depths is adopted
      // through the shallower one, and the deeper proxy then finds that it has an owner. Proxies
      // met again when all files are walked are passed over by the set.
      for (Node proxy : UnitProxies(top))
        if (read.insert(Key(proxy)).second)
          if (const Node unit = ReadUnitProxy(proxy)) tops.push_back(unit);
    }
  };
  readAll();
  for (Node root : doc_.FileRoots()) {
    tops.push_back(root);
    readAll();
  }
}

// Both routes must give the same proxies in the same order, since the order decides which proxy
// adopts a unit. The first filters a whole file's elements with an href; the second walks a unit
// that is only part of a file.
std::vector<Node> Uml2Mapper::UnitProxies(Node top) const {
  std::vector<Node> proxies;
  // The property first: most hrefs are types and other references, told from the row alone.
  auto isProxy = [&](Node node) {
    return node != top && IsUnitProperty(XmiDocument::LocalName(node)) && node.attribute("href");
  };
  if (top.parent().type() == XmlKind::Document) {
    // A whole file: its elements with an href, as the walk below would reach them. Those of a
    // large file are many, spread over its rows: they are told in parts side by side.
    return KeptInParts(doc_.ElementsWithHref(top), inParts_ ? XmiDocument::kPartsRead : 1,
                       [&](Node node) {
                         if (!isProxy(node)) return false;
                         // The walk below does not enter XMI structure elements, so a proxy with
                         // one among its ancestors has to be rejected here as well.
                         for (Node n = node; n && n != top; n = n.parent())
                           if (doc_.IsXmiStructure(n)) return false;
                         return true;
                       });
  }
  std::vector<Node> stack{top};
  while (!stack.empty()) {
    const Node node = stack.back();
    stack.pop_back();
    for (Node child = node.last_child(); child; child = child.previous_sibling())
      if (child.type() == XmlKind::Element && !doc_.IsXmiStructure(child)) stack.push_back(child);
    if (isProxy(node)) proxies.push_back(node);
  }
  return proxies;
}

// Links a unit to the owner of the proxy that names it, and returns a null node when nothing was
// adopted. A proxy whose target is a known library type is passed over without a note.
Node Uml2Mapper::ReadUnitProxy(Node proxy) {
  const Node owner = doc_.OwnerOf(proxy);
  if (!owner) return {};
  const std::string_view href = proxy.attribute("href").value();
  const XmiRef unit = doc_.Resolve(proxy, href);
  if (!unit.Resolved()) {
    if (unit.libraryType.empty())
      doc_.Note("reference unresolved", doc_.GraphId(owner),
                "the " + std::string(XmiDocument::LocalName(proxy)) + " " + Quote(href) + " of " +
                    Quote(doc_.Name(owner)) + " names no element of the loaded files");
    return {};
  }
  auto skip = [&](const std::string& why) {
    doc_.Note("unit not walked again", doc_.GraphId(unit.target),
              "the " + std::string(XmiDocument::LocalName(proxy)) + " " + Quote(href) + " of " +
                  Quote(doc_.Name(owner)) + " is not walked: " + why);
    return Node();
  };
  // These three tests keep ownership a tree: the opened file's contents stay where they are, a
  // unit gets one owner, and no element becomes its own ancestor. A cycle would make each climb
  // along OwnerOf endless.
  if (doc_.InMainFile(unit.target)) return skip("it is in the file that was opened");
  if (doc_.OwnerOf(unit.target))
    return skip("it has an owner already, as " + Quote(doc_.QualifiedName(unit.target)));
  for (Node n = owner; n; n = doc_.OwnerOf(n))
    if (n == unit.target) return skip("it owns the proxy itself");
  doc_.Adopt(unit.target, owner);
  // From here on the proxy stands for its target: code that reads children, such as ReadParts,
  // replaces the reference by the unit found in this map.
  unitOf_.emplace(Key(proxy), unit.target);
  return unit.target;
}

void Uml2Mapper::SurveyFiles() {
  // Asked of every element and attribute: the first letter settles nearly every answer.
  auto is = [](const char* name, const char* word) {
    return name[0] == word[0] && std::strcmp(name, word) == 0;
  };
  auto named = [&is](Node node, const char* name) { return is(node.name(), name); };
  // A file's elements are its rows from its top on, in document order: a large file's are
  // surveyed in parts, side by side, and the parts' findings joined in order.
  for (Node top : doc_.FileRoots()) {
    const XmlRow* const first = top.Row();
    const std::size_t rows = first->size;
    const std::size_t parts = rows < XmiDocument::ReadInPartsFrom() ? 1 : XmiDocument::kPartsRead;
    std::vector<Survey> found(parts);
    // A part writes only to its own Survey, so no lock is needed. Joining the findings in the
    // order of the parts restores document order, and with it the order in which realized
    // interfaces are later listed, however many parts were used.
    InParallelRuns(rows, parts, [&](std::size_t part, std::size_t begin, std::size_t end) {
      Survey& survey = found[part];
      for (std::size_t row = begin; row < end; ++row) {
        const Node node(first + row);
        if (node.type() != XmlKind::Element) continue;
        if (named(node, "appliedStereotype")) survey.appliedStereotypes.push_back(node);
        // A client or method property, written as an attribute or as a child.
        bool client = false;
        bool method = false;
        // Only whether the property occurs is noted. An element that writes it both as an
        // attribute and as a child is still recorded once, and the values are read later.
        for (XmlAttribute a = node.first_attribute(); a; a = a.next_attribute()) {
          const char* name = a.name();
          client = client || is(name, "client");
          method = method || is(name, "method");
        }
        for (Node child = node.first_child(); child; child = child.next_sibling()) {
          if (child.type() != XmlKind::Element) continue;
          client = client || named(child, "client");
          method = method || named(child, "method");
        }
        if (client) survey.withClients.push_back(node);
        if (method) survey.withMethods.push_back(node);
      }
    });
    for (const Survey& part : found) {
      survey_.appliedStereotypes.insert(survey_.appliedStereotypes.end(),
                                        part.appliedStereotypes.begin(),
                                        part.appliedStereotypes.end());
      survey_.withClients.insert(survey_.withClients.end(), part.withClients.begin(),
                                 part.withClients.end());
      survey_.withMethods.insert(survey_.withMethods.end(), part.withMethods.begin(),
                                 part.withMethods.end());
    }
  }
}

void Uml2Mapper::FindSubsystems() {
  for (Node top : doc_.FileRoots()) {
    if (!doc_.IsXmiStructure(top)) continue;
    for (Node application : top.children()) {
      if (application.type() != XmlKind::Element) continue;
      // The stereotype's application is compared without regard to case and must point at a
      // Component; a base of another type is ignored. Entries must be complete before elements are
      // presented, because Metaclass and Fill both ask IsSubsystem.
      if (Lower(XmiDocument::LocalName(application)) != "subsystem") continue;
      for (const XmiRef& base : Values(application, "base_Component"))
        if (base.Resolved() && Type(base.target) == "Component")
          subsystems_.insert(Key(base.target));
    }
  }
  // VP applies stereotypes inside each element's extension: <appliedStereotype xmi:value=…/>.
  for (const Node applied : survey_.appliedStereotypes) {
    const Node owner = doc_.OwnerOf(applied);
    if (!owner || Type(owner) != "Component") continue;
    const std::string value = applied.attribute("xmi:value").value();
    // The value may be the id of a stereotype in the same file or a plain name. When no element
    // has that id, the value itself is compared.
    const Node stereotype = doc_.FindInFileOf(applied, value);
    const std::string name = stereotype ? Lower(doc_.Name(stereotype)) : Lower(value);
    if (name == "subsystem" || name == "component_subsystem_id") subsystems_.insert(Key(owner));
  }
}

// Fills two maps from the same relations. clientsOf_ keeps the clients of a supplier for all four
// types, while realizedBy_ keeps only interfaces that a client truly realizes, so a Dependency or
// Abstraction adds no inherited operations.
void Uml2Mapper::FindRealizations() {
  for (const Node relation : survey_.withClients) {
    const std::string_view type = Type(relation);
    if (type != "Realization" && type != "Abstraction" && type != "Dependency" &&
        type != "InterfaceRealization")
      continue;
    if (doc_.InExtension(relation)) continue;
    const std::vector<XmiRef> clients = Values(relation, "client");
    for (const XmiRef& supplier : Values(relation, "supplier")) {
      if (!supplier.Resolved()) continue;
      auto& list = clientsOf_[Key(supplier.target)];
      for (const XmiRef& client : clients) {
        if (!client.Resolved()) continue;
        list.push_back(client.target);
        // A classifier realising an interface by a packaged realization (EA writes them so).
        if (type != "Dependency" && type != "Abstraction" && Type(supplier.target) == "Interface")
          realizedBy_[Key(client.target)].push_back(supplier.target);
      }
    }
  }
}

void Uml2Mapper::FindEaOperationGuids() {
  const Node top = doc_.DocumentElement();
  if (!doc_.IsXmiStructure(top)) return;
  for (Node application : top.children()) {
    if (XmiDocument::LocalName(application) != "operation_guid") continue;
    const XmiRef message = doc_.Value(application, "base_Message");
    std::string guid = application.attribute("operation_guid").value();
    if (!message.Resolved() || guid.empty()) continue;
    // The GUID is rewritten into the form of an element id: "{1A2B-3C4D}" becomes
    // "EAID_1A2B_3C4D". Only the id is stored, and whether an operation carries it is not checked
    // here. A later entry for the same message replaces an earlier one.
    guid.erase(
        std::remove_if(guid.begin(), guid.end(), [](char c) { return c == '{' || c == '}'; }),
        guid.end());
    std::replace(guid.begin(), guid.end(), '-', '_');
    eaOperationOf_[Key(message.target)] = "EAID_" + guid;
  }
}

// Const, and writing to the log alone, so that several elements can be filled at once. The order
// of the tests counts: a subsystem is a Component and would otherwise be filled as a classifier,
// and call actions must be taken before the branch for other actions.
void Uml2Mapper::Fill(Node node, ElementIndex index, std::string_view type, GraphLog& out) const {
  if (IsSubsystem(node)) return FillSubsystem(node, index, out);
  if (IsPackageType(type) || type == "Profile") return FillPackage(node, index, out);
  if (type == "Operation") return FillOperation(node, index, out);
  if (type == "Parameter") return FillParameter(node, index, out);
  if (type == "Lifeline") return FillLifeline(node, index, out);
  if (type == "ActivityPartition") {
    const XmiRef represents = Value(node, "represents", out);  // noted here when it is dangling
    // The activity that holds a lane gives it its reference as it lists it.
    const std::size_t unlessListed = out.UnlessRef(index, RefKind::Subject);
    // What ParticipantRef logs, the presenting of the target included, has to lie between
    // UnlessRef and EndGroup, so these calls must stay around this one.
    SetRef(out, index, RefKind::Subject, ParticipantRef(node, represents, out));
    out.EndGroup(unlessListed);
    return;
  }
  if (type == "CallOperationAction" || type == "CallAction" ||
      (type == "CallBehaviorAction" && CallsMethod(node))) {
    const XmiRef operation =
        type == "CallBehaviorAction" ? MethodCalled(node) : OperationOf(node, out);
    SetRef(out, index, RefKind::Call, CallRef(operation, doc_.Name(node), out));
    // An action is its own single step and its own action, so code that reads steps can treat it
    // like an element that contains some.
    out.AppendItem(index, ListKind::Steps, index);
    out.SetAction(index, index);
    return;
  }
  if (IsAction(type)) {
    out.AppendItem(index, ListKind::Steps, index);
    out.SetAction(index, index);
    return;
  }
  if (type == "Property" || type == "Port" || type == "Parameter") {
    SetRef(out, index, RefKind::Base, ParticipantRef(node, Value(node, "type", out), out));
    return;
  }
  // Other types keep just the name and id they were presented with. UnknownTypeTreatment tells the
  // user the same.
  if (!IsUml2Classifier(type)) return;
  FillClassifier(node, index, type, out);
}

void Uml2Mapper::FillClassifier(Node node, ElementIndex index, std::string_view type,
                                GraphLog& out) const {
  out.TouchList(index, ListKind::OwnedElements);
  // Which properties count depends on the type: collaboration uses are owned elements only of a
  // use case, and packaged elements only of a component.
  for (Node child : Children(node, [&](std::string_view p) {
         return p == "nestedClassifier" || p == "ownedBehavior" || p == "ownedUseCase" ||
                p == "ownedMember" || (type == "UseCase" && p == "collaborationUse") ||
                (type == "Component" && IsPackagedProperty(p));
       }))
    out.AppendItem(index, ListKind::OwnedElements, Present(child, out));
  // Its operations walk inheritance, whose answers are kept as they are found.
  ListOperations(node, index, out);
  if (type == "UseCase")
    FillUseCaseBehaviours(node, index, out);
  else
    FillOwnedBehaviours(node, index, out);
  if (type == "Collaboration") FillCollaboration(node, index, out);
  if (type == "Interaction") FillInteraction(node, index, out);
  if (type == "Activity") FillActivity(node, index, out);
  if (type == "StateMachine" || type == "ProtocolStateMachine") FillStateMachine(node, index, out);
  // Behaviours without a fill method of their own, such as an OpaqueBehavior, still get both
  // lists, so that they are found empty and not missing.
  if (IsUml2Behavior(type) && type != "Interaction" && type != "Activity" &&
      type != "StateMachine" && type != "ProtocolStateMachine") {
    out.TouchList(index, ListKind::Lanes);
    out.TouchList(index, ListKind::Nodes);
  }
}

// The entry holds the metaclass, id and name as its texts 0 to 2, and the node it is named after
// and the owner in two neighbouring slots. It is always tracked, as its id was not checked by
// OnlyItsOwn.
ElementIndex Uml2Mapper::MakeFacade(const GraphLog& log, const GraphLog::Entry& entry) {
  return AddNamedAs(log.Text(entry, 0), log.Text(entry, 1), log.Text(entry, 2),
                    log.NodeAt(entry.item), log.NodeAt(entry.item + 1), true);
}

// Does the work that Fill could not do on its own thread because it changes shared state. It runs
// as a log is made good, with owner and item already given as real indices.
void Uml2Mapper::TakeLater(const GraphLog& log, const GraphLog::Entry& entry, ElementIndex owner,
                           ElementIndex item) {
  switch (static_cast<Later>(entry.kind)) {
    case kFillOperations: FillOperations(log.NodeAt(entry.item), owner); break;
    case kOperationsListed:
      operationsListed_[doc_.NodeNumber(log.NodeAt(entry.item))] = true;
      heirs_.emplace_back(log.NodeAt(entry.item), owner);
      break;
    case kNoteUnsignedCall:
      // Here the number is itself the slot of a node, not a count.
      NoteUnsignedCall(log.NodeAt(static_cast<ElementIndex>(entry.number)), owner, item);
      break;
    case kInferLanes:
    case kInferRoles: {
      std::vector<Node> calls;
      // The calls lie directly after the element's node: with a number of 3 they are at item + 1
      // to item + 3. Whoever logs such an entry has to keep the nodes in that order.
      for (std::int32_t i = 1; i <= entry.number; ++i) calls.push_back(log.NodeAt(entry.item + i));
      const bool lanes = entry.kind == kInferLanes;
      InferParticipants(log.NodeAt(entry.item), owner, calls,
                        lanes ? ListKind::Lanes : ListKind::Roles,
                        lanes ? RefKind::Subject : RefKind::Base);
      break;
    }
  }
}

void Uml2Mapper::FillOperations(Node node, ElementIndex index) {
  graph_.TouchList(index, ListKind::Operations);
  // Marked even when the list comes out empty, since SettleHeirs asks whether a general's
  // operations are listed, not whether it has any.
  operationsListed_[doc_.NodeNumber(node)] = true;
  if (AddsOnlyOwnOperations(node)) {
    // Its own operations now; what it inherits once every classifier is filled.
    for (Node operation : OwnOperations(node))
      graph_.AppendItem(index, ListKind::Operations, Element(operation));
    heirs_.emplace_back(node, index);
    return;
  }
  // A classifier with realizations or ports gets its whole list now and is not queued as an heir;
  // false means that its own operations are still to be added.
  CollectOperations(node, index, false);
}

void Uml2Mapper::ListOperations(Node classifier, ElementIndex index, GraphLog& out) const {
  static const Parts kNone;
  // A place of 0 means the parts were not read, kNoParts that they were read and are empty, and
  // any other value is the index in parts_ plus one. Unread parts cannot be read here, as that
  // would change shared tables, so such a classifier is handed to FillOperations through the log.
  const std::uint32_t place = partsOf_[doc_.NodeNumber(classifier)];
  const Parts& parts = place == 0 || place == kNoParts ? kNone : parts_[place - 1];
  if (place == 0 || !AddsOnlyOwnOperations(classifier, parts)) {
    out.Later(kFillOperations, index, out.KeepNodes({classifier}));
    return;
  }
  // As FillOperations lists them.
  out.TouchList(index, ListKind::Operations);
  out.Later(kOperationsListed, index, out.KeepNodes({classifier}));
  for (Node operation : parts.operations)
    out.AppendItem(index, ListKind::Operations, Present(operation, out));
}

// True when, apart from inheritance, the classifier's own operations are all it offers. One
// realization, written inside it or as a packaged relation, or one port is enough for false,
// because interfaces then have to be gathered by CollectOperations.
bool Uml2Mapper::AddsOnlyOwnOperations(Node classifier, const Parts& parts) const {
  if (realizedBy_.contains(Key(classifier)) || !parts.realizations.empty()) return false;
  for (Node attribute : parts.attributes)
    if (Type(attribute) == "Port") return false;
  return true;
}

Uml2Mapper::Parts& Uml2Mapper::PartsOf(Node classifier) {
  std::uint32_t& place = partsOf_[doc_.NodeNumber(classifier)];
  if (place != 0 && place != kNoParts) return parts_[place - 1];
  // Read ahead and empty: with no generalizations, what Generals writes into them stays alike.
  if (place == kNoParts) return noParts_;
  // After the reading ahead, parts_ and partsOf_ are read by the filling threads in
  // ListOperations. Parts asked for later go into a map of their own, which leaves both tables
  // unchanged under those readers.
  if (inParts_) {
    const auto [asked, added] = partsAskedLater_.try_emplace(Key(classifier));
    if (added) ReadParts(classifier, asked->second);
    return asked->second;
  }
  Parts& parts = parts_.emplace_back();
  ReadParts(classifier, parts);
  // Stored as the index plus one, so the first parts get place 1 and 0 keeps its meaning of not
  // read.
  place = static_cast<std::uint32_t>(parts_.size());
  return parts;
}

void Uml2Mapper::ReadEveryClassifiersParts() {
  // The classifiers are found side by side, those with parts given their places in turn, and
  // read side by side into them. Most have none, and are only marked so.
  std::vector<std::vector<std::pair<Node, std::size_t>>> found(XmiDocument::kPartsRead);
  // The test is made once for each type name and not for each element, which leaves one lookup per
  // element in the pass below.
  std::vector<char> classifier(typeNames_.size());
  for (std::size_t place = 0; place < typeNames_.size(); ++place)
    classifier[place] = IsUml2Classifier(typeNames_[place]);
  doc_.ForElementsInParts([&](std::size_t part, XmlNode node, std::size_t number) {
    if (partsOf_[number] != 0 || !classifier[typeOf_[number]]) return;
    Parts parts;
    ReadParts(node, parts);
    if (parts.operations.empty() && parts.attributes.empty() && parts.realizations.empty() &&
        parts.generalizations.empty())
      partsOf_[number] = kNoParts;
    else
      found[part].emplace_back(node, number);
  });
  for (const auto& classifiers : found)
    for (const auto& [node, number] : classifiers) {
      // Room for all parts is made before the threads fill them. Adding while others write could
      // move the entries, and the places have to be given in the order of the parts.
      parts_.emplace_back();
      partsOf_[number] = static_cast<std::uint32_t>(parts_.size());
    }
  InParallel(found.size(), [&](std::size_t part) {
    for (const auto& [node, number] : found[part]) ReadParts(node, parts_[partsOf_[number] - 1]);
  });
}

void Uml2Mapper::ReadParts(Node classifier, Parts& parts) const {
  // One pass over the children, as Children would read each property.
  for (Node child = classifier.first_child(); child; child = child.next_sibling()) {
    if (child.type() != XmlKind::Element) continue;
    const std::string_view property = XmiDocument::LocalName(child);
    std::vector<Node>* list = property == "ownedOperation"         ? &parts.operations
                              : property == "ownedAttribute"       ? &parts.attributes
                              : property == "interfaceRealization" ? &parts.realizations
                              : property == "generalization"       ? &parts.generalizations
                                                                   : nullptr;
    if (list == nullptr || doc_.IsXmiStructure(child)) continue;
    // A child that is only a reference counts when FindUnits adopted the unit behind it, and the
    // unit then takes its place in the list. Other references are dropped, so units must be found
    // before parts are read.
    if (!doc_.IsReference(child)) {
      list->push_back(child);
    } else if (auto unit = unitOf_.find(Key(child)); unit != unitOf_.end()) {
      list->push_back(unit->second);
    }
  }
}

// Adds what each classifier inherits behind its own operations, by the cheapest way that is still
// correct: linking to the generals' finished lists where possible, and collecting one by one
// otherwise. With C extending B and B extending A, C needs only B's list, which already leads on
// to A's.
void Uml2Mapper::SettleHeirs(const std::vector<std::pair<Node, ElementIndex>>& heirs) {
  std::vector<Node> classifiers;
  for (const auto& heir : heirs) classifiers.push_back(heir.first);
  const absl::flat_hash_set<const void*> closed = ClosedUnderGeneralization(
      classifiers,
      [this](Node classifier) -> const std::vector<Node>& { return Generals(classifier); },
      [this](Node classifier) { return closedHeirs_.contains(Key(classifier)); });
  for (const auto& [node, index] : heirs) {
    const std::vector<Node>& generals = Generals(node);
    if (closed.contains(Key(node))) {
      // Everything above adds only its own operations: its generals' lists, breadth first.
      closedHeirs_.insert(Key(node));
      for (Node general : generals) {
        // Closed: every general above has its operations listed, as an heir of its own.
        if (!OperationsListed(general))
          throw std::out_of_range("a general whose operations are not listed");
        graph_.AddListTail(index, ListKind::Operations, PresentedAs(general));
      }
      continue;
    }
    // With one general, out of any cycle, it inherits that general's list whatever the general
    // adds.
    if (generals.size() == 1) {
      // A general may have no list yet, and a cycle would make a list lead back to itself; in both
      // cases the operations are collected instead.
      const Node general = generals.front();
      if (OperationsListed(general) && lineages_.Extends(node, general)) {
        graph_.AddListTail(index, ListKind::Operations, PresentedAs(general));
        continue;
      }
    }
    // The own operations were appended when the heir was queued, so they must not be added a
    // second time.
    CollectOperations(node, index, true);
  }
}

// First gathers the contributing classifiers in order, then appends their operations: the line of
// generals, the interfaces these realize, the interfaces of their ports, and last what those
// interfaces inherit. The set listed prevents an operation from appearing twice; with ownListed it
// starts with those already in the list.
void Uml2Mapper::CollectOperations(Node node, ElementIndex index, bool ownListed) {
  std::unordered_set<const void*> listed;
  if (ownListed)
    for (Node operation : OwnOperations(node)) listed.insert(Key(operation));
  auto add = [&](Node classifier) {
    for (Node operation : OwnOperations(classifier))
      if (listed.insert(Key(operation)).second)
        graph_.AppendItem(index, ListKind::Operations, Element(operation));
  };
  std::vector<Node> order;
  std::unordered_set<const void*> seen{Key(node)};
  for (const GeneralizationLineages::Cell* cell = Lineage(node); cell; cell = cell->rest) {
    ++InheritanceVisits();
    order.push_back(cell->classifier);
    seen.insert(Key(cell->classifier));
  }
  // Fixed before interfaces are appended, so that the next two loops cover the lineage only. The
  // vector grows inside these loops and is therefore gone through by index, since iterators would
  // not survive it.
  const std::size_t classes = order.size();
  auto addRealized = [&](Node classifier) {
    for (Node realization : PartsOf(classifier).realizations) {
      std::vector<XmiRef> contracts = Values(realization, "contract");
      // A realization names its interface as contract or, failing that, as supplier. The supplier
      // is read only when no contract is written.
      if (contracts.empty()) contracts = Values(realization, "supplier");
      for (const XmiRef& contract : contracts)
        if (contract.Resolved() && seen.insert(Key(contract.target)).second)
          order.push_back(contract.target);
    }
    if (auto it = realizedBy_.find(Key(classifier)); it != realizedBy_.end())
      for (Node interface : it->second)
        if (seen.insert(Key(interface)).second) order.push_back(interface);
  };
  for (std::size_t i = 0; i < classes; ++i) addRealized(order[i]);
  // A port provides the interface it is typed by, or those its type realises.
  for (std::size_t i = 0; i < classes; ++i)
    for (Node port : PartsOf(order[i]).attributes) {
      // A conjugated port requires its interface where others provide it, so it adds no
      // operations.
      if (Type(port) != "Port" ||
          port.attribute("isConjugated").value() == std::string_view("true"))
        continue;
      const XmiRef type = doc_.Value(port, "type");
      if (!type.Resolved()) continue;
      if (Type(type.target) == "Interface") {
        if (seen.insert(Key(type.target)).second) order.push_back(type.target);
      } else {
        addRealized(type.target);
      }
    }
  // The bound is read anew each time, so interfaces added here are visited too and the whole
  // hierarchy above them is covered. The set seen stops at cycles and at interfaces reached twice.
  for (std::size_t i = classes; i < order.size(); ++i)  // interfaces inherit from interfaces
    for (Node general : Generals(order[i]))
      if (seen.insert(Key(general)).second) order.push_back(general);
  for (Node classifier : order) add(classifier);
}

// Tests the same sources that CollectOperations draws on besides inheritance; a new source there
// needs a test here too. Any port counts, even a conjugated one that adds nothing in the end.
bool Uml2Mapper::Contributes(Node classifier) {
  if (!OwnOperations(classifier).empty() || realizedBy_.contains(Key(classifier))) return true;
  if (!PartsOf(classifier).realizations.empty()) return true;
  const std::vector<Node>& attributes = PartsOf(classifier).attributes;
  return std::any_of(attributes.begin(), attributes.end(),
                     [&](Node attribute) { return Type(attribute) == "Port"; });
}

const std::vector<Node>& Uml2Mapper::OwnOperations(Node classifier) {
  return PartsOf(classifier).operations;
}

const std::vector<Node>& Uml2Mapper::Generals(Node classifier) {
  // Resolved when first asked, as a general that names nothing is recorded then.
  Parts& parts = PartsOf(classifier);
  // The flag is set even if no general resolves. A second call then returns the empty list without
  // looking the references up again, and a dangling one is noted once.
  if (!parts.generalsRead) {
    parts.generalsRead = true;
    for (Node generalization : parts.generalizations)
      for (const XmiRef& general : Values(generalization, "general"))
        if (general.Resolved()) parts.generals.push_back(general.target);
  }
  return parts.generals;
}

void Uml2Mapper::FillOperation(Node node, ElementIndex index, GraphLog& out) const {
  out.TouchList(index, ListKind::Parameters);
  for (Node parameter : Children(node, "ownedParameter"))
    out.AppendItem(index, ListKind::Parameters, Present(parameter, out));
}

void Uml2Mapper::FillParameter(Node node, ElementIndex index, GraphLog& out) const {
  const std::string_view direction = node.attribute("direction").value();
  // A direction that is missing or unknown gets 0, the same as "in", which is the default in UML.
  const std::int32_t kind = direction == "inout"    ? 1
                            : direction == "out"    ? 2
                            : direction == "return" ? 3
                                                    : 0;
  out.SetParameter(index, kind, TypeNameOf(node, out));
}

// Tries in turn the named element, the library type and a built-in type's suffix. No type at all
// gives an empty string, while a type that is written but cannot be named gives "?", so the two
// can be told apart.
std::string Uml2Mapper::TypeNameOf(Node typed, NoteSink& notes) const {
  const XmiRef type = Value(typed, "type", notes);
  if (type.Resolved()) return doc_.Name(type.target);
  if (!type.libraryType.empty()) return std::string(type.libraryType);
  if (type.raw.empty()) return {};
  // EA's built-in types ("EAJava_int") when its extension does not list them.
  if (type.raw.substr(0, 2) == "EA" && type.raw.find('_') != std::string::npos &&
      type.raw.find('#') == std::string::npos)
    return std::string(type.raw.substr(type.raw.find('_') + 1));
  return "?";
}

XmiRef Uml2Mapper::Value(Node owner, std::string_view property, NoteSink& notes) const {
  XmiRef ref = doc_.Value(owner, property);
  // A missing property and a reference to a library type are both unresolved, yet neither is an
  // error. Only a written reference that leads nowhere is noted, and the sink lets the filling
  // threads put the note in their own log.
  if (!ref.Resolved() && !ref.raw.empty() && ref.libraryType.empty()) {
    notes.Note("reference unresolved", doc_.GraphId(owner),
               "the " + std::string(property) + " " + Quote(ref.raw) + " of " +
                   Quote(doc_.Name(owner)) + " names no element of the loaded files");
  }
  return ref;
}

std::vector<XmiRef> Uml2Mapper::Values(Node owner, std::string_view property,
                                       NoteSink& notes) const {
  std::vector<XmiRef> values = doc_.Values(owner, property);
  for (const XmiRef& ref : values)
    if (!ref.Resolved() && !ref.raw.empty() && ref.libraryType.empty())
      notes.Note("reference unresolved", doc_.GraphId(owner),
                 "the " + std::string(property) + " " + Quote(ref.raw) + " of " +
                     Quote(doc_.Name(owner)) + " names no element of the loaded files");
  return values;
}

// Follows types and classifiers to what a participant stands for: a Property typed by an
// InstanceSpecification of a Class ends at the Class on the third turn. An instance without a
// classifier stands for itself, but a typed element without a resolved type gives a null node.
Node Uml2Mapper::FinalTarget(Node start, NoteSink& notes) const {
  Node node = start;
  for (int hop = 0; hop < 8 && node; ++hop) {
    const std::string_view type = Type(node);
    if (IsUml2Classifier(type)) return node;
    if (type == "InstanceSpecification") {
      const XmiRef classifier = Value(node, "classifier", notes);
      if (!classifier.Resolved()) return node;
      node = classifier.target;
      continue;
    }
    if (type == "Property" || type == "Port" || type == "Parameter" || type == "Variable" ||
        type == "ExtensionEnd" || type == "ActivityParameterNode" || type == "Pin" ||
        EndsWith(type, "Pin") || type == "ConnectableElement") {
      const XmiRef typeRef = Value(node, "type", notes);
      if (!typeRef.Resolved()) return {};
      node = typeRef.target;
      continue;
    }
    return node;
  }
  // Reached after eight hops, or when a target is null. The limit ends chains that run in a
  // circle, and the element reached last is then taken as the answer.
  return node;
}

// The kind tells the cases apart: 1 for a classifier of the opened file, 3 for one of another file
// and 2 for an element that is no classifier. Unless a target is found, the kind keeps its default
// and the text is all the reader gets.
Uml2Mapper::TargetRef Uml2Mapper::ParticipantRef(Node element, const XmiRef& link,
                                                 GraphLog& out) const {
  TargetRef ref;
  RefData& data = ref.data;
  // The element's own name labels a reference only where no final target names it.
  if (!link.Resolved()) {
    const std::string label = doc_.Name(element);
    data.text = label.empty() ? link.raw : label;
    data.targetId = link.raw;
    return ref;
  }
  const Node final = FinalTarget(link.target, out);
  if (!final) {
    // The link itself resolved here, but what it leads to has no type. No target id is kept, and
    // the linked element's name is used when the participant has none.
    data.text = doc_.Name(element);
    if (data.text.empty()) data.text = doc_.Name(link.target);
    return ref;
  }
  ref.target = Present(final, out);
  if (!IsUml2Classifier(Type(final))) {
    data.kind = 2;
    data.text = doc_.Name(final);
    return ref;
  }
  data.kind = doc_.InMainFile(final) ? 1 : 3;
  data.text = doc_.Name(final);
  return ref;
}

// Uses the same kinds as ParticipantRef, with Operation in the place of the classifier. The label,
// the calling element's name, is used only when the operation is not resolved, and the raw
// reference when there is no label either.
Uml2Mapper::TargetRef Uml2Mapper::CallRef(const XmiRef& operation, const std::string& label,
                                          GraphLog& out) const {
  TargetRef ref;
  RefData& data = ref.data;
  if (!operation.Resolved()) {
    data.text = label.empty() ? operation.raw : label;
    data.targetId = operation.raw;
    return ref;
  }
  data.text = doc_.Name(operation.target);
  ref.target = Present(operation.target, out);
  if (Type(operation.target) != "Operation") {
    data.kind = 2;
    return ref;
  }
  data.kind = doc_.InMainFile(operation.target) ? 1 : 3;
  return ref;
}

void Uml2Mapper::SetRef(GraphLog& out, ElementIndex owner, RefKind kind, const TargetRef& ref) {
  // The target id in the data is filled only where no element was found, so nothing is lost by
  // leaving it out in the second case.
  if (ref.target == TargetRef::kNone)
    out.SetRef(owner, kind, ref.data);
  else
    out.SetRefTo(owner, kind, ref.data.kind, ref.data.text, ref.target);
}

}  // namespace uml2

// Counts the suffixes UniqueId has tried. The reference lets a caller reset the counter before
// measuring, and since it is kept per thread, it has to be read on the thread that maps.
std::size_t& DuplicateIdCandidates() {
  thread_local std::size_t candidates = 0;
  return candidates;
}

// Counts the lineage cells CollectOperations passes through. Lists that SettleHeirs links to a
// general's list add nothing to it, so the count shows how much inheritance was still walked one
// by one.
std::size_t& InheritanceVisits() {
  thread_local std::size_t visits = 0;
  return visits;
}

ModelGraph MapUml2(XmiDocument& doc) { return uml2::Uml2Mapper(doc).Map(); }

}  // namespace model_tool
