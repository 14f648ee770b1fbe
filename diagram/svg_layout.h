// Laying out a Graphviz graph with Graphviz's library, in this process, into SVG.
#pragma once

#include <string>
#include <string_view>

#include "diagram/dot_graph.h"

namespace diagram {

struct SvgResult {
  std::string svg;    // the SVG document, empty on failure
  std::string error;  // what Graphviz said, empty on success
};

// Lays out the graph with the "dot" engine and renders it as SVG: the same document as for its
// DotText, without the text. One Graphviz context serves the whole process: Graphviz keeps
// pointers into the context it last used, which must therefore stay. Texts are measured by
// Graphviz's own font metrics (Helvetica's, Arial's), the same on every machine.
SvgResult LayOutAsSvg(const DotGraph& graph);

// The same for a graph given as DOT text, which Graphviz parses.
SvgResult LayOutAsSvg(std::string_view dot);

// The same with every coordinate printed by Graphviz's own code rather than the program's (see
// graphviz_number.h): what the program's printing is checked against.
SvgResult LayOutAsSvgPrintedByGraphviz(std::string_view dot);

// The <svg> element alone, without the XML declaration and doctype, for a page to hold inline.
std::string_view InlineSvg(std::string_view svgDocument);

}  // namespace diagram
