/*
 * Answers four yes-or-no questions about a UML type name: whether it is a known metaclass, an
 * abstract one, a classifier or a behavior. Four constant tables hold the names; the first
 * question put to a table copies it into a bucketed set that then lasts for the rest of the run.
 * Each public function fetches its set through an accessor and looks the name up there, and the
 * behavior test also filters the result. Matching is exact and case-sensitive, so "Class" is found
 * while "class" or "uml:Class" is not. The sets are not modified once built, so the functions can
 * be called in any order.
 */
#include "model_tool/formats/xmi/uml2_metaclasses.h"

#include <array>
#include <string_view>
#include <vector>

namespace model_tool {

namespace {

// Two entries, Collaboration and UseCase, are filtered out again by IsUml2Behavior, so being
// listed here is not enough to count as a behavior. Behavior itself is listed although it is
// abstract: IsUml2Behavior accepts it, while IsUml2Metaclass and IsUml2Classifier do not.
constexpr std::string_view kBehaviors[] = {"Activity",       "FunctionBehavior",     "Interaction",
                                           "OpaqueBehavior", "ProtocolStateMachine", "StateMachine",
                                           "Behavior",       "Collaboration",        "UseCase"};

// The concrete behaviors at the end are repeated from kBehaviors because the tables are
// independent: a new kind of behavior that is also a classifier has to be added to both, and to
// kMetaclasses as well. AssociationClass is listed but plain Association is not, so
// IsUml2Classifier answers false for the latter.
constexpr std::string_view kClassifiers[] = {"Actor",
                                             "Artifact",
                                             "AssociationClass",
                                             "Class",
                                             "Collaboration",
                                             "Component",
                                             "DataType",
                                             "DeploymentSpecification",
                                             "Device",
                                             "Enumeration",
                                             "ExecutionEnvironment",
                                             "InformationItem",
                                             "Interface",
                                             "Node",
                                             "PrimitiveType",
                                             "Signal",
                                             "Stereotype",
                                             "UseCase",
                                             "Activity",
                                             "FunctionBehavior",
                                             "Interaction",
                                             "OpaqueBehavior",
                                             "ProtocolStateMachine",
                                             "StateMachine"};

// The concrete metaclasses of UML 2.5 (and a few abstract ones tools write anyway).
constexpr std::string_view kMetaclasses[] = {
    "Abstraction", "AcceptCallAction", "AcceptEventAction", "ActionExecutionSpecification",
    "ActionInputPin", "Activity", "ActivityFinalNode", "ActivityParameterNode", "ActivityPartition",
    "Actor", "AddStructuralFeatureValueAction", "AddVariableValueAction", "AnyReceiveEvent",
    "Artifact", "Association", "AssociationClass", "BehaviorExecutionSpecification",
    "BroadcastSignalAction", "CallBehaviorAction", "CallEvent", "CallOperationAction",
    "CentralBufferNode", "ChangeEvent", "Class", "ClassifierTemplateParameter", "Clause",
    "ClearAssociationAction", "ClearStructuralFeatureAction", "ClearVariableAction",
    "Collaboration", "CollaborationUse", "CombinedFragment", "Comment", "CommunicationPath",
    "Component", "ComponentRealization", "ConditionalNode", "ConnectableElementTemplateParameter",
    "ConnectionPointReference", "Connector", "ConnectorEnd", "ConsiderIgnoreFragment", "Constraint",
    "Continuation", "ControlFlow", "CreateLinkAction", "CreateLinkObjectAction",
    "CreateObjectAction", "DataStoreNode", "DataType", "DecisionNode", "Dependency", "Deployment",
    "DeploymentSpecification", "DestroyLinkAction", "DestroyObjectAction",
    "DestructionOccurrenceSpecification", "Device", "Duration", "DurationConstraint",
    "DurationInterval", "DurationObservation", "ElementImport", "Enumeration", "EnumerationLiteral",
    "ExceptionHandler", "ExecutionEnvironment", "ExecutionOccurrenceSpecification", "ExpansionNode",
    "ExpansionRegion", "Expression", "Extend", "Extension", "ExtensionEnd", "ExtensionPoint",
    "FinalState", "FlowFinalNode", "ForkNode", "FunctionBehavior", "Gate", "GeneralOrdering",
    "Generalization", "GeneralizationSet", "Image", "Include", "InformationFlow", "InformationItem",
    "InitialNode", "InputPin", "InstanceSpecification", "InstanceValue", "Interaction",
    "InteractionConstraint", "InteractionOperand", "InteractionUse", "Interface",
    "InterfaceRealization", "InterruptibleActivityRegion", "Interval", "IntervalConstraint",
    "JoinNode", "Lifeline", "LinkEndCreationData", "LinkEndData", "LinkEndDestructionData",
    "LiteralBoolean", "LiteralInteger", "LiteralNull", "LiteralReal", "LiteralString",
    "LiteralUnlimitedNatural", "LoopNode", "Manifestation", "MergeNode", "Message",
    "MessageOccurrenceSpecification", "Model", "Node", "ObjectFlow", "OccurrenceSpecification",
    "OpaqueAction", "OpaqueBehavior", "OpaqueExpression", "Operation", "OperationTemplateParameter",
    "OutputPin", "Package", "PackageImport", "PackageMerge", "Parameter", "ParameterSet",
    "PartDecomposition", "Port", "PrimitiveType", "Profile", "ProfileApplication", "Property",
    "ProtocolConformance", "ProtocolStateMachine", "ProtocolTransition", "Pseudostate",
    "QualifierValue", "RaiseExceptionAction", "ReadExtentAction", "ReadIsClassifiedObjectAction",
    "ReadLinkAction", "ReadLinkObjectEndAction", "ReadLinkObjectEndQualifierAction",
    "ReadSelfAction", "ReadStructuralFeatureAction", "ReadVariableAction", "Realization",
    "Reception", "ReclassifyObjectAction", "RedefinableTemplateSignature", "ReduceAction", "Region",
    "RemoveStructuralFeatureValueAction", "RemoveVariableValueAction", "ReplyAction",
    "SendObjectAction", "SendSignalAction", "SequenceNode", "Signal", "SignalEvent", "Slot",
    "StartClassifierBehaviorAction", "StartObjectBehaviorAction", "State", "StateInvariant",
    "StateMachine", "Stereotype", "StringExpression", "StructuredActivityNode", "Substitution",
    "TemplateBinding", "TemplateParameter", "TemplateParameterSubstitution", "TemplateSignature",
    "TestIdentityAction", "TimeConstraint", "TimeEvent", "TimeExpression", "TimeInterval",
    "TimeObservation", "Transition", "Trigger", "UnmarshallAction", "Usage", "UseCase", "ValuePin",
    "ValueSpecificationAction", "Variable",
    // UML 2.0-2.4 names still written by older tools
    "ExecutionEvent", "SendOperationEvent", "ReceiveOperationEvent", "SendSignalEvent",
    "ReceiveSignalEvent", "CreationEvent", "DestructionEvent"};

// Shares no name with kMetaclasses, so a name is reported as concrete or as abstract but not as
// both. Code that wants to accept either has to ask both questions; "Classifier", for instance, is
// found only here.
constexpr std::string_view kAbstractMetaclasses[] = {"Action",
                                                     "ActivityEdge",
                                                     "ActivityGroup",
                                                     "ActivityNode",
                                                     "Behavior",
                                                     "BehavioralFeature",
                                                     "BehavioredClassifier",
                                                     "CallAction",
                                                     "Classifier",
                                                     "ConnectableElement",
                                                     "ControlNode",
                                                     "DeployedArtifact",
                                                     "DeploymentTarget",
                                                     "DirectedRelationship",
                                                     "Element",
                                                     "EncapsulatedClassifier",
                                                     "Event",
                                                     "ExecutableNode",
                                                     "ExecutionSpecification",
                                                     "Feature",
                                                     "FinalNode",
                                                     "InteractionFragment",
                                                     "InvocationAction",
                                                     "LinkAction",
                                                     "LiteralSpecification",
                                                     "MessageEnd",
                                                     "MessageEvent",
                                                     "MultiplicityElement",
                                                     "NamedElement",
                                                     "Namespace",
                                                     "ObjectNode",
                                                     "Observation",
                                                     "PackageableElement",
                                                     "ParameterableElement",
                                                     "Pin",
                                                     "RedefinableElement",
                                                     "Relationship",
                                                     "StructuralFeature",
                                                     "StructuralFeatureAction",
                                                     "StructuredClassifier",
                                                     "TemplateableElement",
                                                     "Type",
                                                     "TypedElement",
                                                     "ValueSpecification",
                                                     "VariableAction",
                                                     "Vertex",
                                                     "WriteLinkAction",
                                                     "WriteStructuralFeatureAction",
                                                     "WriteVariableAction"};

// Asked for nearly every element of a model: a set, built once, answers at once. The names are
// fixed, so they are spread over buckets by their length and ends, which costs less to compute
// than a hash of the whole name; a bucket holds one name or a few.
template <std::size_t N>
class NameSet {
 public:
  // Taking the array by reference lets the compiler deduce N from the table, so adding a name
  // needs no count to be updated. The buckets store views, not copies of the text, so the
  // characters must outlive the set; the string literals in the tables do.
  explicit NameSet(const std::string_view (&names)[N]) {
    for (std::string_view name : names) buckets_[Bucket(name)].push_back(name);
  }
  // Searches the single bucket the name falls in. The full comparison is essential because unlike
  // names can share a bucket: "Part" and "Port" have the same length and ends and both give 800,
  // yet only "Port" is a metaclass, so "Part" is compared and rejected.
  bool Contains(std::string_view name) const {
    for (std::string_view known : buckets_[Bucket(name)])
      if (known == name) return true;
    return false;
  }

 private:
  // Must stay above zero, as it is the divisor in Bucket and the size of the array. Another value
  // changes how evenly the names spread, not what Contains answers.
  static constexpr std::size_t kBuckets = 1024;
  static std::size_t Bucket(std::string_view name) {
    // front() and back() are undefined on an empty view, so the empty name goes to bucket 0
    // without reading a character. No table lists an empty name, so Contains then answers false.
    if (name.empty()) return 0;
    // Worked example: "SendObjectAction" and "SendSignalAction" both have 16 characters, start
    // with S and end with n, giving 496 + 581 + 110 = 1187, and 1187 % 1024 = 163, so they share
    // bucket 163. The casts give bytes above 127 the same value whether char is signed or not, and
    // the remainder keeps the index inside the array for a name of any length.
    return (name.size() * 31 + static_cast<unsigned char>(name.front()) * 7 +
            static_cast<unsigned char>(name.back())) %
           kBuckets;
  }
  // Filled only by the constructor, using the same Bucket function that Contains uses; a change to
  // the formula therefore affects storing and searching alike. Empty buckets are normal and simply
  // end the search at once.
  std::array<std::vector<std::string_view>, kBuckets> buckets_;
};

// The local static is built on the first call, and the language guarantees that this happens once
// even when several threads arrive together. Later calls only read it, so no lock is needed. The
// return type is deduced because N, and with it the set's type, depends on the size of the table.
const auto& Metaclasses() {
  static const NameSet set(kMetaclasses);
  return set;
}
const auto& AbstractMetaclasses() {
  static const NameSet set(kAbstractMetaclasses);
  return set;
}
const auto& Classifiers() {
  static const NameSet set(kClassifiers);
  return set;
}
// Holds the unfiltered table, including Collaboration and UseCase; ask IsUml2Behavior rather than
// this set when the question is whether a name is a behavior.
const auto& Behaviors() {
  static const NameSet set(kBehaviors);
  return set;
}

}  // namespace

// Answers false for purely abstract names such as "Element", which are found by
// IsAbstractUml2Metaclass instead, and true for the older event names at the end of its table,
// such as "CreationEvent".
bool IsUml2Metaclass(std::string_view name) { return Metaclasses().Contains(name); }
bool IsAbstractUml2Metaclass(std::string_view name) { return AbstractMetaclasses().Contains(name); }
// Overlaps with IsUml2Behavior: "StateMachine" is true for both, so where the two cases are
// handled differently, the order in which they are tested matters.
bool IsUml2Classifier(std::string_view name) { return Classifiers().Contains(name); }
bool IsUml2Behavior(std::string_view name) {
  // "UseCase" is found in the set but fails the last test, so the result is false, though
  // IsUml2Classifier still accepts it; "Activity" passes all three tests.
  return Behaviors().Contains(name) && name != "Collaboration" && name != "UseCase";
}

}  // namespace model_tool
