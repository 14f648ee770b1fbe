// The benchmark's models say what they claim: every planned use case, participant and call is in
// the report of the .cvm form, the UML 2 form reports the same, and the UML 1.4 form the same
// participants with the same calls.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "engine_harness.h"
#include "model_generator.h"
#include "model_plan.h"

namespace {

namespace fs = std::filesystem;
using bench::ModelPlan;

// One use case's report: the participant blocks, each its heading line and the lines under it.
using Blocks = std::vector<std::string>;

std::map<std::string, Blocks> UseCaseBlocks(const std::string& report) {
  std::map<std::string, Blocks> out;
  std::istringstream lines(report);
  Blocks* current = nullptr;
  for (std::string line; std::getline(lines, line);) {
    const std::string selected = "Selected Use Case: ";
    if (line.rfind(selected, 0) == 0) {
      current = &out[line.substr(selected.size())];
    } else if (current && !line.empty() && line[0] != ' ') {
      current->push_back(line);
    } else if (current && !line.empty()) {
      current->back() += "\n" + line;
    }
  }
  return out;
}

// (use case, participant, operation) as the plan has them: a role that names its class makes the
// class a participant, and its calls are listed under it.
using Triple = std::tuple<std::string, std::string, std::string>;

void PlannedTriples(const bench::PlannedPackage& package, const std::string& owner,
                    std::set<Triple>& out) {
  const std::string name = owner + "::" + package.name;
  for (const bench::PlannedLeaf& leaf : package.leaves)
    for (const bench::PlannedUseCase& useCase : leaf.useCases) {
      const std::string label = name + "::" + useCase.name;
      out.insert({label, "", ""});
      std::set<std::size_t> participants;
      for (const bench::PlannedBehaviour& behaviour : useCase.behaviours)
        for (const bench::PlannedRole& role : behaviour.roles)
          if (role.namesItsClass) participants.insert(role.classIndex);
      for (std::size_t c : participants) out.insert({label, leaf.classes[c].name, ""});
      for (const bench::PlannedBehaviour& behaviour : useCase.behaviours)
        for (const bench::PlannedCall& call : behaviour.calls)
          if (participants.count(call.classIndex))
            out.insert({label, leaf.classes[call.classIndex].name,
                        leaf.classes[call.classIndex].operations[call.operationIndex].name});
    }
  for (const bench::PlannedPackage& subsystem : package.subsystems)
    PlannedTriples(subsystem, name, out);
  for (const bench::PlannedPackage& nested : package.packages) PlannedTriples(nested, name, out);
}

std::set<Triple> ReportedTriples(const std::map<std::string, Blocks>& useCases) {
  std::set<Triple> out;
  for (const auto& [label, blocks] : useCases) {
    out.insert({label, "", ""});
    for (const std::string& block : blocks) {
      const std::string participant = block.substr(0, block.find(" ("));
      out.insert({label, participant, ""});
      std::istringstream lines(block);
      for (std::string line; std::getline(lines, line);)
        if (line.rfind("    Operation: ", 0) == 0)
          out.insert({label, participant, line.substr(15)});
    }
  }
  return out;
}

// The first use case whose report differs, for a failure message that can be read.
std::string FirstDifference(const std::map<std::string, Blocks>& actual,
                            const std::map<std::string, Blocks>& expected) {
  for (const auto& [label, blocks] : expected) {
    const auto it = actual.find(label);
    if (it == actual.end()) return "missing: " + label;
    if (it->second != blocks) {
      std::string text = label + "\nexpected:\n";
      for (const std::string& block : blocks) text += block + "\n";
      text += "actual:\n";
      for (const std::string& block : it->second) text += block + "\n";
      return text;
    }
  }
  return actual.size() == expected.size() ? "" : "more use cases than planned";
}

class GeneratedModels : public ::testing::TestWithParam<std::uint32_t> {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("ucp-generated-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // The planned model of size elements, written in the format the file's extension names.
  engine_harness::EngineRun Run(const std::string& file, std::uint32_t size = 3000) {
    const fs::path path = dir_ / file;
    {
      std::ofstream out(path, std::ios::binary);
      bench::WriteModelAs(out, path.extension().string().substr(1), size, GetParam());
    }
    return engine_harness::RunEngine(path.string());
  }

  fs::path dir_;
};

TEST_P(GeneratedModels, EveryFormatReportsThePlannedUseCasesParticipantsAndCalls) {
  const ModelPlan plan = bench::PlanModel(3000, GetParam());
  const engine_harness::EngineRun cvm = Run("generated.cvm");
  const engine_harness::EngineRun uml2 = Run("generated.uml");
  const engine_harness::EngineRun uml14 = Run("generated.xmi");
  for (const auto* run : {&cvm, &uml2, &uml14}) {
    EXPECT_EQ(run->labels.size(), plan.useCases);
    EXPECT_TRUE(run->warnings.empty()) << run->warnings.front();
  }

  std::set<Triple> planned;
  for (const bench::PlannedPackage& package : plan.packages)
    PlannedTriples(package, plan.rootName, planned);
  const std::map<std::string, Blocks> cvmBlocks = UseCaseBlocks(cvm.report);
  const std::set<Triple> reported = ReportedTriples(cvmBlocks);
  std::vector<Triple> missing;
  std::set_symmetric_difference(reported.begin(), reported.end(), planned.begin(), planned.end(),
                                std::back_inserter(missing));
  EXPECT_TRUE(missing.empty()) << "reported or planned only: " << std::get<0>(missing.front())
                               << " / " << std::get<1>(missing.front()) << " / "
                               << std::get<2>(missing.front());

  EXPECT_EQ(FirstDifference(UseCaseBlocks(uml2.report), cvmBlocks), "");
  // UML 1.4 lists a use case's collaborations before its activity graphs, so the participants
  // of its activities may come later.
  auto sorted = [](std::map<std::string, Blocks> blocks) {
    for (auto& [label, list] : blocks) std::sort(list.begin(), list.end());
    return blocks;
  };
  EXPECT_EQ(FirstDifference(sorted(UseCaseBlocks(uml14.report)), sorted(cvmBlocks)), "");
}

// Files this large are indexed and mapped in parts side by side, and their mappings write logs
// that are made good in order: they report what their .cvm reports.
TEST_P(GeneratedModels, LargeXmiModelsReportAsTheirCvm) {
  constexpr std::uint32_t kSize = 220000;
  const std::map<std::string, Blocks> cvm = UseCaseBlocks(Run("large.cvm", kSize).report);
  const engine_harness::EngineRun uml2 = Run("large.uml", kSize);
  const engine_harness::EngineRun uml14 = Run("large.xmi", kSize);
  EXPECT_EQ(uml2.labels.size(), cvm.size());
  EXPECT_TRUE(uml2.warnings.empty() && uml14.warnings.empty());
  EXPECT_EQ(FirstDifference(UseCaseBlocks(uml2.report), cvm), "");
  auto sorted = [](std::map<std::string, Blocks> blocks) {
    for (auto& [label, list] : blocks) std::sort(list.begin(), list.end());
    return blocks;
  };
  EXPECT_EQ(FirstDifference(sorted(UseCaseBlocks(uml14.report)), sorted(cvm)), "");
}

INSTANTIATE_TEST_SUITE_P(Seeds, GeneratedModels, ::testing::Values(1u, 7u));

}  // namespace
