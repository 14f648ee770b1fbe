// Well-formed UTF-8, as the writers of JSON and of diagrams tell it before they escape a model's
// texts: no overlong forms, no surrogates, nothing past U+10FFFF.
#pragma once

#include <cstddef>
#include <string_view>

namespace model_access {

// The length of the well-formed UTF-8 sequence at text[at], or 0 when the bytes there are none.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t at);

}  // namespace model_access
