// Quoting of model texts inside error and warning messages, so that a model file cannot drive
// the user's terminal: control characters are escaped, everything else is kept as it is.
#pragma once

#include <string>
#include <string_view>

namespace model_access {

// text in single quotes, with control characters (below 0x20, and 0x7f) written as \n, \t, \r,
// \\ or \xHH, and a backslash as \\.
std::string Quote(std::string_view text);

// text for a terminal: control characters (below 0x20, and 0x7f) written as \n, \r, \t or \xHH;
// everything else, a backslash too, as it is.
std::string EscapeControls(std::string_view text);

}  // namespace model_access
