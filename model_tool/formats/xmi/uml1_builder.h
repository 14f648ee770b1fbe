// The builder behind MapUml1: indexes the definitions of a UML 1.x XMI document (with their
// logical owners and the links that point back at them) and turns them into the tool's graph.
// Internal to the UML 1.x mapping; split over uml1_mapping.cpp (structure) and
// uml1_behaviours.cpp (use-case behaviours, state machines, lanes and steps).
#pragma once

#include <absl/container/flat_hash_map.h>
#include <absl/container/flat_hash_set.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "model_tool/formats/xmi/generalization_lineage.h"
#include "model_tool/formats/xmi/graph_log.h"
#include "model_tool/formats/xmi/text_hash.h"
#include "model_tool/formats/xmi/uml1_mapping.h"
#include "model_tool/formats/xmi/uml1_property_reader.h"
#include "model_tool/formats/xmi/xmi_document.h"
#include "model_tool/formats/xmi/xmi_reader.h"
#include "model_tool/formats/xmi/xml_tree.h"
#include "model_tool/graph/model_graph.h"

namespace model_tool::uml1 {

using NodeKey = const void*;
inline NodeKey Key(XmlNode node) { return node.internal_object(); }

struct Definition {
  XmlNode node;
  // Normalised: no prefix, no XMI 1.0 package path, aliases applied. A view of the document or
  // of a static name.
  std::string_view metaclass;
  std::string_view rawId;  // as written; a view of the document
  AttributeNames attributes;
  // The logical owner's place in the definitions: the enclosing definition, or the adopting
  // namespace.
  static constexpr std::uint32_t kNoOwner = UINT32_MAX;
  std::uint32_t ownerDef = kNoOwner;
  std::uint32_t file = 0;  // the place of its file among the document's files
  ElementIndex element = 0;
  bool classifier = false;
  bool adopted = false;         // placed under its owner through a namespace reference
  bool ownedAcrossXmi = false;  // XMI's own elements stand between it and its owner
  bool renamed = false;         // presented under another Id than the document gives it
  bool HasOwner() const { return ownerDef != kNoOwner; }
};

class Builder : private GraphLog::Steps {
 public:
  explicit Builder(XmiDocument& doc)
      : doc_(doc),
        reader_(doc, [this](XmlNode node) { return Def(node) != nullptr; }),
        lineages_(
            [this](XmlNode classifier) -> const std::vector<XmlNode>& {
              return ParentsOf(classifier);
            },
            [this](XmlNode classifier) { return Contributes(classifier); },
            Uml1InheritanceVisits()) {}
  ModelGraph Build();

 private:
  // --- Index (uml1_mapping.cpp) ----------------------------------------------------------
  void IndexDefinitions();
  // What an element is to the index, told from it alone.
  struct Reading {
    enum Kind : std::uint8_t {
      kContent,     // walked through, as a property wrapper
      kXmiContent,  // XMI or XMI.content: walked through, inside XMI's own elements
      kXmiOther,    // XMI's own structure: not walked
      kUml2,        // a UML 2 element of a UML 1.x file: passed over, with a note
      kReference,   // not walked
      kDefinition,
    };
    Kind kind = kContent;
    bool classifier = false;
    std::string_view metaclass;  // a definition's, normalised
    std::string_view rawId;
    AttributeNames attributes;
  };
  Reading Read(XmlNode node) const;
  // Walks node, read as reading, of the file-th file, under owner and acrossXmi, which it changes
  // into what its children are walked under; false when they are not walked.
  bool Visit(XmlNode node, const Reading& reading, std::uint32_t file, std::uint32_t& owner,
             bool& acrossXmi);
  void IndexDefinitionsInTurn(std::uint32_t file);
  void IndexDefinitionsInParts(std::uint32_t file);
  // The links that point back at an element, found in parts side by side for a large file.
  void IndexLinks();
  // A link found from a definition: value is to be listed under key in the map named.
  struct Link {
    std::uint8_t map;  // the place of its map in kLinkMaps
    XmlNode key;
    XmlNode value;
  };
  struct FoundLinks {
    std::vector<Link> links;
    std::vector<std::pair<std::string, XmlNode>> named;  // classifiers by their name
  };
  void FindLinks(const Definition& def, FoundLinks& found) const;
  void ChooseRoot();
  void AddElements();
  std::optional<std::size_t> OwnerDef(std::size_t def) const;
  bool IsSyntheticRootContent(XmlNode node) const;
  std::vector<bool> SoundOwnerChains() const;
  // def's name is given: it is not in the graph yet.
  std::string WrittenQualifiedName(std::size_t def, std::string_view name, bool sound);
  const Definition* Def(XmlNode node) const;
  std::optional<ElementIndex> ElementOf(XmlNode node) const;
  std::string_view MetaclassOf(XmlNode node) const;
  // Values of a reference property that are definitions (contained or resolved), in order.
  // Where the owner's definition is at hand, it is given, which saves looking it up.
  Nodes Targets(XmlNode owner, std::string_view property) const;
  Nodes Targets(const Definition& owner, std::string_view property) const {
    return Targets(&owner, owner.node, property);
  }
  Nodes Targets(const Definition* def, XmlNode owner, std::string_view property) const;
  // The same when every value resolves to a definition; false otherwise.
  bool ResolvedTargets(const Definition& owner, std::string_view property, Nodes& out) const;
  // Like Targets, and records a note for every value that does not resolve.
  Nodes TargetsNoting(const Definition& owner, std::string_view property, NoteSink& notes) const;
  Nodes TargetsNoting(const Definition& owner, std::string_view property) {
    return TargetsNoting(owner, property, documentNotes_);
  }
  // The first value of a single-valued property, as XmiDocument::Value reads it.
  XmiRef Value(XmlNode owner, std::string_view property) const;
  XmiRef Value(const Definition& owner, std::string_view property) const;
  PropertyReader::Read ReadTargets(const Definition* def, XmlNode owner, std::string_view property,
                                   Nodes& out) const;
  // Leaves in nodes each node once, at its first place.
  static void KeepOnce(Nodes& nodes);
  void NoteUnresolved(XmlNode owner, std::string_view property, const XmiRef& ref,
                      NoteSink& notes) const;
  void NoteUnresolved(XmlNode owner, std::string_view property, const XmiRef& ref) {
    NoteUnresolved(owner, property, ref, documentNotes_);
  }

  // --- Structure (uml1_mapping.cpp) ------------------------------------------------------
  // Each definition's lists and references, mapped into logs (side by side, for a large file)
  // that are then made good in the graph in the definitions' order. The mapping reads only what
  // the index and the elements added before it hold, so a log can be written ahead of its turn.
  void MapStructure();
  void MapDefinition(const Definition& def, GraphLog& out) const;
  // Maps every definition through map, in runs, as MapStructure says.
  void MapInRuns(void (Builder::*map)(const Definition&, GraphLog&) const);
  // Writes log into the graph and the document's notes.
  void MakeGood(const GraphLog& log) { log.MakeGood(graph_, documentNotes_, *this); }
  ElementIndex MakeFacade(const GraphLog& log, const GraphLog::Entry& entry) override;
  ElementIndex MakePresented(const GraphLog& log, const GraphLog::Entry& entry) override {
    return *ElementOf(log.NodeAt(entry.item));
  }
  // The operations of the definition at item's place, which walk lineages.
  void TakeLater(const GraphLog& log, const GraphLog::Entry& entry, ElementIndex owner,
                 ElementIndex item) override;
  void KeepBehaviour(XmlNode behaviour) override { behaviours_.push_back(behaviour); }
  bool FirstTime(XmlNode state) override { return mappedStates_.insert(Key(state)).second; }
  void MapNamespace(const Definition& def, GraphLog& out) const;
  void AppendHoistedUseCases(ElementIndex owner, const Definition& classifier, GraphLog& out) const;
  // Its own operations and its generals' lists, for a classifier that inherits only so; false
  // otherwise, when its lineage is walked in turn (MapOperations).
  bool MapOwnOperations(const Definition& def, GraphLog& out) const;
  void MapOperations(const Definition& def, GraphLog& out);
  // The classifier and its generalizations, breadth first, keeping only those that own
  // operations or realise interfaces.
  const GeneralizationLineages::Cell* Lineage(XmlNode classifier) {
    return lineages_.Of(classifier);
  }
  const std::vector<XmlNode>& ParentsOf(XmlNode classifier) const;
  bool Contributes(XmlNode classifier);
  // The parents' lists a classifier's operations go on in, when it adds nothing to inherit but
  // its own operations and inherits only through them; none when it inherits otherwise.
  std::optional<std::vector<ElementIndex>> InheritedLists(XmlNode classifier);
  // Those classifiers, found once, before the structure is mapped.
  void FindClosedClassifiers();
  void MapOperation(const Definition& def, GraphLog& out) const;
  void MapParameter(const Definition& def, GraphLog& out) const;
  std::string TypeNameOf(XmlNode parameter, NoteSink& notes) const;
  std::string ReferentPath(XmlNode owner, std::string_view property, std::string_view href) const;
  void MapCollaboration(const Definition& def, GraphLog& out) const;
  void MapRole(const Definition& def, ElementIndex collaboration, GraphLog& out) const;
  void MapInteraction(const Definition& def, GraphLog& out) const;
  void MapMessage(const Definition& def, GraphLog& out) const;
  void MapAction(const Definition& def, GraphLog& out) const;
  void LabelUnnamedCalls();
  bool IsClassifier(XmlNode node) const;
  // The classifier a reference finally names (a ClassifierInState names its type).
  XmlNode FinalClassifier(XmlNode node) const;
  bool IsPlaceholderRootClass(XmlNode node) const;
  RefData ClassifierRef(XmlNode target, const std::string& label) const;
  // A definition's name, once it is in the graph.
  std::string_view NameOf(const Definition& def) const;
  // A reference of kind to a definition in the graph, by its name and the document's Id of it.
  RefData RefTo(const Definition& def, std::int32_t kind) const;
  RefData OperationRef(XmlNode action, const std::string& label, NoteSink& notes) const;

  // --- Behaviours (uml1_behaviours.cpp) --------------------------------------------------
  void MapBehaviours();
  void MapBehavioursOf(const Definition& def, GraphLog& out) const;
  void MapUseCaseBehaviours(const Definition& def, GraphLog& out) const;
  void IndexNestedMachines();
  void MapStateMachine(const Definition& def, GraphLog& out) const;
  std::vector<XmlNode> StateVertices(XmlNode machine) const;
  void MapStateSteps(XmlNode state, GraphLog& out) const;
  void AppendActionSteps(ElementIndex state, XmlNode action, GraphLog& out) const;
  std::vector<XmlNode> FlattenedActions(XmlNode action) const;
  void MapPartitions(const Definition& def, ElementIndex machine, GraphLog& out) const;
  RefData PartitionSubject(XmlNode partition, const Nodes& contents, NoteSink& notes) const;
  void InferParticipants();
  std::vector<XmlNode> CalledOperations(ElementIndex behaviour) const;
  bool HasResolvedParticipant(ElementIndex behaviour) const;
  ElementIndex AddFacade(std::string_view metaclass, XmlNode owner, const std::string& role,
                         const std::string& name);

  XmiDocument& doc_;
  DocumentNotes documentNotes_{doc_};
  PropertyReader reader_;
  std::vector<XmlNode> fileRoots_;
  ModelGraph graph_;
  std::vector<Definition> defs_;
  // Each node's definition by the document's node numbers; kNoDefinition for the rest.
  static constexpr std::uint32_t kNoDefinition = UINT32_MAX;
  std::vector<std::uint32_t> defByNode_;
  TextSet usedIds_;  // views of the Ids in the graph, or of the same in the document
  absl::flat_hash_map<std::string, int> nextSuffix_;  // repeated id -> the suffix to try next
  std::size_t writtenNameBytes_ = 0;
  XmlNode root_;  // the model presented as the root, if the file has one
  std::size_t rootDef_ = Definition::kNoOwner;      // its place in the definitions
  std::vector<XmlNode> syntheticRootContent_;       // when several top-level models
  absl::flat_hash_set<NodeKey> syntheticRootKeys_;  // the same, to tell them apart at once
  std::optional<ElementIndex> syntheticRoot_;

  // Whether the file is large enough to have its definitions read and mapped in parts.
  bool inParts_ = false;

  // Links that point back at an element, each in document order of the pointing definition.
  // Filled before the mapping reads them, and never after.
  absl::flat_hash_map<NodeKey, std::vector<XmlNode>> adoptedBy_;            // namespace
  absl::flat_hash_map<NodeKey, std::vector<XmlNode>> representingCollabs_;  // representedClassifier
  absl::flat_hash_map<NodeKey, std::vector<XmlNode>> machinesByContext_;    // StateMachine.context
  absl::flat_hash_map<NodeKey, std::vector<XmlNode>> interactionsByContext_;
  absl::flat_hash_map<NodeKey, std::vector<XmlNode>> messagesByInteraction_;
  absl::flat_hash_map<NodeKey, std::vector<XmlNode>> transitionsBySource_;
  absl::flat_hash_map<NodeKey, std::vector<XmlNode>> parentsOf_;     // generalizations
  absl::flat_hash_map<NodeKey, std::vector<XmlNode>> interfacesOf_;  // abstractions
  GeneralizationLineages lineages_;
  // Classifiers all of whose ancestors add only their own operations; found on first need.
  std::optional<absl::flat_hash_set<const void*>> closedClassifiers_;
  absl::flat_hash_map<std::string, std::vector<XmlNode>> classifiersByName_;
  std::vector<XmlNode> behaviours_;  // state machines and collaborations, for inference
  // State machines and activity graphs written within a use case, outside any nested use case
  // or machine, in document order; by the use case's place in the definitions.
  absl::flat_hash_map<std::size_t, std::vector<XmlNode>> nestedMachines_;
  absl::flat_hash_set<NodeKey> mappedStates_;
};

}  // namespace model_tool::uml1
