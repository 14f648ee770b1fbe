// The UML 2.x mapping (Eclipse UML2 and OMG XMI 2.x): presents a UML 2 model, read by the generic
// XMI layer, as the tool's object kinds.
#pragma once

#include <cstddef>

#include "model_tool/formats/xmi/xmi_document.h"
#include "model_tool/graph/model_graph.h"

namespace model_tool {

// Builds the graph of the UML 2 model held by doc (whose Flavour() is Uml2), all but finished:
// the caller finishes it once the document is freed.
// Records what it skips with doc.Note(); throws LoadError for a file that holds no UML model.
ModelGraph MapUml2(XmiDocument& doc);

// Suffixes tried, on this thread, to rename elements whose id is taken; tests read it to show that
// renaming stays linear in the number of elements sharing an id.
std::size_t& DuplicateIdCandidates();

// Classifiers visited, on this thread, while collecting inherited operations; tests read it to
// show that the work grows linearly with a chain of generalizations.
std::size_t& InheritanceVisits();

}  // namespace model_tool
