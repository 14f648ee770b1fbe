// A failure of one engine procedure, with the context a person needs: what was being done, on
// which file or use case, and the tool's own account of what went wrong.
#pragma once

#include <stdexcept>
#include <string>

namespace report {

class ReportError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace report
