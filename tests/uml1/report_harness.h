// Runs the report engine over a model file as the window would: open, list, report every use
// case. Gives the use-case labels and the whole report text, with line breaks as "\n".
#pragma once

#include <string>
#include <vector>

#include "engine_harness.h"

namespace uml1_test {

using engine_harness::EngineRun;
using engine_harness::RunEngine;
// The same over text written to a file of that name in a scratch directory.
EngineRun RunEngineOnText(const std::string& text, const std::string& fileName);

// A model file of the shared collection or of this directory's fixtures.
std::string SharedModel(const std::string& name);
std::string Fixture(const std::string& name);

}  // namespace uml1_test
