// ServedModel: what the objects of an opened model see of it (its graph, whether it is still
// open, and handles to its other objects), so that they need not know the model that owns them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "model_access/model_access.h"
#include "model_tool/graph/model_graph.h"
#include "model_tool/server/element_pool.h"

namespace model_tool {

// The objects ask this of their model on every call. What every call asks (is it open, the graph,
// an element's metaclass, an element's object) is answered inline; the handles of lists,
// references and metaclasses are made by the model that holds their objects (OpenedModel).
class ServedModel : public std::enable_shared_from_this<ServedModel> {
 public:
  ServedModel(const ServedModel&) = delete;
  ServedModel& operator=(const ServedModel&) = delete;

  // Throws ToolError when the model has been closed. Every call on the model's objects asks.
  void CheckOpen() const {
    if (closed_) ThrowClosed();
  }
  const ModelGraph& Graph() const { return graph_; }
  const std::string& Path() const { return path_; }
  // The metaclass of an element, from a dense copy: walks ask it of every element they pass, and
  // the elements themselves lie far apart in a large model.
  std::uint32_t MetaclassOf(ElementIndex index) const { return metaclassOf_[index]; }

  // An element's object is handed out for each request and lives as long as a handle to it; it
  // keeps the model alive. Objects for every element touched would take more memory than the graph.
  model_access::ObjectPtr ElementHandle(ElementIndex index) const {
    return pool_->Handle(*this, index);
  }
  virtual model_access::ListPtr ListHandle(ElementIndex owner, ListKind list) const = 0;
  // Empty when owner has no such reference.
  virtual model_access::RefPtr RefHandle(ElementIndex owner, RefKind ref) const = 0;
  virtual std::shared_ptr<model_access::Metaclass> MetaclassHandle(
      std::uint32_t metaclass) const = 0;

 protected:
  // graph must be finished; path is the file it came from, for messages.
  ServedModel(ModelGraph graph, std::string path)
      : graph_(std::move(graph)), path_(std::move(path)), pool_(ElementPool::Create()) {}
  // Only the owner destroys it, through its own type.
  ~ServedModel() { pool_->Release(); }
  void MarkClosed() { closed_ = true; }
  // The owner builds the dense copy in the one walk over the elements it makes anyway.
  void SetMetaclassOf(std::vector<std::uint32_t> metaclassOf) {
    metaclassOf_ = std::move(metaclassOf);
  }
  const ElementPool& Pool() const { return *pool_; }

 private:
  [[noreturn]] void ThrowClosed() const;

  ModelGraph graph_;
  std::string path_;
  bool closed_ = false;
  std::vector<std::uint32_t> metaclassOf_;
  // Element objects are handed out for each request, from this pool.
  ElementPool* pool_;
};

}  // namespace model_tool
