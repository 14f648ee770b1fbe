// Inherited operations over chains of generalizations, UML 2 and UML 1.x: the lists they give
// and the work they cost, counted in classifier visits at n and 4n classes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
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

// Builds class hierarchies as text, loads them and compares the operations each class ends up
// with, its own and inherited. Uml2Chain and Uml1Chain write the same chain in two formats and
// Diamond writes a small branching hierarchy; all of them go through LoadText, which also takes
// the visit counter for that load. OperationsOf reads one class's list back as qualified names,
// and StoredItems measures what the graph keeps. The counters live outside the graph, so each is
// set to zero just before the work it measures.
enum class Flavour { Uml2, Uml1 };

// Class i has the id "c" plus i and generalizes class i - 1, so c0 is the root and the last class
// inherits from all the others.
struct Chain {
  Flavour flavour;
  int classes;
  bool operationOnEach;      // otherwise only the first (the root of the chain) has one
  bool closed;               // the first class generalizes the last one too: a cycle
  // The default lets a caller leave this out, as the cycle test does.
  bool twoGenerals = false;  // each class generalizes the one two before it too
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
    // The first class has no predecessor: it gets the last class in a closed chain and -1, meaning
    // none, in an open one. With three closed classes c0 generalizes c2, c1 generalizes c0 and c2
    // generalizes c1.
    const int general = i > 0 ? i - 1 : (chain.closed ? chain.classes - 1 : -1);
    if (general >= 0)
      out << "<generalization xmi:id=\"g" << i << "\" general=\"c" << general << "\"/>";
    // Starts at c2, the first class with another two places before it. The "h" ids keep this
    // second generalization distinct from the "g" one of the same class.
    if (chain.twoGenerals && i > 1)
      out << "<generalization xmi:id=\"h" << i << "\" general=\"c" << i - 2 << "\"/>";
    if (i == 0 || chain.operationOnEach)
      out << "<ownedOperation xmi:id=\"o" << i << "\" name=\"op" << i << "\"/>";
    out << "</packagedElement>\n";
  }
  out << "</uml:Model>\n</xmi:XMI>\n";
  return out.str();
}

// Must describe the same hierarchy as Uml2Chain, since the tests expect equal lists from both.
// Here a generalization is an element of its own that names child and parent by id, so it is
// written beside the class and not inside it.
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
    // In a closed chain the first generalization names a parent that comes later in the file, so
    // the loader has to resolve references forward.
    const int general = i > 0 ? i - 1 : (chain.closed ? chain.classes - 1 : -1);
    if (general >= 0)
      out << "<UML:Generalization xmi.id='g" << i << "' child='c" << i << "' parent='c" << general
          << "'/>\n";
    if (chain.twoGenerals && i > 1)
      out << "<UML:Generalization xmi.id='h" << i << "' child='c" << i << "' parent='c" << i - 2
          << "'/>\n";
  }
  out << "</UML:Namespace.ownedElement></UML:Model></XMI.content></XMI>\n";
  return out.str();
}

struct Loaded {
  model_tool::ModelGraph graph;
  // Classifier visits made during this load alone.
  std::size_t visits = 0;
};

// Both the chains and the diamond are loaded here. The directory is named by process id and
// removed again, so calls in one process must not overlap.
Loaded LoadText(Flavour flavour, const std::string& text) {
  const fs::path dir =
      fs::temp_directory_path() / ("ucp-inheritance-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path file = dir / (flavour == Flavour::Uml2 ? "chain.uml" : "chain.xmi");
  // The temporary stream closes at the end of the statement, before the file is loaded.
  std::ofstream(file, std::ios::binary) << text;
  // Bound by reference so that the reset below reaches the counter of the mapping this flavour
  // uses.
  std::size_t& visits = flavour == Flavour::Uml2 ? model_tool::InheritanceVisits()
                                                 : model_tool::Uml1InheritanceVisits();
  visits = 0;
  Loaded loaded{model_tool::LoadModelFile(file.string()), 0};
  loaded.visits = visits;
  fs::remove_all(dir);
  return loaded;
}

Loaded Load(const Chain& chain) {
  return LoadText(chain.flavour,
                  chain.flavour == Flavour::Uml2 ? Uml2Chain(chain) : Uml1Chain(chain));
}

// D generalizes B and C, B generalizes A; each has an operation, and with realization C
// realises the interface I, which has one too.
std::string Diamond(Flavour flavour, bool realization) {
  struct Class {
    const char* name;
    std::vector<const char*> generals;
  };
  // A lies behind B only, which lets the result show the order of the walk: breadth first gives D,
  // B, C, A, while depth first would give D, B, A, C. The order of D's generals puts B ahead of C.
  const Class classes[] = {{"A", {}}, {"B", {"A"}}, {"C", {}}, {"D", {"B", "C"}}};
  std::ostringstream out;
  if (flavour == Flavour::Uml2) {
    out << "<?xml version=\"1.0\"?>\n<xmi:XMI xmi:version=\"20131001\" "
           "xmlns:xmi=\"http://www.omg.org/spec/XMI/20131001\" "
           "xmlns:uml=\"http://www.eclipse.org/uml2/5.0.0/UML\">\n<uml:Model xmi:id=\"m\" "
           "name=\"Chain\">\n<packagedElement xmi:type=\"uml:Interface\" xmi:id=\"I\" "
           "name=\"I\"><ownedOperation xmi:id=\"oI\" name=\"opI\"/></packagedElement>\n";
    for (const Class& c : classes) {
      out << "<packagedElement xmi:type=\"uml:Class\" xmi:id=\"" << c.name << "\" name=\"" << c.name
          << "\">";
      for (const char* general : c.generals)
        out << "<generalization xmi:id=\"g" << c.name << general << "\" general=\"" << general
            << "\"/>";
      // The name is made a std::string because comparing two const char pointers would compare
      // addresses.
      if (realization && std::string(c.name) == "C")
        out << "<interfaceRealization xmi:id=\"r\" contract=\"I\"/>";
      out << "<ownedOperation xmi:id=\"o" << c.name << "\" name=\"op" << c.name
          << "\"/></packagedElement>\n";
    }
    out << "</uml:Model>\n</xmi:XMI>\n";
    return out.str();
  }
  out << "<?xml version='1.0'?>\n<XMI xmi.version='1.2' xmlns:UML='org.omg.xmi.namespace.UML'>"
         "<XMI.content>\n<UML:Model xmi.id='m' name='Chain'><UML:Namespace.ownedElement>\n"
         "<UML:Interface xmi.id='I' name='I'><UML:Classifier.feature><UML:Operation xmi.id='oI' "
         "name='opI'/></UML:Classifier.feature></UML:Interface>\n";
  for (const Class& c : classes) {
    out << "<UML:Class xmi.id='" << c.name << "' name='" << c.name
        << "'><UML:Classifier.feature><UML:Operation xmi.id='o" << c.name << "' name='op" << c.name
        << "'/></UML:Classifier.feature></UML:Class>\n";
    for (const char* general : c.generals)
      out << "<UML:Generalization xmi.id='g" << c.name << general << "' child='" << c.name
          << "' parent='" << general << "'/>\n";
  }
  // The interface is written in either case and only this link is optional, so the run without it
  // shows that an unrelated interface adds nothing.
  if (realization) out << "<UML:Abstraction xmi.id='r' client='C' supplier='I'/>\n";
  out << "</UML:Namespace.ownedElement></UML:Model></XMI.content></XMI>\n";
  return out.str();
}

// Keeps the order of the graph's list, which the tests compare. The qualified names show which
// class each operation comes from, and an unknown id gives a single entry saying so instead of an
// empty list.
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
  // Counts a stored list once, however many other lists go on in it.
  for (const model_tool::ListRecord& list : graph.AllLists()) items += list.count;
  return items;
}

TEST(InheritanceScaling, AChainCostsWorkAndMemoryLinearInItsLength) {
  struct Shape {
    bool operationOnEach;
    bool twoGenerals;
    const char* name;
  };
  // The first shape has one operation to pass down through all the classes. The second gives every
  // class its own, so full lists grow with depth. The third adds a second path to most classes,
  // where following each path separately would multiply the work.
  const Shape shapes[] = {{false, false, "one operation at the root"},
                          {true, false, "an operation on each"},
                          {true, true, "an operation on each, two generals each"}};
  for (Flavour flavour : {Flavour::Uml2, Flavour::Uml1})
    for (const Shape& shape : shapes) {
      SCOPED_TRACE(std::string(Name(flavour)) + ", " + shape.name);
      const Loaded small = Load({flavour, 1000, shape.operationOnEach, false, shape.twoGenerals});
      const Loaded large = Load({flavour, 4000, shape.operationOnEach, false, shape.twoGenerals});
      // Linear: at most six times the work for four times the classes (a chain may cost none).
      EXPECT_LE(large.visits, 6 * std::max<std::size_t>(small.visits, 1000))
          << small.visits << " visits at 1000 classes, " << large.visits << " at 4000";
      // Full copies of the operations in every class would take n(n+1)/2 items when each class has
      // one: 500,500 at 1000 classes and 8,002,000 at 4000, far beyond the factor of six.
      EXPECT_LE(StoredItems(large.graph), 6 * StoredItems(small.graph))
          << StoredItems(small.graph) << " list items at 1000 classes, " << StoredItems(large.graph)
          << " at 4000";
      // Asking for one list joins that one only, nearest general first.
      model_tool::ListItemsJoined() = 0;
      // The last class has the longest list, as it inherits from the whole chain. The counter was
      // cleared just before, so it covers this request alone.
      const std::vector<std::string> last = OperationsOf(large.graph, "c3999");
      if (!shape.operationOnEach) {
        EXPECT_EQ(last, std::vector<std::string>{"Chain::C0::op0"});
      } else {
        // Has to stop the test on a mismatch, because the lines below index into the list. With
        // two generals a class can be reached by several paths, and a size of exactly 4000 shows
        // that each operation is listed once.
        ASSERT_EQ(last.size(), 4000u);
        EXPECT_EQ(last.front(), "Chain::C3999::op3999");
        EXPECT_EQ(last[1], "Chain::C3998::op3998");
        EXPECT_EQ(last[2], "Chain::C3997::op3997");
        EXPECT_EQ(last.back(), "Chain::C0::op0");
        // The list asked for has 4000 items, so the limit allows twice its length. Joining the
        // lists of all the classes on the way would take about eight million.
        EXPECT_LE(model_tool::ListItemsJoined(), 2u * 4000u);
      }
    }
}

TEST(InheritanceScaling, OperationsComeNearestGeneralFirstAndCyclesEnd) {
  struct Case {
    bool closed;
    std::vector<std::string> ofC2;
    std::vector<std::string> ofC0;
  };
  // In the cycle c0 generalizes c2, so its walk goes c0, c2, c1 and ends on meeting c0 again,
  // without listing op0 twice. For c2 the closing link leads back to c2 itself, and so its list is
  // the same with and without the cycle.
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

TEST(InheritanceScaling, SeveralGeneralsAreInheritedBreadthFirstThenRealizedInterfaces) {
  for (Flavour flavour : {Flavour::Uml2, Flavour::Uml1})
    for (bool realization : {false, true}) {
      SCOPED_TRACE(std::string(Name(flavour)) + (realization ? ", C realises I" : ""));
      const Loaded loaded = LoadText(flavour, Diamond(flavour, realization));
      // D's own operation comes first, then those of its direct generals in the order written,
      // then A's from one level further up.
      std::vector<std::string> expected{"Chain::D::opD", "Chain::B::opB", "Chain::C::opC",
                                        "Chain::A::opA"};
      // C realises the interface and stands nearer to D than A does, yet the interface's operation
      // follows A's: interfaces come after all the generals, whatever their distance.
      if (realization) expected.push_back("Chain::I::opI");
      EXPECT_EQ(OperationsOf(loaded.graph, "D"), expected);
    }
}

}  // namespace
