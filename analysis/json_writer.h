// A small writer of pretty-printed JSON (two-blank indent, LF, keys in the order written), so
// that the same data always gives the same bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace analysis {

class JsonWriter {
 public:
  void BeginObject();
  void EndObject();
  void BeginArray();
  void EndArray();
  // The next member's name; the value follows with one of the calls here.
  void Key(std::string_view key);
  void String(std::string_view text);
  void Number(std::int64_t number);
  void Bool(bool value);
  // Key and value at once.
  void Member(std::string_view key, std::string_view text) {
    Key(key);
    String(text);
  }

  // The document, ending in one LF.
  std::string Take();
  // What was written since the last call, while the document goes on: a piece of it.
  std::string TakeWritten();

 private:
  void BeforeValue();
  void Open(char bracket, bool object);
  void Close(char bracket);

  struct Level {
    bool object;
    bool empty = true;
  };
  std::string out_;
  std::vector<Level> levels_;
  bool afterKey_ = false;
};

// text as a JSON string literal with its quotes. Bytes that are not UTF-8 become U+FFFD, so the
// document stays valid JSON whatever the model holds.
std::string JsonString(std::string_view text);
// The same, appended to out.
void AppendJsonString(std::string& out, std::string_view text);

}  // namespace analysis
