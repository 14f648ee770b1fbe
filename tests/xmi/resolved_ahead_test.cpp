// The references of a large file are looked up ahead, side by side, before the mapping asks for
// them: each fixture, made large by an extension of many attributes at its end, reads as it does
// small, to the byte and to the note.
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

// The text with an extension as its root's last child, whose attributes are more than a file
// needs for its references to be looked up ahead. Their values are the file's own ids, among
// others: a look-up finds them, and no mapping reads an extension.
std::string Padded(const std::string& text) {
  const bool uml1 = text.find("XMI.content") != std::string::npos;
  std::string extension = uml1 ? "<XMI.extension xmi.extender=\"padding\"" : "<xmi:Extension";
  for (std::size_t a = 0; a < 300000; ++a)
    extension += " p" + std::to_string(a) + "=\"" + (a % 2 ? "a" : "x" + std::to_string(a)) + "\"";
  extension += "/>\n";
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

TEST(ResolvedAhead, ReadsEachFixtureAsItReadsSmall) {
  int read = 0;
  for (const char* directory : {XMI_FIXTURE_DIR, UML1_FIXTURE_DIR}) {
    for (const fs::directory_entry& entry : fs::directory_iterator(directory)) {
      if (!entry.is_regular_file()) continue;
      const std::string path = entry.path().string();
      const std::string text = TextOf(entry.path());
      EXPECT_EQ(Outcome(Padded(text), path), Outcome(text, path)) << path;
      ++read;
    }
  }
  EXPECT_GT(read, 10) << "the fixtures are missing";
}

}  // namespace
