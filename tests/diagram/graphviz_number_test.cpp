// Coordinates and other formatted texts of the SVG output: the program's printing of them is
// Graphviz's, character for character, and it is the one Graphviz's plugins call.
#include "diagram/graphviz_number.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <random>
#include <string>
#include <utility>

#include "diagram/graphviz_format.h"

extern "C" {
struct GVJ_s;
void gvprintdouble(GVJ_s* job, double number);
void gvprintf(GVJ_s* job, const char* format, ...);
size_t gvwrite(GVJ_s* job, const char* text, size_t length);
}

namespace {

// What Graphviz 2.42 prints: "%.02f" into its 50 bytes, then the zeros after the point cut.
std::string AsGraphvizPrintsIt(double number) {
  if (number > -1e-8 && number < 1e-8) number = 0;
  char text[50];
  std::snprintf(text, sizeof text, "%.02f", number);
  if (char* point = std::strchr(text, '.')) {
    char* last = point + std::strlen(point) - 1;
    while (*last == '0') *last-- = '\0';
    if (*last == '.') *last = '\0';
  }
  return text;
}

std::string Printed(double number) {
  char text[diagram::kGraphvizNumberRoom];
  return std::string(text, diagram::GraphvizNumber(number, text));
}

TEST(GraphvizNumber, PrintsWhatGraphvizPrints) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double infinity = std::numeric_limits<double>::infinity();
  // Ties of the exact binary value, numbers just off them, the bounds of zero, of "-0", of
  // Graphviz's buffer, and what is not a number.
  const double cases[] = {0.0,      -0.0,     1e-9,   -1e-9,    1e-8,      -1e-8,        0.001,
                          -0.001,   0.004999, 0.005,  -0.005,   0.0051,    0.125,        0.375,
                          -0.125,   2.675,    1.005,  1.015,    12.5,      99.995,       99.999,
                          100,      -100,     985.21, -595,     283.65,    1e12 - 0.125, 1e12,
                          1e15,     1e20,     1e46,   1e47,     -1e47,     1e300,        DBL_MAX,
                          -DBL_MAX, DBL_MIN,  5e-324, infinity, -infinity, nan,          -nan};
  for (const double number : cases)
    EXPECT_EQ(Printed(number), AsGraphvizPrintsIt(number)) << number;
}

TEST(GraphvizNumber, PrintsWhatGraphvizPrintsForManyNumbers) {
  std::mt19937_64 random(20261225);
  std::uniform_real_distribution<double> coordinates(-5000.0, 5000.0);
  std::uniform_real_distribution<double> exponents(-9.0, 14.0);
  std::uniform_int_distribution<std::uint64_t> bits;
  for (int i = 0; i < 200000; ++i) {
    const double coordinate = coordinates(random);
    // A coordinate, the same on the hundredths where ties lie, a number of any size up to past
    // where the printing changes its way, and any double at all.
    const double hundredths = std::round(coordinate * 200.0) / 200.0;
    const double sized = std::copysign(std::pow(10.0, exponents(random)), coordinate);
    const std::uint64_t pattern = bits(random);
    double any;
    std::memcpy(&any, &pattern, sizeof any);
    for (const double number : {coordinate, hundredths, sized, any})
      ASSERT_EQ(Printed(number), AsGraphvizPrintsIt(number)) << number;
  }
}

TEST(GraphvizNumber, IsTheDefinitionGraphvizsPluginsCall) {
  // The plugins' calls are bound to the first definition the dynamic linker finds: this
  // program's, not the one of Graphviz's library beside it.
  Dl_info library{};
  ASSERT_NE(dladdr(reinterpret_cast<void*>(&gvwrite), &library), 0);
  void* const graphviz = dlopen(library.dli_fname, RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(graphviz, nullptr) << library.dli_fname;
  const std::pair<const char*, void*> ours[] = {
      {"gvprintdouble", reinterpret_cast<void*>(&gvprintdouble)},
      {"gvprintf", reinterpret_cast<void*>(&gvprintf)}};
  for (const auto& [name, definition] : ours) {
    void* const bound = dlsym(RTLD_DEFAULT, name);
    EXPECT_EQ(bound, definition) << name;
    EXPECT_NE(bound, dlsym(graphviz, name)) << name;
  }
  dlclose(graphviz);
}

// GraphvizFormat's text, or "(left)" where it leaves the text to vsnprintf.
std::string Formatted(std::size_t room, const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  std::string text(room, '\x7f');
  const std::size_t length = diagram::GraphvizFormat(text.data(), room, format, args);
  va_end(args);
  if (length == diagram::kFormatLeft) return "(left)";
  EXPECT_EQ(text[length], '\0') << format;
  return text.substr(0, length);
}

std::string Printed(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  char text[512];
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return text;
}

TEST(GraphvizFormat, PrintsWhatPrintfPrintsOrLeavesItToIt) {
  // The texts of Graphviz's SVG output, each conversion at its edges.
  const double tie = 2.675;  // below 2.675 in binary: "2.67"
  for (const auto& [formatted, expected] :
       std::initializer_list<std::pair<std::string, std::string>>{
           {Formatted(64, "%c", 'M'), Printed("%c", 'M')},
           {Formatted(64, " font-family=\"%s\"", "Arial"), Printed(" font-family=\"%s\"", "Arial")},
           {Formatted(64, " font-size=\"%.2f\"", 10.0), Printed(" font-size=\"%.2f\"", 10.0)},
           {Formatted(64, "%.2f|%.2f|%.2f", tie, -0.001, -0.0),
            Printed("%.2f|%.2f|%.2f", tie, -0.001, -0.0)},
           {Formatted(64, "%f %.0f %.3f", 1e-7, 0.5, 1e20),
            Printed("%f %.0f %.3f", 1e-7, 0.5, 1e20)},
           {Formatted(64, "%.2f %.0f %f %.1f", 9.0, 12.0, -3.0, 999999999999999.0),
            Printed("%.2f %.0f %f %.1f", 9.0, 12.0, -3.0, 999999999999999.0)},
           {Formatted(64, "#%02x%02x%02x", 0x2a, 0x5, 0xb0),
            Printed("#%02x%02x%02x", 0x2a, 0x5, 0xb0)},
           {Formatted(64, "<svg width=\"%dpt\" height=\"%dpt\"", 254, -3),
            Printed("<svg width=\"%dpt\" height=\"%dpt\"", 254, -3)},
           {Formatted(64, "[%5d][%05d][%3x]", 42, -42, 255),
            Printed("[%5d][%05d][%3x]", 42, -42, 255)},
           {Formatted(64, "100%% %s", ""), Printed("100%% %s", "")},
           {Formatted(64, ""), ""},
           // Left: other conversions and modifiers, what printf prints of a null text or an
           // infinity its own way, a trailing '%', and a text with no room for its NUL.
           {Formatted(64, "%g", 1.5), "(left)"},
           {Formatted(64, "%ld", 7L), "(left)"},
           {Formatted(64, "%-3d", 7), "(left)"},
           {Formatted(64, "%.3s", "abcdef"), "(left)"},
           {Formatted(64, "%.99999999999f", 1.0), "(left)"},
           {Formatted(64, "%99999999999999999999999d", 1), "(left)"},
           {Formatted(64, "%s", static_cast<const char*>(nullptr)), "(left)"},
           {Formatted(64, "%.2f", std::numeric_limits<double>::infinity()), "(left)"},
           {Formatted(64, "50%"), "(left)"},
           {Formatted(5, "%s", "abcd"), Printed("%s", "abcd")},
           {Formatted(4, "%s", "abcd"), "(left)"},
           {Formatted(4, "ab%cd", 'c'), "(left)"},
           {Formatted(0, ""), "(left)"}})
    EXPECT_EQ(formatted, expected);
}

}  // namespace
