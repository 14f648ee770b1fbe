// An opened model file: the ModelDocument that the Application hands out. It owns the graph,
// the objects of its lists and references, and the pool its element objects are made from;
// every handle into the model keeps it alive.
// Once closed (by Application::Shutdown) every call on it or its elements throws ToolError.
#pragma once

#include <memory>
#include <string>

#include "model_access/model_access.h"
#include "model_tool/graph/model_graph.h"
#include "model_tool/server/element_pool.h"
#include "model_tool/server/stored_objects.h"

namespace model_tool {

class OpenedModel final : public model_access::ModelDocument,
                          public std::enable_shared_from_this<OpenedModel> {
 public:
  // graph must be finished; path is the file it came from, for messages.
  static std::shared_ptr<OpenedModel> Create(ModelGraph graph, std::string path);
  ~OpenedModel() override;
  OpenedModel(const OpenedModel&) = delete;
  OpenedModel& operator=(const OpenedModel&) = delete;

  std::string Name() const override;
  model_access::ObjectPtr Root() const override;
  model_access::ObjectPtr FindElementById(const std::string& id) const override;

  void Close() { closed_ = true; }
  // Throws ToolError when the model has been closed. Every call on the model's objects asks.
  void CheckOpen() const {
    if (closed_) ThrowClosed();
  }

  const ModelGraph& Graph() const { return graph_; }
  const std::string& Path() const { return path_; }
  model_access::ObjectPtr ElementHandle(ElementIndex index) const;
  model_access::ListPtr ListHandle(ElementIndex owner, ListKind list) const;
  // Empty when owner has no such reference.
  model_access::RefPtr RefHandle(ElementIndex owner, RefKind ref) const;
  std::shared_ptr<model_access::Metaclass> MetaclassHandle(std::uint32_t metaclass) const;
  // The metaclass of an element, from a dense copy: walks ask it of every element they pass, and
  // the elements themselves lie far apart in a large model.
  std::uint32_t MetaclassOf(ElementIndex index) const { return metaclassOf_[index]; }

 private:
  OpenedModel(ModelGraph graph, std::string path);
  [[noreturn]] void ThrowClosed() const;
  // A handle to object, a part of this model, that shares ownership of the whole model.
  template <class T>
  std::shared_ptr<T> Share(const T* object) const;

  ModelGraph graph_;
  std::string path_;
  bool closed_ = false;
  // Element objects are handed out for each request, from this pool; the objects of lists and
  // references, far fewer, are made once, in the graph's order of them.
  ElementPool* pool_;
  std::vector<StoredList> lists_;
  std::vector<StoredRef> refs_;
  std::vector<StoredMetaclass> metaclasses_;
  std::vector<std::uint32_t> metaclassOf_;
  StoredList emptyList_;
};

}  // namespace model_tool
