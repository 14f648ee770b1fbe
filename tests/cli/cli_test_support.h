// Running the command line in-process for tests, and the paths of the models they use.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_request.h"
#include "real_models.h"

namespace cli_test {

inline const std::string kFixtures = UCP_CLI_FIXTURES;
inline const std::string kExpected = UCP_CLI_EXPECTED;

struct CliRun {
  int status;
  std::string out;
  std::string err;
};

inline CliRun RunRequest(const cli::CliRequest& request) {
  std::ostringstream out;
  std::ostringstream err;
  const int status = cli::RunCli(request, out, err);
  return {status, out.str(), err.str()};
}

inline cli::CliRequest Request(cli::Command command, const std::string& model) {
  cli::CliRequest request;
  request.command = command;
  request.modelPath = model;
  return request;
}

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

// A fresh, empty directory for one test, removed with it.
class TempDir {
 public:
  explicit TempDir(const std::string& name)
      : path_(std::filesystem::temp_directory_path() /
              ("ucp-cli-" + name + "-" + std::to_string(::getpid()))) {
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TempDir() { std::filesystem::remove_all(path_); }
  const std::filesystem::path& Path() const { return path_; }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// The model files of these directories, sorted.
inline std::vector<std::string> ModelFiles(const std::vector<std::string>& directories) {
  std::vector<std::string> files;
  for (const std::string& directory : directories) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(directory, error)) {
      const std::string extension = entry.path().extension().string();
      if (!entry.is_regular_file()) continue;
      for (const char* known : {".cvm", ".uml", ".xmi", ".xml", ".zargo", ".zuml"})
        if (extension == known) files.push_back(entry.path().string());
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

// The models the tests compare forms on, in two sets: the repository's own (the examples, the
// command line's fixtures and the readers' fixtures), and the real models, whose set skips as a
// whole when their folder is missing. At least `least` of a set's models must open.
struct ModelSet {
  const char* name;
  std::vector<std::string> directories;
  bool real;
  int least;
};

inline void PrintTo(const ModelSet& set, std::ostream* out) { *out << set.name; }

inline const std::vector<ModelSet>& ModelSets() {
  static const std::vector<ModelSet> sets = {
      {"Repository",
       {UCP_EXAMPLES, UCP_CLI_FIXTURES, UCP_XMI_FIXTURES, UCP_UML1_FIXTURES},
       false,
       5},
      {"RealModels", {real_models::Dir()}, true, 1},
  };
  return sets;
}

inline std::string ModelSetName(const ::testing::TestParamInfo<ModelSet>& info) {
  return info.param.name;
}

}  // namespace cli_test
