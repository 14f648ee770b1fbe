/*
 * Serves the model access interfaces from memory, with a caller's function supplying each model's
 * graph. The factory makes launchers, a launcher makes its application on first request, and the
 * application keeps shared ownership of the clients and models it hands out. That lets Shutdown
 * close them even while callers still hold them.
 */
#include "in_memory_tool.h"

#include <memory>
#include <vector>

#include "model_tool/server/opened_model.h"
#include "model_tool/server/tool_session.h"

namespace fuzzing {

namespace {

using model_access::ObjectPtr;
using model_access::ToolError;

// Behaves like the stand-in tool's application: closed clients and models refuse further calls.
class InMemoryApplication final : public model_access::Application {
 public:
  explicit InMemoryApplication(ModelSource source) : source_(std::move(source)) {}

  ObjectPtr OpenClient(const std::string&, const std::string&, const std::string&,
                       std::int32_t) override {
    CheckRunning();
    auto client = std::make_shared<model_tool::ToolClient>();
    clients_.push_back(client);
    return client;
  }
  ObjectPtr OpenModel(const std::string& path) override {
    CheckRunning();
    // When the source throws, nothing has been added to the list, so Shutdown has no half-opened
    // model to close.
    auto model = model_tool::OpenedModel::Create(source_(path), path);
    models_.push_back(model);
    return model;
  }
  void Shutdown() override {
    CheckRunning();
    // A caller may have closed a client already, so those are passed over.
    for (auto& client : clients_)
      if (!client->IsClosed()) client->Close();
    for (auto& model : models_) model->Close();
    // From here on the application refuses every call, a second Shutdown included.
    shutDown_ = true;
  }

 private:
  void CheckRunning() const {
    if (shutDown_) throw ToolError("the in-memory application is shut down");
  }
  ModelSource source_;
  std::vector<std::shared_ptr<model_tool::ToolClient>> clients_;
  std::vector<std::shared_ptr<model_tool::OpenedModel>> models_;
  bool shutDown_ = false;
};

class InMemoryLauncher final : public model_access::Launcher {
 public:
  explicit InMemoryLauncher(ModelSource source) : source_(std::move(source)) {}
  ObjectPtr GetApplication() override {
    // The same application is returned even after its shutdown; a fresh one takes a new launcher.
    if (!application_) application_ = std::make_shared<InMemoryApplication>(source_);
    return application_;
  }

 private:
  ModelSource source_;
  std::shared_ptr<InMemoryApplication> application_;
};

}  // namespace

model_access::LauncherFactory InMemoryLauncherFactory(ModelSource source) {
  // Each launcher gets its own copy of the source, but data the source merely refers to must
  // outlive them all.
  return [source = std::move(source)] { return std::make_shared<InMemoryLauncher>(source); };
}

}  // namespace fuzzing
