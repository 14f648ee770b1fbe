// Elements written with an id already taken, UML 2 and UML 1.x: the ids they are presented under
// and the work renaming costs, counted in suffixes tried at n and 4n elements.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "model_tool/formats/model_loader.h"
#include "model_tool/formats/xmi/uml1_mapping.h"
#include "model_tool/formats/xmi/uml2_mapping.h"

namespace {

namespace fs = std::filesystem;

// Builds models whose classes share ids, loads them from disk and asks the graph which class
// answers to which id. ModelOf gives the text, Load writes and loads it and reads the suffix
// counter of that flavour's mapping, and NameAt turns an id into a qualified name to compare. The
// counters outlive a load, so Load clears the one it needs just before loading. One test bounds
// how the count grows, the other pins the exact ids handed out.
enum class Flavour { Uml2, Uml1 };

// One class per id, named C0, C1, … in document order.
std::string ModelOf(Flavour flavour, const std::vector<std::string>& ids) {
  std::ostringstream out;
  if (flavour == Flavour::Uml2) {
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xmi:XMI xmi:version=\"20131001\" "
           "xmlns:xmi=\"http://www.omg.org/spec/XMI/20131001\" "
           "xmlns:uml=\"http://www.eclipse.org/uml2/5.0.0/UML\">\n<uml:Model xmi:id=\"m\" "
           "name=\"Dups\">\n";
    // The ids go into the attributes unescaped, so a case may not use quotes, "<" or "&".
    for (std::size_t i = 0; i < ids.size(); ++i)
      out << "<packagedElement xmi:type=\"uml:Class\" xmi:id=\"" << ids[i] << "\" name=\"C" << i
          << "\"/>\n";
    out << "</uml:Model>\n</xmi:XMI>\n";
    return out.str();
  }
  out << "<?xml version='1.0' encoding='UTF-8'?>\n<XMI xmi.version='1.2' "
         "xmlns:UML='org.omg.xmi.namespace.UML'><XMI.header><XMI.metamodel xmi.name='UML' "
         "xmi.version='1.4'/></XMI.header><XMI.content>\n<UML:Model xmi.id='m' "
         "name='Dups'><UML:Namespace.ownedElement>\n";
  for (std::size_t i = 0; i < ids.size(); ++i)
    out << "<UML:Class xmi.id='" << ids[i] << "' name='C" << i << "'/>\n";
  out << "</UML:Namespace.ownedElement></UML:Model></XMI.content></XMI>\n";
  return out.str();
}

struct Loaded {
  model_tool::ModelGraph graph;
  // Suffixes tried during this load alone, copied out of the mapping's counter.
  std::size_t candidates = 0;
};

Loaded Load(Flavour flavour, const std::vector<std::string>& ids) {
  // The process id keeps test programs running side by side apart. Loads within one process share
  // the directory and must follow one another.
  const fs::path dir = fs::temp_directory_path() / ("ucp-dup-ids-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path file = dir / (flavour == Flavour::Uml2 ? "dups.uml" : "dups.xmi");
  // The stream is a temporary, closed and flushed at the end of this statement, so the loader
  // finds the whole text.
  std::ofstream(file, std::ios::binary) << ModelOf(flavour, ids);
  // A reference, because the zero below must reach the counter itself and the total is read
  // through it after the load.
  std::size_t& candidates = flavour == Flavour::Uml2 ? model_tool::DuplicateIdCandidates()
                                                     : model_tool::Uml1DuplicateIdCandidates();
  candidates = 0;
  Loaded loaded{model_tool::LoadModelFile(file.string()), 0};
  loaded.candidates = candidates;
  fs::remove_all(dir);
  return loaded;
}

// A missing id gives a text such as "(no a#2)", so the failed comparison shows which id was not
// found.
std::string NameAt(const model_tool::ModelGraph& graph, const std::string& id) {
  const auto index = graph.FindById(id);
  return index ? graph.QualifiedName(*index) : "(no " + id + ")";
}

const char* Name(Flavour flavour) { return flavour == Flavour::Uml2 ? "UML 2" : "UML 1.x"; }

TEST(DuplicateIdScaling, RenamingCostsWorkLinearInTheElementsSharingAnId) {
  for (Flavour flavour : {Flavour::Uml2, Flavour::Uml1}) {
    SCOPED_TRACE(Name(flavour));
    const Loaded small = Load(flavour, std::vector<std::string>(1000, "dup"));
    const Loaded large = Load(flavour, std::vector<std::string>(4000, "dup"));
    // The first element keeps "dup" and the second takes suffix 2, so element 4000 takes suffix
    // 4000. Names count from zero, which makes it C3999.
    const std::string last = flavour == Flavour::Uml2 ? "dup#4000" : "dup#duplicate4000";
    EXPECT_EQ(NameAt(large.graph, last), "Dups::C3999");
    // Guards the division below, and fails if the counter was not touched at all.
    ASSERT_GT(small.candidates, 0u);
    const double ratio =
        static_cast<double>(large.candidates) / static_cast<double>(small.candidates);
    // One try per element gives a ratio near 4. Starting again from the first suffix for each
    // element would give about 16, so 6 tells the two apart.
    EXPECT_LT(ratio, 6.0) << small.candidates << " suffixes tried for 1000 elements, "
                          << large.candidates << " for 4000";
  }
}

TEST(DuplicateIdScaling, ARepeatedIdTakesTheFirstSuffixNotTaken) {
  struct Case {
    Flavour flavour;
    std::vector<std::string> written;
    std::vector<std::pair<std::string, std::string>> presented;  // id, qualified name
  };
  // In the second case of each flavour the file itself writes the id that the first renaming would
  // pick. The third element has to step over it and gets suffix 3, the fourth gets 4, and the
  // element that wrote the suffixed id keeps it.
  const Case cases[] = {
      {Flavour::Uml2,
       {"a", "a", "b", "a"},
       {{"a", "Dups::C0"}, {"a#2", "Dups::C1"}, {"b", "Dups::C2"}, {"a#3", "Dups::C3"}}},
      {Flavour::Uml2,
       {"a", "a#2", "a", "a"},
       {{"a#2", "Dups::C1"}, {"a#3", "Dups::C2"}, {"a#4", "Dups::C3"}}},
      {Flavour::Uml1,
       {"a", "a", "b", "a"},
       {{"a", "Dups::C0"},
        {"a#duplicate2", "Dups::C1"},
        {"b", "Dups::C2"},
        {"a#duplicate3", "Dups::C3"}}},
      {Flavour::Uml1,
       {"a", "a#duplicate2", "a", "a"},
       {{"a#duplicate2", "Dups::C1"}, {"a#duplicate3", "Dups::C2"}, {"a#duplicate4", "Dups::C3"}}},
  };
  for (const Case& c : cases) {
    // The second id written is what differs between the two cases of a flavour, so each case needs
    // at least two ids.
    SCOPED_TRACE(std::string(Name(c.flavour)) + ", ids " + c.written[1]);
    const Loaded loaded = Load(c.flavour, c.written);
    for (const auto& [id, name] : c.presented) EXPECT_EQ(NameAt(loaded.graph, id), name) << id;
  }
}

}  // namespace
