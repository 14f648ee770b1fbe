/*
 * Turns a planned model into text. WriteModelAs makes the whole plan first and then hands it to
 * one writer, so nothing is drawn while writing and the same size and seed give all three formats
 * the same plan. CvmWriter walks that plan from the root through packages and leaves to classes,
 * use cases and behaviours, passing the depth down for indentation. Roles and calls hold indexes
 * instead of names, so the leaf whose classes they index travels down with each use case.
 */
#include "model_generator.h"

#include <string>

#include "model_plan.h"
#include "xmi_model_writer.h"

namespace bench {

namespace {

// Names and ids go out without XML escaping. That holds because the planner builds them from
// letters, digits, blanks and dots only; a planned name with an ampersand, quote or angle bracket
// would need escaping here.
class CvmWriter {
 public:
  explicit CvmWriter(std::ostream& out) : out_(out) {}

  void Write(const ModelPlan& plan) {
    out_ << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<cvm version=\"1\" name=\"" << plan.name
         << "\">\n";
    Open(0, "Model", plan.rootId, plan.rootName);
    Line(1, "<packages>");
    for (const PlannedPackage& package : plan.packages) Package(2, package);
    Line(1, "</packages>");
    Close(0);
    out_ << "</cvm>\n";
  }

 private:
  void Indent(int depth) { out_ << std::string(static_cast<std::size_t>(depth) * 2, ' '); }
  void Line(int depth, const std::string& text) {
    Indent(depth);
    out_ << text << '\n';
  }
  void Open(int depth, const char* metaclass, const std::string& id, const std::string& name) {
    Indent(depth);
    out_ << "<element metaclass=\"" << metaclass << "\" id=\"" << id << "\" name=\"" << name
         << "\">\n";
  }
  void Close(int depth) { Line(depth, "</element>"); }

  void Package(int depth, const PlannedPackage& package) {
    Open(depth, package.subsystem ? "Subsystem" : "Package", package.id, package.name);
    // Owned elements come before nested packages, and subsystems before leaves. The planner
    // numbers a subsystem's own leaf before its nested package, so changing this order would break
    // the rising ids in the document.
    if (!package.leaves.empty() || !package.subsystems.empty()) {
      Line(depth + 1, "<ownedElements>");
      for (const PlannedPackage& subsystem : package.subsystems) Package(depth + 2, subsystem);
      for (const PlannedLeaf& leaf : package.leaves) Leaf(depth + 2, leaf);
      Line(depth + 1, "</ownedElements>");
    }
    if (!package.packages.empty()) {
      Line(depth + 1, "<packages>");
      for (const PlannedPackage& nested : package.packages) Package(depth + 2, nested);
      Line(depth + 1, "</packages>");
    }
    Close(depth);
  }

  void Leaf(int depth, const PlannedLeaf& leaf) {
    // All classes precede the use cases because the planner numbers them first; the use cases then
    // refer back to ids already written.
    for (const PlannedClass& c : leaf.classes) Class(depth, c);
    for (const PlannedUseCase& useCase : leaf.useCases) UseCase(depth, leaf, useCase);
  }

  void Class(int depth, const PlannedClass& c) {
    Open(depth, c.actor ? "Actor" : "Class", c.id, c.name);
    Line(depth + 1, "<operations>");
    for (const PlannedOperation& operation : c.operations) {
      Open(depth + 2, "Operation", operation.id, operation.name);
      Line(depth + 3, "<parameters>");
      for (const PlannedParameter& p : operation.parameters) {
        Indent(depth + 4);
        // A return parameter has no planned name, so its name attribute is written empty; kind is
        // 3 for it and 1 for the others.
        out_ << "<element metaclass=\"Parameter\" id=\"" << p.id << "\" name=\"" << p.name
             << "\" kind=\"" << (p.isReturn ? 3 : 1) << "\" type=\"" << p.type << "\"/>\n";
      }
      Line(depth + 3, "</parameters>");
      Close(depth + 2);
    }
    Line(depth + 1, "</operations>");
    Close(depth);
  }

  void UseCase(int depth, const PlannedLeaf& leaf, const PlannedUseCase& useCase) {
    Open(depth, "UseCase", useCase.id, useCase.name);
    Line(depth + 1, "<behaviours>");
    for (const PlannedBehaviour& behaviour : useCase.behaviours)
      Behaviour(depth + 2, leaf, behaviour);
    Line(depth + 1, "</behaviours>");
    Close(depth);
  }

  // A collaboration and an activity share one planned shape and differ only in the element names
  // chosen here: roles with a base, interactions and messages for the one, lanes with a subject,
  // nodes and steps for the other. A change to the nesting affects both.
  void Behaviour(int depth, const PlannedLeaf& leaf, const PlannedBehaviour& behaviour) {
    const bool collaboration = behaviour.collaboration;
    Open(depth, collaboration ? "Collaboration" : "Activity", behaviour.id,
         collaboration ? "realisation" : "flow");
    const char* list = collaboration ? "roles" : "lanes";
    const char* ref = collaboration ? "base" : "subject";
    Line(depth + 1, std::string("<") + list + ">");
    for (const PlannedRole& role : behaviour.roles) {
      const PlannedClass& c = leaf.classes[role.classIndex];
      Indent(depth + 2);
      // The reference carries the class's id and name even when the role does not name its class;
      // only kind tells the two cases apart, 1 for named and 0 for not.
      out_ << "<element metaclass=\"" << (collaboration ? "ClassifierRole" : "Partition")
           << "\" id=\"" << role.id << "\" name=\"" << c.name << "\"><" << ref << " kind=\""
           << (role.namesItsClass ? 1 : 0) << "\" target=\"" << c.id << "\">" << c.name << "</"
           << ref << "></element>\n";
    }
    Line(depth + 1, std::string("</") + list + ">");
    Line(depth + 1, collaboration ? "<interactions>" : "<nodes>");
    Open(depth + 2, collaboration ? "Interaction" : "ActionState", behaviour.innerId, "main");
    Line(depth + 3, collaboration ? "<messages>" : "<steps>");
    for (const PlannedCall& call : behaviour.calls) {
      // Both indexes are valid only within this leaf: the first picks a class, the second one of
      // that class's operations.
      const PlannedOperation& operation =
          leaf.classes[call.classIndex].operations[call.operationIndex];
      Indent(depth + 4);
      out_ << "<element metaclass=\"" << (collaboration ? "Message" : "Step") << "\" id=\""
           << call.messageId << "\" name=\"" << call.number
           << "\"><action><element metaclass=\"CallAction\" id=\"" << call.actionId
           << "\"><call kind=\"1\" target=\"" << operation.id
           << "\">call</call></element></action></element>\n";
    }
    Line(depth + 3, collaboration ? "</messages>" : "</steps>");
    Close(depth + 2);
    Line(depth + 1, collaboration ? "</interactions>" : "</nodes>");
    Close(depth);
  }

  std::ostream& out_;
};

}  // namespace

GeneratedModel WriteModel(std::ostream& out, std::uint64_t elementCount, std::uint32_t seed) {
  return WriteModelAs(out, "cvm", elementCount, seed);
}

bool IsModelFormat(std::string_view format) {
  return format == "cvm" || format == "uml" || format == "xmi";
}

GeneratedModel WriteModelAs(std::ostream& out, std::string_view format, std::uint64_t elementCount,
                            std::uint32_t seed) {
  // An unknown format returns zero counts before anything is planned or written.
  if (!IsModelFormat(format)) return {};
  const ModelPlan plan = PlanModel(elementCount, seed);
  if (format == "cvm") {
    CvmWriter(out).Write(plan);
    // Here the count is the plan's own, one for each id drawn, while the XMI writers return the
    // number they count themselves; the use cases are the plan's in every format.
    return {plan.elements, plan.useCases};
  }
  return {format == "uml" ? WriteUml2(out, plan) : WriteUml14(out, plan), plan.useCases};
}

}  // namespace bench
