// The UML 1.3/1.4 mapping (XMI 1.0-1.2): presents a UML 1.x model, read by the generic XMI layer,
// as the tool's object kinds.
#pragma once

#include "model_tool/formats/xmi/xmi_document.h"
#include "model_tool/graph/model_graph.h"

namespace model_tool {

// Builds the finished graph of the UML 1.x model held by doc (whose Flavour() is Uml1).
// Records what it skips with doc.Note(); throws LoadError for a file that holds no UML model.
ModelGraph MapUml1(XmiDocument& doc);

}  // namespace model_tool
