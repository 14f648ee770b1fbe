// Inherited operations over chains of generalizations, UML 2 and UML 1.x: the lists they give
// and the work they cost, counted in classifier visits at n and 4n classes.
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

enum class Flavour { Uml2, Uml1 };

struct Chain {
  Flavour flavour;
  int classes;
  bool operationOnEach;  // otherwise only the first (the root of the chain) has one
  bool closed;           // the first class generalizes the last one too: a cycle
};

std::string Uml2Chain(const Chain& chain) {
  std::ostringstream out;
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xmi:XMI xmi:version=\"20131001\" "
         "xmlns:xmi=\"http://www.omg.org/spec/XMI/20131001\" "
         "xmlns:uml=\"http://www.eclipse.org/uml2/5.0.0/UML\">\n<uml:Model xmi:id=\"m\" "
         "name=\"Chain\">\n<packagedElement xmi:type=\"uml:UseCase\" xmi:id=\"uc\" "
         "name=\"Use\"/>\n";
  for (int i = 0; i < chain.classes; ++i) {
    out << "<packagedElement xmi:type=\"uml:Class\" xmi:id=\"c" << i << "\" name=\"C" << i << "\">";
    const int general = i > 0 ? i - 1 : (chain.closed ? chain.classes - 1 : -1);
    if (general >= 0)
      out << "<generalization xmi:id=\"g" << i << "\" general=\"c" << general << "\"/>";
    if (i == 0 || chain.operationOnEach)
      out << "<ownedOperation xmi:id=\"o" << i << "\" name=\"op" << i << "\"/>";
    out << "</packagedElement>\n";
  }
  out << "</uml:Model>\n</xmi:XMI>\n";
  return out.str();
}

std::string Uml1Chain(const Chain& chain) {
  std::ostringstream out;
  out << "<?xml version='1.0' encoding='UTF-8'?>\n<XMI xmi.version='1.2' "
         "xmlns:UML='org.omg.xmi.namespace.UML'><XMI.header><XMI.metamodel xmi.name='UML' "
         "xmi.version='1.4'/></XMI.header><XMI.content>\n<UML:Model xmi.id='m' "
         "name='Chain'><UML:Namespace.ownedElement>\n<UML:UseCase xmi.id='uc' name='Use'/>\n";
  for (int i = 0; i < chain.classes; ++i) {
    out << "<UML:Class xmi.id='c" << i << "' name='C" << i << "'>";
    if (i == 0 || chain.operationOnEach)
      out << "<UML:Classifier.feature><UML:Operation xmi.id='o" << i << "' name='op" << i
          << "'/></UML:Classifier.feature>";
    out << "</UML:Class>\n";
    const int general = i > 0 ? i - 1 : (chain.closed ? chain.classes - 1 : -1);
    if (general >= 0)
      out << "<UML:Generalization xmi.id='g" << i << "' child='c" << i << "' parent='c" << general
          << "'/>\n";
  }
  out << "</UML:Namespace.ownedElement></UML:Model></XMI.content></XMI>\n";
  return out.str();
}

struct Loaded {
  model_tool::ModelGraph graph;
  std::size_t visits = 0;
};

Loaded Load(const Chain& chain) {
  const fs::path dir =
      fs::temp_directory_path() / ("ucp-inheritance-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path file = dir / (chain.flavour == Flavour::Uml2 ? "chain.uml" : "chain.xmi");
  std::ofstream(file, std::ios::binary)
      << (chain.flavour == Flavour::Uml2 ? Uml2Chain(chain) : Uml1Chain(chain));
  std::size_t& visits = chain.flavour == Flavour::Uml2 ? model_tool::InheritanceVisits()
                                                       : model_tool::Uml1InheritanceVisits();
  visits = 0;
  Loaded loaded{model_tool::LoadModelFile(file.string()), 0};
  loaded.visits = visits;
  fs::remove_all(dir);
  return loaded;
}

std::vector<std::string> OperationsOf(const model_tool::ModelGraph& graph, const std::string& id) {
  std::vector<std::string> names;
  const auto index = graph.FindById(id);
  if (!index) return {"(no " + id + ")"};
  for (model_tool::ElementIndex operation : graph.List(*index, model_tool::ListKind::Operations))
    names.push_back(graph.QualifiedName(operation));
  return names;
}

const char* Name(Flavour flavour) { return flavour == Flavour::Uml2 ? "UML 2" : "UML 1.x"; }

// The items the graph keeps in its lists, before any is joined with the list it goes on in.
std::size_t StoredItems(const model_tool::ModelGraph& graph) {
  std::size_t items = 0;
  for (const model_tool::ListRecord& list : graph.AllLists()) items += list.count;
  return items;
}

TEST(InheritanceScaling, AChainCostsWorkAndMemoryLinearInItsLength) {
  for (Flavour flavour : {Flavour::Uml2, Flavour::Uml1})
    for (bool operationOnEach : {false, true}) {
      SCOPED_TRACE(std::string(Name(flavour)) + (operationOnEach ? ", an operation on each" : ""));
      const Loaded small = Load({flavour, 1000, operationOnEach, false});
      const Loaded large = Load({flavour, 4000, operationOnEach, false});
      ASSERT_GT(small.visits, 0u);
      const double visits = static_cast<double>(large.visits) / static_cast<double>(small.visits);
      EXPECT_LT(visits, 6.0) << small.visits << " visits at 1000 classes, " << large.visits
                             << " at 4000";
      const double items = static_cast<double>(StoredItems(large.graph)) /
                           static_cast<double>(StoredItems(small.graph));
      EXPECT_LT(items, 6.0) << StoredItems(small.graph) << " list items at 1000 classes, "
                            << StoredItems(large.graph) << " at 4000";
      // Asking for one list joins that one only, nearest general first.
      const std::vector<std::string> last = OperationsOf(large.graph, "c3999");
      if (!operationOnEach) {
        EXPECT_EQ(last, std::vector<std::string>{"Chain::C0::op0"});
      } else {
        ASSERT_EQ(last.size(), 4000u);
        EXPECT_EQ(last.front(), "Chain::C3999::op3999");
        EXPECT_EQ(last[1], "Chain::C3998::op3998");
        EXPECT_EQ(last.back(), "Chain::C0::op0");
        EXPECT_LE(large.graph.JoinedItemCount(), 2u * 4000u);
      }
    }
}

TEST(InheritanceScaling, OperationsComeNearestGeneralFirstAndCyclesEnd) {
  struct Case {
    bool closed;
    std::vector<std::string> ofC2;
    std::vector<std::string> ofC0;
  };
  const Case cases[] = {
      {false, {"Chain::C2::op2", "Chain::C1::op1", "Chain::C0::op0"}, {"Chain::C0::op0"}},
      {true,
       {"Chain::C2::op2", "Chain::C1::op1", "Chain::C0::op0"},
       {"Chain::C0::op0", "Chain::C2::op2", "Chain::C1::op1"}},
  };
  for (Flavour flavour : {Flavour::Uml2, Flavour::Uml1})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(Name(flavour)) + (c.closed ? ", cycle" : ", chain"));
      const Loaded loaded = Load({flavour, 3, true, c.closed});
      EXPECT_EQ(OperationsOf(loaded.graph, "c2"), c.ofC2);
      EXPECT_EQ(OperationsOf(loaded.graph, "c0"), c.ofC0);
    }
}

}  // namespace
