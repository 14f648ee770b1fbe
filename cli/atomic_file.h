// Writing a file whole or not at all: the content goes to a temporary file in the same
// directory, which is then renamed over the destination.
#pragma once

#include <string>
#include <string_view>

#include "cli/output_file.h"

namespace cli {

// Writes content to path. On success the file holds exactly content (an existing file keeps its
// permissions, and its owner where the process may give it; a new one gets the permissions that
// the umask leaves); the temporary file beside it is named ".NAME.ucp-XXXXXX"; on failure path is
// untouched, no temporary file is left, and the result is a message naming path and the cause.
// Returns "" on success.
std::string WriteFileAtomically(const std::string& path, std::string_view content);
std::string WriteFileAtomically(const std::string& path, const ContentPieces& content);

}  // namespace cli
