/*
 * Turns a model plan into XMI text, in a UML 2 or a UML 1.4 form, and returns how many XML
 * elements it wrote. Each writer walks the plan depth first: the model, its packages, the leaves
 * in them, then a leaf's classes ahead of the use cases that refer to them by index. Nearly all
 * output goes through one line helper that also keeps the count; markup sent straight to the
 * stream must be counted by hand. The UML 2 form hashes every plan id into an EMF-style one and
 * notes subsystems on the way, to be written after the model closes, while the UML 1.4 form uses
 * the plan's ids as they are.
 */
#include "xmi_model_writer.h"

#include <string>
#include <vector>

namespace bench {

namespace {

// Ids as EMF writes them: '_' and 22 characters of base64url, here drawn from the plan's id.
std::string EmfId(const std::string& planId) {
  // Exactly 64 characters, one for each value of six bits: 0 gives 'A', 26 gives 'a', 52 gives '0'
  // and 63 gives '_'. A shorter table would let the mask below index past its end.
  static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::uint64_t hash = 1469598103934665603ULL;
  // Folds in the id byte by byte. The unsigned char keeps bytes above 127 from being sign-extended
  // into the high bits, so the result does not depend on the platform's char.
  for (unsigned char c : planId) hash = (hash ^ c) * 1099511628211ULL;
  std::string id = "_";
  // The state is mixed again before each digit, since one 64-bit value holds only ten full groups
  // of six bits and 22 are needed. No table of ids is kept: the same plan id gives the same result
  // wherever it is hashed, which is how references find their targets.
  for (int i = 0; i < 22; ++i) {
    hash ^= hash >> 29;
    hash *= 0xbf58476d1ce4e5b9ULL;
    hash ^= hash >> 32;
    id += kDigits[hash & 63];
  }
  return id;
}

// These three types are referenced from the UML library in the UML 2 form. Both the list of data
// types and the parameters ask this function, so a type is either declared in the file or linked
// by href, not both.
bool IsLibraryType(const std::string& type) {
  return type == "String" || type == "Integer" || type == "Boolean";
}

// The prefix must be the same for the declaration and for each parameter that refers to it; both
// come through here.
std::string TypeId(const std::string& type) { return EmfId("type-" + type); }

// Writes indented lines of XML and counts the elements they open.
class XmlLines {
 protected:
  explicit XmlLines(std::ostream& out) : out_(out) {}
  void Line(int depth, const std::string& text) {
    // Two spaces a level, so depth 3 indents by six.
    out_ << std::string(static_cast<std::size_t>(depth) * 2, ' ') << text << '\n';
    // Counts a line as one element unless it is a closing tag: "<node .../>" adds one and
    // "</packagedElement>" adds nothing. The text must therefore start with '<' at its first
    // character and open at most one element, or the count drifts from the file.
    if (text[1] != '/') ++elements_;
  }

  // Held by reference, so the stream must outlive the writer.
  std::ostream& out_;
  std::uint64_t elements_ = 0;
};

// Writes the UML 2 form. An instance serves one Write: the element count and the list of
// subsystems carry on from whatever they held before.
class Uml2Writer : XmlLines {
 public:
  explicit Uml2Writer(std::ostream& out) : XmlLines(out) {}

  std::uint64_t Write(const ModelPlan& plan) {
    out_ << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xmi:XMI xmi:version=\"20131001\" "
            "xmlns:xmi=\"http://www.omg.org/spec/XMI/20131001\" "
            "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
            "xmlns:standard=\"http://www.eclipse.org/uml2/5.0.0/UML/Profile/Standard\" "
            "xmlns:uml=\"http://www.eclipse.org/uml2/5.0.0/UML\">\n";
    out_ << "  <uml:Model xmi:id=\"" << EmfId(plan.rootId) << "\" name=\"" << plan.rootName
         << "\">\n";
    // The xmi:XMI root and uml:Model were sent straight to the stream, so they are added here.
    elements_ += 2;
    Line(2, "<packagedElement xmi:type=\"uml:Package\" xmi:id=\"" + EmfId("types") +
                "\" name=\"Types\">");
    // Declares the types that the UML library does not supply, so that a parameter's type
    // attribute has a target in this file. A type used by a parameter but absent from
    // PlannedTypes() would leave that reference dangling.
    for (const std::string& type : PlannedTypes())
      if (!IsLibraryType(type))
        Line(3, "<packagedElement xmi:type=\"uml:DataType\" xmi:id=\"" + TypeId(type) +
                    "\" name=\"" + type + "\"/>");
    Line(2, "</packagedElement>");
    for (const PlannedPackage& package : plan.packages) Package(2, package);
    out_ << "  </uml:Model>\n";
    // Stereotype applications stand beside uml:Model, not inside it, so they have to wait until
    // the model is closed and every package has been visited. base_Component repeats the hash used
    // for the component's own id, which ties the two together.
    for (const std::string& subsystem : subsystems_) {
      out_ << "  <standard:Subsystem xmi:id=\"" << EmfId(subsystem + "-stereotype")
           << "\" base_Component=\"" << EmfId(subsystem) << "\"/>\n";
      ++elements_;
    }
    out_ << "</xmi:XMI>\n";
    return elements_;
  }

 private:
  // The package's own flag picks Component or Package, whichever list it came from. Recursion
  // covers both lists, so a subsystem at any depth is recorded for its stereotype.
  void Package(int depth, const PlannedPackage& package) {
    if (package.subsystem) subsystems_.push_back(package.id);
    Line(depth, std::string("<packagedElement xmi:type=\"uml:") +
                    (package.subsystem ? "Component" : "Package") + "\" xmi:id=\"" +
                    EmfId(package.id) + "\" name=\"" + package.name + "\">");
    for (const PlannedPackage& subsystem : package.subsystems) Package(depth + 1, subsystem);
    for (const PlannedLeaf& leaf : package.leaves) Leaf(depth + 1, leaf);
    for (const PlannedPackage& nested : package.packages) Package(depth + 1, nested);
    Line(depth, "</packagedElement>");
  }

  void Leaf(int depth, const PlannedLeaf& leaf) {
    for (const PlannedClass& c : leaf.classes) Class(depth, c);
    // The leaf goes along because roles and calls hold indices into its classes, which mean
    // nothing outside it.
    for (const PlannedUseCase& useCase : leaf.useCases) UseCase(depth, leaf, useCase);
  }

  void Class(int depth, const PlannedClass& c) {
    Line(depth, std::string("<packagedElement xmi:type=\"uml:") + (c.actor ? "Actor" : "Class") +
                    "\" xmi:id=\"" + EmfId(c.id) + "\" name=\"" + c.name + "\">");
    for (const PlannedOperation& operation : c.operations) {
      Line(depth + 1, "<ownedOperation xmi:id=\"" + EmfId(operation.id) + "\" name=\"" +
                          operation.name + "\">");
      for (const PlannedParameter& p : operation.parameters) {
        // The tag is left open here because its ending depends on the type: a library type needs a
        // child element, another type fits in an attribute. A return value gets a direction and no
        // name; for the others the direction is left out, which UML reads as "in".
        std::string open = "<ownedParameter xmi:id=\"" + EmfId(p.id) + "\"";
        if (!p.isReturn) open += " name=\"" + p.name + "\"";
        if (p.isReturn) open += " direction=\"return\"";
        if (IsLibraryType(p.type)) {
          Line(depth + 2, open + ">");
          // A library type lies in another document, so it is linked by href from a child element.
          // Such a parameter counts as two elements, against one for a type declared in this file.
          Line(depth + 3,
               "<type xmi:type=\"uml:PrimitiveType\" "
               "href=\"pathmap://UML_LIBRARIES/UMLPrimitiveTypes.library.uml#" +
                   p.type + "\"/>");
          Line(depth + 2, "</ownedParameter>");
        } else {
          Line(depth + 2, open + " type=\"" + TypeId(p.type) + "\"/>");
        }
      }
      Line(depth + 1, "</ownedOperation>");
    }
    Line(depth, "</packagedElement>");
  }

  void UseCase(int depth, const PlannedLeaf& leaf, const PlannedUseCase& useCase) {
    Line(depth, "<packagedElement xmi:type=\"uml:UseCase\" xmi:id=\"" + EmfId(useCase.id) +
                    "\" name=\"" + useCase.name + "\">");
    for (const PlannedBehaviour& behaviour : useCase.behaviours) {
      if (behaviour.collaboration)
        Interaction(depth + 1, leaf, behaviour);
      else
        Activity(depth + 1, leaf, behaviour);
    }
    Line(depth, "</packagedElement>");
  }

  // Each role is a lifeline representing an attribute typed by its class (or, when the role names
  // its class by text only, a lifeline representing nothing); each call a message from the first
  // lifeline to the first lifeline of the called class.
  void Interaction(int depth, const PlannedLeaf& leaf, const PlannedBehaviour& behaviour) {
    Line(depth, "<ownedBehavior xmi:type=\"uml:Interaction\" xmi:id=\"" + EmfId(behaviour.id) +
                    "\" name=\"realisation\">");
    // Attributes are written only for roles tied to a class. The "-attribute" suffix gives them an
    // id apart from the lifeline's, and the lifeline's represents must build the very same string.
    for (const PlannedRole& role : behaviour.roles)
      if (role.namesItsClass)
        Line(depth + 1, "<ownedAttribute xmi:id=\"" + EmfId(role.id + "-attribute") + "\" name=\"" +
                            Lower(leaf.classes[role.classIndex].name) + "\" type=\"" +
                            EmfId(leaf.classes[role.classIndex].id) + "\"/>");
    for (const PlannedRole& role : behaviour.roles) {
      std::string lifeline = "<lifeline xmi:id=\"" + EmfId(role.id) + "\" name=\"" +
                             (role.namesItsClass ? Lower(leaf.classes[role.classIndex].name)
                                                 : std::string("someone")) +
                             "\"";
      if (role.namesItsClass) lifeline += " represents=\"" + EmfId(role.id + "-attribute") + "\"";
      Line(depth + 1, lifeline + "/>");
    }
    // The order of fragments is the order of events, so each call's send is followed at once by
    // its receive. Two calls give send, receive, send, receive, then two messages: six elements in
    // all. The front role is taken as sender, so a behaviour with calls needs at least one role.
    for (const PlannedCall& call : behaviour.calls) {
      const std::string message = EmfId(call.messageId);
      Line(depth + 1, "<fragment xmi:type=\"uml:MessageOccurrenceSpecification\" xmi:id=\"" +
                          EmfId(call.messageId + "-send") + "\" covered=\"" +
                          EmfId(behaviour.roles.front().id) + "\" message=\"" + message + "\"/>");
      Line(depth + 1, "<fragment xmi:type=\"uml:MessageOccurrenceSpecification\" xmi:id=\"" +
                          EmfId(call.messageId + "-receive") + "\" covered=\"" +
                          EmfId(ReceiverOf(behaviour, call).id) + "\" message=\"" + message +
                          "\"/>");
    }
    for (const PlannedCall& call : behaviour.calls) {
      const PlannedOperation& operation =
          leaf.classes[call.classIndex].operations[call.operationIndex];
      // Ties the message to its two occurrences by rebuilding their ids from the same suffixes,
      // and to the called operation by signature.
      Line(depth + 1, "<message xmi:id=\"" + EmfId(call.messageId) + "\" name=\"" + operation.name +
                          "\" receiveEvent=\"" + EmfId(call.messageId + "-receive") +
                          "\" sendEvent=\"" + EmfId(call.messageId + "-send") + "\" signature=\"" +
                          EmfId(operation.id) + "\"/>");
    }
    Line(depth, "</ownedBehavior>");
  }

  // Each role is a partition representing its class (or nothing); each call a
  // CallOperationAction in the partition of the called class.
  void Activity(int depth, const PlannedLeaf& leaf, const PlannedBehaviour& behaviour) {
    Line(depth, "<ownedBehavior xmi:type=\"uml:Activity\" xmi:id=\"" + EmfId(behaviour.id) +
                    "\" name=\"flow\">");
    for (const PlannedRole& role : behaviour.roles) {
      std::string nodes;
      // Compares addresses, not classes: ReceiverOf returns a reference into this same roles
      // vector. With two roles of one class only the first gets the nodes, which keeps this list
      // in step with the inPartition written on each node below.
      for (const PlannedCall& call : behaviour.calls)
        if (&ReceiverOf(behaviour, call) == &role)
          nodes += (nodes.empty() ? "" : " ") + EmfId(call.actionId);
      std::string partition =
          "<group xmi:type=\"uml:ActivityPartition\" xmi:id=\"" + EmfId(role.id) + "\" name=\"" +
          (role.namesItsClass ? leaf.classes[role.classIndex].name : std::string("someone")) + "\"";
      if (role.namesItsClass)
        partition += " represents=\"" + EmfId(leaf.classes[role.classIndex].id) + "\"";
      if (!nodes.empty()) partition += " node=\"" + nodes + "\"";
      Line(depth + 1, partition + "/>");
    }
    for (const PlannedCall& call : behaviour.calls) {
      const PlannedOperation& operation =
          leaf.classes[call.classIndex].operations[call.operationIndex];
      Line(depth + 1, "<node xmi:type=\"uml:CallOperationAction\" xmi:id=\"" +
                          EmfId(call.actionId) + "\" name=\"" + operation.name +
                          "\" inPartition=\"" + EmfId(ReceiverOf(behaviour, call).id) +
                          "\" operation=\"" + EmfId(operation.id) + "\"/>");
    }
    Line(depth, "</ownedBehavior>");
  }

  // The first role of the called class, else the first role.
  static const PlannedRole& ReceiverOf(const PlannedBehaviour& behaviour, const PlannedCall& call) {
    // With roles of classes 3, 5 and 3, a call to class 3 goes to the first role and one to class
    // 5 to the second; a call to class 7 matches none and falls back to the first.
    for (const PlannedRole& role : behaviour.roles)
      if (role.classIndex == call.classIndex) return role;
    return behaviour.roles.front();
  }

  // Changes only a leading ASCII capital, so "OrderLine" becomes "orderLine"; other text, the
  // empty string included, comes back unchanged.
  static std::string Lower(std::string text) {
    if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z')
      text[0] = static_cast<char>(text[0] + 32);
    return text;
  }

  // Plan ids, not hashed ones: Write hashes each twice, once bare and once with a suffix.
  std::vector<std::string> subsystems_;
};

// Writes the UML 1.4 form, where ownership and features sit in wrapper elements of their own. The
// wrappers count as elements too, so one plan gives different totals in the two forms.
class Uml14Writer : XmlLines {
 public:
  explicit Uml14Writer(std::ostream& out) : XmlLines(out) {}

  std::uint64_t Write(const ModelPlan& plan) {
    out_ << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<XMI xmi.version=\"1.2\" xmlns:UML=\"org.omg.xmi.namespace.UML\">\n"
            "  <XMI.header><XMI.metamodel xmi.name=\"UML\" xmi.version=\"1.4\"/></XMI.header>\n"
            "  <XMI.content>\n";
    // XMI, XMI.header, XMI.metamodel and XMI.content bypassed Line. UML:Model does not, so it is
    // left out of this sum.
    elements_ += 4;
    Line(2, "<UML:Model xmi.id=\"" + plan.rootId + "\" name=\"" + plan.rootName + "\">");
    Line(3, "<UML:Namespace.ownedElement>");
    // Declares all the types, String, Integer and Boolean among them, since this form links to no
    // library. Parameters refer to them by the same "type-" prefix.
    for (const std::string& type : PlannedTypes())
      Line(4, "<UML:DataType xmi.id=\"type-" + type + "\" name=\"" + type + "\"/>");
    for (const PlannedPackage& package : plan.packages) Package(4, package);
    Line(3, "</UML:Namespace.ownedElement>");
    Line(2, "</UML:Model>");
    out_ << "  </XMI.content>\n</XMI>\n";
    return elements_;
  }

 private:
  void Package(int depth, const PlannedPackage& package) {
    // Kept in a variable because the closing tag must repeat it. Being a subsystem is told by the
    // element itself here, so no stereotype pass follows.
    const char* metaclass = package.subsystem ? "UML:Subsystem" : "UML:Package";
    Line(depth, std::string("<") + metaclass + " xmi.id=\"" + package.id + "\" name=\"" +
                    package.name + "\">");
    Line(depth + 1, "<UML:Namespace.ownedElement>");
    for (const PlannedPackage& subsystem : package.subsystems) Package(depth + 2, subsystem);
    for (const PlannedLeaf& leaf : package.leaves) Leaf(depth + 2, leaf);
    for (const PlannedPackage& nested : package.packages) Package(depth + 2, nested);
    Line(depth + 1, "</UML:Namespace.ownedElement>");
    Line(depth, std::string("</") + metaclass + ">");
  }

  void Leaf(int depth, const PlannedLeaf& leaf) {
    for (const PlannedClass& c : leaf.classes) Class(depth, c);
    for (const PlannedUseCase& useCase : leaf.useCases) UseCase(depth, leaf, useCase);
  }

  void Class(int depth, const PlannedClass& c) {
    const char* metaclass = c.actor ? "UML:Actor" : "UML:Class";
    Line(depth, std::string("<") + metaclass + " xmi.id=\"" + c.id + "\" name=\"" + c.name + "\">");
    Line(depth + 1, "<UML:Classifier.feature>");
    for (const PlannedOperation& operation : c.operations) {
      Line(depth + 2,
           "<UML:Operation xmi.id=\"" + operation.id + "\" name=\"" + operation.name + "\">");
      Line(depth + 3, "<UML:BehavioralFeature.parameter>");
      // A return value is marked by its kind and keeps a name attribute, which is empty for it in
      // the plan.
      for (const PlannedParameter& p : operation.parameters)
        Line(depth + 4, "<UML:Parameter xmi.id=\"" + p.id + "\" name=\"" + p.name + "\" kind=\"" +
                            (p.isReturn ? "return" : "in") + "\" type=\"type-" + p.type + "\"/>");
      Line(depth + 3, "</UML:BehavioralFeature.parameter>");
      Line(depth + 2, "</UML:Operation>");
    }
    Line(depth + 1, "</UML:Classifier.feature>");
    Line(depth, std::string("</") + metaclass + ">");
  }

  void UseCase(int depth, const PlannedLeaf& leaf, const PlannedUseCase& useCase) {
    Line(depth, "<UML:UseCase xmi.id=\"" + useCase.id + "\" name=\"" + useCase.name + "\">");
    Line(depth + 1, "<UML:Namespace.ownedElement>");
    for (const PlannedBehaviour& behaviour : useCase.behaviours) {
      if (behaviour.collaboration)
        Collaboration(depth + 2, leaf, behaviour);
      else
        ActivityGraph(depth + 2, leaf, behaviour);
    }
    Line(depth + 1, "</UML:Namespace.ownedElement>");
    Line(depth, "</UML:UseCase>");
  }

  // Used by both kinds of behaviour, inside a message or inside an action sequence. The operation
  // is found through the leaf, so the call's indices must belong to that leaf.
  void CallAction(int depth, const PlannedLeaf& leaf, const PlannedCall& call) {
    const PlannedOperation& operation =
        leaf.classes[call.classIndex].operations[call.operationIndex];
    Line(depth, "<UML:CallAction xmi.id=\"" + call.actionId + "\" name=\"call\" operation=\"" +
                    operation.id + "\"/>");
  }

  void Collaboration(int depth, const PlannedLeaf& leaf, const PlannedBehaviour& behaviour) {
    Line(depth, "<UML:Collaboration xmi.id=\"" + behaviour.id + "\" name=\"realisation\">");
    Line(depth + 1, "<UML:Namespace.ownedElement>");
    for (const PlannedRole& role : behaviour.roles) {
      const PlannedClass& c = leaf.classes[role.classIndex];
      // A role without a class keeps only the text "someone" and has no base, so nothing in the
      // file links it to a classifier.
      Line(depth + 2, "<UML:ClassifierRole xmi.id=\"" + role.id + "\" name=\"" +
                          (role.namesItsClass ? c.name : std::string("someone")) + "\"" +
                          (role.namesItsClass ? " base=\"" + c.id + "\"" : std::string()) + "/>");
    }
    Line(depth + 1, "</UML:Namespace.ownedElement>");
    Line(depth + 1, "<UML:Collaboration.interaction>");
    Line(depth + 2, "<UML:Interaction xmi.id=\"" + behaviour.innerId + "\" name=\"main\">");
    Line(depth + 3, "<UML:Interaction.message>");
    for (const PlannedCall& call : behaviour.calls) {
      // The message's name is its number in the behaviour. No sender or receiver is written: the
      // called class can be reached only through the operation that the action names.
      Line(depth + 4, "<UML:Message xmi.id=\"" + call.messageId + "\" name=\"" +
                          std::to_string(call.number) + "\">");
      Line(depth + 5, "<UML:Message.action>");
      CallAction(depth + 6, leaf, call);
      Line(depth + 5, "</UML:Message.action>");
      Line(depth + 4, "</UML:Message>");
    }
    Line(depth + 3, "</UML:Interaction.message>");
    Line(depth + 2, "</UML:Interaction>");
    Line(depth + 1, "</UML:Collaboration.interaction>");
    Line(depth, "</UML:Collaboration>");
  }

  void ActivityGraph(int depth, const PlannedLeaf& leaf, const PlannedBehaviour& behaviour) {
    Line(depth, "<UML:ActivityGraph xmi.id=\"" + behaviour.id + "\" name=\"flow\">");
    Line(depth + 1, "<UML:StateMachine.top>");
    // The composite state and the entry sequence have no ids in the plan, so theirs are made from
    // the behaviour's and the inner id with a suffix.
    Line(depth + 2, "<UML:CompositeState xmi.id=\"" + behaviour.id + "-top\">");
    Line(depth + 3, "<UML:CompositeState.subvertex>");
    Line(depth + 4, "<UML:ActionState xmi.id=\"" + behaviour.innerId + "\" name=\"main\">");
    Line(depth + 5, "<UML:State.entry>");
    Line(depth + 6, "<UML:ActionSequence xmi.id=\"" + behaviour.innerId + "-entry\">");
    Line(depth + 7, "<UML:ActionSequence.action>");
    // All the calls become steps of a single action state, in plan order. They are not tied to
    // partitions, unlike the nodes of the UML 2 form.
    for (const PlannedCall& call : behaviour.calls) CallAction(depth + 8, leaf, call);
    Line(depth + 7, "</UML:ActionSequence.action>");
    Line(depth + 6, "</UML:ActionSequence>");
    Line(depth + 5, "</UML:State.entry>");
    Line(depth + 4, "</UML:ActionState>");
    Line(depth + 3, "</UML:CompositeState.subvertex>");
    Line(depth + 2, "</UML:CompositeState>");
    Line(depth + 1, "</UML:StateMachine.top>");
    Line(depth + 1, "<UML:ActivityGraph.partition>");
    for (const PlannedRole& role : behaviour.roles) {
      Line(depth + 2,
           "<UML:Partition xmi.id=\"" + role.id + "\" name=\"" +
               (role.namesItsClass ? leaf.classes[role.classIndex].name : std::string("someone")) +
               "\">");
      // A role tied to a class gives three elements: the partition, its contents and a reference
      // to the class by xmi.idref. Any other role gives an empty partition.
      if (role.namesItsClass) {
        Line(depth + 3, "<UML:Partition.contents>");
        Line(depth + 4,
             "<UML:ModelElement xmi.idref=\"" + leaf.classes[role.classIndex].id + "\"/>");
        Line(depth + 3, "</UML:Partition.contents>");
      }
      Line(depth + 2, "</UML:Partition>");
    }
    Line(depth + 1, "</UML:ActivityGraph.partition>");
    Line(depth, "</UML:ActivityGraph>");
  }
};

}  // namespace

// Each call makes a new writer, so the count and the subsystem list start out empty.
std::uint64_t WriteUml2(std::ostream& out, const ModelPlan& plan) {
  return Uml2Writer(out).Write(plan);
}

std::uint64_t WriteUml14(std::ostream& out, const ModelPlan& plan) {
  return Uml14Writer(out).Write(plan);
}

}  // namespace bench
