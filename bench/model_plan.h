// The content of a synthetic model, drawn once and written in any format, so that the .cvm, UML 2
// and UML 1.4 forms of one size hold the same use cases, participants and calls: packages nested
// three or four deep, some of them subsystems; classes with operations and typed parameters; use
// cases (about two percent of all elements) with collaborations and activities whose roles and
// lanes name classes and whose messages and steps call their operations.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bench {

struct PlannedParameter {
  std::string id;
  std::string name;  // empty for a return value
  bool isReturn = false;
  std::string type;  // one of PlannedTypes()
};

struct PlannedOperation {
  std::string id;
  std::string name;
  std::vector<PlannedParameter> parameters;
};

struct PlannedClass {
  std::string id;
  std::string name;
  bool actor = false;
  std::vector<PlannedOperation> operations;
};

struct PlannedRole {
  std::string id;
  std::size_t classIndex = 0;  // in the leaf's classes
  bool namesItsClass = true;   // otherwise the role names its class by text only
};

struct PlannedCall {
  std::string messageId;
  std::string actionId;
  int number = 0;  // 1, 2, ... within the behaviour
  std::size_t classIndex = 0;
  std::size_t operationIndex = 0;
};

struct PlannedBehaviour {
  std::string id;
  bool collaboration = true;  // otherwise an activity
  std::string innerId;        // the interaction, or the action state holding the steps
  std::vector<PlannedRole> roles;
  std::vector<PlannedCall> calls;
};

struct PlannedUseCase {
  std::string id;
  std::string name;
  std::vector<PlannedBehaviour> behaviours;
};

// Eight classes and six use cases whose behaviours involve them.
struct PlannedLeaf {
  std::vector<PlannedClass> classes;
  std::vector<PlannedUseCase> useCases;
};

struct PlannedPackage {
  std::string id;
  std::string name;
  bool subsystem = false;
  std::vector<PlannedPackage> packages;    // nested packages
  std::vector<PlannedPackage> subsystems;  // subsystems among the owned elements
  std::vector<PlannedLeaf> leaves;         // classes and use cases among the owned elements
};

struct ModelPlan {
  std::string name;  // the document's name
  std::string rootId;
  std::string rootName;
  std::vector<PlannedPackage> packages;
  std::uint64_t elements = 0;  // as the .cvm form counts them
  std::uint64_t useCases = 0;
};

// The parameter types used, in the order drawn.
const std::vector<std::string>& PlannedTypes();

// A plan of about elementCount elements; the same arguments give the same plan.
ModelPlan PlanModel(std::uint64_t elementCount, std::uint32_t seed = 1);

}  // namespace bench
