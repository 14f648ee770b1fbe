#include "diagram/graphviz_number.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace diagram {

namespace {

// Graphviz prints into a buffer of 50 bytes, its NUL included.
constexpr std::size_t kGraphvizBuffer = 49;

}  // namespace

std::size_t GraphvizNumber(double number, char* out) {
  if (number > -1e-8 && number < 1e-8) number = 0;
  // The widest fixed form of a double with two decimals is 312 characters.
  char text[320];
  const std::to_chars_result printed =
      std::to_chars(text, text + sizeof text, number, std::chars_format::fixed, 2);
  std::size_t length =
      std::min(static_cast<std::size_t>(printed.ptr - text), kGraphvizBuffer);
  // Trailing zeros go after a point only, and the point with them when nothing is left after it.
  if (std::memchr(text, '.', length) != nullptr) {
    while (text[length - 1] == '0') --length;
    if (text[length - 1] == '.') --length;
  }
  std::memcpy(out, text, length);
  return length;
}

}  // namespace diagram
