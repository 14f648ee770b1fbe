// A failure of one engine procedure, with the context a person needs: what was being done, on
// which file or use case, and the tool's own account of what went wrong.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>

#include "model_access/tool_object.h"

namespace report {

class ReportError : public std::runtime_error {
 public:
  explicit ReportError(const std::string& message)
      : std::runtime_error(message), unlocated_(message) {}
  // A failure at a place in a file. what() says where in words ("line 3, column 7: ") when the
  // file is the model file itself, or names the file; unlocated is the message without the place.
  ReportError(const std::string& message, std::string unlocated,
              model_access::FileLocation location)
      : std::runtime_error(message),
        location_(std::move(location)),
        unlocated_(std::move(unlocated)) {}

  // Where the failure lies, when it lies in a file.
  const std::optional<model_access::FileLocation>& Location() const { return location_; }
  // what() without the place, for a reader that shows Location() in a form of its own.
  const std::string& Unlocated() const { return unlocated_; }

 private:
  std::optional<model_access::FileLocation> location_;
  std::string unlocated_;
};

}  // namespace report
