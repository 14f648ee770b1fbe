/*
 * Turns every element of each graph into one string and compares the strings, so the text that
 * decides equality is also the text a failing test prints. Document name, element count and root
 * are compared first; equal counts let one index serve both graphs in the loop.
 */
#include "graph_difference.h"

#include <sstream>

namespace test_support {

namespace {

using model_tool::ElementIndex;
using model_tool::ModelGraph;

// A property left out of this text goes unnoticed by GraphDifference, so whatever must count as a
// difference has to be printed here.
std::string Describe(const ModelGraph& graph, ElementIndex i) {
  const model_tool::ElementData& data = graph.Data(i);
  std::ostringstream out;
  out << graph.MetaclassName(data.metaclass) << " id=[" << data.id << "] name=[" << data.name
      << "] qualified=[" << graph.QualifiedName(i) << "] kind=" << data.parameterKind << " type=["
      << graph.TypeName(i) << "] action=" << (data.action ? std::to_string(*data.action) : "-");
  for (int r = 0; r < model_tool::kRefKindCount; ++r) {
    const model_tool::RefRecord* ref = graph.Ref(i, static_cast<model_tool::RefKind>(r));
    if (ref)
      out << " ref" << r << "=(" << ref->kind << " [" << ref->text << "] -> ["
          << graph.TargetId(*ref) << "])";
  }
  for (int l = 0; l < model_tool::kListKindCount; ++l) {
    const auto kind = static_cast<model_tool::ListKind>(l);
    // A list the graph does not have prints nothing, while an empty one it has prints " list2=[]",
    // so the two count as different.
    if (!graph.HasList(i, kind)) continue;
    out << " list" << l << "=[";
    for (ElementIndex item : graph.List(i, kind)) out << item << ' ';
    out << ']';
  }
  return out.str();
}

}  // namespace

std::string GraphDifference(const ModelGraph& a, const ModelGraph& b) {
  if (a.DocumentName() != b.DocumentName())
    return "document names differ: [" + a.DocumentName() + "] and [" + b.DocumentName() + "]";
  if (a.Size() != b.Size())
    return "element counts differ: " + std::to_string(a.Size()) + " and " +
           std::to_string(b.Size());
  // The root is asked for only when there are elements; two empty graphs of the same name are
  // equal.
  if (a.Size() > 0 && a.Root() != b.Root()) return "roots differ";
  for (ElementIndex i = 0; i < a.Size(); ++i) {
    const std::string first = Describe(a, i);
    const std::string second = Describe(b, i);
    if (first != second)
      return "element " + std::to_string(i) + " differs:\n  " + first + "\n  " + second;
  }
  return {};
}

}  // namespace test_support
