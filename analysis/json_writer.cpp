// The pretty-printing JSON writer and its string escaping.
#include "analysis/json_writer.h"

#include <cassert>
#include <cstdio>

#include "model_access/utf8.h"

namespace analysis {

using model_access::Utf8SequenceLength;

// Each pass copies a plain run and then deals with the one item that stopped it: a malformed byte,
// a multi-byte sequence or an ASCII character to escape. For example a"b becomes "a\"b" with its
// quotes.
void AppendJsonString(std::string& out, std::string_view text) {
  out += '"';
  for (std::size_t i = 0; i < text.size();) {
    // A run of printable ASCII that needs no escape is copied whole: most model texts are one.
    std::size_t plain = i;
    while (plain < text.size()) {
      // Where char is signed, bytes from 0x80 up would be negative and compare as below 0x20.
      const unsigned char c = static_cast<unsigned char>(text[plain]);
      if (c < 0x20 || c >= 0x80 || c == '"' || c == '\\') break;
      ++plain;
    }
    out.append(text.substr(i, plain - i));
    i = plain;
    // The text ended with the plain run, so there is no byte left to look at.
    if (i == text.size()) break;
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const std::size_t length = Utf8SequenceLength(text, i);
    // Only one byte is given up and the scan resumes at the next, so valid text after a broken
    // sequence is kept.
    if (length == 0) {
      out += "\xEF\xBF\xBD";
      ++i;
      continue;
    }
    if (length > 1) {
      out.append(text.substr(i, length));
      i += length;
      continue;
    }
    // What remains is a quote, a backslash or a control byte.
    ++i;
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      default: {
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
        out += escaped;
      }
    }
  }
  out += '"';
}

std::string JsonString(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  AppendJsonString(out, text);
  return out;
}

// After a key the value stays on the key's line, so only the flag is cleared. In an array it gets
// a comma unless it is first, then a new line indented by two blanks per open level.
void JsonWriter::BeforeValue() {
  if (afterKey_) {
    afterKey_ = false;
    return;
  }
  if (levels_.empty()) return;
  Level& level = levels_.back();
  assert(!level.object && "an object's members need a key");
  if (!level.empty) out_ += ',';
  level.empty = false;
  out_ += '\n';
  out_.append(2 * levels_.size(), ' ');
}

void JsonWriter::Open(char bracket, bool object) {
  // Has to run before the push, since the bracket belongs to the enclosing level.
  BeforeValue();
  out_ += bracket;
  levels_.push_back({object});
}

void JsonWriter::Close(char bracket) {
  assert(!levels_.empty() && !afterKey_ && "close what was opened");
  // Read before the pop discards it. An empty level closes on the same line, as {} or [].
  const bool empty = levels_.back().empty;
  levels_.pop_back();
  if (!empty) {
    out_ += '\n';
    out_.append(2 * levels_.size(), ' ');
  }
  out_ += bracket;
}

void JsonWriter::BeginObject() { Open('{', true); }
void JsonWriter::EndObject() { Close('}'); }
void JsonWriter::BeginArray() { Open('[', false); }
void JsonWriter::EndArray() { Close(']'); }

// Writes the comma and the indent itself, because BeforeValue skips both once afterKey_ is set.
void JsonWriter::Key(std::string_view key) {
  assert(!levels_.empty() && levels_.back().object && !afterKey_ && "a key belongs in an object");
  Level& level = levels_.back();
  if (!level.empty) out_ += ',';
  level.empty = false;
  out_ += '\n';
  out_.append(2 * levels_.size(), ' ');
  AppendJsonString(out_, key);
  out_ += ": ";
  afterKey_ = true;
}

void JsonWriter::String(std::string_view text) {
  BeforeValue();
  AppendJsonString(out_, text);
}

void JsonWriter::Number(std::int64_t number) {
  BeforeValue();
  out_ += std::to_string(number);
}

void JsonWriter::Bool(bool value) {
  BeforeValue();
  out_ += value ? "true" : "false";
}

std::string JsonWriter::Take() {
  assert(levels_.empty() && "every object and array closed");
  out_ += '\n';
  return std::move(out_);
}

// Levels and the key flag stay, so the next piece goes on with the right commas and indent.
std::string JsonWriter::TakeWritten() {
  std::string written = std::move(out_);
  // A moved-from string has unspecified content, so it is emptied before more is appended.
  out_.clear();
  return written;
}

}  // namespace analysis
