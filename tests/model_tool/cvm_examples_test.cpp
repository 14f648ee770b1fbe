// The example models shipped with the program load, and each holds what the examples promise to
// show: use cases with behaviours whose references lead to existing elements.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "model_tool/formats/model_loader.h"

namespace {

namespace fs = std::filesystem;
using model_tool::ListKind;
using model_tool::ModelGraph;
using model_tool::RefKind;

// A directory_iterator yields entries in no specified order, so the paths are sorted to keep the
// parameterised tests in the same order from run to run. Files with another extension are passed
// over.
std::vector<std::string> ExampleFiles() {
  std::vector<std::string> files;
  for (const auto& entry : fs::directory_iterator(UCP_EXAMPLES_DIR))
    if (entry.path().extension() == ".cvm") files.push_back(entry.path().string());
  std::sort(files.begin(), files.end());
  return files;
}

// The suite below runs once per file found, so a missing model would merely mean fewer tests; this
// floor makes the loss visible.
TEST(CvmExamples, ThereAreExamples) { EXPECT_GE(ExampleFiles().size(), 3u); }

class CvmExample : public testing::TestWithParam<std::string> {};

TEST_P(CvmExample, LoadsAndEveryFollowedReferenceHasItsTarget) {
  const ModelGraph graph = model_tool::LoadModelFile(GetParam());
  int useCasesWithBehaviours = 0;
  for (model_tool::ElementIndex i = 0; i < graph.Size(); ++i) {
    const auto& data = graph.Data(i);
    if (graph.MetaclassName(data.metaclass) == "UseCase" &&
        !graph.List(i, ListKind::Behaviours).empty())
      ++useCasesWithBehaviours;
    for (int r = 0; r < model_tool::kRefKindCount; ++r) {
      const model_tool::RefRecord* ref = graph.Ref(i, static_cast<RefKind>(r));
      // Ref gives a null pointer where the element has no such reference. References of a kind
      // other than 1 or 3 are skipped, so they may name a target that the graph does not hold.
      if (!ref || (ref->kind != 1 && ref->kind != 3)) continue;
      const auto target = graph.FindById(ref->targetId);
      // ASSERT rather than EXPECT, because the lines below dereference target.
      ASSERT_TRUE(target.has_value()) << "element " << data.id << " refers to " << ref->targetId;
      // A followed reference leads to a class, a call to an operation.
      const std::string& metaclass = graph.MetaclassName(graph.Data(*target).metaclass);
      EXPECT_EQ(metaclass, static_cast<RefKind>(r) == RefKind::Call ? "Operation" : "Class")
          << "element " << data.id << " refers to " << ref->targetId;
    }
  }
  EXPECT_GE(useCasesWithBehaviours, 2);
}

INSTANTIATE_TEST_SUITE_P(Files, CvmExample, testing::ValuesIn(ExampleFiles()),
                         [](const testing::TestParamInfo<std::string>& info) {
                           // GoogleTest wants parameter names made of letters, digits and
                           // underscores, so a stem such as "my-model" becomes "my_model". Names
                           // must also be unique: two stems that differ only in replaced
                           // characters would clash.
                           std::string name = fs::path(info.param).stem().string();
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

}  // namespace
