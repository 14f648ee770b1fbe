// What every page of the site shares: its frame and the names of the pages, which come from
// indexes, never from model texts.
#pragma once

#include <cstddef>
#include <string>

namespace site {

// A whole page: title, the style sheet from root ("" or "../"), the body, and with filter the
// index's script.
std::string Page(const std::string& title, const std::string& root, const std::string& body,
                 bool filter = false);

inline std::string UseCasePath(std::size_t u) { return "uc/" + std::to_string(u + 1) + ".html"; }
inline std::string ParticipantPath(std::size_t p) { return "p/" + std::to_string(p + 1) + ".html"; }

}  // namespace site
