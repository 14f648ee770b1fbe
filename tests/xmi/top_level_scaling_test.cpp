// A UML 1.x file without a model, whose top-level elements make up the model: they are all
// presented under the root, in document order, and telling them apart costs work linear in
// their number, counted at n and 4n elements.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "model_tool/formats/model_loader.h"
#include "model_tool/formats/xmi/uml1_mapping.h"

namespace {

namespace fs = std::filesystem;

std::string TopLevelUseCases(int count) {
  std::ostringstream out;
  out << "<?xml version='1.0' encoding='UTF-8'?>\n<XMI xmi.version='1.2' "
         "xmlns:UML='org.omg.xmi.namespace.UML'><XMI.header><XMI.metamodel xmi.name='UML' "
         "xmi.version='1.4'/></XMI.header><XMI.content>\n";
  for (int i = 0; i < count; ++i)
    out << "<UML:UseCase xmi.id='u" << i << "' name='U" << i << "'/>\n";
  out << "</XMI.content></XMI>\n";
  return out.str();
}

struct Loaded {
  model_tool::ModelGraph graph;
  std::size_t probes = 0;
};

Loaded Load(int count) {
  const fs::path dir = fs::temp_directory_path() / ("ucp-top-level-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path file = dir / "loose.xmi";
  std::ofstream(file, std::ios::binary) << TopLevelUseCases(count);
  model_tool::Uml1TopLevelProbes() = 0;
  Loaded loaded{model_tool::LoadModelFile(file.string()), 0};
  loaded.probes = model_tool::Uml1TopLevelProbes();
  fs::remove_all(dir);
  return loaded;
}

TEST(TopLevelScaling, EveryTopLevelElementIsUnderTheRootAtLinearCost) {
  const Loaded small = Load(5000);
  const Loaded large = Load(20000);
  const auto owned = large.graph.List(large.graph.Root(), model_tool::ListKind::OwnedElements);
  ASSERT_EQ(owned.size(), 20000u);
  EXPECT_EQ(large.graph.QualifiedName(owned.front()), "loose::U0");
  EXPECT_EQ(large.graph.QualifiedName(owned.back()), "loose::U19999");
  ASSERT_GT(small.probes, 0u);
  const double ratio = static_cast<double>(large.probes) / static_cast<double>(small.probes);
  EXPECT_LT(ratio, 6.0) << small.probes << " comparisons at 5000 elements, " << large.probes
                        << " at 20000";
}

}  // namespace
