// Drives the report engine over one model the way a user would: open, list, report every use
// case, close. Every failure must come out as a ReportError; any broken promise of the engine
// (a report that loses text, a failed open that stays connected) aborts, so the fuzzer sees it.
#pragma once

#include <string>

#include "model_access/session.h"

namespace fuzzing {

void ReportEveryUseCase(const model_access::LauncherFactory& launchers, const std::string& path);

}  // namespace fuzzing
