// A coordinate of a diagram as Graphviz writes it into SVG.
#pragma once

#include <cstddef>

namespace diagram {

// The Graphviz whose printing GraphvizNumber reproduces, as it names itself: Debian 12's 2.42.2.
// Any other prints its coordinates its own way.
inline constexpr const char* kGraphvizNumberVersion = "2.43.0";

// Room enough for any number GraphvizNumber writes.
inline constexpr std::size_t kGraphvizNumberRoom = 64;

// Writes number into out as Graphviz's SVG output prints a coordinate, and returns its length:
// two decimals, rounded as printf's "%.2f" rounds them, then its trailing zeros and point cut;
// a number within 1e-8 of 0 is "0", one in (-0.005, 0) is "-0", and the text stops at the 49
// characters of Graphviz's buffer.
std::size_t GraphvizNumber(double number, char* out);

}  // namespace diagram
