// The model files of report_harness.h, and the engine run over text.
#include "report_harness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "real_models.h"

namespace uml1_test {

EngineRun RunEngineOnText(const std::string& text, const std::string& fileName) {
  const std::filesystem::path dir =
      std::filesystem::path(::testing::TempDir()) / "uml1_text_models";
  std::filesystem::create_directories(dir);
  // The caller's file name is kept because the report and labels take the model's name from it:
  // "two.xmi" gives "two::A::U1".
  const std::filesystem::path path = dir / fileName;
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before RunEngine opens it.
  std::ofstream(path, std::ios::binary) << text;
  EngineRun run = RunEngine(path.string());
  std::filesystem::remove(path);
  return run;
}

std::string SharedModel(const std::string& name) { return real_models::Path(name); }
std::string Fixture(const std::string& name) { return std::string(UML1_FIXTURE_DIR) + "/" + name; }

}  // namespace uml1_test
