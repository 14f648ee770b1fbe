// The UML 1.3/1.4 mapping (XMI 1.0-1.2): presents a UML 1.x model, read by the generic XMI layer,
// as the tool's object kinds.
#pragma once

#include <cstddef>

#include "model_tool/formats/xmi/xmi_document.h"
#include "model_tool/graph/model_graph.h"

namespace model_tool {

// Builds the graph of the UML 1.x model held by doc (whose Flavour() is Uml1), all but finished:
// the caller finishes it once the document is freed.
// Records what it skips with doc.Note(); throws LoadError for a file that holds no UML model.
ModelGraph MapUml1(XmiDocument& doc);

// Suffixes tried, on this thread, to rename definitions whose id is taken; tests read it to show
// that renaming stays linear in the number of definitions sharing an id.
std::size_t& Uml1DuplicateIdCandidates();

// Elements compared, on this thread, to tell whether an element is top-level content of a file
// without a model; tests read it to show that the cost stays linear in the top-level elements.
std::size_t& Uml1TopLevelProbes();

// Classifiers visited, on this thread, while collecting inherited operations; tests read it to
// show that the work grows linearly with a chain of generalizations.
std::size_t& Uml1InheritanceVisits();

}  // namespace model_tool
