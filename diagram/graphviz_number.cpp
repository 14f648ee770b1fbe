#include "diagram/graphviz_number.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace diagram {

namespace {

// Graphviz prints into a buffer of 50 bytes, its NUL included.
constexpr std::size_t kGraphvizBuffer = 49;

// Below this, |number| x 100 has its exact binary value in 64 bits once shifted: every coordinate
// of a diagram. Larger numbers take std::to_chars.
constexpr double kExactBelow = 1e12;

// The hundredths of |number|, rounded half to even on its exact binary value, as printf rounds.
std::uint64_t Hundredths(double magnitude) {
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(magnitude);
  const int biased = static_cast<int>(bits >> 52);
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  // magnitude = mantissa x 2^-shift, with mantissa < 2^53 and shift >= 13 below kExactBelow.
  const std::uint64_t mantissa = biased == 0 ? fraction : fraction | (std::uint64_t{1} << 52);
  const int shift = 1075 - std::max(biased, 1);
  if (shift >= 64) return 0;                    // less than 2^60 / 2^64 of a hundredth
  const std::uint64_t scaled = mantissa * 100;  // < 2^60
  const std::uint64_t whole = scaled >> shift;
  const std::uint64_t rest = scaled & ((std::uint64_t{1} << shift) - 1);
  const std::uint64_t half = std::uint64_t{1} << (shift - 1);
  return whole + (rest > half || (rest == half && (whole & 1) != 0) ? 1 : 0);
}

}  // namespace

std::size_t GraphvizNumber(double number, char* out) {
  if (number > -1e-8 && number < 1e-8) number = 0;
  // The widest fixed form of a double with two decimals is 312 characters.
  char text[320];
  std::size_t length = 0;
  if (number > -kExactBelow && number < kExactBelow) {
    const std::uint64_t hundredths = Hundredths(number < 0 ? -number : number);
    char* at = text;
    if (std::signbit(number)) *at++ = '-';
    at = std::to_chars(at, text + sizeof text, hundredths / 100).ptr;
    *at++ = '.';
    *at++ = static_cast<char>('0' + hundredths / 10 % 10);
    *at++ = static_cast<char>('0' + hundredths % 10);
    length = static_cast<std::size_t>(at - text);
  } else {
    const std::to_chars_result printed =
        std::to_chars(text, text + sizeof text, number, std::chars_format::fixed, 2);
    length = std::min(static_cast<std::size_t>(printed.ptr - text), kGraphvizBuffer);
  }
  // Trailing zeros go after a point only, and the point with them when nothing is left after it.
  if (std::memchr(text, '.', length) != nullptr) {
    while (text[length - 1] == '0') --length;
    if (text[length - 1] == '.') --length;
  }
  std::memcpy(out, text, length);
  return length;
}

}  // namespace diagram
