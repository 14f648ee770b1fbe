// What the UML 2 mapping knows of the metaclasses it meets as xmi:type: which are UML 2
// metaclasses at all, which are classifiers (participants) and which are behaviours.
#pragma once

#include <string_view>

namespace model_tool {

bool IsUml2Metaclass(std::string_view name);
// The abstract metaclasses of UML 2.5 ("Action", "Classifier"), of which no element is an
// instance; exporters write some of them anyway.
bool IsAbstractUml2Metaclass(std::string_view name);
// Classifiers that can take part in a use case: classes, interfaces, components, actors, use
// cases, data types, signals, nodes, artifacts, collaborations and behaviours.
bool IsUml2Classifier(std::string_view name);
bool IsUml2Behavior(std::string_view name);

}  // namespace model_tool
