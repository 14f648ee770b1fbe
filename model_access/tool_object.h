// The common root of every object the modeling tool hands out, and the errors the tool raises.
// Every kind in this library derives virtually from ToolObject, so one tool object can be asked
// for any kind it supports (see conversion.h).
#pragma once

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace model_access {

// The kinds of the interface, for the fast path of conversions (see conversion.h).
enum class KindId : unsigned char {
  Launcher,
  Application,
  Client,
  ModelDocument,
  Element,
  Metaclass,
  NamedElement,
  ElementList,
  ElementRef,
  Package,
  Model,
  Subsystem,
  Classifier,
  UseCase,
  Collaboration,
  Behaviour,
  Interaction,
  Node,
  Step,
  Message,
  Role,
  Lane,
  CallAction,
  Operation,
  Parameter
};

class ToolObject {
 public:
  virtual ~ToolObject() = default;
  // An implementation may answer a conversion itself, without a dynamic_cast: the address of
  // this object as the given kind (a Kind* converted to void*), or nullptr to leave the answer
  // to dynamic_cast.
  virtual void* CastToKind(KindId) noexcept { return nullptr; }
};

using ObjectPtr = std::shared_ptr<ToolObject>;

// Where in a file something lies. line and column are 1-based; 0 means not known (a column
// without a line is never given).
struct FileLocation {
  std::string file;
  int line = 0;
  int column = 0;
};

// A failure reported by the tool: a call it refused, a missing element, a file it could not open.
// what() is a complete sentence for a person: what failed, on which element or file, and why.
class ToolError : public std::runtime_error {
 public:
  explicit ToolError(const std::string& message) : std::runtime_error(message), message_(message) {}
  // A failure in a file: what() is "file:line:column: message", the parts left out that are not
  // known; Location() and Message() keep them apart.
  ToolError(FileLocation location, std::string message);

  // Where the failure lies, when it lies in a file.
  const std::optional<FileLocation>& Location() const { return location_; }
  // what() without the location.
  const std::string& Message() const { return message_; }

 private:
  std::optional<FileLocation> location_;
  std::string message_;
};

// A tool object taken as a kind it does not support.
class ConversionError : public ToolError {
 public:
  using ToolError::ToolError;
};

}  // namespace model_access
