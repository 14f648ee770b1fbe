// What loading the files an XMI model refers to may cost: a file reached by many names (hard
// links, symbolic links) is read once, and the model's files together stay within one bound.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "model_tool/formats/model_loader.h"
#include "model_tool/formats/xmi/xmi_document.h"

namespace {

namespace fs = std::filesystem;
using model_tool::XmiDocument;

// A fresh directory under the temporary directory, removed with it.
class TempDir {
 public:
  explicit TempDir(const std::string& name)
      : path_(fs::temp_directory_path() /
              ("ucp-xmi-bounds-" + name + "-" + std::to_string(::getpid()))) {
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir() { fs::remove_all(path_); }
  const fs::path& Path() const { return path_; }

 private:
  fs::path path_;
};

void WriteFile(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string Uml2(const std::string& modelId, const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xmi:XMI xmi:version=\"20131001\" "
         "xmlns:xmi=\"http://www.omg.org/spec/XMI/20131001\" "
         "xmlns:uml=\"http://www.eclipse.org/uml2/5.0.0/UML\">\n<uml:Model xmi:id=\"" +
         modelId + "\" name=\"M\">\n" + body + "</uml:Model>\n</xmi:XMI>\n";
}

// A unit holding the class Base with one operation; padding makes it as large as asked.
std::string Unit(std::size_t padding = 0) {
  return Uml2("unit",
              "<packagedElement xmi:type=\"uml:Class\" xmi:id=\"base\" name=\"Base\">"
              "<ownedOperation xmi:id=\"op\" name=\"serve\"/></packagedElement>\n" +
                  std::string(padding, ' ') + "\n");
}

// A main file with one class per href, each generalizing what its href names.
std::string MainReferring(const std::vector<std::string>& hrefs) {
  std::string body =
      "<packagedElement xmi:type=\"uml:Class\" xmi:id=\"base\" name=\"MainBase\"/>\n";
  for (std::size_t i = 0; i < hrefs.size(); ++i) {
    const std::string n = std::to_string(i);
    body += "<packagedElement xmi:type=\"uml:Class\" xmi:id=\"c" + n + "\" name=\"C" + n +
            "\"><generalization xmi:id=\"g" + n + "\"><general href=\"" + hrefs[i] +
            "\"/></generalization></packagedElement>\n";
  }
  return Uml2("m", body);
}

// The names of what the generalizations of the main file's classes lead to, one per class.
std::vector<std::string> Generals(const XmiDocument& doc, std::size_t classes) {
  std::vector<std::string> names;
  for (std::size_t i = 0; i < classes; ++i) {
    const model_tool::XmlNode generalization = doc.FindById("g" + std::to_string(i));
    const model_tool::XmiRef general = doc.Value(generalization, "general");
    names.push_back(general.Resolved() ? doc.QualifiedName(general.target)
                                       : "?" + std::string(general.raw));
  }
  return names;
}

// How the names an href goes through are made.
enum class Naming {
  kHardLinksOfAUnit,      // unit.uml and its hard links name-<i>.uml
  kSymbolicLinksToAUnit,  // name-<i>.uml lead to unit.uml
  kHardLinksOfTheMain,    // name-<i>.uml are hard links of the main file
};

struct NamesCase {
  const char* name;
  Naming naming;
  const char* general;  // what every generalization leads to
};

void PrintTo(const NamesCase& c, std::ostream* out) { *out << c.name; }

struct Loaded {
  std::vector<std::string> generals;
  std::size_t files = 0;
  std::vector<std::string> referenced;
  std::uint64_t referencedBytes = 0;  // the bytes read besides the main file
};

Loaded LoadThroughNames(const NamesCase& c, std::size_t names) {
  TempDir dir(std::string(c.name) + "-" + std::to_string(names));
  std::vector<std::string> hrefs;
  for (std::size_t i = 0; i < names; ++i)
    hrefs.push_back("name-" + std::to_string(i) + ".uml#base");
  const fs::path main = dir.Path() / "main.uml";
  const std::string text = MainReferring(hrefs);
  WriteFile(main, text);
  if (c.naming != Naming::kHardLinksOfTheMain) WriteFile(dir.Path() / "unit.uml", Unit());
  for (std::size_t i = 0; i < names; ++i) {
    const fs::path name = dir.Path() / ("name-" + std::to_string(i) + ".uml");
    if (c.naming == Naming::kHardLinksOfAUnit) fs::create_hard_link(dir.Path() / "unit.uml", name);
    if (c.naming == Naming::kSymbolicLinksToAUnit) fs::create_symlink("unit.uml", name);
    if (c.naming == Naming::kHardLinksOfTheMain) fs::create_hard_link(main, name);
  }
  const XmiDocument doc(ReadFile(main), main.string());
  Loaded loaded{Generals(doc, names), doc.FileRoots().size(), {}, doc.BytesLoaded() - text.size()};
  for (const std::string& path : doc.ReferencedPaths())
    loaded.referenced.push_back(fs::path(path).filename().string());
  return loaded;
}

class FileReachedByManyNames : public testing::TestWithParam<NamesCase> {};

TEST_P(FileReachedByManyNames, IsReadOnceAndEveryHrefFindsItsTarget) {
  const NamesCase& c = GetParam();
  const Loaded small = LoadThroughNames(c, 25);
  const Loaded large = LoadThroughNames(c, 100);
  EXPECT_EQ(large.generals, std::vector<std::string>(100, c.general));
  const bool intoTheMain = c.naming == Naming::kHardLinksOfTheMain;
  EXPECT_EQ(large.files, intoTheMain ? 1u : 2u);
  // Listed once, under the first name it was reached by (symbolic links lead to their target).
  const std::vector<std::string> referenced = intoTheMain ? std::vector<std::string>{}
                                              : c.naming == Naming::kSymbolicLinksToAUnit
                                                  ? std::vector<std::string>{"unit.uml"}
                                                  : std::vector<std::string>{"name-0.uml"};
  EXPECT_EQ(large.referenced, referenced);
  EXPECT_EQ(small.referencedBytes, intoTheMain ? 0u : Unit().size());
  EXPECT_EQ(large.referencedBytes, small.referencedBytes)
      << "bytes read besides the main file at 25 names and at 100";
}

const NamesCase kNamesCases[] = {
    {"HardLinksOfAUnit", Naming::kHardLinksOfAUnit, "M::Base"},
    {"SymbolicLinksToAUnit", Naming::kSymbolicLinksToAUnit, "M::Base"},
    {"HardLinksOfTheMainFile", Naming::kHardLinksOfTheMain, "M::MainBase"},
};

INSTANTIATE_TEST_SUITE_P(Table, FileReachedByManyNames, testing::ValuesIn(kNamesCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Through the loader too, the graph lists a file reached by many names once among its sources.
TEST(FileReachedByManyNamesLoaded, IsOneSourceFileOfTheGraph) {
  TempDir dir("loaded");
  WriteFile(dir.Path() / "unit.uml", Unit());
  std::vector<std::string> hrefs;
  for (int i = 0; i < 10; ++i) {
    hrefs.push_back("name-" + std::to_string(i) + ".uml#base");
    fs::create_hard_link(dir.Path() / "unit.uml",
                         dir.Path() / ("name-" + std::to_string(i) + ".uml"));
  }
  WriteFile(dir.Path() / "main.uml", MainReferring(hrefs));
  const model_tool::ModelGraph graph =
      model_tool::LoadModelFile((dir.Path() / "main.uml").string());
  ASSERT_EQ(graph.SourceFiles().size(), 1u);
  EXPECT_EQ(fs::path(graph.SourceFiles().front()).filename(), "name-0.uml");
  // Every class inherits the operation of the one copy, whichever name its href goes through.
  for (const char* id : {"c0", "c9"}) {
    const auto index = graph.FindById(id);
    ASSERT_TRUE(index) << id;
    std::vector<std::string> operations;
    for (model_tool::ElementIndex operation : graph.List(*index, model_tool::ListKind::Operations))
      operations.push_back(graph.QualifiedName(operation));
    EXPECT_EQ(operations, std::vector<std::string>{"M::Base::serve"}) << id;
  }
  EXPECT_TRUE(graph.Notes().empty()) << graph.Notes().front().detail;
}

// A referenced file is read in one pass where its bytes lie, which writes over them: one the one
// pass leaves to pugixml (here for an instruction after its root) is read again, and counted once.
TEST(ReferencedFileLeftToPugixml, IsReadAgainAndCountedOnce) {
  TempDir dir("again");
  const std::string unit = Unit() + "<?pi after the root?>\n";
  WriteFile(dir.Path() / "unit.uml", unit);
  const fs::path main = dir.Path() / "main.uml";
  const std::string text = MainReferring({"unit.uml#base"});
  WriteFile(main, text);
  const XmiDocument doc(ReadFile(main), main.string());
  EXPECT_EQ(Generals(doc, 1), std::vector<std::string>{"M::Base"});
  EXPECT_EQ(doc.BytesLoaded() - text.size(), unit.size());
  EXPECT_TRUE(doc.Notes().empty()) << doc.Notes().front().detail;
}

std::string NotesOf(const XmiDocument& doc) {
  std::string notes;
  for (const model_tool::LoadNote& note : doc.Notes()) notes += note.detail + "\n";
  return notes;
}

// The model's files share one bound: a referenced file that would pass it is not read, and the
// files after it that fit are.
TEST(ModelBytesBound, AFileBeyondWhatIsLeftIsNotLoadedAndTheRestAre) {
  TempDir dir("bound");
  const std::string small = Unit(1000);
  const std::string large = Unit(6000);
  WriteFile(dir.Path() / "a.uml", small);
  WriteFile(dir.Path() / "b.uml", large);
  WriteFile(dir.Path() / "c.uml", small);
  const std::string text = MainReferring({"a.uml#base", "b.uml#base", "c.uml#base"});
  const std::uint64_t bound = text.size() + 2 * small.size() + 10;
  const XmiDocument doc(text, (dir.Path() / "main.uml").string(), bound);
  EXPECT_EQ(Generals(doc, 3), (std::vector<std::string>{"M::Base", "?b.uml#base", "M::Base"}));
  EXPECT_EQ(doc.BytesLoaded(), text.size() + 2 * small.size());
  const std::string notes = NotesOf(doc);
  EXPECT_NE(notes.find("the referenced file 'b.uml' is not loaded: it is " +
                       std::to_string(large.size()) +
                       " bytes long, and the files read for this model would then hold more "
                       "than " +
                       std::to_string(bound) + " bytes, the limit for one model"),
            std::string::npos)
      << notes;
  EXPECT_NE(notes.find("open that file as a model of its own"), std::string::npos) << notes;
  EXPECT_EQ(notes.find("a.uml"), std::string::npos) << notes;
  EXPECT_EQ(notes.find("c.uml"), std::string::npos) << notes;
}

// Other names of a file refused for the bound are refused with it, unread and without a note each.
TEST(ModelBytesBound, OtherNamesOfARefusedFileAreNotReadEither) {
  TempDir dir("bound-names");
  WriteFile(dir.Path() / "big.uml", Unit(6000));
  std::vector<std::string> hrefs;
  for (int i = 0; i < 20; ++i) {
    const std::string name = "big-" + std::to_string(i) + ".uml";
    fs::create_hard_link(dir.Path() / "big.uml", dir.Path() / name);
    hrefs.push_back(name + "#base");
  }
  const std::string text = MainReferring(hrefs);
  const XmiDocument doc(text, (dir.Path() / "main.uml").string(), text.size() + 1000);
  EXPECT_EQ(doc.BytesLoaded(), text.size());
  EXPECT_EQ(doc.FileRoots().size(), 1u);
  ASSERT_EQ(doc.Notes().size(), 1u) << NotesOf(doc);
  EXPECT_NE(doc.Notes().front().detail.find("'big-0.uml' is not loaded"), std::string::npos)
      << NotesOf(doc);
}

}  // namespace
