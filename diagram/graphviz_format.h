// The formatted texts Graphviz's SVG output prints through gvprintf, printed without printf.
#pragma once

#include <cstdarg>
#include <cstddef>

namespace diagram {

// What GraphvizFormat returns where it leaves the printing to vsnprintf.
inline constexpr std::size_t kFormatLeft = static_cast<std::size_t>(-1);

// Writes into out what vsnprintf(out, room, format, args) writes, and returns its length, for the
// conversions SVG output uses: %c, %s, %d, %x with a width and the flag 0, %f with a precision,
// finite, and %%. Given anything else, or a text that would not fit in room, it returns
// kFormatLeft; args are then partly read, and the caller prints from a copy it took before.
std::size_t GraphvizFormat(char* out, std::size_t room, const char* format, std::va_list args);

}  // namespace diagram
