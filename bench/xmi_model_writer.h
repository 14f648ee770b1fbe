// Writes a planned model as XMI, as modelling tools write it, for benchmarks and for the tests
// that check every format of one plan reports the same.
//  - UML 2 in the shape the Eclipse UML2 tools write: nested packagedElements, 23-character ids,
//    subsystems as components with the standard profile's stereotype, use cases owning an
//    Interaction (lifelines representing typed attributes, signed messages between occurrence
//    specifications) or an Activity (partitions representing classes, CallOperationActions),
//    primitive types from the UML library by href and the others defined in the model;
//  - UML 1.4 as XMI 1.2: collaborations with classifier roles and an interaction of messages whose
//    call actions name their operations, activity graphs whose partitions hold their class and an
//    action state whose entry calls the operations.
#pragma once

#include <cstdint>
#include <ostream>

#include "model_plan.h"

namespace bench {

// Both return the number of XML elements written.
std::uint64_t WriteUml2(std::ostream& out, const ModelPlan& plan);
std::uint64_t WriteUml14(std::ostream& out, const ModelPlan& plan);

}  // namespace bench
