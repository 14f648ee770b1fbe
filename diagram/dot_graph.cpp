// DOT text of a graph held as data.
#include "diagram/dot_graph.h"

namespace diagram {

namespace {

// An Html value is held without its outer angle brackets, which are added here.
void AppendValue(std::string& dot, const DotAttribute& attribute) {
  switch (attribute.form) {
    case DotAttribute::Form::Bare: dot += attribute.value; return;
    case DotAttribute::Form::Html: dot += '<' + attribute.value + '>'; return;
    case DotAttribute::Form::Quoted:
      dot += '"';
      // The quote alone is escaped. A backslash passes through as it stands, since GraphvizLabel
      // has already doubled those of a label; doubling them again would show them twice.
      for (const char c : attribute.value) {
        if (c == '"') dot += '\\';
        dot += c;
      }
      dot += '"';
      return;
  }
}

void AppendAttributes(std::string& dot, const std::vector<DotAttribute>& attributes) {
  if (attributes.empty()) return;
  dot += " [";
  for (std::size_t a = 0; a < attributes.size(); ++a) {
    if (a > 0) dot += ", ";
    dot += attributes[a].name;
    dot += '=';
    AppendValue(dot, attributes[a]);
  }
  dot += ']';
}

void AppendDefaults(std::string& dot, const char* kind,
                    const std::vector<DotAttribute>& attributes) {
  // An empty list leaves out the keyword too, not just the brackets.
  if (attributes.empty()) return;
  dot += "  ";
  dot += kind;
  AppendAttributes(dot, attributes);
  dot += ";\n";
}

}  // namespace

// Defaults are written before the statements because DOT applies them to nodes and edges made
// after them. Names go out unquoted, so they must be plain DOT identifiers: tail b1, head p2 and
// port o1:w give b1 -> p2:o1:w.
std::string DotText(const DotGraph& graph) {
  std::string dot = "digraph " + graph.name + " {\n";
  AppendDefaults(dot, "graph", graph.graph);
  AppendDefaults(dot, "node", graph.nodeDefaults);
  AppendDefaults(dot, "edge", graph.edgeDefaults);
  for (const DotStatement& statement : graph.statements) {
    dot += "  " + statement.node;
    if (!statement.head.empty()) {
      dot += " -> " + statement.head;
      if (!statement.headPort.empty()) dot += ':' + statement.headPort;
    }
    AppendAttributes(dot, statement.attributes);
    dot += ";\n";
  }
  dot += "}\n";
  return dot;
}

}  // namespace diagram
