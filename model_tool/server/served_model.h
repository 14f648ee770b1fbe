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

namespace model_tool {

// The objects ask this of their model on every call. What every call asks (is it open, the graph,
// an element's metaclass) is read inline; the handles are made by the model that holds the
// objects they lead to (OpenedModel), which shares its ownership with them.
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

  virtual model_access::ObjectPtr ElementHandle(ElementIndex index) const = 0;
  virtual model_access::ListPtr ListHandle(ElementIndex owner, ListKind list) const = 0;
  // Empty when owner has no such reference.
  virtual model_access::RefPtr RefHandle(ElementIndex owner, RefKind ref) const = 0;
  virtual std::shared_ptr<model_access::Metaclass> MetaclassHandle(std::uint32_t metaclass) const = 0;

 protected:
  // graph must be finished; path is the file it came from, for messages.
  ServedModel(ModelGraph graph, std::string path)
      : graph_(std::move(graph)), path_(std::move(path)) {}
  // Only the owner destroys it, through its own type.
  ~ServedModel() = default;
  void MarkClosed() { closed_ = true; }
  // The owner builds the dense copy in the one walk over the elements it makes anyway.
  void SetMetaclassOf(std::vector<std::uint32_t> metaclassOf) { metaclassOf_ = std::move(metaclassOf); }

 private:
  [[noreturn]] void ThrowClosed() const;

  ModelGraph graph_;
  std::string path_;
  bool closed_ = false;
  std::vector<std::uint32_t> metaclassOf_;
};

}  // namespace model_tool
