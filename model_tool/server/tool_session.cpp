/*
 * Runs a tool session from launcher to application to the clients and models opened through it.
 * The application keeps weak references to both, so the caller's handles decide how long they
 * live. Shutdown closes those still alive, after which the application refuses further opening.
 */
#include "model_tool/server/tool_session.h"

#include "model_access/quote.h"
#include "model_tool/formats/calls_by_name.h"
#include "model_tool/formats/model_loader.h"
#include "model_tool/server/opened_model.h"

namespace model_tool {

using model_access::ToolError;

void ToolClient::CheckOpen(const char* call) const {
  if (closed_) throw ToolError(std::string("the tool client is closed and refuses ") + call);
}

// The settings are ignored; the call just fails on a closed client.
void ToolClient::Configure(std::int32_t, const std::string&, std::int32_t) {
  CheckOpen("Configure");
}

void ToolClient::Finish() { CheckOpen("Finish"); }

void ToolClient::Close() {
  CheckOpen("Close");
  closed_ = true;
}

void ToolApplication::CheckRunning(const char* call) const {
  if (shutDown_)
    throw ToolError(std::string("the tool application is shut down and refuses ") + call);
}

model_access::ObjectPtr ToolApplication::OpenClient(const std::string&, const std::string&,
                                                    const std::string&, std::int32_t) {
  CheckRunning("OpenClient");
  auto client = std::make_shared<ToolClient>();
  clients_.push_back(client);
  return client;
}

model_access::ObjectPtr ToolApplication::OpenModel(const std::string& path) {
  CheckRunning("OpenModel");
  ModelGraph graph = LoadModelFile(path);
  // Binding changes the graph, so it must come before Create, which takes a finished graph and
  // moves it away.
  if (options_.matchCallsByName) BindCallsByName(graph);
  auto model = OpenedModel::Create(std::move(graph), path);
  models_.push_back(model);
  return model;
}

std::shared_ptr<OpenedModel> ToolApplication::LastOpenedModel() const {
  // Null when the newest model is gone, even if an earlier one is still alive.
  return models_.empty() ? nullptr : models_.back().lock();
}

void ToolApplication::Shutdown() {
  CheckRunning("Shutdown");
  for (auto& weak : clients_)
    if (auto client = weak.lock(); client && !client->IsClosed()) client->Close();
  for (auto& weak : models_)
    if (auto model = weak.lock()) model->Close();
  clients_.clear();
  models_.clear();
  shutDown_ = true;
}

model_access::ObjectPtr ToolLauncher::GetApplication() {
  // Made at the first request and kept, so later requests get the same application, even after its
  // shutdown.
  if (!application_) application_ = std::make_shared<ToolApplication>(options_);
  return application_;
}

}  // namespace model_tool
