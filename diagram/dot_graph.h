// A Graphviz graph as data, in the order its DOT text states it: printed as DOT text, or handed
// to Graphviz whole (svg_layout.h), which then has no text to parse.
#pragma once

#include <string>
#include <vector>

namespace diagram {

struct DotAttribute {
  // How the value is written in DOT text; Graphviz reads an Html value as an HTML-like label.
  enum class Form { Bare, Quoted, Html };
  std::string name;
  std::string value;  // as Graphviz holds it: in DOT text, a quoted value's " is escaped
  Form form = Form::Bare;
};

// A node statement, or an edge statement when head is not empty.
struct DotStatement {
  std::string node;  // the node, or the edge's tail
  std::string head;
  std::string headPort;  // "o1:w", or empty
  std::vector<DotAttribute> attributes;
};

// A directed graph.
struct DotGraph {
  std::string name;
  std::vector<DotAttribute> graph;  // the graph's own attributes
  std::vector<DotAttribute> nodeDefaults;
  std::vector<DotAttribute> edgeDefaults;
  std::vector<DotStatement> statements;  // in order: a node is made by its first statement
};

std::string DotText(const DotGraph& graph);

}  // namespace diagram
