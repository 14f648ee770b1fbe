// Runs the report engine over a model file as the window would: open, list, report every use
// case once in list order. Gives the labels, the report (line breaks as "\n") and the notes the
// loader kept.
#pragma once

#include <string>
#include <vector>

#include "engine_harness.h"
#include "model_tool/graph/model_graph.h"

namespace xmi_test {

using engine_harness::EngineRun;
using engine_harness::RunEngine;

// The load notes of the file, read without the engine.
std::vector<model_tool::LoadNote> NotesOf(const std::string& path);

std::string Fixture(const std::string& name);
std::string SharedModel(const std::string& name);

}  // namespace xmi_test
