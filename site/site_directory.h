// Writing a site whole or not at all: every file goes into a temporary directory beside the
// target, which then takes the target's place in one rename.
#pragma once

#include <functional>
#include <string>

#include "site/html_site.h"

namespace site {

// Writes the files that build hands to its sink, which may be called from several threads and
// processes at once, into directory. Empty content reserves a file: it is made empty when
// missing, and a file that is there is left as it is. A missing or empty directory,
// or one holding a site this program wrote, is replaced; any other directory only with replace.
// On failure (a write fails, or build throws, whose exception goes on) directory is untouched and
// no temporary directory is left. Returns "" on success, else a message naming the directory, the
// cause and what to do.
std::string WriteSiteDirectory(const std::string& directory, bool replace,
                               const std::function<void(const SiteSink&)>& build);

}  // namespace site
