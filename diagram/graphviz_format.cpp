/*
 * Prints a small set of printf conversions by hand, with std::to_chars for the numbers, and hands
 * everything else back to the caller. GraphvizFormat walks the format once, copying literal runs
 * and turning each conversion into characters, while Output keeps the write position and refuses
 * text that would leave no byte for the NUL. One refusal ends the walk with kFormatLeft, so a
 * result is either complete or to be thrown away.
 */
#include "diagram/graphviz_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace diagram {

namespace {

// The output so far, which refuses what would not fit.
class Output {
 public:
  Output(char* out, std::size_t room) : at_(out), end_(out + room) {}
  bool Put(const char* text, std::size_t length) {
    if (length >= static_cast<std::size_t>(end_ - at_)) return false;  // and room for the NUL
    std::memcpy(at_, text, length);
    at_ += length;
    return true;
  }
  // text, preceded by zeros (after its sign) or spaces up to width.
  bool Padded(const char* text, std::size_t length, std::size_t width, bool zeros) {
    if (length >= width) return Put(text, length);
    // The sign must come before the zeros: -5 at width 4 gives "-", two zeros, then "5", so
    // "-005". Padded with spaces it stays next to its digits.
    const bool sign = zeros && length > 0 && text[0] == '-';
    if (sign && !Put(text, 1)) return false;
    for (std::size_t n = length; n < width; ++n)
      if (!Put(zeros ? "0" : " ", 1)) return false;
    return sign ? Put(text + 1, length - 1) : Put(text, length);
  }
  char* At() const { return at_; }

 private:
  char* at_;
  char* end_;
};

}  // namespace

std::size_t GraphvizFormat(char* out, std::size_t room, const char* format, std::va_list args) {
  // Without even a byte for the NUL nothing can be written; past this check Output always keeps
  // one free.
  if (room == 0) return kFormatLeft;
  Output text(out, room);
  const char* const start = out;
  for (const char* at = format; *at != '\0';) {
    if (*at != '%') {
      const char* const next = std::strchr(at, '%');
      const std::size_t length = next ? static_cast<std::size_t>(next - at) : std::strlen(at);
      if (!text.Put(at, length)) return kFormatLeft;
      at += length;
      continue;
    }
    ++at;
    const bool zeros = *at == '0';
    if (zeros) ++at;
    // A width or precision of these or more is left to vsnprintf, however many its digits.
    constexpr std::size_t kWidest = 1000;
    constexpr int kMostPrecise = 1000;
    // Clamping at each digit keeps a long run of digits from overflowing, while the loop still
    // reads past all of them.
    std::size_t width = 0;
    for (; *at >= '0' && *at <= '9'; ++at)
      width = std::min(kWidest, width * 10 + static_cast<std::size_t>(*at - '0'));
    // -1 stands for no precision given, which differs from "%.f", where the point alone means 0.
    int precision = -1;
    if (*at == '.') {
      precision = 0;
      for (++at; *at >= '0' && *at <= '9'; ++at)
        precision = std::min(kMostPrecise, precision * 10 + (*at - '0'));
    }
    if (width == kWidest || precision == kMostPrecise) return kFormatLeft;
    const char conversion = *at;
    // A format that ends in a lone % stops here, before the step below would pass its NUL.
    if (conversion == '\0') return kFormatLeft;
    ++at;
    char number[400];  // the widest %f of a double with a precision of 64
    bool written = false;
    switch (conversion) {
      case '%': written = width == 0 && precision < 0 && !zeros && text.Put("%", 1); break;
      case 'c': {
        // A char passed through variable arguments arrives as an int, so it is read as one.
        const char c = static_cast<char>(va_arg(args, int));
        written = width == 0 && precision < 0 && !zeros && text.Put(&c, 1);
        break;
      }
      case 's': {
        const char* const s = va_arg(args, const char*);
        written =
            s != nullptr && width == 0 && precision < 0 && !zeros && text.Put(s, std::strlen(s));
        break;
      }
      case 'd':
      case 'x': {
        // For an integer a precision means a minimum count of digits, which Padded does not do.
        if (precision >= 0) return kFormatLeft;
        const std::to_chars_result printed =
            conversion == 'd'
                ? std::to_chars(number, number + sizeof number, va_arg(args, int))
                : std::to_chars(number, number + sizeof number, va_arg(args, unsigned int), 16);
        written = text.Padded(number, static_cast<std::size_t>(printed.ptr - number), width, zeros);
        break;
      }
      case 'f': {
        const double value = va_arg(args, double);
        if (precision < 0) precision = 6;
        if (!std::isfinite(value) || width != 0 || zeros || precision > 64) return kFormatLeft;
        // A font's size is most often whole: its digits, then zeros.
        const bool small = !std::signbit(value) && value < 1e15;
        // The signbit test keeps -0.0 out of the short way, which would lose its minus. Below 1e15
        // the cast cannot overflow. So 14.0 with %.2f prints "14", a point and "00", while 2.5
        // differs from its whole part 2 and takes std::to_chars.
        const long long whole = small ? static_cast<long long>(value) : 0;
        std::to_chars_result printed{};
        if (small && static_cast<double>(whole) == value) {
          printed = std::to_chars(number, number + sizeof number, whole);
          if (precision > 0) *printed.ptr++ = '.';
          for (int n = 0; n < precision; ++n) *printed.ptr++ = '0';
        } else {
          printed = std::to_chars(number, number + sizeof number, value, std::chars_format::fixed,
                                  precision);
        }
        written = printed.ec == std::errc() &&
                  text.Put(number, static_cast<std::size_t>(printed.ptr - number));
        break;
      }
      default: return kFormatLeft;
    }
    // Earlier pieces may already stand in out, with no NUL after them.
    if (!written) return kFormatLeft;
  }
  *text.At() = '\0';
  return static_cast<std::size_t>(text.At() - start);
}

}  // namespace diagram
