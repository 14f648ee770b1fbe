// A launcher of the stand-in tool whose application loads models from bytes in memory instead
// of reading a file, so that a fuzz input goes from bytes to the engine without touching the disk.
#pragma once

#include <functional>
#include <string>

#include "model_access/model_access.h"
#include "model_tool/graph/model_graph.h"

namespace fuzzing {

// Reads the model that OpenModel(path) opens; throws (LoadError) when the bytes are no model.
using ModelSource = std::function<model_tool::ModelGraph(const std::string& path)>;

// Launchers whose application opens every model through source; otherwise they behave like the
// stand-in tool's: Shutdown closes the clients and models, which then refuse further calls.
model_access::LauncherFactory InMemoryLauncherFactory(ModelSource source);

}  // namespace fuzzing
