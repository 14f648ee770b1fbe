// The UML 1.x mapping: the index of definitions and the structural part of the graph
// (packages, subsystems, classifiers with their operations, collaborations and messages).
#include "model_tool/formats/xmi/uml1_mapping.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <memory>

#include "model_access/quote.h"
#include "model_tool/formats/in_parallel.h"
#include "model_tool/formats/load_error.h"
#include "model_tool/formats/xmi/uml1_builder.h"

namespace model_tool {

ModelGraph MapUml1(XmiDocument& doc) { return uml1::Builder(doc).Build(); }

std::size_t& Uml1DuplicateIdCandidates() {
  thread_local std::size_t candidates = 0;
  return candidates;
}

std::size_t& Uml1TopLevelProbes() {
  thread_local std::size_t probes = 0;
  return probes;
}

std::size_t& Uml1InheritanceVisits() {
  thread_local std::size_t visits = 0;
  return visits;
}

namespace uml1 {

using model_access::Quote;

namespace {

std::string_view NormalisedMetaclass(std::string_view local) {
  if (local == "ActivityModel") return "ActivityGraph";  // the name some exporters use
  return local;
}

bool IsClassifierMetaclass(std::string_view metaclass) {
  static const std::unordered_set<std::string_view> kClassifiers = {
      "Class",         "Interface",
      "Component",     "Subsystem",
      "Actor",         "UseCase",
      "DataType",      "Primitive",
      "Enumeration",   "ProgrammingLanguageDataType",
      "Signal",        "Exception",
      "Node",          "Artifact",
      "Collaboration", "AssociationClass",
      "Classifier",    "ClassifierInState"};
  return kClassifiers.count(metaclass) > 0;
}

bool IsPackageLike(std::string_view metaclass) {
  return metaclass == "Model" || metaclass == "Package";
}

constexpr std::string_view kPlaceholderRootClassId = "EAID_11111111_5487_4080_A7F4_41526CB0AA00";

// Unnamed elements keep their whole qualified name, so a file that nests them very deeply
// would need memory that grows with the square of its depth; such a file is refused instead.
constexpr std::size_t kMaxWrittenNameBytes = std::size_t{64} * 1024 * 1024;

}  // namespace

ModelGraph Builder::Build() {
  IndexDefinitions();
  ChooseRoot();
  // From here the document is read on several threads at once.
  inParts_ = doc_.NodeCount() >= XmiDocument::ReadInPartsFrom();
  if (inParts_) doc_.TellEveryElement();
  graph_.MakeStorageAhead(inParts_);
  IndexLinks();
  AddElements();
  MapStructure();
  LabelUnnamedCalls();
  MapBehaviours();
  InferParticipants();
  graph_.MakeStorageAhead(false);
  graph_.SetDocumentName(DocumentNameOf(doc_.Path()));
  return std::move(graph_);
}

// --- Index ------------------------------------------------------------------------------

Builder::Reading Builder::Read(XmlNode node) const {
  Reading reading;
  const std::string_view name = node.name();
  if (doc_.IsXmiStructure(node)) {
    reading.kind =
        name == "XMI" || name == "XMI.content" ? Reading::kXmiContent : Reading::kXmiOther;
    return reading;
  }
  if (name.starts_with("UML2:")) {
    reading.kind = Reading::kUml2;
    return reading;
  }
  const ElementAttributes attributes = reader_.Attributes(node);
  if (attributes.reference) {
    reading.kind = Reading::kReference;
    return reading;
  }
  const std::optional<std::string_view> local = PropertyReader::DefinitionLocalName(name);
  if (!local) return reading;  // content: a property wrapper, say
  reading.kind = Reading::kDefinition;
  reading.metaclass = NormalisedMetaclass(*local);
  reading.classifier = IsClassifierMetaclass(reading.metaclass);
  reading.rawId = attributes.rawId;
  reading.attributes = attributes.names;
  return reading;
}

bool Builder::Visit(XmlNode node, const Reading& reading, std::uint32_t file, std::uint32_t& owner,
                    bool& acrossXmi) {
  switch (reading.kind) {
    case Reading::kXmiOther:
    case Reading::kReference: return false;
    case Reading::kUml2:
      doc_.Note("element skipped", doc_.GraphId(node),
                "the UML 2 element " + Quote(std::string_view(node.name())) +
                    " of a UML 1.x file is passed over");
      return false;
    case Reading::kXmiContent: acrossXmi = true; return true;
    case Reading::kContent: return true;
    case Reading::kDefinition: break;
  }
  Definition& def = defs_.emplace_back();
  def.node = node;
  def.rawId = reading.rawId;
  def.attributes = reading.attributes;
  def.metaclass = reading.metaclass;
  def.classifier = reading.classifier;
  def.ownerDef = owner;
  def.ownedAcrossXmi = acrossXmi;
  def.file = file;
  owner = static_cast<std::uint32_t>(defs_.size() - 1);
  acrossXmi = false;
  return true;
}

// Every element of content that is neither a property wrapper, nor a reference, nor XMI's own
// structure, is a definition; UML2: elements of hybrid files are passed over. The walk knows each
// element's nearest enclosing definition, which is its owner: wrappers and XMI's own elements are
// transparent, and a UML 1.x document adopts nothing.
void Builder::IndexDefinitions() {
  fileRoots_ = doc_.FileRoots();
  for (std::uint32_t file = 0; file < fileRoots_.size(); ++file) {
    const XmlNode top = fileRoots_[file];
    if (top.Row()->size < XmiDocument::ReadInPartsFrom())
      IndexDefinitionsInTurn(file);
    else
      IndexDefinitionsInParts(file);
  }
  defByNode_.assign(doc_.NodeCount(), kNoDefinition);
  for (std::size_t i = 0; i < defs_.size(); ++i)
    defByNode_[doc_.NodeNumber(defs_[i].node)] = static_cast<std::uint32_t>(i);
  // Elements written outside the model with a namespace reference belong to that namespace.
  for (Definition& def : defs_) {
    if (def.HasOwner()) continue;
    const XmiRef ns = Value(def, "namespace");
    if (!ns.Resolved() || !Def(ns.target) || ns.target == def.node) continue;
    def.ownerDef = defByNode_[doc_.NodeNumber(ns.target)];
    def.adopted = true;
    adoptedBy_[Key(ns.target)].push_back(def.node);
  }
}

void Builder::IndexDefinitionsInTurn(std::uint32_t file) {
  struct Visiting {
    XmlNode node;
    std::uint32_t ownerDef;
    bool acrossXmi;  // inside XMI's own elements within the owner
  };
  std::vector<Visiting> stack{{fileRoots_[file], Definition::kNoOwner, false}};
  while (!stack.empty()) {
    auto [node, owner, acrossXmi] = stack.back();
    stack.pop_back();
    if (!Visit(node, Read(node), file, owner, acrossXmi)) continue;
    for (XmlNode child = node.last_child(); child; child = child.previous_sibling())
      if (child.type() == XmlKind::Element) stack.push_back({child, owner, acrossXmi});
  }
}

void Builder::IndexDefinitionsInParts(std::uint32_t file) {
  // The file's elements are read side by side, each on its own, into one block by row; then
  // walked in document order, which is the order of the rows, each placed by its parent's row.
  const XmlRow* const top = fileRoots_[file].Row();
  const std::size_t rows = top->size;
  const auto readings = std::make_unique_for_overwrite<Reading[]>(rows);
  std::array<std::size_t, XmiDocument::kPartsRead> definitions{};
  InParallelRuns(rows, definitions.size(),
                 [&](std::size_t part, std::size_t begin, std::size_t end) {
                   std::size_t found = 0;  // counted here: the parts' counts share a cache line
                   for (std::size_t row = begin; row < end; ++row) {
                     if (top[row].name == nullptr) continue;
                     readings[row] = Read(XmlNode(top + row));
                     if (readings[row].kind == Reading::kDefinition) ++found;
                   }
                   definitions[part] = found;
                 });
  // Room for them all at once (those in passed-over elements too): the list never grows by a copy.
  std::size_t most = defs_.size();
  for (const std::size_t count : definitions) most += count;
  defs_.reserve(most);
  // What the walk gives each element's children: their owner, and whether they are walked.
  struct ForChildren {
    std::uint32_t owner;
    bool acrossXmi;
    bool walked;
  };
  const auto forChildren = std::make_unique_for_overwrite<ForChildren[]>(rows);
  for (std::size_t row = 0; row < rows; ++row) {
    if (top[row].name == nullptr) continue;  // a text
    ForChildren given = row == 0 ? ForChildren{Definition::kNoOwner, false, true}
                                 : forChildren[row - top[row].parentBack];
    if (given.walked)
      given.walked = Visit(XmlNode(top + row), readings[row], file, given.owner, given.acrossXmi);
    forChildren[row] = given;
  }
}

// The root is the main file's top-level model (or its one top-level package); several
// top-level models or packages, or none, are held by a synthetic model named after the file.
void Builder::ChooseRoot() {
  std::vector<XmlNode> models;
  std::vector<XmlNode> packages;
  for (const Definition& def : defs_) {
    if (def.HasOwner() || def.file != 0) continue;
    if (def.metaclass == "Model") models.push_back(def.node);
    if (IsPackageLike(def.metaclass)) packages.push_back(def.node);
  }
  if (models.size() == 1 || packages.size() == 1) {
    root_ = models.size() == 1 ? models.front() : packages.front();
    rootDef_ = defByNode_[doc_.NodeNumber(root_)];
    return;
  }
  if (!packages.empty()) {
    syntheticRootContent_ = packages;
  } else {
    // No model or package at all: the top-level elements themselves make up the model.
    for (const Definition& def : defs_)
      if (!def.HasOwner() && def.file == 0) syntheticRootContent_.push_back(def.node);
    if (syntheticRootContent_.empty())
      throw LoadError(doc_.Path(), 0, 0, "the XMI file holds no UML model: its content is empty");
  }
  for (XmlNode top : syntheticRootContent_) syntheticRootKeys_.insert(Key(top));
}

void Builder::IndexLinks() {
  using LinkMap = absl::flat_hash_map<NodeKey, std::vector<XmlNode>>;
  LinkMap* const maps[] = {&representingCollabs_,   &machinesByContext_,   &interactionsByContext_,
                           &messagesByInteraction_, &transitionsBySource_, &parentsOf_,
                           &interfacesOf_};
  std::vector<FoundLinks> found(inParts_ ? XmiDocument::kPartsRead : 1);
  InParallelRuns(defs_.size(), found.size(),
                 [&](std::size_t part, std::size_t begin, std::size_t end) {
                   for (std::size_t def = begin; def < end; ++def)
                     FindLinks(defs_[def], found[part]);
                 });
  // Entered part after part: each list stays in document order of the pointing definitions.
  for (FoundLinks& part : found) {
    for (const Link& link : part.links) (*maps[link.map])[Key(link.key)].push_back(link.value);
    for (auto& [name, classifier] : part.named)
      classifiersByName_[std::move(name)].push_back(classifier);
  }
}

void Builder::FindLinks(const Definition& def, FoundLinks& found) const {
  enum : std::uint8_t {
    kRepresenting,
    kMachines,
    kInteractions,
    kMessages,
    kTransitions,
    kParents,
    kInterfaces
  };
  const auto link = [&](std::uint8_t map, XmlNode key, XmlNode value) {
    found.links.push_back({map, key, value});
  };
  const std::string_view mc = def.metaclass;
  const XmlNode node = def.node;
  if (mc == "Collaboration") {
    for (XmlNode c : Targets(def, "representedClassifier")) link(kRepresenting, c, node);
  } else if (mc == "StateMachine" || mc == "ActivityGraph") {
    for (XmlNode c : Targets(def, "context")) link(kMachines, c, node);
  } else if (mc == "Interaction") {
    for (XmlNode c : Targets(def, "context")) link(kInteractions, c, node);
  } else if (mc == "Message") {
    for (XmlNode i : Targets(def, "interaction")) link(kMessages, i, node);
  } else if (mc == "Transition") {
    for (XmlNode s : Targets(def, "source")) link(kTransitions, s, node);
  } else if (mc == "Generalization") {
    Nodes children = Targets(def, "child");
    for (XmlNode c : Targets(def, "subtype")) children.push_back(c);
    Nodes parents = Targets(def, "parent");
    for (XmlNode p : Targets(def, "supertype")) parents.push_back(p);
    for (XmlNode c : children)
      for (XmlNode p : parents) link(kParents, c, p);
  } else if (mc == "Abstraction") {
    const Nodes suppliers = Targets(def, "supplier");
    for (XmlNode c : Targets(def, "client"))
      for (XmlNode s : suppliers)
        if (MetaclassOf(s) == "Interface") link(kInterfaces, c, s);
  }
  if (def.classifier) {
    std::string name = doc_.Name(node);
    if (!name.empty()) found.named.emplace_back(std::move(name), node);
  }
}

// Elements whose owner chain is sound and who have a name are named under their owner, so
// that qualified names are derived when asked and deep nesting stays linear in memory; the
// others (unnamed, or adopted in a loop) get their qualified name written out.
void Builder::AddElements() {
  if (!root_) {
    const std::string name = DocumentNameOf(doc_.Path());
    const std::string id = doc_.FacadeId(doc_.DocumentElement(), "model");
    syntheticRoot_ = graph_.AddElement("Model", id, name, name);
    usedIds_.insert(graph_.Data(*syntheticRoot_).id.View());
    graph_.SetRoot(*syntheticRoot_);
  }
  // Elements are added in the order of defs_, right after the synthetic root if there is one.
  const ElementIndex first = syntheticRoot_ ? 1 : 0;
  const std::vector<bool> sound = SoundOwnerChains();
  std::string written;
  for (std::size_t i = 0; i < defs_.size(); ++i) {
    Definition& def = defs_[i];
    // In the main file an element is presented under the id it is written with, which the set
    // of ids in use can hold as a view of the document.
    bool viewed = def.file == 0 && !def.rawId.empty();
    std::string_view id = viewed ? def.rawId : std::string_view(written = doc_.GraphId(def.node));
    // An id of the main file that one element alone carries is that element's: every Id built
    // for another element begins with '~' or holds a '#'. It need not be remembered to tell
    // repeats, which is most of the ids and a hash each.
    const bool alone = viewed && id.front() != '~' && id.find('#') == std::string_view::npos &&
                       doc_.IdCarriedOnce(id);
    if (!alone && (viewed ? !usedIds_.insert(id).second : usedIds_.contains(id))) {
      viewed = false;
      // A second definition of an id stays findable under an Id of its own.
      // Suffixes below the one remembered are taken already: ids are never given back.
      std::string candidate;
      int& n = nextSuffix_.try_emplace(std::string(id), 2).first->second;
      do {
        ++Uml1DuplicateIdCandidates();
        candidate = std::string(id) + "#duplicate" + std::to_string(n++);
      } while (usedIds_.contains(candidate));
      id = written = std::move(candidate);
      def.renamed = true;
    }
    std::optional<ElementIndex> nameOwner;
    std::string nameStorage;  // a view of the document's but when it is decoded
    const std::string_view name = doc_.NameIn(def.node, nameStorage);
    if (!name.empty() && sound[i] && i != rootDef_) {
      if (const auto owner = OwnerDef(i))
        nameOwner = first + static_cast<ElementIndex>(*owner);
      else if (IsSyntheticRootContent(def.node))
        nameOwner = syntheticRoot_;
    }
    if (nameOwner)
      def.element = graph_.AddElementNamedUnder(def.metaclass, id, name, *nameOwner);
    else
      def.element =
          graph_.AddElement(def.metaclass, id, name, WrittenQualifiedName(i, name, sound[i]));
    if (!viewed) usedIds_.insert(graph_.Data(def.element).id.View());
    if (i == rootDef_) graph_.SetRoot(def.element);
  }
}

std::optional<std::size_t> Builder::OwnerDef(std::size_t def) const {
  const Definition& d = defs_[def];
  if (d.ownerDef == Definition::kNoOwner || def == rootDef_) return std::nullopt;
  return d.ownerDef;
}

bool Builder::IsSyntheticRootContent(XmlNode node) const {
  ++Uml1TopLevelProbes();
  return syntheticRoot_ && syntheticRootKeys_.contains(Key(node));
}

// For every definition: whether its chain of owners ends without looping (adoption through
// namespace references can make a loop).
std::vector<bool> Builder::SoundOwnerChains() const {
  enum State : char { kUnknown, kVisiting, kSound, kLooping };
  std::vector<State> state(defs_.size(), kUnknown);
  std::vector<std::size_t> chain;
  for (std::size_t start = 0; start < defs_.size(); ++start) {
    chain.clear();
    std::optional<std::size_t> at = start;
    State outcome = kSound;
    while (at && state[*at] != kSound && state[*at] != kLooping) {
      if (state[*at] == kVisiting) {
        outcome = kLooping;
        break;
      }
      state[*at] = kVisiting;
      chain.push_back(*at);
      at = OwnerDef(*at);
    }
    if (at && state[*at] == kLooping) outcome = kLooping;
    for (std::size_t d : chain) state[d] = outcome;
  }
  std::vector<bool> sound(defs_.size());
  for (std::size_t i = 0; i < defs_.size(); ++i) sound[i] = state[i] == kSound;
  return sound;
}

// The names from the top of the element's owner chain down to it, "(unnamed)" for a missing
// name; a looping chain stops where it would repeat.
std::string Builder::WrittenQualifiedName(std::size_t def, std::string_view name, bool sound) {
  std::vector<std::size_t> chain;
  if (sound) {
    for (std::optional<std::size_t> at = def; at; at = OwnerDef(*at)) chain.push_back(*at);
  } else {
    absl::flat_hash_set<std::size_t> seen;
    for (std::optional<std::size_t> at = def; at && seen.insert(*at).second; at = OwnerDef(*at))
      chain.push_back(*at);
  }
  std::string qualified;
  if (IsSyntheticRootContent(defs_[chain.back()].node))
    qualified = graph_.Data(*syntheticRoot_).name;
  // Definitions before def are in the graph already, the others are not yet.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    const std::string later = *it > def ? doc_.Name(defs_[*it].node) : std::string();
    const std::string_view written = *it == def ? name : *it < def ? NameOf(defs_[*it]) : later;
    if (!qualified.empty()) qualified += "::";
    qualified += written.empty() ? "(unnamed)" : written;
  }
  writtenNameBytes_ += qualified.size();
  if (writtenNameBytes_ > kMaxWrittenNameBytes)
    throw LoadError(doc_.Path(), 0, 0,
                    "the model nests too deeply: its qualified names would take more than " +
                        std::to_string(kMaxWrittenNameBytes / (1024 * 1024)) + " MiB");
  return qualified;
}

const Definition* Builder::Def(XmlNode node) const {
  if (!node || defByNode_.empty()) return nullptr;  // none indexed yet, or none any more
  const std::uint32_t def = defByNode_[doc_.NodeNumber(node)];
  return def == kNoDefinition ? nullptr : &defs_[def];
}

std::optional<ElementIndex> Builder::ElementOf(XmlNode node) const {
  const Definition* def = Def(node);
  if (!def) return std::nullopt;
  return def->element;
}

std::string_view Builder::MetaclassOf(XmlNode node) const {
  const Definition* def = Def(node);
  return def ? def->metaclass : std::string_view{};
}

void Builder::KeepOnce(Nodes& nodes) {
  constexpr std::size_t kFew = 16;  // most properties hold a few values, compared one by one
  if (nodes.size() <= 1) return;
  std::size_t kept = 0;
  absl::flat_hash_set<NodeKey> seen;
  if (nodes.size() > kFew) seen.reserve(nodes.size());
  for (XmlNode node : nodes) {
    const bool repeated = nodes.size() > kFew ? !seen.insert(Key(node)).second
                                              : std::find(nodes.begin(), nodes.begin() + kept,
                                                          node) != nodes.begin() + kept;
    if (!repeated) nodes[kept++] = node;
  }
  nodes.resize(kept);
}

PropertyReader::Read Builder::ReadTargets(const Definition* def, XmlNode owner,
                                          std::string_view property, Nodes& out) const {
  // A definition's ids are resolved in its file, placed at once by the file's root.
  if (!def) return reader_.Targets(owner, owner, property, out);
  return reader_.Targets(owner, fileRoots_[def->file], property, out, def->attributes);
}

Nodes Builder::Targets(XmlNode owner, std::string_view property) const {
  return Targets(Def(owner), owner, property);
}

Nodes Builder::Targets(const Definition* def, XmlNode owner, std::string_view property) const {
  Nodes out;
  if (ReadTargets(def, owner, property, out) != PropertyReader::Read::kOtherForm) {
    KeepOnce(out);
    return out;
  }
  out.clear();
  for (const XmiRef& ref : doc_.Values(owner, property))
    if (ref.Resolved() && Def(ref.target)) out.push_back(ref.target);
  return out;
}

bool Builder::ResolvedTargets(const Definition& owner, std::string_view property,
                              Nodes& out) const {
  if (ReadTargets(&owner, owner.node, property, out) != PropertyReader::Read::kResolved)
    return false;
  KeepOnce(out);
  return true;
}

Nodes Builder::TargetsNoting(const Definition& owner, std::string_view property,
                             NoteSink& notes) const {
  Nodes out;
  if (ResolvedTargets(owner, property, out)) return out;
  // Something to note: the document's values say what was written.
  out.clear();
  for (const XmiRef& ref : doc_.Values(owner.node, property)) {
    if (ref.Resolved() && Def(ref.target)) {
      out.push_back(ref.target);
      continue;
    }
    NoteUnresolved(owner.node, property, ref, notes);
  }
  return out;
}

XmiRef Builder::Value(XmlNode owner, std::string_view property) const {
  const Definition* def = Def(owner);
  if (!def) return reader_.Value(owner, owner, property);
  return Value(*def, property);
}

XmiRef Builder::Value(const Definition& owner, std::string_view property) const {
  return reader_.Value(owner.node, fileRoots_[owner.file], property, owner.attributes);
}

void Builder::NoteUnresolved(XmlNode owner, std::string_view property, const XmiRef& ref,
                             NoteSink& notes) const {
  if (!ref.libraryType.empty()) return;
  if (ref.Resolved()) {
    notes.Note("reference unresolved", doc_.GraphId(owner),
               "the " + std::string(property) + " " + Quote(ref.raw) +
                   " names an element that is not part of the model");
    return;
  }
  notes.Note("reference unresolved", doc_.GraphId(owner),
             "the " + std::string(property) + " " + Quote(ref.raw) + " names no element");
}

// --- Structure --------------------------------------------------------------------------

void Builder::MapStructure() {
  if (syntheticRoot_) {
    for (XmlNode top : syntheticRootContent_) {
      graph_.AppendItem(*syntheticRoot_, ListKind::OwnedElements, *ElementOf(top));
      if (IsPackageLike(MetaclassOf(top)))
        graph_.AppendItem(*syntheticRoot_, ListKind::Packages, *ElementOf(top));
    }
    graph_.TouchList(*syntheticRoot_, ListKind::OwnedElements);
    graph_.TouchList(*syntheticRoot_, ListKind::Packages);
  }
  FindClosedClassifiers();
  MapInRuns(&Builder::MapDefinition);
}

void Builder::MapInRuns(void (Builder::*map)(const Definition&, GraphLog&) const) {
  // Runs of definitions, each mapped into a log of its own and made good in turn. A large file's
  // runs are mapped side by side, a batch of them at a time, so that the logs waiting to be made
  // good stay small; a few runs a thread at least.
  const std::size_t inRun =
      std::clamp<std::size_t>(defs_.size() / (4 * XmiDocument::kPartsRead), 1, 1024);
  const std::size_t runs = (defs_.size() + inRun - 1) / inRun;
  const std::size_t runsInBatch = inParts_ ? 64 : 1;
  std::vector<GraphLog> logs(std::min(runs, runsInBatch));
  const std::unique_ptr<Crew> crew =
      inParts_ ? std::make_unique<Crew>(XmiDocument::kPartsRead) : nullptr;
  for (std::size_t batch = 0; batch < runs; batch += runsInBatch) {
    const std::size_t count = std::min(runsInBatch, runs - batch);
    MapRunsInOrder(
        crew.get(), std::span(logs).first(count),
        [&](std::size_t run, GraphLog& out) {
          const std::size_t begin = (batch + run) * inRun;
          for (std::size_t def = begin; def < std::min(defs_.size(), begin + inRun); ++def)
            (this->*map)(defs_[def], out);
        },
        [this](const GraphLog& log) { MakeGood(log); });
  }
}

void Builder::MapDefinition(const Definition& def, GraphLog& out) const {
  const std::string_view mc = def.metaclass;
  if (IsPackageLike(mc) || mc == "Subsystem" || mc == "UseCase") MapNamespace(def, out);
  if (mc == "Operation") MapOperation(def, out);
  if (mc == "Parameter") MapParameter(def, out);
  if (mc == "Collaboration") MapCollaboration(def, out);
  if (mc == "Interaction") MapInteraction(def, out);
  if (mc == "Message") MapMessage(def, out);
  if (mc.ends_with("Action") || mc == "ActionSequence") MapAction(def, out);
  if (def.classifier && !MapOwnOperations(def, out))
    out.Later(0, 0, static_cast<ElementIndex>(&def - defs_.data()));
}

ElementIndex Builder::MakeFacade(const GraphLog& log, const GraphLog::Entry& entry) {
  return AddFacade(log.Text(entry, 0), log.NodeAt(entry.item), std::string(log.Text(entry, 1)),
                   std::string(log.Text(entry, 2)));
}

void Builder::TakeLater(const GraphLog&, const GraphLog::Entry&, ElementIndex, ElementIndex item) {
  GraphLog now;
  MapOperations(defs_[item], now);
  MakeGood(now);
}

// Owned elements: the definitions (or references) in its ownedElement, then the elements
// adopted through their namespace, with use cases of owned classifiers hoisted after them.
void Builder::MapNamespace(const Definition& def, GraphLog& out) const {
  const ElementIndex element = def.element;
  absl::flat_hash_set<NodeKey> seen;
  std::vector<XmlNode> owned;
  for (XmlNode child : Targets(def, "ownedElement"))
    if (seen.insert(Key(child)).second) owned.push_back(child);
  if (auto adopted = adoptedBy_.find(Key(def.node)); adopted != adoptedBy_.end())
    for (XmlNode child : adopted->second)
      if (seen.insert(Key(child)).second) owned.push_back(child);
  out.TouchList(element, ListKind::OwnedElements);
  out.TouchList(element, ListKind::Packages);
  const bool walked = def.metaclass != "UseCase";
  for (XmlNode child : owned) {
    const Definition& held = *Def(child);
    out.AppendItem(element, ListKind::OwnedElements, held.element);
    if (!walked) continue;
    if (IsPackageLike(held.metaclass))
      out.AppendItem(element, ListKind::Packages, held.element);
    else if (held.metaclass != "Subsystem")
      AppendHoistedUseCases(element, held, out);
  }
}

// Use cases owned by a classifier (at any depth of its own namespace) are listed with the
// package that holds the classifier, so that a walk through packages finds them.
void Builder::AppendHoistedUseCases(ElementIndex owner, const Definition& classifier,
                                    GraphLog& out) const {
  const Nodes top = Targets(classifier, "ownedElement");
  if (top.empty()) return;  // as most classifiers
  std::vector<XmlNode> stack(top.rbegin(), top.rend());
  absl::flat_hash_set<NodeKey> seen{Key(classifier.node)};
  while (!stack.empty()) {
    XmlNode node = stack.back();
    stack.pop_back();
    if (!seen.insert(Key(node)).second) continue;
    const Definition& def = *Def(node);
    if (IsPackageLike(def.metaclass) || def.metaclass == "Subsystem") continue;
    if (def.metaclass == "UseCase") out.AppendItem(owner, ListKind::OwnedElements, def.element);
    const Nodes nested = Targets(def, "ownedElement");
    for (auto it = nested.rbegin(); it != nested.rend(); ++it) stack.push_back(*it);
  }
}

// A classifier's operations: its own, then those it inherits (nearest generalization first),
// then those of the interfaces it or its ancestors realise, each once.
bool Builder::MapOwnOperations(const Definition& def, GraphLog& out) const {
  // Only a classifier closed under generalization is told without walking lineages.
  if (interfacesOf_.contains(Key(def.node)) || !closedClassifiers_->contains(Key(def.node)))
    return false;
  out.TouchList(def.element, ListKind::Operations);
  // Its own operations, then its parents' lists, which the graph joins on when asked: a chain
  // keeps each operation once.
  absl::flat_hash_set<NodeKey> own;
  for (XmlNode feature : Targets(def, "feature"))
    if (const Definition& f = *Def(feature);
        f.metaclass == "Operation" && own.insert(Key(feature)).second)
      out.AppendItem(def.element, ListKind::Operations, f.element);
  for (XmlNode parent : ParentsOf(def.node))
    out.AddListTail(def.element, ListKind::Operations, *ElementOf(parent));
  return true;
}

void Builder::MapOperations(const Definition& def, GraphLog& out) {
  out.TouchList(def.element, ListKind::Operations);
  if (const std::optional<std::vector<ElementIndex>> inherited = InheritedLists(def.node)) {
    // Its own operations, then its parents' lists, which the graph joins on when asked: a chain
    // keeps each operation once.
    absl::flat_hash_set<NodeKey> own;
    for (XmlNode feature : Targets(def, "feature"))
      if (const Definition& f = *Def(feature);
          f.metaclass == "Operation" && own.insert(Key(feature)).second)
        out.AppendItem(def.element, ListKind::Operations, f.element);
    for (ElementIndex parent : *inherited)
      out.AddListTail(def.element, ListKind::Operations, parent);
    return;
  }
  std::vector<XmlNode> classifiers;
  absl::flat_hash_set<NodeKey> seenClassifiers{Key(def.node)};
  for (const GeneralizationLineages::Cell* cell = Lineage(def.node); cell; cell = cell->rest) {
    ++Uml1InheritanceVisits();
    classifiers.push_back(cell->classifier);
    seenClassifiers.insert(Key(cell->classifier));
  }
  const std::size_t inherited = classifiers.size();
  for (std::size_t i = 0; i < inherited; ++i) {
    if (auto interfaces = interfacesOf_.find(Key(classifiers[i]));
        interfaces != interfacesOf_.end())
      for (XmlNode interface : interfaces->second)
        if (seenClassifiers.insert(Key(interface)).second) classifiers.push_back(interface);
  }
  // Interfaces inherit operations from their own generalizations too (those of the lineage
  // are in it already).
  for (std::size_t i = inherited; i < classifiers.size(); ++i) {
    if (MetaclassOf(classifiers[i]) != "Interface") continue;
    if (auto parents = parentsOf_.find(Key(classifiers[i])); parents != parentsOf_.end())
      for (XmlNode parent : parents->second)
        if (seenClassifiers.insert(Key(parent)).second) classifiers.push_back(parent);
  }
  absl::flat_hash_set<NodeKey> seenOperations;
  for (XmlNode classifier : classifiers)
    for (XmlNode feature : Targets(classifier, "feature"))
      if (const Definition& f = *Def(feature);
          f.metaclass == "Operation" && seenOperations.insert(Key(feature)).second)
        out.AppendItem(def.element, ListKind::Operations, f.element);
}

void Builder::FindClosedClassifiers() {
  std::vector<XmlNode> candidates;
  for (const Definition& def : defs_)
    if (def.classifier && !interfacesOf_.contains(Key(def.node))) candidates.push_back(def.node);
  closedClassifiers_ = ClosedUnderGeneralization(
      candidates, [this](XmlNode c) -> const std::vector<XmlNode>& { return ParentsOf(c); },
      [](XmlNode) { return false; });
}

std::optional<std::vector<ElementIndex>> Builder::InheritedLists(XmlNode classifier) {
  if (interfacesOf_.contains(Key(classifier))) return std::nullopt;
  const std::vector<XmlNode>& parents = ParentsOf(classifier);
  std::vector<ElementIndex> lists;
  if (closedClassifiers_->contains(Key(classifier))) {
    // Everything above adds only its own operations: its parents' lists, breadth first.
    for (XmlNode parent : parents) lists.push_back(*ElementOf(parent));
    return lists;
  }
  // With one parent, out of any cycle, it inherits that parent's list whatever the parent adds.
  if (parents.size() != 1 || !IsClassifier(parents.front()) || !ElementOf(parents.front()) ||
      !lineages_.Extends(classifier, parents.front()))
    return std::nullopt;
  lists.push_back(*ElementOf(parents.front()));
  return lists;
}

const std::vector<XmlNode>& Builder::ParentsOf(XmlNode classifier) const {
  static const std::vector<XmlNode> kNone;
  const auto parents = parentsOf_.find(Key(classifier));
  return parents == parentsOf_.end() ? kNone : parents->second;
}

bool Builder::Contributes(XmlNode classifier) {
  if (interfacesOf_.contains(Key(classifier))) return true;
  const Nodes features = Targets(classifier, "feature");
  return std::any_of(features.begin(), features.end(),
                     [&](XmlNode feature) { return MetaclassOf(feature) == "Operation"; });
}

void Builder::MapOperation(const Definition& def, GraphLog& out) const {
  out.TouchList(def.element, ListKind::Parameters);
  for (XmlNode parameter : Targets(def, "parameter"))
    if (const Definition& p = *Def(parameter); p.metaclass == "Parameter")
      out.AppendItem(def.element, ListKind::Parameters, p.element);
}

void Builder::MapParameter(const Definition& def, GraphLog& out) const {
  static constexpr std::string_view kKinds[] = {"in", "inout", "out", "return"};
  const std::string written = doc_.Scalar(def.node, "kind");
  std::string_view kind = written;
  if (kind.starts_with("pdk_")) kind.remove_prefix(4);  // how some tools write the same kinds
  std::int32_t parameterKind = 0;
  for (std::int32_t i = 0; i < 4; ++i)
    if (kind == kKinds[i]) parameterKind = i;
  out.SetParameter(def.element, parameterKind, TypeNameOf(def.node, out));
}

// The type's name: from the file or a loaded one, a known library, or "?" when the type
// cannot be resolved; "" when the parameter has no type.
std::string Builder::TypeNameOf(XmlNode parameter, NoteSink& notes) const {
  const XmiRef type = Value(parameter, "type");
  if (type.raw.empty() && !type.Resolved()) return "";
  if (!type.libraryType.empty()) return std::string(type.libraryType);
  if (type.Resolved()) {
    XmlNode target = type.target;
    if (MetaclassOf(target) == "ClassifierInState") {
      const XmiRef inner = Value(target, "type");
      if (inner.Resolved()) target = inner.target;
    }
    if (const Definition* def = Def(target)) return std::string(NameOf(*def));
    return doc_.Name(target);
  }
  if (std::string path = ReferentPath(parameter, "type", type.raw); !path.empty()) {
    const std::size_t last = path.rfind("::");
    return last == std::string::npos ? path : path.substr(last + 2);
  }
  NoteUnresolved(parameter, "type", type, notes);
  return "?";
}

// MagicDraw writes the qualified name of an element of another module into the reference:
// <UML:DataType href='module.xml.zip|id'><XMI.extension><referentPath xmi.value='a::b::String'/>.
std::string Builder::ReferentPath(XmlNode owner, std::string_view property,
                                  std::string_view href) const {
  if (href.empty()) return {};
  const std::string wrapperSuffix = "." + std::string(property);
  for (XmlNode wrapper : owner.children()) {
    const std::string_view local = XmiDocument::LocalName(wrapper);
    if (local != property && !local.ends_with(wrapperSuffix)) continue;
    for (XmlNode ref : wrapper.children()) {
      if (std::string_view(ref.attribute("href").value()) != href) continue;
      for (XmlNode extension : ref.children()) {
        if (!doc_.IsXmiStructure(extension)) continue;
        for (XmlNode item : extension.children())
          if (XmiDocument::LocalName(item) == "referentPath")
            return item.attribute("xmi.value").value();
      }
    }
  }
  return {};
}

void Builder::MapCollaboration(const Definition& def, GraphLog& out) const {
  out.Behaviour(def.node);
  out.TouchList(def.element, ListKind::Roles);
  out.TouchList(def.element, ListKind::Interactions);
  for (XmlNode owned : Targets(def, "ownedElement"))
    if (const Definition& o = *Def(owned); o.metaclass == "ClassifierRole")
      MapRole(o, def.element, out);
  absl::flat_hash_set<NodeKey> seen;
  Nodes interactions = Targets(def, "interaction");
  if (auto more = interactionsByContext_.find(Key(def.node)); more != interactionsByContext_.end())
    interactions.insert(interactions.end(), more->second.begin(), more->second.end());
  for (XmlNode interaction : interactions)
    if (const Definition& i = *Def(interaction);
        i.metaclass == "Interaction" && seen.insert(Key(interaction)).second)
      out.AppendItem(def.element, ListKind::Interactions, i.element);
}

// A role's base: the first base that is a classifier; every further classifier base gives
// the collaboration another role of the same name.
void Builder::MapRole(const Definition& def, ElementIndex collaboration, GraphLog& out) const {
  const std::string label(NameOf(def));
  std::vector<XmlNode> bases;
  RefData fallback{0, label, ""};
  auto take = [&](XmlNode base) {
    if (IsPlaceholderRootClass(base)) return;
    if (FinalClassifier(base)) {
      bases.push_back(base);
    } else if (fallback.kind == 0) {
      fallback = RefTo(*Def(base), 2);
    }
  };
  if (Nodes resolved; ResolvedTargets(def, "base", resolved)) {
    for (XmlNode base : resolved) take(base);
  } else {
    for (const XmiRef& ref : doc_.Values(def.node, "base")) {
      if (ref.Resolved() && Def(ref.target)) {
        take(ref.target);
        continue;
      }
      NoteUnresolved(def.node, "base", ref, out);
      if (fallback.targetId.empty()) fallback.targetId = ref.raw;
    }
  }
  out.AppendItem(collaboration, ListKind::Roles, def.element);
  if (bases.empty()) {
    out.SetRef(def.element, RefKind::Base, fallback);
    return;
  }
  out.SetRef(def.element, RefKind::Base, ClassifierRef(bases.front(), label));
  for (std::size_t i = 1; i < bases.size(); ++i) {
    const ElementIndex extra =
        out.Facade(def.node, {"ClassifierRole", "base" + std::to_string(i + 1), label});
    out.SetRef(extra, RefKind::Base, ClassifierRef(bases[i], label));
    out.AppendItem(collaboration, ListKind::Roles, extra);
  }
}

void Builder::MapInteraction(const Definition& def, GraphLog& out) const {
  out.TouchList(def.element, ListKind::Messages);
  absl::flat_hash_set<NodeKey> seen;
  Nodes messages = Targets(def, "message");
  if (auto more = messagesByInteraction_.find(Key(def.node)); more != messagesByInteraction_.end())
    messages.insert(messages.end(), more->second.begin(), more->second.end());
  for (XmlNode message : messages)
    if (const Definition& m = *Def(message);
        m.metaclass == "Message" && seen.insert(Key(message)).second)
      out.AppendItem(def.element, ListKind::Messages, m.element);
}

// A message's action may be defined anywhere in the file; of an action sequence the first
// call stands for the message. A message without one gets an action of its own that calls
// nothing.
void Builder::MapMessage(const Definition& def, GraphLog& out) const {
  for (XmlNode action : TargetsNoting(def, "action", out)) {
    const std::string_view mc = MetaclassOf(action);
    if (mc == "ActionSequence") {
      for (XmlNode node : FlattenedActions(action)) {
        if (MetaclassOf(node) != "CallAction") continue;
        action = node;
        break;
      }
    } else if (!mc.ends_with("Action")) {
      continue;
    }
    out.SetAction(def.element, *ElementOf(action));
    return;
  }
  out.SetAction(def.element, out.Facade(def.node, {"Action", "action", NameOf(def)}));
}

// A call that names no operation and has no name of its own is labelled by its message.
void Builder::LabelUnnamedCalls() {
  for (const Definition& def : defs_) {
    if (def.metaclass != "Message") continue;
    const auto action = graph_.Data(def.element).action;
    if (!action) continue;
    const RefRecord* call = graph_.Ref(*action, RefKind::Call);
    if (call && call->kind == 0 && call->text.empty())
      graph_.SetRefText(*action, RefKind::Call, NameOf(def));
  }
}

// Every action is its own step; a call action also names its operation.
void Builder::MapAction(const Definition& def, GraphLog& out) const {
  out.SetAction(def.element, def.element);
  if (def.metaclass == "CallAction")
    out.SetRef(def.element, RefKind::Call, OperationRef(def.node, std::string(NameOf(def)), out));
}

bool Builder::IsClassifier(XmlNode node) const {
  const Definition* def = Def(node);
  return def && def->classifier;
}

XmlNode Builder::FinalClassifier(XmlNode node) const {
  const Definition* def = Def(node);
  if (!def || !def->classifier) return {};
  if (def->metaclass != "ClassifierInState") return node;
  const XmiRef type = Value(*def, "type");
  const Definition* named = type.Resolved() ? Def(type.target) : nullptr;
  if (!named || !named->classifier || named->metaclass == "ClassifierInState") return {};
  return type.target;
}

// EA points the roles of unclassified objects at a placeholder class.
bool Builder::IsPlaceholderRootClass(XmlNode node) const {
  const Definition* def = Def(node);
  if ((def ? def->rawId : doc_.RawId(node)) == kPlaceholderRootClassId) return true;
  return def && def->metaclass == "Class" && NameOf(*def) == "EARootClass" &&
         doc_.Scalar(node, "isRoot") == "true";
}

std::string_view Builder::NameOf(const Definition& def) const {
  return graph_.Data(def.element).name;
}

RefData Builder::RefTo(const Definition& def, std::int32_t kind) const {
  const std::string_view name = NameOf(def);
  if (def.renamed) return {kind, std::string(name), doc_.GraphId(def.node)};
  return {kind, std::string(name), std::string(graph_.Data(def.element).id.View())};
}

RefData Builder::ClassifierRef(XmlNode target, const std::string& label) const {
  const XmlNode classifier = FinalClassifier(target);
  if (!classifier) return {0, label, ""};
  const Definition& def = *Def(classifier);
  return RefTo(def, def.file == 0 ? 1 : 3);
}

// The operation a call action (or call event) names: an Operation counts; anything else is
// the wrong kind; none at all leaves the action's own name as the label.
RefData Builder::OperationRef(XmlNode action, const std::string& label, NoteSink& notes) const {
  const XmiRef ref = Value(action, "operation");
  const Definition* named = ref.Resolved() ? Def(ref.target) : nullptr;
  if (!named) {
    if (!ref.raw.empty()) NoteUnresolved(action, "operation", ref, notes);
    return {0, label, std::string(ref.raw)};
  }
  const Definition& target = *named;
  if (target.metaclass != "Operation") return RefTo(target, 2);
  return RefTo(target, target.file == 0 ? 1 : 3);
}

ElementIndex Builder::AddFacade(std::string_view metaclass, XmlNode owner, const std::string& role,
                                const std::string& name) {
  std::string id = doc_.FacadeId(owner, role);
  for (int n = 2; usedIds_.contains(id); ++n) id = doc_.FacadeId(owner, role + std::to_string(n));
  const Definition* def = Def(owner);
  ElementIndex facade;
  if (def && !name.empty()) {
    facade = graph_.AddElementNamedUnder(metaclass, id, name, def->element);
  } else {
    std::string qualified = def ? graph_.QualifiedName(def->element) : std::string();
    qualified += qualified.empty() ? name : "::" + (name.empty() ? std::string("(unnamed)") : name);
    facade = graph_.AddElement(metaclass, id, name, qualified);
  }
  usedIds_.insert(graph_.Data(facade).id.View());
  return facade;
}

}  // namespace uml1
}  // namespace model_tool
