// The tool's object kinds over a ModelGraph: every stored element answers every kind of the
// interface, as the stand-in tool promises; a list it does not hold is empty, and asking for a
// reference or action it does not hold is an error of that element.
#pragma once

#include <memory>
#include <optional>
#include <span>

#include "model_access/model_access.h"
#include "model_tool/graph/model_graph.h"

namespace model_tool {

class ServedModel;

class StoredElement final : public model_access::Element,
                            public model_access::NamedElement,
                            public model_access::Package,
                            public model_access::Model,
                            public model_access::Subsystem,
                            public model_access::Classifier,
                            public model_access::UseCase,
                            public model_access::Collaboration,
                            public model_access::Behaviour,
                            public model_access::Interaction,
                            public model_access::Node,
                            public model_access::Step,
                            public model_access::Message,
                            public model_access::Role,
                            public model_access::Lane,
                            public model_access::CallAction,
                            public model_access::Operation,
                            public model_access::Parameter {
 public:
  // Made idle, by the pool of its model, and handed out for one element after another; the pool
  // keeps the model alive while the object is out.
  StoredElement() = default;
  void Assign(const ServedModel* model, ElementIndex index) {
    model_ = model;
    index_ = index;
  }

  std::string Name() const override;
  std::string Id() const override;
  std::string QualifiedName(bool includeRoot) const override;
  std::shared_ptr<model_access::Metaclass> Metaclass() const override;
  model_access::ListPtr OwnedElements() const override;
  model_access::ListPtr Packages() const override;
  model_access::ListPtr Behaviours() const override;
  model_access::ListPtr Operations() const override;
  model_access::ListPtr Roles() const override;
  model_access::ListPtr Interactions() const override;
  model_access::ListPtr Lanes() const override;
  model_access::ListPtr Nodes() const override;
  model_access::ListPtr Steps() const override;
  model_access::ListPtr Messages() const override;
  model_access::ListPtr Parameters() const override;
  model_access::RefPtr Base() const override;
  model_access::RefPtr Subject() const override;
  model_access::RefPtr Operation() const override;
  model_access::ObjectPtr Action() const override;
  std::int32_t Kind() const override;
  std::string TypeName() const override;

  void* CastToKind(model_access::KindId kind) noexcept override;

 private:
  model_access::ListPtr ListHandle(ListKind list) const;
  model_access::RefPtr RefHandle(RefKind ref, const char* what) const;

  const ServedModel* model_ = nullptr;
  ElementIndex index_ = 0;
};

class StoredMetaclass final : public model_access::Metaclass {
 public:
  StoredMetaclass(const ServedModel* model, std::uint32_t index) : model_(model), index_(index) {}
  std::string Name() const override;

 private:
  const ServedModel* model_;
  std::uint32_t index_;
};

// One written list of one element, or the shared empty list.
class StoredList final : public model_access::ElementList {
 public:
  // record is one of the graph's lists, or null for an empty list. Its items are asked for each
  // time: a list that goes on in another is joined only once someone reads it.
  StoredList(const ServedModel* model, const ListRecord* record) : model_(model), record_(record) {}
  std::int32_t Count() const override;
  model_access::ObjectPtr Item(std::int32_t index) const override;

 private:
  std::span<const ElementIndex> Items() const;
  const ServedModel* model_;
  const ListRecord* record_;
};

class StoredRef final : public model_access::ElementRef {
 public:
  StoredRef() = default;
  // record is the graph's record of the reference, which stays where it is.
  StoredRef(const ServedModel* model, ElementIndex owner, const RefRecord* record)
      : model_(model), record_(record), owner_(owner) {}
  std::int32_t Kind() const override;
  std::string Text() const override;
  std::string TargetId() const override;
  model_access::ObjectPtr Target() const override;

 private:
  const RefRecord& Data() const;
  const ServedModel* model_ = nullptr;
  const RefRecord* record_ = nullptr;
  ElementIndex owner_ = 0;
  // The element whose Id the reference names, if any: found at the first Target().
  mutable bool resolved_ = false;
  mutable std::optional<ElementIndex> target_;
};

}  // namespace model_tool
