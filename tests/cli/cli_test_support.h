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

// Every model file the tests compare forms on: the examples, the command line's fixtures, the
// readers' fixtures and the real models of the shared folder, where they exist.
inline std::vector<std::string> ModelFiles() {
  std::vector<std::string> files;
  for (const char* directory : {UCP_EXAMPLES, UCP_CLI_FIXTURES, UCP_XMI_FIXTURES,
                                UCP_UML1_FIXTURES, UCP_SHARED_MODELS}) {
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

}  // namespace cli_test
