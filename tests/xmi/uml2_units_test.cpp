// Models split over several files: containment proxies read as the elements they stand for,
// each unit walked once, and every output the same wherever the model's folder lies.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_request.h"
#include "engine_run.h"
#include "model_tool/formats/model_loader.h"
#include "model_tool/formats/xmi/load_notes.h"

namespace {

namespace fs = std::filesystem;
using xmi_test::Fixture;
using xmi_test::RunEngine;

struct UnitCase {
  const char* file;  // under uml2_units/
  std::vector<std::string> labels;
  std::string report;
  std::string notes;  // SummarizeNotes of the load
};

void PrintTo(const UnitCase& c, std::ostream* out) { *out << c.file; }

class Uml2UnitsTest : public ::testing::TestWithParam<UnitCase> {};

TEST_P(Uml2UnitsTest, ListsTheUseCasesOfEveryUnitThroughTheirOwners) {
  const UnitCase& c = GetParam();
  const std::string path = Fixture(std::string("uml2_units/") + c.file);
  const xmi_test::EngineRun run = RunEngine(path);
  EXPECT_EQ(run.labels, c.labels);
  EXPECT_EQ(run.report, c.report);
  EXPECT_TRUE(run.warnings.empty());
  EXPECT_EQ(model_tool::SummarizeNotes(xmi_test::NotesOf(path)), c.notes);
}

const std::string kPlaceOrder =
    "\nTill (Class)"
    "\n    Operation: ring"
    "\n        Return: sum Type: Stock"
    "\nStock (Class)"
    "\n    Operation: take";

const std::string kCreateContract =
    "\nClerk (Class)"
    "\n    Operation: sign";

const UnitCase kUnits[] = {
    // A package proxy into a subdirectory: the unit's use case, its interaction and the class
    // it calls are read as the model's own; the unit's hrefs into a third file still resolve.
    {"package_proxy.uml",
     {"Place order (model::Sales::Place order)"},
     "\nOpening Model File: package_proxy"
     "\n"
     "\nSelected Use Case: model::Sales::Place order" +
         kPlaceOrder,
     ""},
    // A model proxy: the unit is a model of its own, listed as a package of the opened one.
    {"model_proxy.uml",
     {"Audit (model::Sub::Audit)"},
     "\nOpening Model File: model_proxy"
     "\n"
     "\nSelected Use Case: model::Sub::Audit",
     ""},
    // Proxies two levels deep; the inner unit points back at the outer one (a cycle) and at
    // the opened file's root: neither is walked again.
    {"nested_proxies.uml",
     {"Create contract (model::UseCases::Contracting::Create contract)"},
     "\nOpening Model File: nested_proxies"
     "\n"
     "\nSelected Use Case: model::UseCases::Contracting::Create contract" +
         kCreateContract,
     "2 units not walked again"},
    // A unit file that is missing is a note; the model's own use case and the other unit list.
    {"missing_unit.uml",
     {"Pay (model::Pay)", "Place order (model::Sales::Place order)"},
     "\nOpening Model File: missing_unit"
     "\n"
     "\nSelected Use Case: model::Pay"
     "\n"
     "\nSelected Use Case: model::Sales::Place order" +
         kPlaceOrder,
     "1 href not followed, 1 reference unresolved"},
    // One unit reached from two packages is listed once, under the first.
    {"unit_twice.uml",
     {"Log in (model::Shared::Log in)"},
     "\nOpening Model File: unit_twice"
     "\n"
     "\nSelected Use Case: model::Shared::Log in",
     "1 unit not walked again"},
    // A file read first for a type holds a proxy to a unit that the model reaches through
    // another unit: the unit goes to the model's side.
    {"orphan_first.uml",
     {"Log in (model::Front::Shared::Log in)"},
     "\nOpening Model File: orphan_first"
     "\n"
     "\nSelected Use Case: model::Front::Shared::Log in",
     "1 unit not walked again"},
    // Units opened alone list their own use cases under their own names.
    {"parts/Sales.uml",
     {"Place order (Sales::Place order)"},
     "\nOpening Model File: Sales"
     "\n"
     "\nSelected Use Case: Sales::Place order" +
         kPlaceOrder,
     ""},
    {"Sub.uml",
     {"Audit (Sub::Audit)"},
     "\nOpening Model File: Sub"
     "\n"
     "\nSelected Use Case: Sub::Audit",
     ""},
    // Its proxies leave its directory: not followed, as any href that does.
    {"parts/deep/Contracting.uml",
     {"Create contract (Contracting::Create contract)"},
     "\nOpening Model File: Contracting"
     "\n"
     "\nSelected Use Case: Contracting::Create contract" +
         kCreateContract,
     "2 hrefs not followed, 2 references unresolved"},
    // The outer unit opened alone: the inner unit's proxy back to it is not walked.
    {"parts/UseCases.uml",
     {"Create contract (UseCases::Contracting::Create contract)"},
     "\nOpening Model File: UseCases"
     "\n"
     "\nSelected Use Case: UseCases::Contracting::Create contract" +
         kCreateContract,
     "1 href not followed, 1 unit not walked again, 1 reference unresolved"},
};

INSTANTIATE_TEST_SUITE_P(Units, Uml2UnitsTest, ::testing::ValuesIn(kUnits));

TEST(Uml2UnitsIdTest, IdsOfOtherFilesAreRelativeToTheOpenedFilesDirectory) {
  const model_tool::ModelGraph graph =
      model_tool::LoadModelFile(Fixture("uml2_multifile/model/main.uml"));
  EXPECT_TRUE(graph.FindById("parts/Hotel Parts.uml#op-book"));
  EXPECT_TRUE(graph.FindById("uc"));
  const model_tool::ModelGraph units =
      model_tool::LoadModelFile(Fixture("uml2_units/nested_proxies.uml"));
  EXPECT_TRUE(units.FindById("parts/deep/Contracting.uml#sign"));
  EXPECT_TRUE(units.FindById("parts/UseCases.uml#usecases"));
}

// --- The same outputs wherever the folder lies ------------------------------------------------

// A fresh directory under the temporary directory, removed with it.
class TempDir {
 public:
  explicit TempDir(const std::string& name)
      : path_(fs::temp_directory_path() / ("ucp-xmi-" + name + "-" + std::to_string(::getpid()))) {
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

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

// Everything the command line writes for one model, each output after its command.
std::string AllOutputs(const std::string& model, const fs::path& scratch,
                       const std::string& operationId) {
  std::string all;
  auto run = [&](cli::CliRequest request) {
    std::ostringstream out;
    std::ostringstream err;
    const int status = cli::RunCli(request, out, err);
    EXPECT_EQ(status, cli::kExitOk) << err.str();
    all += "== " + std::to_string(status) + "\n" + out.str() + "\n-- stderr\n" + err.str();
  };
  auto request = [](cli::Command command, const std::string& path) {
    cli::CliRequest r;
    r.command = command;
    r.modelPath = path;
    r.verbose = true;
    return r;
  };
  const std::string cvm = (scratch / "out.cvm").string();
  for (const std::string& path : {model, cvm}) {
    if (path == cvm) {
      cli::CliRequest convert = request(cli::Command::Convert, model);
      convert.outputPath = cvm;
      run(convert);
      all += ReadAll(cvm);
    }
    run(request(cli::Command::List, path));
    for (const cli::Format format : {cli::Format::Text, cli::Format::Json}) {
      cli::CliRequest report = request(cli::Command::Report, path);
      report.allUseCases = true;
      report.format = format;
      run(report);
      cli::CliRequest looseEnds = request(cli::Command::LooseEnds, path);
      looseEnds.format = format;
      run(looseEnds);
    }
    cli::CliRequest callers = request(cli::Command::Callers, path);
    callers.operation = operationId;
    run(callers);
  }
  return all;
}

struct MovedCase {
  const char* folder;  // under the fixtures
  const char* model;   // in the folder
  const char* operationId;
};

class MovedFolderTest : public ::testing::TestWithParam<MovedCase> {};

TEST_P(MovedFolderTest, GivesTheSameBytesWhereverTheFolderLies) {
  const MovedCase& c = GetParam();
  const TempDir here("moved-a");
  const TempDir there("moved-b");
  const fs::path copies[] = {here.Path() / "m", there.Path() / "deeper" / "copy of m"};
  std::vector<std::string> outputs;
  for (const fs::path& copy : copies) {
    fs::create_directories(copy);
    fs::copy(Fixture(c.folder), copy, fs::copy_options::recursive);
    fs::create_directories(copy.parent_path() / "scratch");
    outputs.push_back(
        AllOutputs((copy / c.model).string(), copy.parent_path() / "scratch", c.operationId));
    EXPECT_EQ(outputs.back().find(copy.parent_path().string()), std::string::npos)
        << "an output names where the copy lies";
  }
  EXPECT_EQ(outputs[0], outputs[1]);
}

const MovedCase kMoved[] = {
    {"uml2_units", "nested_proxies.uml", "parts/deep/Contracting.uml#sign"},
    {"uml2_units", "missing_unit.uml", "parts/Sales.uml#ring"},
    {"uml2_units", "unit_twice.uml", "parts/Shared.uml#take"},
    {"uml2_units", "orphan_first.uml", "parts/Shared.uml#take"},
    {"uml2_multifile", "model/main.uml", "parts/Hotel Parts.uml#op-book"},
};

void PrintTo(const MovedCase& c, std::ostream* out) { *out << c.folder << "/" << c.model; }

INSTANTIATE_TEST_SUITE_P(Folders, MovedFolderTest, ::testing::ValuesIn(kMoved));

// Converting keeps the report: the .cvm file's list and report are the model's.
TEST(Uml2UnitsConvertTest, TheConvertedModelListsAndReportsAlike) {
  const TempDir scratch("convert");
  const std::string model = Fixture("uml2_units/missing_unit.uml");
  const std::string cvm = (scratch.Path() / "out.cvm").string();
  cli::CliRequest convert;
  convert.command = cli::Command::Convert;
  convert.modelPath = model;
  convert.outputPath = cvm;
  std::ostringstream ignored;
  ASSERT_EQ(cli::RunCli(convert, ignored, ignored), cli::kExitOk);
  for (const cli::Command command : {cli::Command::List, cli::Command::Report}) {
    std::string outputs[2];
    for (int i = 0; i < 2; ++i) {
      cli::CliRequest request;
      request.command = command;
      request.modelPath = i == 0 ? model : cvm;
      request.allUseCases = true;
      request.format = cli::Format::Json;
      std::ostringstream out;
      std::ostringstream err;
      EXPECT_EQ(cli::RunCli(request, out, err), cli::kExitOk);
      outputs[i] = out.str();
    }
    EXPECT_EQ(outputs[0], outputs[1]);
  }
}

}  // namespace
