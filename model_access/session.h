// The way into the tool: a Launcher gives the Application, which opens clients and model files.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "model_access/element.h"

namespace model_access {

class Application : public virtual ToolObject {
 public:
  virtual ObjectPtr OpenClient(const std::string& name, const std::string& description,
                               const std::string& mode, std::int32_t flags) = 0;
  // Opens the model file at path; throws ToolError (naming file, line and column where the
  // file itself is at fault) when it cannot.
  virtual ObjectPtr OpenModel(const std::string& path) = 0;
  // Closes every client and model that this application opened.
  virtual void Shutdown() = 0;
};

class Client : public virtual ToolObject {
 public:
  virtual void Configure(std::int32_t mode, const std::string& description, std::int32_t flags) = 0;
  virtual void Finish() = 0;
  // After Close the client refuses every further call.
  virtual void Close() = 0;
};

class ModelDocument : public virtual ToolObject {
 public:
  virtual std::string Name() const = 0;
  // The root element, a Model.
  virtual ObjectPtr Root() const = 0;
  // Throws ToolError when no element has that Id.
  virtual ObjectPtr FindElementById(const std::string& id) const = 0;
};

class Launcher : public virtual ToolObject {
 public:
  virtual ObjectPtr GetApplication() = 0;
};

// Creates a new Launcher; the engine is given one so that tests can hand it a fake tool.
using LauncherFactory = std::function<std::shared_ptr<Launcher>()>;

}  // namespace model_access
