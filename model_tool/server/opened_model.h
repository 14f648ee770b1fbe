// An opened model file: the ModelDocument that the Application hands out. It owns the graph,
// the objects of its lists and references, and the pool its element objects are made from;
// every handle into the model keeps it alive.
// Once closed (by Application::Shutdown) every call on it or its elements throws ToolError.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "model_access/model_access.h"
#include "model_tool/graph/model_graph.h"
#include "model_tool/server/handle_array.h"
#include "model_tool/server/served_model.h"
#include "model_tool/server/stored_objects.h"

namespace model_tool {

// ServedModel comes first so that its calls, which the objects make all the time, need no
// adjustment of this.
class OpenedModel final : public ServedModel, public model_access::ModelDocument {
 public:
  // graph must be finished; path is the file it came from, for messages.
  static std::shared_ptr<OpenedModel> Create(ModelGraph graph, std::string path);
  ~OpenedModel() override;
  OpenedModel(const OpenedModel&) = delete;
  OpenedModel& operator=(const OpenedModel&) = delete;

  std::string Name() const override;
  model_access::ObjectPtr Root() const override;
  model_access::ObjectPtr FindElementById(const std::string& id) const override;

  void Close() { MarkClosed(); }

  model_access::ListPtr ListHandle(ElementIndex owner, ListKind list) const override;
  model_access::RefPtr RefHandle(ElementIndex owner, RefKind ref) const override;
  std::shared_ptr<model_access::Metaclass> MetaclassHandle(std::uint32_t metaclass) const override;

 private:
  OpenedModel(ModelGraph graph, std::string path);
  // A handle to object, a part of this model, that shares ownership of the whole model.
  template <class T>
  std::shared_ptr<T> Share(const T* object) const;

  // The objects of lists and references, fewer than elements, are made once, in the graph's
  // order of them.
  HandleArray<StoredList> lists_;
  HandleArray<StoredRef> refs_;
  std::vector<StoredMetaclass> metaclasses_;
  StoredList emptyList_;
};

}  // namespace model_tool
