/*
 * Turns a loaded UML 2 XMI document into a ModelGraph. Map first scans for facts needed before
 * elements are made or filled: subsystems, realizations and operations named by guid. It then
 * presents the root and works through a queue. Element makes one graph element per XML node and
 * queues it; Fill takes each queued node and sets its lists and references by type, presenting
 * further nodes through Element as it meets them. Message actions and inferred lanes have no XML
 * node to present, so Facade makes them outside the queue. References that are written but name
 * nothing become notes on the document, not errors.
 */
#include "model_tool/xmi/uml2_mapping.h"

#include <algorithm>
#include <cctype>
#include <concepts>
#include <deque>
#include <filesystem>
#include <unordered_map>
#include <unordered_set>

#include "model_access/quote.h"
#include "model_tool/load_error.h"
#include "model_tool/xmi/uml2_metaclasses.h"

namespace model_tool {

namespace {

using model_access::Quote;
using Node = pugi::xml_node;

// The node's address inside the parsed tree is its identity in the maps and sets below. Two
// handles on the same XML element give the same key, and a null handle gives a null pointer. Keys
// hold only while the document's tree stays loaded and the node is not removed.
const void* Key(Node node) { return node.internal_object(); }

std::string Lower(std::string_view text) {
  std::string out(text);
  // The lambda takes unsigned char because std::tolower is undefined for negative values, which a
  // plain char can hold for bytes above 127. The conversion goes byte by byte, so multi-byte
  // characters are not case-folded as characters.
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

bool EndsWith(std::string_view text, std::string_view suffix) {
  // The size test must come first: with a suffix longer than the text, the unsigned subtraction
  // would wrap round and substr would throw.
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// Actions are told by suffix, so OpaqueAction and SendSignalAction both match without a list of
// the action types. CallOperationAction matches too, which is why Fill tests for it earlier.
bool IsAction(const std::string& type) { return EndsWith(type, "Action"); }

// Profile is left out on purpose by the callers' logic: they test for it separately, since a
// profile is filled like a package but does not appear in a Packages list.
bool IsPackageType(const std::string& type) { return type == "Package" || type == "Model"; }

// Nodes of an activity (or of a structured node) are written under these properties.
bool IsNodeProperty(const std::string& property) {
  return property == "node" || property == "ownedNode" || property == "containedNode" ||
         property == "executableNode" || property == "structuredNodeOutput";
}

bool IsStructuredNode(const std::string& type) {
  // ActivityNodes descends only into nodes of these types; the nodes inside any other node are not
  // listed for the activity.
  return type == "StructuredActivityNode" || type == "LoopNode" || type == "ConditionalNode" ||
         type == "SequenceNode" || type == "ExpansionRegion";
}

// The several spellings are treated alike, so a package's content is found whichever of them the
// file uses.
bool IsPackagedProperty(const std::string& property) {
  return property == "packagedElement" || property == "ownedMember" ||
         property == "nestedPackage" || property == "ownedType";
}

// Serves for one document and one call of Map, which moves the graph out at its end. The caches
// and sets are never reset, so a second document needs a new mapper.
class Uml2Mapper {
 public:
  explicit Uml2Mapper(XmiDocument& doc) : doc_(doc) {}

  ModelGraph Map() {
    // These scans must come before MapRoot. Element fixes an element's metaclass when it makes it,
    // so a component found to be a subsystem afterwards would keep the metaclass "Component".
    FindSubsystems();
    FindRealizations();
    FindEaOperationGuids();
    const ElementIndex root = MapRoot();
    graph_.SetRoot(root);
    graph_.SetDocumentName(std::filesystem::path(doc_.Path()).stem().string());
    // Fill may add to the queue while it runs, so the loop ends only when no presented node is
    // left unfilled. Using a queue instead of recursion keeps deeply nested models from using up
    // the call stack.
    while (!pending_.empty()) {
      // The pair is copied, not bound by reference, because pop_front destroys the front entry
      // before Fill uses it.
      const auto [node, index] = pending_.front();
      pending_.pop_front();
      Fill(node, index);
    }
    graph_.Finish();
    return std::move(graph_);
  }

 private:
  // --- What an element is -------------------------------------------------------------------
  std::string Type(Node node) const {
    // A type written in the file wins. Otherwise the property under which the element stands
    // implies it: an ownedOperation element with no type is an "Operation", a subvertex a "State".
    // A top element takes its own local name, and anything else gets the empty string, which
    // Metaclass turns into "Element".
    std::string type = doc_.TypeName(node);
    if (!type.empty()) return type;
    static const std::unordered_map<std::string, std::string> kByProperty = {
        {"ownedOperation", "Operation"}, {"ownedParameter", "Parameter"},
        {"ownedAttribute", "Property"},  {"ownedEnd", "Property"},
        {"lifeline", "Lifeline"},        {"message", "Message"},
        {"ownedUseCase", "UseCase"},     {"include", "Include"},
        {"extend", "Extend"},            {"collaborationUse", "CollaborationUse"},
        {"generalization", "Generalization"}, {"ownedComment", "Comment"},
        {"region", "Region"},            {"subvertex", "State"},
        {"transition", "Transition"},    {"interfaceRealization", "InterfaceRealization"},
        {"ownedLiteral", "EnumerationLiteral"}, {"packageImport", "PackageImport"},
        {"elementImport", "ElementImport"}, {"packageMerge", "PackageMerge"},
        {"profileApplication", "ProfileApplication"}, {"ownedRule", "Constraint"},
        {"subpartition", "ActivityPartition"}, {"subPartition", "ActivityPartition"}};
    const std::string local = XmiDocument::LocalName(node);
    if (auto it = kByProperty.find(local); it != kByProperty.end()) return it->second;
    // The parent of a file's outermost element is the document node, which is not of type
    // node_element, so a bare top element passes this test as well as one directly under the XMI
    // wrapper.
    if (!node.parent() || node.parent().type() != pugi::node_element || doc_.IsXmiStructure(node.parent()))
      return local;  // a top element written as <uml:Model>
    return {};
  }

  bool IsSubsystem(Node node) const { return subsystems_.count(Key(node)) > 0; }

  std::string Metaclass(Node node) const {
    // The metaclass shown in the graph differs from the file's type in three cases: a component
    // marked as a subsystem, a CallOperationAction and an element whose type is unknown. Code that
    // decides how to fill an element therefore asks Type, not this.
    const std::string type = Type(node);
    if (type == "Component" && IsSubsystem(node)) return "Subsystem";
    if (type == "CallOperationAction") return "CallAction";
    if (type.empty()) return "Element";
    return type;
  }

  // --- Graph elements -----------------------------------------------------------------------
  // The graph element presenting node, created on first use; its lists are filled later.
  ElementIndex Element(Node node) {
    // Returning the known index is what lets several lists share one element, and what ends
    // cycles: a node met again while its own references are followed is neither made nor queued a
    // second time.
    if (auto it = indexOf_.find(Key(node)); it != indexOf_.end()) return it->second;
    std::string id = UniqueId(doc_.GraphId(node), node);
    const std::string type = Type(node);
    // The insert into unknownTypes_ is the last condition, so it runs only for unrecognised types
    // and limits the note to the first element of each such type.
    if (!type.empty() && !IsUml2Metaclass(type) && unknownTypes_.insert(type).second)
      doc_.Note("type not recognised", id,
                "the element type " + Quote(type) + " is not a UML 2 metaclass; its elements are "
                "shown by name only");
    // Under an owner already presented the qualified name is derived when asked, which keeps
    // deep nesting linear; an unnamed element's segment is "(unnamed)", so it is written out.
    std::string name = doc_.Name(node);
    const Node owner = doc_.OwnerOf(node);
    // Without an owner the lookup is replaced by end(), so a node at the top of its file takes the
    // branch that writes the qualified name out. So does a node reached by reference before its
    // owner has been presented.
    const auto presentedOwner = owner ? indexOf_.find(Key(owner)) : indexOf_.end();
    const ElementIndex index =
        !name.empty() && presentedOwner != indexOf_.end()
            ? graph_.AddElementNamedUnder(Metaclass(node), std::move(id), std::move(name),
                                          presentedOwner->second)
            : graph_.AddElement(Metaclass(node), std::move(id), std::move(name), QualifiedName(node));
    // The node is registered before it is filled. Fill can thus meet the node again through a
    // reference and get this index back.
    indexOf_.emplace(Key(node), index);
    pending_.emplace_back(node, index);
    return index;
  }

  std::string UniqueId(std::string id, Node node) {
    // The first element keeps its id unchanged. Later ones get the first free suffix: a second and
    // a third element with the id "a" become "a#2" and "a#3", and a candidate that the file itself
    // already uses is skipped.
    if (usedIds_.insert(id).second) return id;
    const std::string first = id;
    // A raw id written twice is recorded by the document already.
    const std::string_view raw = doc_.RawId(node);
    // True when looking the raw id up in the node's own file leads to a different node, which
    // means that the id was written twice there. Clashes of another kind, such as between ids of
    // two files, are noted below.
    const bool noted = !raw.empty() && doc_.FindInFileOf(node, raw) != node;
    for (int n = 2;; ++n) {
      std::string candidate = first + "#" + std::to_string(n);
      if (!usedIds_.insert(candidate).second) continue;
      if (!noted)
        doc_.Note("id duplicated", first,
                  "a second element " + Quote(doc_.Name(node)) + " has the id " + Quote(first) +
                      "; it is presented as " + Quote(candidate));
      return candidate;
    }
  }

  ElementIndex Facade(const std::string& metaclass, std::string id, std::string name,
                      std::string qualifiedName) {
    // Reserving the id makes UniqueId give a suffix to a node presented later under the same one.
    // A facade enters neither indexOf_ nor pending_, so Fill never sees it: whoever makes it must
    // set its lists and references itself.
    usedIds_.insert(id);
    return graph_.AddElement(metaclass, std::move(id), std::move(name), std::move(qualifiedName));
  }

  // doc_.QualifiedName, built on the owner's cached name so deep nesting stays linear.
  std::string QualifiedName(Node node) {
    // Climbs from the node to the nearest ancestor with a cached name, then builds the names
    // downwards, caching each. With "A" cached and C inside B inside A, the chain is C, B; the
    // loop below runs it backwards and stores "A::B", then "A::B::C".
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
    if (known) prefix = qualifiedNames_.at(Key(known));
    else if (syntheticRoot_ && doc_.InMainFile(node)) prefix = rootName_;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
      std::string name = doc_.Name(*it);
      // An unnamed element still takes up a segment, so the number of segments matches the depth
      // of nesting.
      if (name.empty()) name = "(unnamed)";
      prefix = prefix.empty() ? std::move(name) : prefix + "::" + name;
      qualifiedNames_.emplace(Key(*it), prefix);
    }
    return prefix;
  }

  // --- The root and the packages ----------------------------------------------------------------
  ElementIndex MapRoot() {
    const Node top = doc_.DocumentElement();
    // A file may consist of the model element alone, with no XMI wrapper. That element is then the
    // root, and there are no siblings to choose from.
    if (!doc_.IsXmiStructure(top)) return Element(top);
    std::vector<Node> packages;
    std::vector<Node> models;
    for (Node child : top.children()) {
      if (child.type() != pugi::node_element || doc_.IsReference(child)) continue;
      const std::string type = Type(child);
      // Stereotype applications also stand directly under the wrapper with a prefix of their own.
      // Checking the prefix's namespace keeps an application that happens to be called Package or
      // Model from being taken for one.
      const bool umlPrefix = std::string_view(child.name()).find(':') != std::string_view::npos &&
                             IsUmlElement(child);
      if (!umlPrefix) continue;
      if (type == "Model") models.push_back(child);
      // A model enters both lists, so packages holds every candidate for the root and models only
      // helps to choose among them.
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
    if (packages.size() == 1) return Element(packages.front());
    if (packages.empty())
      throw LoadError(doc_.Path(), 0, 0, "this XMI file holds no UML model or package");
    // Both fields must be set before the first call of Element below, because qualified names are
    // cached with their prefix and would not be corrected later.
    syntheticRoot_ = true;
    rootName_ = std::filesystem::path(doc_.Path()).stem().string();
    // The made-up root is a facade with no XML node, so its lists are filled right here and not by
    // Fill.
    const ElementIndex root = Facade("Model", "~model", rootName_, rootName_);
    graph_.TouchList(root, ListKind::OwnedElements);
    graph_.TouchList(root, ListKind::Packages);
    for (Node package : packages) {
      const ElementIndex index = Element(package);
      graph_.AppendItem(root, ListKind::OwnedElements, index);
      // A profile is listed as an owned element but not as a package, as in FillPackage.
      if (Type(package) != "Profile") graph_.AppendItem(root, ListKind::Packages, index);
    }
    return root;
  }

  bool IsUmlElement(Node node) const {
    const std::string_view name = node.name();
    const std::string prefix(name.substr(0, name.find(':')));
    // Looks for the declaration of the prefix from the node outwards. The nearest one decides, as
    // XML scoping has it, even if an outer one binds the same prefix to something else.
    for (Node n = node; n; n = n.parent()) {
      const pugi::xml_attribute a = n.attribute(("xmlns:" + prefix).c_str());
      if (!a) continue;
      const std::string_view uri = a.value();
      // Matching a part of the address accepts the different versions of the UML namespace, whose
      // addresses differ in their ending.
      return uri.find("/uml2/") != std::string_view::npos ||
             uri.find("/spec/UML/") != std::string_view::npos ||
             uri.find("schema.omg.org/spec/UML") != std::string_view::npos;
    }
    // A prefix declared nowhere is not taken for UML.
    return false;
  }

  // Definition children of node written under one of the given properties.
  template <typename Pred>
    requires std::invocable<Pred, const std::string&>
  std::vector<Node> Children(Node node, Pred isProperty) const {
    // The result is in document order. References are left out because they only point at an
    // element defined elsewhere, and XMI's own structure because it is not model content; callers
    // that want referenced elements read the property with Values.
    std::vector<Node> out;
    for (Node child : node.children()) {
      if (child.type() != pugi::node_element || doc_.IsReference(child) || doc_.IsXmiStructure(child))
        continue;
      if (isProperty(XmiDocument::LocalName(child))) out.push_back(child);
    }
    return out;
  }

  // The requires clause on the overload above matters for this one. Without it, a string literal
  // would fit the template exactly and be preferred to the conversion to string_view made here.
  std::vector<Node> Children(Node node, std::string_view property) const {
    return Children(node, [&](const std::string& p) { return p == property; });
  }

  // The use cases owned by classifier (and by its nested classifiers and use cases), pre-order.
  std::vector<Node> HoistedUseCases(Node classifier) const {
    // A depth-first walk with its own stack. The starting classifier is never part of the result,
    // as callers have already listed it themselves.
    std::vector<Node> out;
    std::vector<Node> stack{classifier};
    while (!stack.empty()) {
      const Node node = stack.back();
      stack.pop_back();
      // A nested subsystem is skipped with everything in it, because FillSubsystem lists the use
      // cases it finds there under the subsystem itself.
      if (node != classifier && IsSubsystem(node)) continue;
      if (node != classifier && Type(node) == "UseCase") out.push_back(node);
      std::vector<Node> next = Children(node, [](const std::string& p) {
        return p == "ownedUseCase" || p == "nestedClassifier";
      });
      // Pushed in reverse so that the first child is popped first, which gives document order.
      for (auto it = next.rbegin(); it != next.rend(); ++it) stack.push_back(*it);
    }
    return out;
  }

  void FillPackage(Node node, ElementIndex index) {
    // Both lists are touched before the loop, so this happens for a package without content too.
    graph_.TouchList(index, ListKind::OwnedElements);
    graph_.TouchList(index, ListKind::Packages);
    for (Node child : Children(node, IsPackagedProperty)) {
      const ElementIndex item = Element(child);
      graph_.AppendItem(index, ListKind::OwnedElements, item);
      const std::string type = Type(child);
      // Packages is a selection from OwnedElements: each item here was appended there just above.
      // Modules recognised by their id stay owned elements but are not offered as packages.
      if (IsPackageType(type) && !IsMagicDrawModule(child)) graph_.AppendItem(index, ListKind::Packages, item);
      // Use cases nested in a classifier are listed at the package as well, directly after that
      // classifier. Packages, profiles and subsystems are excluded because they do the same for
      // their own content, and their use cases would otherwise show up at two levels.
      if (!IsSubsystem(child) && !IsPackageType(type) && type != "Profile")
        for (Node useCase : HoistedUseCases(child))
          graph_.AppendItem(index, ListKind::OwnedElements, Element(useCase));
    }
  }

  bool IsMagicDrawModule(Node node) const {
    // An id shorter than ten characters is no problem: substr from position 0 returns what there
    // is, and the comparison fails.
    return doc_.RawId(node).substr(0, 10) == "magicdraw_";
  }

  // A subsystem is filled as a package and a classifier in one: it lists packages and hoisted use
  // cases, and then operations and behaviours. An owned behaviour thus appears in OwnedElements
  // and in Behaviours, as the same graph element.
  void FillSubsystem(Node node, ElementIndex index) {
    graph_.TouchList(index, ListKind::OwnedElements);
    graph_.TouchList(index, ListKind::Packages);
    for (Node child : Children(node, [](const std::string& p) {
           return IsPackagedProperty(p) || p == "ownedUseCase" || p == "nestedClassifier" ||
                  p == "ownedBehavior";
         })) {
      const ElementIndex item = Element(child);
      graph_.AppendItem(index, ListKind::OwnedElements, item);
      const std::string type = Type(child);
      // The property is tested again because this method also walks children written under
      // classifier properties, and only packaged ones may count as packages.
      if (IsPackageType(type) && IsPackagedProperty(XmiDocument::LocalName(child)))
        graph_.AppendItem(index, ListKind::Packages, item);
      if (!IsSubsystem(child) && !IsPackageType(type) && type != "Profile")
        for (Node useCase : HoistedUseCases(child))
          graph_.AppendItem(index, ListKind::OwnedElements, Element(useCase));
    }
    FillOperations(node, index);
    FillOwnedBehaviours(node, index);
  }

  // --- Subsystems, realizations, EA's operation links: found once, before the walk ------------
  void FindSubsystems() {
    // The first of two ways to mark a subsystem: an element next to the model, named subsystem in
    // any letter case, whose base_Component refers to the component.
    for (Node top : doc_.FileRoots()) {
      if (!doc_.IsXmiStructure(top)) continue;
      for (Node application : top.children()) {
        if (application.type() != pugi::node_element) continue;
        if (Lower(XmiDocument::LocalName(application)) != "subsystem") continue;
        for (const XmiRef& base : Values(application, "base_Component"))
          if (base.Resolved()) subsystems_.insert(Key(base.target));
      }
    }
    // VP applies stereotypes inside each element's extension: <appliedStereotype xmi:value=…/>.
    for (Node top : doc_.FileRoots()) {
      for (pugi::xpath_node hit : top.select_nodes("//appliedStereotype")) {
        const Node applied = hit.node();
        const Node owner = doc_.OwnerOf(applied);
        // The marker belongs to the nearest owning model element, and only a component can become
        // a subsystem.
        if (!owner || Type(owner) != "Component") continue;
        const std::string value = applied.attribute("xmi:value").value();
        // The value is tried as the id of a stereotype in the same file, whose name then decides.
        // If no such element is there, the value itself is compared, which is why the test below
        // accepts an id as well as a name.
        const Node stereotype = doc_.FindInFileOf(applied, value);
        const std::string name = stereotype ? Lower(doc_.Name(stereotype)) : Lower(value);
        if (name == "subsystem" || name == "component_subsystem_id") subsystems_.insert(Key(owner));
      }
    }
  }

  // Realizations, abstractions and dependencies, by supplier, in document order.
  void FindRealizations() {
    for (Node top : doc_.FileRoots()) {
      // The client may be written as an attribute or as a child element, so the query accepts
      // both. It is only a first filter; the type test below picks out the relations wanted.
      for (pugi::xpath_node hit : top.select_nodes("//*[@client or client]")) {
        const Node relation = hit.node();
        const std::string type = Type(relation);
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
  }

  // EA keeps a message's operation, when its signature is missing, in an application
  // <thecustomprofile:operation_guid base_Message="…" operation_guid="{…}"/>.
  void FindEaOperationGuids() {
    const Node top = doc_.DocumentElement();
    // Without the wrapper there is no place beside the model for such applications, so nothing can
    // be found.
    if (!doc_.IsXmiStructure(top)) return;
    for (Node application : top.children()) {
      if (XmiDocument::LocalName(application) != "operation_guid") continue;
      const XmiRef message = doc_.Value(application, "base_Message");
      std::string guid = application.attribute("operation_guid").value();
      if (!message.Resolved() || guid.empty()) continue;
      // Rewrites the guid into the form of an element id: "{AB-12}" loses its braces, its dash
      // becomes an underscore, and "EAID_AB_12" is stored. The id is not looked up here; that
      // happens when a message turns out to have no resolved signature.
      guid.erase(std::remove_if(guid.begin(), guid.end(), [](char c) { return c == '{' || c == '}'; }),
                 guid.end());
      std::replace(guid.begin(), guid.end(), '-', '_');
      eaOperationOf_[Key(message.target)] = "EAID_" + guid;
    }
  }

  // --- Filling an element's lists by its type ---------------------------------------------------
  void Fill(Node node, ElementIndex index) {
    // The order of the tests matters. A subsystem has the type "Component" and would otherwise be
    // filled as a plain classifier, and the call actions must be caught before the general test
    // for actions, which they also pass but which sets no Call.
    const std::string type = Type(node);
    if (IsSubsystem(node)) return FillSubsystem(node, index);
    if (IsPackageType(type) || type == "Profile") return FillPackage(node, index);
    if (type == "Operation") return FillOperation(node, index);
    if (type == "Parameter") return FillParameter(node, index);
    if (type == "Lifeline") return FillLifeline(node, index);
    if (type == "ActivityPartition") {
      // Value is used here so that an unresolved link is noted. FillActivity sets the same
      // reference again through doc_.Value, which avoids noting the link twice.
      graph_.SetRef(index, RefKind::Subject, ParticipantRef(node, Value(node, "represents")));
      return;
    }
    if (type == "CallOperationAction" || type == "CallAction") {
      graph_.SetRef(index, RefKind::Call, CallRef(node, OperationOf(node), doc_.Name(node)));
      // An action is its own only step and its own action. Code reading the graph can then ask an
      // action the same questions as a message, whose step is a separate element.
      graph_.AppendItem(index, ListKind::Steps, index);
      graph_.SetAction(index, index);
      return;
    }
    if (IsAction(type)) {
      graph_.AppendItem(index, ListKind::Steps, index);
      graph_.SetAction(index, index);
      return;
    }
    if (type == "Property" || type == "Port" || type == "Parameter") {
      graph_.SetRef(index, RefKind::Base, ParticipantRef(node, Value(node, "type")));
      return;
    }
    // Whatever is neither handled above nor a classifier stays without lists and references; it
    // keeps just its metaclass, id and name.
    if (!IsUml2Classifier(type)) return;
    FillClassifier(node, index, type);
  }

  void FillClassifier(Node node, ElementIndex index, const std::string& type) {
    // Which properties count as owned elements depends on the type: collaboration uses only for a
    // use case, packaged elements only for a component.
    graph_.TouchList(index, ListKind::OwnedElements);
    for (Node child : Children(node, [&](const std::string& p) {
           return p == "nestedClassifier" || p == "ownedBehavior" || p == "ownedUseCase" ||
                  p == "ownedMember" ||
                  (type == "UseCase" && p == "collaborationUse") ||
                  (type == "Component" && IsPackagedProperty(p));
         }))
      graph_.AppendItem(index, ListKind::OwnedElements, Element(child));
    FillOperations(node, index);
    // Use cases gather behaviours from several places beyond those they own, so they have a method
    // of their own; every other classifier lists its owned ones.
    if (type == "UseCase") FillUseCaseBehaviours(node, index);
    else FillOwnedBehaviours(node, index);
    if (type == "Collaboration") FillCollaboration(node, index);
    if (type == "Interaction") FillInteraction(node, index);
    if (type == "Activity") FillActivity(node, index);
    if (type == "StateMachine" || type == "ProtocolStateMachine") FillStateMachine(node, index);
    // The four types excluded here got these lists from their own methods above. Any other
    // behaviour has nothing to put in them, but both are still touched.
    if (IsUml2Behavior(type) && type != "Interaction" && type != "Activity" && type != "StateMachine" &&
        type != "ProtocolStateMachine") {
      graph_.TouchList(index, ListKind::Lanes);
      graph_.TouchList(index, ListKind::Nodes);
    }
  }

  // --- Operations and parameters ------------------------------------------------------------
  // Own operations, then inherited ones (nearest general first), then those of the interfaces
  // the classifier or its generals realise; each once.
  void FillOperations(Node node, ElementIndex index) {
    graph_.TouchList(index, ListKind::Operations);
    std::unordered_set<const void*> listed;
    auto add = [&](Node classifier) {
      for (Node operation : OwnOperations(classifier))
        if (listed.insert(Key(operation)).second)
          graph_.AppendItem(index, ListKind::Operations, Element(operation));
    };
    std::vector<Node> order{node};
    std::unordered_set<const void*> seen{Key(node)};
    // The vector serves as its own queue and grows during the loop, so it is read by index;
    // push_back may move its contents and would invalidate iterators. The seen set stops a
    // circular inheritance from looping for ever.
    for (std::size_t i = 0; i < order.size(); ++i)
      for (Node general : Generals(order[i]))
        if (seen.insert(Key(general)).second) order.push_back(general);
    // Marks the border in order: before it stand the classifier and its generals, from it on the
    // interfaces. The loops below stop here so that the interfaces being appended are not
    // themselves searched for realizations or ports.
    const std::size_t classes = order.size();
    auto addRealized = [&](Node classifier) {
      for (Node realization : Children(classifier, "interfaceRealization")) {
        std::vector<XmiRef> contracts = Values(realization, "contract");
        // Some files name the interface as supplier, the general property of a dependency, instead
        // of as contract. It is read only when no contract is written.
        if (contracts.empty()) contracts = Values(realization, "supplier");
        for (const XmiRef& contract : contracts)
          if (contract.Resolved() && seen.insert(Key(contract.target)).second) order.push_back(contract.target);
      }
      // Adds the interfaces realised through relations packaged elsewhere, as FindRealizations
      // collected them. An interface reached both ways enters order once, thanks to seen.
      if (auto it = realizedBy_.find(Key(classifier)); it != realizedBy_.end())
        for (Node interface : it->second)
          if (seen.insert(Key(interface)).second) order.push_back(interface);
    };
    for (std::size_t i = 0; i < classes; ++i) addRealized(order[i]);
    // A port provides the interface it is typed by, or those its type realises.
    for (std::size_t i = 0; i < classes; ++i)
      for (Node port : Children(order[i], "ownedAttribute")) {
        // A conjugated port turns its type round, so the interfaces of that type are required by
        // the port and not provided.
        if (Type(port) != "Port" || port.attribute("isConjugated").value() == std::string_view("true"))
          continue;
        const XmiRef type = doc_.Value(port, "type");
        if (!type.Resolved()) continue;
        if (Type(type.target) == "Interface") {
          if (seen.insert(Key(type.target)).second) order.push_back(type.target);
        } else {
          addRealized(type.target);
        }
      }
    // The bound is read anew on each pass, so generals of generals are followed to the end.
    for (std::size_t i = classes; i < order.size(); ++i)  // interfaces inherit from interfaces
      for (Node general : Generals(order[i]))
        if (seen.insert(Key(general)).second) order.push_back(general);
    for (Node classifier : order) add(classifier);
  }

  // A classifier's own operations and its generals, read once each (inheritance chains ask the
  // same classifiers again and again).
  const std::vector<Node>& OwnOperations(Node classifier) {
    // try_emplace inserts an empty list on the first question, so a classifier without operations
    // is also read just once. The returned reference stays valid when other classifiers are added,
    // because an unordered_map does not move its elements when it grows.
    auto [it, inserted] = ownOperations_.try_emplace(Key(classifier));
    if (inserted) it->second = Children(classifier, "ownedOperation");
    return it->second;
  }

  const std::vector<Node>& Generals(Node classifier) {
    auto [it, inserted] = generals_.try_emplace(Key(classifier));
    if (!inserted) return it->second;
    std::vector<Node> generals;
    // A general outside the loaded files cannot be followed, so it is left out here; Values has
    // noted it, and thanks to the cache this happens once per classifier.
    for (Node generalization : Children(classifier, "generalization"))
      for (const XmiRef& general : Values(generalization, "general"))
        if (general.Resolved()) generals.push_back(general.target);
    return generals_[Key(classifier)] = std::move(generals);
  }

  void FillOperation(Node node, ElementIndex index) {
    graph_.TouchList(index, ListKind::Parameters);
    // The return value is written as an ownedParameter too, so it stands in this list;
    // FillParameter tells it apart by its direction.
    for (Node parameter : Children(node, "ownedParameter"))
      graph_.AppendItem(index, ListKind::Parameters, Element(parameter));
  }

  void FillParameter(Node node, ElementIndex index) {
    // The reference into the graph is held to the end of the method. Nothing called meanwhile
    // presents an element, and that should stay so, since adding elements could move the data it
    // refers to.
    ElementData& data = graph_.Data(index);
    const std::string direction = node.attribute("direction").value();
    // A missing direction, "in" or an unknown word leaves the kind at its initial value.
    if (direction == "inout") data.parameterKind = 1;
    else if (direction == "out") data.parameterKind = 2;
    else if (direction == "return") data.parameterKind = 3;
    data.typeName = TypeNameOf(node);
  }

  std::string TypeNameOf(Node typed) {
    // An untyped element gives an empty name, while a type that is written but cannot be named
    // gives "?", so the two cases can be told apart in the result.
    const XmiRef type = Value(typed, "type");
    if (type.Resolved()) return doc_.Name(type.target);
    if (!type.libraryType.empty()) return type.libraryType;
    if (type.raw.empty()) return {};
    // EA's built-in types ("EAJava_int") when its extension does not list them.
    if (type.raw.substr(0, 2) == "EA" && type.raw.find('_') != std::string::npos &&
        type.raw.find('#') == std::string::npos)
      return type.raw.substr(type.raw.find('_') + 1);
    return "?";
  }

  // --- References ---------------------------------------------------------------------------
  // Reads a single-valued reference and records it when it is written but names nothing.
  XmiRef Value(Node owner, std::string_view property) {
    XmiRef ref = doc_.Value(owner, property);
    // A property that is not written has an empty raw text and is no cause for a note, and neither
    // is a library type. The reference is returned in either case, so callers can still show its
    // raw text. Where the same link is read a second time, doc_.Value is used to keep from noting
    // it again.
    if (!ref.Resolved() && !ref.raw.empty() && ref.libraryType.empty()) {
      doc_.Note("reference unresolved", doc_.GraphId(owner),
                "the " + std::string(property) + " " + Quote(ref.raw) + " of " +
                    Quote(doc_.Name(owner)) + " names no element of the loaded files");
    }
    return ref;
  }

  // Reads a reference property and records the values that are written but name nothing.
  std::vector<XmiRef> Values(Node owner, std::string_view property) {
    std::vector<XmiRef> values = doc_.Values(owner, property);
    for (const XmiRef& ref : values)
      if (!ref.Resolved() && !ref.raw.empty() && ref.libraryType.empty())
        doc_.Note("reference unresolved", doc_.GraphId(owner),
                  "the " + std::string(property) + " " + Quote(ref.raw) + " of " +
                      Quote(doc_.Name(owner)) + " names no element of the loaded files");
    return values;
  }

  // The classifier a lifeline, partition, role or typed element stands for: follows
  // ConnectableElement -> type and InstanceSpecification -> classifier.
  Node FinalTarget(Node start) {
    // A lifeline's role typed by class C takes two rounds: the role leads to C, and C is returned
    // as a classifier. The limit of eight rounds ends chains that run in a circle.
    Node node = start;
    for (int hop = 0; hop < 8 && node; ++hop) {
      const std::string type = Type(node);
      if (IsUml2Classifier(type)) return node;
      if (type == "InstanceSpecification") {
        const XmiRef classifier = Value(node, "classifier");
        // An instance without a known classifier stands for itself, but a typed element without a
        // known type gives a null node. ParticipantRef treats the two differently.
        if (!classifier.Resolved()) return node;
        node = classifier.target;
        continue;
      }
      if (type == "Property" || type == "Port" || type == "Parameter" || type == "Variable" ||
          type == "ExtensionEnd" || type == "ActivityParameterNode" || type == "Pin" ||
          EndsWith(type, "Pin") || type == "ConnectableElement") {
        const XmiRef typeRef = Value(node, "type");
        if (!typeRef.Resolved()) return {};
        node = typeRef.target;
        continue;
      }
      // Anything that is neither a classifier nor leads to one is returned as it is; callers must
      // check the type of the result.
      return node;
    }
    return node;
  }

  // Role.Base / Lane.Subject of element, whose first link is given (represents, type).
  RefData ParticipantRef(Node element, const XmiRef& link) {
    // The kind tells how far the link led: 1 for a classifier in the main file, 3 for one in
    // another file, 2 for an element that is no classifier. With an unresolved link or an untyped
    // role it keeps its initial value, and the text is the best label there is.
    RefData ref;
    std::string label = doc_.Name(element);
    if (!link.Resolved()) {
      // The element's own name is preferred to the raw reference, which is often just an id. The
      // raw text is still kept as target id.
      ref.text = label.empty() ? link.raw : label;
      ref.targetId = link.raw;
      return ref;
    }
    // An unnamed lifeline takes the name of the role it represents. The label is used only if that
    // role has no known type; otherwise the name of the type is shown.
    if (label.empty()) label = doc_.Name(link.target);
    const Node final = FinalTarget(link.target);
    if (!final) {
      ref.text = label;
      return ref;
    }
    // The id is read from the graph element and not from the document, because UniqueId may have
    // given it a suffix. Asking for it also presents the target, even if no list ever mentions it.
    ref.targetId = graph_.Data(Element(final)).id;
    if (!IsUml2Classifier(Type(final))) {
      ref.kind = 2;
      ref.text = doc_.Name(final);
      return ref;
    }
    ref.kind = doc_.InMainFile(final) ? 1 : 3;
    ref.text = doc_.Name(final);
    return ref;
  }

  // Goes through Value, so an operation that names nothing is noted.
  XmiRef OperationOf(Node action) { return Value(action, "operation"); }

  // CallAction.Operation for a call whose operation link is given; label names the call.
  RefData CallRef(Node, const XmiRef& operation, const std::string& label) {
    // Uses the same kinds as ParticipantRef: 1 and 3 for an operation in the main or another file,
    // 2 for a target of another type. An unresolved call keeps the call's label, or the raw link
    // if it has none.
    RefData ref;
    if (!operation.Resolved()) {
      ref.text = label.empty() ? operation.raw : label;
      ref.targetId = operation.raw;
      return ref;
    }
    ref.text = doc_.Name(operation.target);
    ref.targetId = graph_.Data(Element(operation.target)).id;
    if (Type(operation.target) != "Operation") {
      ref.kind = 2;
      return ref;
    }
    ref.kind = doc_.InMainFile(operation.target) ? 1 : 3;
    return ref;
  }

  // --- Behaviours -----------------------------------------------------------------------------
  void FillOwnedBehaviours(Node node, ElementIndex index) {
    graph_.TouchList(index, ListKind::Behaviours);
    for (Node behaviour : Children(node, "ownedBehavior"))
      graph_.AppendItem(index, ListKind::Behaviours, Element(behaviour));
  }

  // Owned behaviours; collaborations inside the use case, then those its collaboration uses
  // are typed by; then the clients of realizations and dependencies whose supplier it is; then
  // interactions their interaction uses refer to, transitively.
  void FillUseCaseBehaviours(Node useCase, ElementIndex index) {
    // Candidates are gathered in found in the order described and presented only at the end. The
    // first way in which a behaviour is reached fixes its place, as seen drops it later.
    graph_.TouchList(index, ListKind::Behaviours);
    std::vector<Node> found;
    std::unordered_set<const void*> seen;
    auto add = [&](Node behaviour) {
      if (behaviour && seen.insert(Key(behaviour)).second) found.push_back(behaviour);
    };
    // UML 2.0 exporters (VP) write owned behaviours as ownedMember.
    for (Node behaviour : Children(useCase, [](const std::string& p) { return p == "ownedBehavior" || p == "ownedMember"; }))
      if (XmiDocument::LocalName(behaviour) == "ownedBehavior" || IsUml2Behavior(Type(behaviour))) add(behaviour);
    // This is usually one of the owned behaviours already found, in which case add ignores it.
    const XmiRef classifierBehaviour = Value(useCase, "classifierBehavior");
    if (classifierBehaviour.Resolved()) add(classifierBehaviour.target);
    // Walks all children and not those of certain properties, so a collaboration counts whatever
    // property it is written under.
    for (Node child : useCase.children())
      if (child.type() == pugi::node_element && !doc_.IsReference(child) && Type(child) == "Collaboration")
        add(child);
    for (Node use : Children(useCase, "collaborationUse")) {
      const XmiRef type = Value(use, "type");
      if (type.Resolved() && Type(type.target) == "Collaboration") add(type.target);
    }
    // The clients may be of any type, such as a class that depends on the use case; only
    // collaborations and behaviours are taken.
    if (auto it = clientsOf_.find(Key(useCase)); it != clientsOf_.end())
      for (Node client : it->second) {
        const std::string type = Type(client);
        if (type == "Collaboration" || IsUml2Behavior(type)) add(client);
      }
    // add appends to found during this loop, so interactions referred to by a referred interaction
    // are reached in turn. The index stays usable when the vector moves, and seen ends circular
    // references.
    for (std::size_t i = 0; i < found.size(); ++i)
      if (Type(found[i]) == "Interaction")
        for (Node referred : ReferredInteractions(found[i])) add(referred);
    for (Node behaviour : found) graph_.AppendItem(index, ListKind::Behaviours, Element(behaviour));
  }

  std::vector<Node> ReferredInteractions(Node interaction) {
    std::vector<Node> out;
    std::vector<Node> stack{interaction};
    while (!stack.empty()) {
      const Node node = stack.back();
      stack.pop_back();
      // Searches combined fragments by way of their operands, so a use deep inside one is found.
      // It does not enter the interaction referred to; the caller's loop does that.
      if (node != interaction && Type(node) == "InteractionUse") {
        const XmiRef referred = Value(node, "refersTo");
        if (referred.Resolved() && Type(referred.target) == "Interaction") out.push_back(referred.target);
      }
      for (Node child : Children(node, [](const std::string& p) { return p == "fragment" || p == "operand"; }))
        stack.push_back(child);
    }
    return out;
  }

  void FillLifeline(Node lifeline, ElementIndex index) {
    // Subject and Base get the same value because a lifeline can serve as a lane of its
    // interaction and as a role of the enclosing collaboration. The link is read once, so it is
    // noted at most once.
    const RefData ref = ParticipantRef(lifeline, Value(lifeline, "represents"));
    graph_.SetRef(index, RefKind::Subject, ref);
    graph_.SetRef(index, RefKind::Base, ref);
  }

  // The action a message stands for, as a facade (or VP's nested action); records the called
  // operation in calls.
  ElementIndex MessageAction(Node message, std::vector<Node>& calls) {
    const XmiRef signature = doc_.Value(message, "signature");
    // The file wrote an action inside the message. That element is presented itself, so no facade
    // is needed, and Fill sets the rest of it when its turn comes.
    if (signature.contained) {
      const ElementIndex action = Element(signature.target);
      graph_.SetAction(action, action);  // it is the message's step
      if (Type(signature.target) == "CallOperationAction") {
        const XmiRef operation = OperationOf(signature.target);
        if (operation.Resolved() && Type(operation.target) == "Operation") calls.push_back(operation.target);
      }
      return action;
    }
    if (!signature.Resolved() && !signature.raw.empty() && signature.libraryType.empty())
      Value(message, "signature");  // records it
    const std::string sort = message.attribute("messageSort").value();
    XmiRef operation;
    std::string metaclass;
    if (signature.Resolved()) {
      const std::string type = Type(signature.target);
      // A signature that resolves to an operation, signal or reception settles the metaclass, and
      // messageSort then only separates a reply from a call. For other targets the metaclass stays
      // empty and is chosen from messageSort below.
      if (type == "Operation") {
        operation = signature;
        metaclass = sort == "reply" ? "ReturnAction" : "CallAction";
      } else if (type == "Signal" || type == "Reception") {
        metaclass = "SendAction";
      } else {
        operation = signature;
      }
    } else if (auto it = eaOperationOf_.find(Key(message)); it != eaOperationOf_.end()) {
      operation = doc_.Resolve(message, it->second);
      // If the stored id leads nowhere either, the unresolved signature is put back, so that
      // CallRef can still show its raw text.
      if (!operation.Resolved()) operation = signature;
    } else {
      operation = signature;
    }
    // A message with a missing or unfamiliar sort counts as a call. For example, "pay()" with
    // neither signature nor sort becomes a CallAction whose Call has the text "pay()", and nothing
    // is added to calls.
    if (metaclass.empty()) {
      if (sort == "asynchSignal") metaclass = "SendAction";
      else if (sort == "createMessage") metaclass = "CreateAction";
      else if (sort == "deleteMessage") metaclass = "DestroyAction";
      else if (sort == "reply") metaclass = "ReturnAction";
      else metaclass = "CallAction";
    }
    const std::string name = doc_.Name(message);
    const ElementIndex action =
        Facade(metaclass, doc_.FacadeId(message, "action"), name, QualifiedName(message));
    // As a facade is never filled from the queue, it is made its own step and action here, just as
    // Fill does for actions with a node.
    graph_.AppendItem(action, ListKind::Steps, action);
    graph_.SetAction(action, action);
    if (metaclass == "CallAction") {
      RefData ref = CallRef(message, operation, name);
      // Only calls that reached a real operation are recorded, since participants are inferred
      // from the owners of these. The kind must be read before ref is moved away in the next
      // statement.
      if (ref.kind == 1 || ref.kind == 3) calls.push_back(operation.target);
      graph_.SetRef(action, RefKind::Call, std::move(ref));
    }
    return action;
  }

  void FillInteraction(Node interaction, ElementIndex index) {
    graph_.TouchList(index, ListKind::Lanes);
    graph_.TouchList(index, ListKind::Nodes);
    graph_.TouchList(index, ListKind::Messages);
    bool resolved = false;
    for (Node lifeline : Children(interaction, "lifeline")) {
      // A lane always answers Subject, whatever type the file gives the element.
      const ElementIndex lane = Element(lifeline);
      // Read without a note, because FillLifeline reads the same link again when the queue reaches
      // the lifeline and notes it then.
      const RefData ref = ParticipantRef(lifeline, doc_.Value(lifeline, "represents"));
      resolved |= Counts(ref);
      graph_.SetRef(lane, RefKind::Subject, ref);
      graph_.SetRef(lane, RefKind::Base, ref);
      graph_.AppendItem(index, ListKind::Lanes, lane);
    }
    std::vector<Node> calls;
    for (Node message : Children(interaction, "message")) {
      // A message stands in Nodes and in Messages as one element, and the action it stands for is
      // its only step. The action is made here and not in Fill, since calls has to be complete
      // before participants are inferred.
      const ElementIndex item = Element(message);
      const ElementIndex action = MessageAction(message, calls);
      graph_.AppendItem(item, ListKind::Steps, action);
      graph_.SetAction(item, action);
      graph_.AppendItem(index, ListKind::Nodes, item);
      graph_.AppendItem(index, ListKind::Messages, item);
    }
    // One lane with a known classifier is enough to trust the lanes as drawn; inferred lanes would
    // otherwise repeat participants already shown.
    if (!resolved) InferParticipants(interaction, index, calls, ListKind::Lanes, RefKind::Subject);
  }

  // The kinds that mean a resolved classifier, in the main file or another. Kind 2, an element
  // that is no classifier, does not count as a participant.
  static bool Counts(const RefData& ref) { return ref.kind == 1 || ref.kind == 3; }

  // A behaviour none of whose lanes (or roles) names a participant takes as participants the
  // classifiers owning the operations it calls, in order of first call.
  void InferParticipants(Node behaviour, ElementIndex index, const std::vector<Node>& calls,
                         ListKind list, RefKind refKind) {
    std::unordered_set<const void*> owners;
    int n = 0;
    for (Node operation : calls) {
      const Node owner = doc_.OwnerOf(operation);
      // The insert comes last, so only classifiers are remembered. Calls to A.x, B.y and A.z yield
      // two lanes: A as "lane1" and B as "lane2".
      if (!owner || !IsUml2Classifier(Type(owner)) || !owners.insert(Key(owner)).second) continue;
      const ElementIndex target = Element(owner);
      RefData ref;
      ref.kind = doc_.InMainFile(owner) ? 1 : 3;
      ref.text = doc_.Name(owner);
      ref.targetId = graph_.Data(target).id;
      // The counter rises only for accepted owners, so the facade ids of one behaviour are
      // numbered without gaps and stay distinct.
      const ElementIndex lane = Facade("Lane", doc_.FacadeId(behaviour, "lane" + std::to_string(++n)),
                                       ref.text, QualifiedName(behaviour));
      // The caller chooses the reference: lanes are asked for their Subject, a collaboration's
      // roles for their Base.
      graph_.SetRef(lane, refKind, std::move(ref));
      graph_.AppendItem(index, list, lane);
    }
  }

  void FillCollaboration(Node collaboration, ElementIndex index) {
    graph_.TouchList(index, ListKind::Roles);
    graph_.TouchList(index, ListKind::Interactions);
    std::unordered_set<const void*> listed;
    bool resolved = false;
    auto addRole = [&](Node role, const XmiRef& link) {
      // A role can be listed by reference and also be an owned attribute; the first mention fixes
      // its place.
      if (!listed.insert(Key(role)).second) return;
      const ElementIndex item = Element(role);
      RefData ref = ParticipantRef(role, link);
      resolved |= Counts(ref);
      graph_.SetRef(item, RefKind::Base, std::move(ref));
      graph_.AppendItem(index, ListKind::Roles, item);
    };
    // Roles named by reference come first, then the owned attributes, then lifelines that
    // represent neither.
    for (const XmiRef& role : Values(collaboration, "collaborationRole"))
      if (role.Resolved()) addRole(role.target, doc_.Value(role.target, "type"));
    for (Node property : Children(collaboration, "ownedAttribute"))
      addRole(property, doc_.Value(property, "type"));
    std::vector<Node> interactions;
    for (Node behaviour : Children(collaboration, "ownedBehavior"))
      if (Type(behaviour) == "Interaction") interactions.push_back(behaviour);
    for (Node interaction : interactions) {
      graph_.AppendItem(index, ListKind::Interactions, Element(interaction));
      for (Node lifeline : Children(interaction, "lifeline")) {
        const XmiRef represents = doc_.Value(lifeline, "represents");
        // Such a lifeline only shows a role that is already in the list. Any other lifeline is
        // taken as a role itself, including one whose link is missing or unresolved.
        if (represents.Resolved() && listed.count(Key(represents.target))) continue;
        addRole(lifeline, represents);
      }
    }
    if (resolved) return;
    std::vector<Node> calls;
    // Gathers the called operations anew instead of calling MessageAction, which makes a facade
    // each time. FillInteraction makes those facades when the interactions are filled, and doing
    // it here too would give every message a second one.
    for (Node interaction : interactions)
      for (Node message : Children(interaction, "message")) {
        const XmiRef signature = doc_.Value(message, "signature");
        XmiRef operation = signature;
        if (signature.contained && Type(signature.target) == "CallOperationAction")
          operation = doc_.Value(signature.target, "operation");
        else if (!signature.Resolved())
          if (auto it = eaOperationOf_.find(Key(message)); it != eaOperationOf_.end())
            operation = doc_.Resolve(message, it->second);
        if (operation.Resolved() && Type(operation.target) == "Operation" &&
            message.attribute("messageSort").value() != std::string_view("reply"))
          calls.push_back(operation.target);
      }
    InferParticipants(collaboration, index, calls, ListKind::Roles, RefKind::Base);
  }

  // Partitions in pre-order (subpartitions under their partition), then those only listed.
  void FillActivity(Node activity, ElementIndex index) {
    graph_.TouchList(index, ListKind::Lanes);
    graph_.TouchList(index, ListKind::Nodes);
    std::unordered_set<const void*> listed;
    bool resolved = false;
    auto addLane = [&](Node partition) {
      if (!listed.insert(Key(partition)).second) return;
      const ElementIndex lane = Element(partition);
      // Read without a note, since Fill notes an unresolved link when it reaches the partition.
      RefData ref = ParticipantRef(partition, doc_.Value(partition, "represents"));
      resolved |= Counts(ref);
      graph_.SetRef(lane, RefKind::Subject, std::move(ref));
      graph_.AppendItem(index, ListKind::Lanes, lane);
    };
    std::vector<Node> stack;
    // The property names differ by level, hence the flag. Groups can be of other kinds as well,
    // such as interruptible regions, so only children of type ActivityPartition are followed.
    auto pushChildren = [&](Node node, bool top) {
      std::vector<Node> next = Children(node, [&](const std::string& p) {
        return top ? (p == "group" || p == "ownedGroup" || p == "partition")
                   : (p == "subpartition" || p == "subPartition" || p == "subgroup");
      });
      for (auto it = next.rbegin(); it != next.rend(); ++it)
        if (Type(*it) == "ActivityPartition") stack.push_back(*it);
    };
    pushChildren(activity, true);
    while (!stack.empty()) {
      const Node partition = stack.back();
      stack.pop_back();
      addLane(partition);
      pushChildren(partition, false);
    }
    // Adds partitions that the activity names by reference and that the walk did not meet; listed
    // drops the others.
    for (const XmiRef& partition : Values(activity, "partition"))
      if (partition.Resolved() && Type(partition.target) == "ActivityPartition") addLane(partition.target);

    std::vector<Node> calls;
    for (Node node : ActivityNodes(activity)) {
      graph_.AppendItem(index, ListKind::Nodes, Element(node));
      if (Type(node) != "CallOperationAction") continue;
      // The action notes an unresolved operation when it is filled, so this reading adds no note.
      const XmiRef operation = doc_.Value(node, "operation");
      if (operation.Resolved() && Type(operation.target) == "Operation") calls.push_back(operation.target);
    }
    if (!resolved) InferParticipants(activity, index, calls, ListKind::Lanes, RefKind::Subject);
  }

  // The nodes of an activity in pre-order, descending into structured nodes, then nodes only
  // listed by reference.
  std::vector<Node> ActivityNodes(Node activity) {
    std::vector<Node> out;
    std::unordered_set<const void*> listed;
    std::vector<Node> stack;
    auto pushChildren = [&](Node node) {
      std::vector<Node> next = Children(node, IsNodeProperty);
      for (auto it = next.rbegin(); it != next.rend(); ++it) stack.push_back(*it);
    };
    pushChildren(activity);
    while (!stack.empty()) {
      const Node node = stack.back();
      stack.pop_back();
      // Each node is listed once, at its first place in the walk.
      if (!listed.insert(Key(node)).second) continue;
      out.push_back(node);
      if (IsStructuredNode(Type(node))) pushChildren(node);
    }
    for (const XmiRef& node : Values(activity, "node"))
      if (node.Resolved() && !node.contained && listed.insert(Key(node.target)).second)
        out.push_back(node.target);
    return out;
  }

  // States in pre-order; a state's steps are the actions of its entry, do and exit behaviours,
  // then those of the effects of the transitions leaving it.
  void FillStateMachine(Node machine, ElementIndex index) {
    graph_.TouchList(index, ListKind::Lanes);
    graph_.TouchList(index, ListKind::Nodes);
    // Transitions are grouped by the state they leave. A transition may be written in another
    // region than its source state, so all regions are walked before any state gets its steps.
    std::unordered_map<const void*, std::vector<Node>> leaving;
    std::vector<Node> states;
    std::vector<Node> stack{machine};
    while (!stack.empty()) {
      const Node node = stack.back();
      stack.pop_back();
      if (node != machine) states.push_back(node);
      std::vector<Node> regions = Children(node, "region");
      std::vector<Node> next;
      for (Node region : regions) {
        for (Node transition : Children(region, "transition")) {
          const XmiRef source = doc_.Value(transition, "source");
          if (source.Resolved()) leaving[Key(source.target)].push_back(transition);
        }
        // Vertices of all regions of a state go into one list, which puts the states of parallel
        // regions one after the other, each followed by the states nested in it.
        for (Node vertex : Children(region, "subvertex")) next.push_back(vertex);
      }
      for (auto it = next.rbegin(); it != next.rend(); ++it) stack.push_back(*it);
    }
    std::vector<Node> calls;
    for (Node state : states) {
      const ElementIndex item = Element(state);
      graph_.AppendItem(index, ListKind::Nodes, item);
      graph_.TouchList(item, ListKind::Steps);
      std::vector<Node> behaviours;
      // The order of these names is the order of the steps. Effects of leaving transitions are
      // added after them, in the order in which the transitions were met.
      for (const char* property : {"entry", "doActivity", "exit"}) {
        const XmiRef behaviour = doc_.Value(state, property);
        if (behaviour.Resolved()) behaviours.push_back(behaviour.target);
      }
      if (auto it = leaving.find(Key(state)); it != leaving.end())
        for (Node transition : it->second) {
          const XmiRef effect = doc_.Value(transition, "effect");
          if (effect.Resolved()) behaviours.push_back(effect.target);
        }
      for (Node behaviour : behaviours) {
        // Only an activity has nodes to take actions from; a behaviour of another type adds no
        // steps.
        if (Type(behaviour) != "Activity") continue;
        for (Node node : ActivityNodes(behaviour)) {
          const std::string type = Type(node);
          if (!IsAction(type)) continue;
          graph_.AppendItem(item, ListKind::Steps, Element(node));
          if (type != "CallOperationAction") continue;
          const XmiRef operation = doc_.Value(node, "operation");
          if (operation.Resolved() && Type(operation.target) == "Operation") calls.push_back(operation.target);
        }
      }
    }
    // There is no test for resolved lanes as in the other behaviours, because nothing above gives
    // a state machine lanes; the calls are their only source.
    InferParticipants(machine, index, calls, ListKind::Lanes, RefKind::Subject);
  }

  // The document must outlive the mapper: the nodes and keys in the containers below point into
  // its tree.
  XmiDocument& doc_;
  ModelGraph graph_;
  // Holds every presented node, but no facades, as those have no node to serve as key.
  std::unordered_map<const void*, ElementIndex> indexOf_;
  std::unordered_set<std::string> usedIds_;
  // Element adds a node only when it makes its graph element, so each one is filled exactly once.
  std::deque<std::pair<Node, ElementIndex>> pending_;
  std::unordered_set<const void*> subsystems_;
  // Keyed by supplier, so a use case can find what realises or depends on it.
  std::unordered_map<const void*, std::vector<Node>> clientsOf_;
  std::unordered_map<const void*, std::vector<Node>> realizedBy_;  // classifier -> interfaces
  std::unordered_map<const void*, std::vector<Node>> ownOperations_;
  std::unordered_map<const void*, std::vector<Node>> generals_;
  // Keyed by message, with the operation's id still to be resolved as value.
  std::unordered_map<const void*, std::string> eaOperationOf_;
  std::unordered_set<std::string> unknownTypes_;
  std::unordered_map<const void*, std::string> qualifiedNames_;
  bool syntheticRoot_ = false;
  // Stays empty unless MapRoot had to make a root of its own.
  std::string rootName_;
};

}  // namespace

// The mapper lives just for this call; the graph has been moved out of it before it is destroyed.
ModelGraph MapUml2(XmiDocument& doc) { return Uml2Mapper(doc).Map(); }

}  // namespace model_tool
