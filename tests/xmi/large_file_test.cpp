// A large UML 2 file's elements are surveyed in parts, side by side, before the mapping: each
// fixture, made large by an extension of many elements at its end, reads as it does small, to
// the byte and to the note.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "model_tool/formats/cvm/cvm_writer.h"
#include "model_tool/formats/load_error.h"
#include "model_tool/formats/model_loader.h"

namespace {

namespace fs = std::filesystem;

std::string TextOf(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The text with an extension as its root's last child, with more elements than a file needs to
// be surveyed in parts: no mapping reads an extension.
std::string Padded(const std::string& text) {
  std::string extension = "<xmi:Extension>";
  for (std::size_t e = 0; e < 300000; ++e) extension += "<p/>";
  extension += "</xmi:Extension>\n";
  const std::size_t rootEnd = text.rfind("</");
  return text.substr(0, rootEnd) + extension + text.substr(rootEnd);
}

// The graph as a .cvm file, and the reader's notes.
std::string Outcome(const std::string& text, const std::string& path) {
  try {
    const model_tool::ModelGraph graph = model_tool::LoadModelText(text, path);
    std::string outcome = model_tool::WriteCvm(graph);
    for (const model_tool::LoadNote& note : graph.Notes())
      outcome += note.category + " | " + note.id + " | " + note.detail + "\n";
    return outcome;
  } catch (const model_tool::LoadError& error) {
    return error.what();
  }
}

TEST(LargeFile, ReadsEachFixtureAsItReadsSmall) {
  int read = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(XMI_FIXTURE_DIR)) {
    if (!entry.is_regular_file()) continue;
    const std::string path = entry.path().string();
    const std::string text = TextOf(entry.path());
    EXPECT_EQ(Outcome(Padded(text), path), Outcome(text, path)) << path;
    ++read;
  }
  EXPECT_GT(read, 10) << "the fixtures are missing";
}

}  // namespace
