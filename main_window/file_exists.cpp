/*
 * Uses the error_code overload, so a path that cannot be examined raises no exception.
 */
#include "main_window/file_exists.h"

#include <filesystem>
#include <system_error>

namespace main_window {

bool FileExists(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

}  // namespace main_window
