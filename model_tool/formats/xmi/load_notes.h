// The one-line account of what a load passed over or could not resolve, for the warning that
// the command line prints after opening a model.
#pragma once

#include <string>
#include <vector>

#include "model_tool/graph/load_note.h"

namespace model_tool {

// "12 references unresolved, 3 hrefs not followed" (counts by category, in order of first
// occurrence, "1 reference unresolved" in the singular); "" when there are no notes.
std::string SummarizeNotes(const std::vector<LoadNote>& notes);

// The warning line the command line prints: "warning: <summary>; see --verbose"; "" when none.
std::string NotesWarning(const std::vector<LoadNote>& notes);

// One line per note for --verbose: "<category>: <id>: <detail>" (the id part left out when
// empty); ids and details quoted where they come from the model.
std::string FormatNote(const LoadNote& note);

}  // namespace model_tool
