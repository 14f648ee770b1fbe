/*
 * Turns calls known only by their message's name into references to an operation: BindCallsByName
 * gets the candidates from OperationsNamedLike, which searches the classifier found by ReceiverOf,
 * and writes a reference only for a single match.
 */
#include "model_tool/formats/calls_by_name.h"

namespace model_tool {

// "pay(amount)" gives "pay"; without a '(' find returns npos and the whole name stays. The result
// is a view into messageName and must not outlive it.
std::string_view CalledName(std::string_view messageName) {
  return messageName.substr(0, messageName.find('('));
}

std::optional<ElementIndex> ReceiverOf(const ModelGraph& graph, const UnsignedCall& call) {
  if (!call.receiver) return std::nullopt;
  const RefRecord* subject = graph.Ref(*call.receiver, RefKind::Subject);
  if (!subject || (subject->kind != 1 && subject->kind != 3)) return std::nullopt;
  return graph.FindById(graph.TargetId(*subject));
}

std::vector<ElementIndex> OperationsNamedLike(const ModelGraph& graph, const UnsignedCall& call) {
  std::vector<ElementIndex> named;
  const std::optional<ElementIndex> receiver = ReceiverOf(graph, call);
  if (!receiver) return named;
  const std::string_view name = CalledName(graph.Data(call.message).name);
  // A name such as "(x)" is cut to nothing and would otherwise match operations without a name.
  if (name.empty()) return named;
  for (ElementIndex operation : graph.List(*receiver, ListKind::Operations))
    if (std::string_view(graph.Data(operation).name) == name) named.push_back(operation);
  return named;
}

std::size_t BindCallsByName(ModelGraph& graph) {
  std::size_t bound = 0;
  for (UnsignedCall& call : graph.UnsignedCalls()) {
    const std::vector<ElementIndex> named = OperationsNamedLike(graph, call);
    // With no match or several, such as overloads, the call stays as it was.
    if (named.size() != 1) continue;
    const ElementData& operation = graph.Data(named.front());
    graph.SetRef(call.action, RefKind::Call, 1, graph.Data(call.message).name, operation.id);
    call.boundByName = true;
    ++bound;
  }
  return bound;
}

}  // namespace model_tool
