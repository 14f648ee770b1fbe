// The UML 2 mapping's builder, shared by its source files: uml2_mapping.cpp (the root,
// packages, classifiers, operations and references), uml2_behaviours.cpp (use-case
// behaviours, interactions, collaborations, activities and state machines) and uml2_calls.cpp
// (what a message or an action calls).
#pragma once

#include <absl/container/flat_hash_map.h>
#include <absl/container/flat_hash_set.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <concepts>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "model_tool/formats/xmi/generalization_lineage.h"
#include "model_tool/formats/xmi/graph_log.h"
#include "model_tool/formats/xmi/text_hash.h"
#include "model_tool/formats/xmi/uml2_mapping.h"
#include "model_tool/formats/xmi/xmi_document.h"
#include "model_tool/formats/xmi/xml_tree.h"
#include "model_tool/graph/model_graph.h"

namespace model_tool::uml2 {

using Node = XmlNode;

inline const void* Key(Node node) { return node.internal_object(); }

inline std::string Lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

inline bool EndsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

inline bool IsAction(std::string_view type) { return EndsWith(type, "Action"); }

inline bool IsPackageType(std::string_view type) { return type == "Package" || type == "Model"; }

// Nodes of an activity (or of a structured node) are written under these properties.
inline bool IsNodeProperty(std::string_view property) {
  return property == "node" || property == "ownedNode" || property == "containedNode" ||
         property == "executableNode" || property == "structuredNodeOutput";
}

inline bool IsStructuredNode(std::string_view type) {
  return type == "StructuredActivityNode" || type == "LoopNode" || type == "ConditionalNode" ||
         type == "SequenceNode" || type == "ExpansionRegion";
}

inline bool IsPackagedProperty(std::string_view property) {
  return property == "packagedElement" || property == "ownedMember" ||
         property == "nestedPackage" || property == "ownedType";
}

// The properties under which a tool may leave a containment proxy (an owned element written only
// as an href into the file that holds it, as controlled units and fragments are stored).
inline bool IsUnitProperty(std::string_view property) {
  return IsPackagedProperty(property) || property == "nestedClassifier" ||
         property == "ownedUseCase" || property == "ownedBehavior";
}

class Uml2Mapper : private GraphLog::Steps {
 public:
  explicit Uml2Mapper(XmiDocument& doc)
      : doc_(doc),
        indexOf_(doc.NodeCount(), kNotPresented),
        typeOf_(doc.NodeCount(), kUnread),
        partsOf_(doc.NodeCount(), 0),
        operationsListed_(doc.NodeCount()),
        lineages_(
            [this](Node classifier) -> const std::vector<Node>& { return Generals(classifier); },
            [this](Node classifier) { return Contributes(classifier); }, InheritanceVisits()) {}
  ModelGraph Map();

 private:
  // --- What an element is -------------------------------------------------------------------
  // A view of the document or of a static name, valid while the document lives.
  std::string_view Type(Node node) const { return typeNames_[TypePlace(node)]; }
  // Its place among the types met.
  std::uint32_t TypePlace(Node node) const;
  // Type as the element tells it, read again rather than kept.
  std::string_view ReadType(Node node) const;
  bool IsSubsystem(Node node) const;
  // The metaclass presented for node, whose Type is type.
  std::string_view Metaclass(Node node, std::string_view type) const;

  // --- Graph elements -----------------------------------------------------------------------
  // The graph element presenting node, created on first use; its lists are filled later.
  ElementIndex Element(Node node);
  // The same for a Fill, which writes into out: the element, or what stands for it in out until
  // out is made good. What presenting reads of the node alone is read here.
  ElementIndex Present(Node node, GraphLog& out) const;
  // What presenting an element reads of it alone: its Id as the document gives it, whether that
  // is OnlyItsOwn, its name and its owner.
  struct Presenting {
    std::string_view graphId;
    bool own = false;
    std::string_view name;
    Node owner;
    std::uint32_t typePlace = kUnread;  // the node's TypePlace, when read already
  };
  Presenting ReadPresenting(Node node, std::string& idStorage, std::string& nameStorage) const;
  // The element presenting node, made from what was read of it.
  ElementIndex MakeElement(Node node, const Presenting& presenting);
  // id, or when another element has it already, the first "<id>#<n>" no element has (kept in
  // storage).
  std::string_view UniqueId(std::string_view id, Node node, std::string& storage);
  // Whether id, node's Id, is one no other element can be given: an id as written in the main
  // file that no other element there carries, while every other Id begins with '~' or holds a
  // '#'. Such Ids need not be remembered in usedIds_.
  bool OnlyItsOwn(std::string_view id, Node node) const;
  ElementIndex Facade(std::string_view metaclass, std::string id, std::string name,
                      std::string qualifiedName);
  // An element or facade named name whose qualified name is that of namedAs (which has name);
  // its id is remembered in usedIds_ when tracked (not OnlyItsOwn).
  ElementIndex AddNamedAs(std::string_view metaclass, std::string_view id, std::string_view name,
                          Node namedAs, bool tracked = true) {
    return AddNamedAs(metaclass, id, name, namedAs, doc_.OwnerOf(namedAs), tracked);
  }
  // The same where namedAs's owner is known.
  ElementIndex AddNamedAs(std::string_view metaclass, std::string_view id, std::string_view name,
                          Node namedAs, Node owner, bool tracked);
  // doc_.QualifiedName, built on the owner's cached name so deep nesting stays linear.
  std::string QualifiedName(Node node);

  // --- The root and the packages ----------------------------------------------------------------
  ElementIndex MapRoot();
  bool IsUmlElement(Node node) const;
  // Definition children of node written under one of the given properties; a containment
  // proxy gives the element it stands for.
  template <typename Pred>
  requires std::invocable<Pred, std::string_view> std::vector<Node> Children(Node node,
                                                                             Pred isProperty)
  const {
    std::vector<Node> out;
    for (Node child = node.first_child(); child; child = child.next_sibling()) {
      if (child.type() != XmlKind::Element) continue;
      // The property first: most children are under another one.
      if (!isProperty(XmiDocument::LocalName(child)) || doc_.IsXmiStructure(child)) continue;
      if (!doc_.IsReference(child)) {
        out.push_back(child);
      } else if (auto unit = unitOf_.find(Key(child)); unit != unitOf_.end()) {
        out.push_back(unit->second);
      }
    }
    return out;
  }
  std::vector<Node> Children(Node node, std::string_view property) const;
  // The use cases owned by classifier (and by its nested classifiers and use cases), pre-order.
  std::vector<Node> HoistedUseCases(Node classifier) const;
  void FillPackage(Node node, ElementIndex index, GraphLog& out) const;
  bool IsMagicDrawModule(Node node) const;
  void FillSubsystem(Node node, ElementIndex index, GraphLog& out) const;

  // --- Subsystems, realizations, EA's operation links: found once, before the walk ------------
  // Containment proxies: each element one stands for is adopted by the proxy's owner, once,
  // and never by an element it owns itself.
  void FindUnits();
  // Finds, in one walk over every loaded file, the elements the passes below look for.
  void SurveyFiles();
  struct Survey {
    std::vector<Node> appliedStereotypes;  // VP's, named so
    std::vector<Node> withClients;         // a client attribute or child
    std::vector<Node> withMethods;         // a method attribute or child
  };
  // The containment proxies under top, in document order.
  std::vector<Node> UnitProxies(Node top) const;
  // Adopts the element proxy stands for and gives it; empty (with a note) when it is not.
  Node ReadUnitProxy(Node proxy);
  void FindSubsystems();
  // Realizations, abstractions and dependencies, by supplier, in document order.
  void FindRealizations();
  // EA keeps a message's operation, when its signature is missing, in an application
  // <thecustomprofile:operation_guid base_Message="…" operation_guid="{…}"/>.
  void FindEaOperationGuids();
  // Behaviours listed in an operation's method property, by behaviour.
  void FindMethods();

  // --- Filling an element's lists by its type ---------------------------------------------------
  // The elements presented and not yet filled are filled a batch at a time, breadth first: a
  // Fill writes into a log, and the batch's logs are made good in order, which presents the
  // elements they name and queues them. A large file's batches are filled in runs side by side,
  // each log made good while later runs are filled: a Fill reads of what making good writes only
  // whether a node is presented yet, and its log comes to the same either way.
  void FillPending();
  void Fill(Node node, ElementIndex index, std::string_view type, GraphLog& out) const;
  void FillClassifier(Node node, ElementIndex index, std::string_view type, GraphLog& out) const;
  // What a Fill leaves to be done in turn, as its log is made good.
  enum Later : std::uint8_t {
    kFillOperations,    // owner: the classifier's element; item: its node's place
    kOperationsListed,  // the same, for one that adds only its own operations, listed already
    kNoteUnsignedCall,  // owner: the message's element; item: its action's; number: its place
    kInferLanes,        // owner: the behaviour's element; item: the place of its node, then
    kInferRoles,        //   of the operations it calls; number: how many those are
  };
  void MakeGood(const GraphLog& log) { log.MakeGood(graph_, documentNotes_, *this); }
  // A message's action, made as its message names it.
  ElementIndex MakeFacade(const GraphLog& log, const GraphLog::Entry& entry) override;
  ElementIndex MakePresented(const GraphLog& log, const GraphLog::Entry& entry) override;
  void TakeLater(const GraphLog& log, const GraphLog::Entry& entry, ElementIndex owner,
                 ElementIndex item) override;
  void KeepBehaviour(XmlNode) override {}
  bool FirstTime(XmlNode) override { return true; }
  // Tells every element's type ahead, side by side, so that Type only reads.
  void TellEveryType();

  // --- Operations and parameters ------------------------------------------------------------
  // Own operations, then inherited ones (nearest general first), then those of the interfaces
  // the classifier or its generals realise; each once.
  void FillOperations(Node node, ElementIndex index);
  // Whether a classifier adds nothing to inherit but its own operations (no realizations, no
  // ports): then its list may go on in its generals' lists, settled by SettleHeirs once every
  // reachable classifier is filled, so that a chain keeps each operation once.
  bool AddsOnlyOwnOperations(Node classifier) {
    return AddsOnlyOwnOperations(classifier, PartsOf(classifier));
  }
  // FillOperations for a Fill: a classifier that adds only its own operations, whose parts are
  // read ahead, lists them now; the others are filled in turn.
  void ListOperations(Node classifier, ElementIndex index, GraphLog& out) const;
  void SettleHeirs(const std::vector<std::pair<Node, ElementIndex>>& heirs);
  // The whole list, walking the lineage; ownListed when the classifier's own are written.
  void CollectOperations(Node node, ElementIndex index, bool ownListed);
  // A classifier's own operations and its generals, read once each (inheritance chains ask the
  // same classifiers again and again).
  const std::vector<Node>& OwnOperations(Node classifier);
  const std::vector<Node>& Generals(Node classifier);
  // What the operations' inheritance asks of a classifier, read in one pass over its children
  // and kept: inheritance chains ask the same classifiers again and again.
  struct Parts {
    std::vector<Node> operations;       // ownedOperation
    std::vector<Node> attributes;       // ownedAttribute
    std::vector<Node> realizations;     // interfaceRealization
    std::vector<Node> generalizations;  // generalization
    std::vector<Node> generals;         // the generalizations' generals, resolved by Generals
    bool generalsRead = false;
  };
  Parts& PartsOf(Node classifier);
  void ReadParts(Node classifier, Parts& parts) const;
  bool AddsOnlyOwnOperations(Node classifier, const Parts& parts) const;
  // Reads the parts of every classifier ahead, side by side, for the Fills to read.
  void ReadEveryClassifiersParts();
  // The classifier and its generals, breadth first, keeping only those that add operations,
  // realizations or ports.
  const GeneralizationLineages::Cell* Lineage(Node classifier) { return lineages_.Of(classifier); }
  bool Contributes(Node classifier);
  void FillOperation(Node node, ElementIndex index, GraphLog& out) const;
  void FillParameter(Node node, ElementIndex index, GraphLog& out) const;
  std::string TypeNameOf(Node typed, NoteSink& notes) const;

  // --- References ---------------------------------------------------------------------------
  // Reads a single-valued reference and records it when it is written but names nothing.
  XmiRef Value(Node owner, std::string_view property, NoteSink& notes) const;
  XmiRef Value(Node owner, std::string_view property) {
    return Value(owner, property, documentNotes_);
  }
  // Reads a reference property and records the values that are written but name nothing.
  std::vector<XmiRef> Values(Node owner, std::string_view property, NoteSink& notes) const;
  std::vector<XmiRef> Values(Node owner, std::string_view property) {
    return Values(owner, property, documentNotes_);
  }
  // The classifier a lifeline, partition, role or typed element stands for: follows
  // ConnectableElement -> type and InstanceSpecification -> classifier.
  Node FinalTarget(Node start, NoteSink& notes) const;
  // A reference as a Fill gives it: its targetId is the Id of the element target, when it has one.
  struct TargetRef {
    static constexpr ElementIndex kNone = UINT32_MAX;
    RefData data;
    ElementIndex target = kNone;
  };
  static void SetRef(GraphLog& out, ElementIndex owner, RefKind kind, const TargetRef& ref);
  // Role.Base / Lane.Subject of element, whose first link is given (represents, type).
  TargetRef ParticipantRef(Node element, const XmiRef& link, GraphLog& out) const;
  XmiRef OperationOf(Node action, NoteSink& notes) const {
    return Value(action, "operation", notes);
  }
  // CallAction.Operation for a call whose operation link is given; label names the call.
  TargetRef CallRef(const XmiRef& operation, const std::string& label, GraphLog& out) const;

  // --- What a message or an action calls (uml2_calls.cpp) -----------------------------------
  // Where a message names what it sends: its signature, or the operation or signal of an event
  // of one of its ends.
  struct SentLink {
    XmiRef ref;            // empty when the message names nothing
    Node owner;            // the message, or the event
    const char* property;  // "signature", "operation" or "signal"
    bool signal = false;   // the link is a signal event's: a send, whatever it resolves to
  };
  // The signature when written; else the link of the receive end's event, else the send end's.
  SentLink SentBy(Node message) const;
  // The operation whose method behaviour is: the one the behaviour names, else the one listing
  // it as a method; empty when it is no operation's method.
  XmiRef MethodOf(Node behaviour) const;
  // A CallBehaviorAction whose behaviour is an operation's method calls that operation.
  bool CallsMethod(Node action) const { return MethodCalled(action).Resolved(); }
  XmiRef MethodCalled(Node action) const;
  // The operation a CallOperationAction, or a CallBehaviorAction of a method, calls; read
  // without recording what does not resolve (Fill records it).
  XmiRef CalledOperation(Node action) const;

  // --- Behaviours -----------------------------------------------------------------------------
  void FillOwnedBehaviours(Node node, ElementIndex index, GraphLog& out) const;
  // Owned behaviours; collaborations inside the use case, then those its collaboration uses
  // are typed by; then the clients of realizations and dependencies whose supplier it is; then
  // interactions their interaction uses refer to, transitively.
  void FillUseCaseBehaviours(Node useCase, ElementIndex index, GraphLog& out) const;
  std::vector<Node> ReferredInteractions(Node interaction, NoteSink& notes) const;
  void FillLifeline(Node lifeline, ElementIndex index, GraphLog& out) const;
  // The action a message stands for, as a facade (or VP's nested action); records the called
  // operation in calls.
  ElementIndex MessageAction(Node message, std::vector<Node>& calls, GraphLog& out) const;
  void FillInteraction(Node interaction, ElementIndex index, GraphLog& out) const;
  // Keeps a message whose call names no operation, with the lane it goes to, in the graph.
  void NoteUnsignedCall(Node message, ElementIndex item, ElementIndex action);
  static bool Counts(const RefData& ref);
  // A behaviour none of whose lanes (or roles) names a participant takes as participants the
  // classifiers owning the operations it calls, in order of first call.
  void InferParticipants(Node behaviour, ElementIndex index, const std::vector<Node>& calls,
                         ListKind list, RefKind refKind);
  // InferParticipants, in turn, as out is made good.
  static void InferLater(Node behaviour, ElementIndex index, const std::vector<Node>& calls,
                         Later which, GraphLog& out);
  void FillCollaboration(Node collaboration, ElementIndex index, GraphLog& out) const;
  // Partitions in pre-order (subpartitions under their partition), then those only listed.
  void FillActivity(Node activity, ElementIndex index, GraphLog& out) const;
  // The nodes of an activity in pre-order, descending into structured nodes, then nodes only
  // listed by reference.
  std::vector<Node> ActivityNodes(Node activity, NoteSink& notes) const;
  // States in pre-order; a state's steps are the actions of its entry, do and exit behaviours,
  // then those of the effects of the transitions leaving it.
  void FillStateMachine(Node machine, ElementIndex index, GraphLog& out) const;

  XmiDocument& doc_;
  DocumentNotes documentNotes_{doc_};
  ModelGraph graph_;
  Survey survey_;  // in document order, file by file
  // By the document's node numbers: every element is looked up again and again.
  static constexpr ElementIndex kNotPresented = UINT32_MAX;
  // What each node is presented as, if it is. Fills read it while the logs before theirs are
  // made good, which present elements: a place is read and written whole. A Fill that misses an
  // element just made presents its node again, which comes to the same element.
  mutable std::vector<ElementIndex> indexOf_;
  ElementIndex PresentedAs(Node node) const {
    return std::atomic_ref(indexOf_[doc_.NodeNumber(node)]).load(std::memory_order_relaxed);
  }
  // Type's answers, by node: a place among the few types a model names, kUnread until asked (a
  // place, not a view, so that a million nodes cost four bytes each, not sixteen).
  static constexpr std::uint32_t kUnread = UINT32_MAX;
  mutable std::vector<std::uint32_t> typeOf_;
  mutable std::vector<std::string_view> typeNames_;  // by place; views of the document
  // What making an element asks of its type, by place, told when first asked.
  struct TypeFacts {
    bool told = false;
    bool recognised = false;       // empty, or a UML 2 metaclass
    bool metaclassByNode = false;  // a Component or a CallBehaviorAction: see Metaclass
    std::string_view metaclass;    // what Metaclass gives for any other element of the type
  };
  std::vector<TypeFacts> typeFacts_;
  const TypeFacts& FactsOfType(std::uint32_t place);
  mutable TextMap<std::uint32_t> typePlaces_;
  // The ids given so far, as the graph keeps them (views of its texts, which stay where they are),
  // but those OnlyItsOwn. Only an element that is not its own asks whether its id is given, and
  // most files have none: the ids wait, as the elements that have them, to be entered once one
  // is asked.
  TextSet usedIds_;
  std::vector<ElementIndex> idsToEnter_;
  void Remember(ElementIndex index) { idsToEnter_.push_back(index); }
  const TextSet& UsedIds();
  absl::flat_hash_map<std::string, int> nextSuffix_;  // repeated id -> the suffix to try next
  struct Pending {
    Node node;
    ElementIndex index;
    std::string_view type;  // Type(node), read when it was presented
  };
  std::deque<Pending> pending_;
  absl::flat_hash_map<const void*, Node> unitOf_;  // containment proxy -> the element it is
  absl::flat_hash_set<const void*> subsystems_;
  std::unordered_map<const void*, std::vector<Node>> clientsOf_;
  std::unordered_map<const void*, std::vector<Node>> realizedBy_;  // classifier -> interfaces
  std::deque<Parts> parts_;  // in a deque: the lists are held while others are added
  // By node number: its place in parts_, plus one; 0: not read; kNoParts: read, and empty.
  static constexpr std::uint32_t kNoParts = UINT32_MAX;
  std::vector<std::uint32_t> partsOf_;
  // A large file's parts are read ahead, and Fills read them while logs are made good: the
  // parts asked of other nodes then are kept apart, and those of every node read empty are one.
  std::unordered_map<const void*, Parts> partsAskedLater_;
  Parts noParts_;
  // By node: the classifiers whose operations are listed, on the elements that present them.
  std::vector<bool> operationsListed_;
  bool OperationsListed(Node classifier) const {
    return operationsListed_[doc_.NodeNumber(classifier)];
  }
  std::vector<std::pair<Node, ElementIndex>> heirs_;  // own operations listed, to settle
  absl::flat_hash_set<const void*> closedHeirs_;      // settled on their generals' lists alone
  GeneralizationLineages lineages_;
  absl::flat_hash_map<const void*, std::string> eaOperationOf_;
  absl::flat_hash_map<const void*, Node> methodOf_;  // behaviour -> the operation listing it
  absl::flat_hash_set<std::string> unknownTypes_;
  absl::flat_hash_map<const void*, std::string> qualifiedNames_;
  bool inParts_ = false;  // a large file: its batches are filled in runs side by side
  bool syntheticRoot_ = false;
  std::string rootName_;
};

}  // namespace model_tool::uml2
