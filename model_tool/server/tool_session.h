// The stand-in tool's session objects: the Launcher, the Application it gives and the Clients
// the application opens. Their state is honest: Shutdown closes every client and model the
// application opened, and a closed client or shut application refuses further calls.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "model_access/model_access.h"
#include "model_tool/stand_in_tool.h"

namespace model_tool {

class OpenedModel;

class ToolClient final : public model_access::Client {
 public:
  void Configure(std::int32_t mode, const std::string& description, std::int32_t flags) override;
  void Finish() override;
  void Close() override;
  bool IsClosed() const { return closed_; }

 private:
  void CheckOpen(const char* call) const;
  bool closed_ = false;
};

class ToolApplication final : public model_access::Application {
 public:
  explicit ToolApplication(ToolOptions options = {}) : options_(options) {}
  model_access::ObjectPtr OpenClient(const std::string& name, const std::string& description,
                                     const std::string& mode, std::int32_t flags) override;
  model_access::ObjectPtr OpenModel(const std::string& path) override;
  void Shutdown() override;
  // The model most recently opened and not yet shut down, or nullptr. Drivers use it to reach
  // what the reader noted while loading.
  std::shared_ptr<OpenedModel> LastOpenedModel() const;

 private:
  void CheckRunning(const char* call) const;
  ToolOptions options_;
  bool shutDown_ = false;
  std::vector<std::weak_ptr<ToolClient>> clients_;
  std::vector<std::weak_ptr<OpenedModel>> models_;
};

class ToolLauncher final : public model_access::Launcher {
 public:
  explicit ToolLauncher(ToolOptions options = {}) : options_(options) {}
  // The launcher's one application, started on the first call.
  model_access::ObjectPtr GetApplication() override;

 private:
  ToolOptions options_;
  std::shared_ptr<ToolApplication> application_;
};

}  // namespace model_tool
