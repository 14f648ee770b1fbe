// A large file's elements are indexed, surveyed and mapped in parts, side by side: each fixture,
// made large by an extension of many elements at its end, reads as it does small, to the byte and
// to the note; and each fixture and real model read in parts whatever its size reads as in turn.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "model_tool/formats/cvm/cvm_writer.h"
#include "model_tool/formats/load_error.h"
#include "model_tool/formats/model_loader.h"
#include "model_tool/formats/xmi/xmi_document.h"
#include "real_models.h"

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

// The graph load gives as a .cvm file, and the reader's notes; or why it failed.
std::string Outcome(const std::function<model_tool::ModelGraph()>& load) {
  try {
    const model_tool::ModelGraph graph = load();
    std::string outcome = model_tool::WriteCvm(graph);
    for (const model_tool::LoadNote& note : graph.Notes())
      outcome += note.category + " | " + note.id + " | " + note.detail + "\n";
    return outcome;
  } catch (const model_tool::LoadError& error) {
    return error.what();
  }
}

std::string Outcome(const std::string& text, const std::string& path) {
  return Outcome([&] { return model_tool::LoadModelText(text, path); });
}

std::string FileOutcome(const std::string& path) {
  return Outcome([&] { return model_tool::LoadModelFile(path); });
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

// Files of rows or more are read in parts while it lives.
class ReadInPartsFrom {
 public:
  explicit ReadInPartsFrom(std::size_t rows) : before_(model_tool::XmiDocument::ReadInPartsFrom()) {
    model_tool::XmiDocument::ReadInPartsFrom() = rows;
  }
  ~ReadInPartsFrom() { model_tool::XmiDocument::ReadInPartsFrom() = before_; }
  ReadInPartsFrom(const ReadInPartsFrom&) = delete;
  ReadInPartsFrom& operator=(const ReadInPartsFrom&) = delete;

 private:
  std::size_t before_;
};

// What the mappings write in runs side by side is made good in their order: a fixture's many
// elements fill runs of their own and come out as one after the other.
TEST(LargeFile, ReadsEachFixtureAndRealModelInPartsAsInTurn) {
  std::vector<fs::path> files;
  for (const char* dir : {XMI_FIXTURE_DIR, UML1_FIXTURE_DIR})
    for (const fs::directory_entry& entry : fs::directory_iterator(dir))
      if (entry.is_regular_file()) files.push_back(entry.path());
  if (real_models::WhyNoFolder().empty())
    for (const fs::directory_entry& entry : fs::directory_iterator(real_models::Dir()))
      if (entry.path().extension() != ".txt" && entry.path().extension() != ".md")
        files.push_back(entry.path());
  for (const fs::path& file : files) {
    const std::string inTurn = FileOutcome(file.string());
    const ReadInPartsFrom everyFile(0);
    EXPECT_EQ(FileOutcome(file.string()), inTurn) << file;
  }
}

// A UML 2 model whose many classes each have an operation with a parameter typed by an id no
// element has: the parameters are filled in runs side by side, and their notes come out in the
// order of a walk on one thread.
TEST(LargeFile, NotesWhatItsRunsFindInTheOrderOfAWalkInTurn) {
  std::string text =
      "<uml:Model xmi:version='20131001' xmlns:xmi='http://www.omg.org/spec/XMI/20131001'"
      " xmlns:uml='http://www.eclipse.org/uml2/5.0.0/UML' xmi:id='m' name='M'>";
  constexpr int kPackages = 20000;
  for (int p = 0; p < kPackages; ++p) {
    const std::string n = std::to_string(p);
    text += "<packagedElement xmi:type='uml:Package' xmi:id='p" + n + "' name='P" + n +
            "'><packagedElement xmi:type='uml:Class' xmi:id='c" + n + "' name='C" + n +
            "'><ownedOperation xmi:id='o" + n + "' name='o" + n + "'><ownedParameter xmi:id='a" +
            n + "' name='a" + n + "' type='lost" + n +
            "'/></ownedOperation></packagedElement></packagedElement>";
  }
  text += "</uml:Model>";
  auto notes = [&] {
    const model_tool::ModelGraph graph = model_tool::LoadModelText(text, "lost.uml");
    std::vector<std::string> out;
    for (const model_tool::LoadNote& note : graph.Notes())
      out.push_back(note.id + ": " + note.detail);
    return out;
  };
  const std::vector<std::string> inParts = notes();
  const ReadInPartsFrom never(SIZE_MAX);
  ASSERT_EQ(inParts.size(), std::size_t{kPackages});
  EXPECT_EQ(inParts.back(),
            "a19999: the type 'lost19999' of 'a19999' names no element of the "
            "loaded files");
  EXPECT_EQ(inParts, notes());
}

}  // namespace
