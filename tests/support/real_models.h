// The real public models some tests read in place, from the folder UCP_MODELS_DIR (a CMake cache
// variable). They are not part of the repository, so without them those tests skip, saying why,
// rather than fail.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace real_models {

inline std::string Dir() { return UCP_MODELS_DIR; }
inline std::string Path(const std::string& name) { return Dir() + "/" + name; }

inline const char kHowToSet[] =
    "; configure with -DUCP_MODELS_DIR=<folder of the real models> to run this test";

// Empty when the folder is there, else why not.
inline std::string WhyNoFolder() {
  std::error_code error;
  if (std::filesystem::is_directory(Dir(), error)) return {};
  return "no folder of real models at '" + Dir() + "'" + kHowToSet;
}

// Empty when the folder holds the model file, else why not.
inline std::string WhyNoModel(const std::string& name) {
  std::error_code error;
  if (std::filesystem::is_regular_file(Path(name), error)) return {};
  return "no real model '" + name + "' in '" + Dir() + "'" + kHowToSet;
}

}  // namespace real_models

// Skip the running test, saying why, when its real model (or the whole folder) is missing.
#define UCP_SKIP_UNLESS_REAL_MODEL(name)                                               \
  do {                                                                                 \
    if (const std::string ucp_why = ::real_models::WhyNoModel(name); !ucp_why.empty()) \
      GTEST_SKIP() << ucp_why;                                                         \
  } while (false)
#define UCP_SKIP_UNLESS_REAL_MODELS()                                               \
  do {                                                                              \
    if (const std::string ucp_why = ::real_models::WhyNoFolder(); !ucp_why.empty()) \
      GTEST_SKIP() << ucp_why;                                                      \
  } while (false)
