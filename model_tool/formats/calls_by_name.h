// Calls that a message makes without naming the operation (no signature, no event's operation),
// read by the message's name: the operations of its receiver's classifier, own or inherited,
// whose name is the message's name up to any '('. The reader keeps such messages in the graph;
// a run that asks for it binds each one that names exactly one operation so.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "model_tool/graph/model_graph.h"

namespace model_tool {

// The message's name as an operation's name: up to any '(', compared exactly.
std::string_view CalledName(std::string_view messageName);

// The classifier the call's receiving lane stands for, if it names one the model holds.
std::optional<ElementIndex> ReceiverOf(const ModelGraph& graph, const UnsignedCall& call);

// The receiver's operations named as the message is, in the receiver's order.
std::vector<ElementIndex> OperationsNamedLike(const ModelGraph& graph, const UnsignedCall& call);

// Makes every unsigned call whose receiver has exactly one such operation a call of it (kind 1,
// that operation's Id) and marks it bound by name. Returns how many were bound.
std::size_t BindCallsByName(ModelGraph& graph);

}  // namespace model_tool
