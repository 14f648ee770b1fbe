// An in-memory stand-in for the modeling tool, for engine tests: elements are built in code,
// every call is recorded in a shared log, and any call can be made to fail.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model_access/model_access.h"

namespace fake {

// Every call the engine makes, as "Kind.Operation" or "Kind.Operation(arguments)", in order.
// failAt: when set, the call with that 1-based number throws ToolError instead of answering.
struct CallLog {
  std::vector<std::string> calls;
  std::size_t count = 0;  // calls made, also while not recording
  bool recording = true;  // large models may turn the list off
  std::optional<std::size_t> failAt;
  // Records a call and throws when it is the one chosen to fail.
  void Record(std::string call);
  bool Contains(const std::string& call) const;
};

struct FakeRef {
  std::int32_t kind = 1;
  std::string text;
  std::string targetId;
};

class FakeModel;

// One model element; it answers every kind, like the stand-in tool's own elements.
class FakeElement final : public model_access::Element,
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
                          public model_access::Parameter,
                          public std::enable_shared_from_this<FakeElement> {
 public:
  using Ptr = std::shared_ptr<FakeElement>;
  using Items = std::vector<std::weak_ptr<model_access::ToolObject>>;  // the model owns them

  FakeElement(FakeModel* model, std::string metaclass, std::string id, std::string name,
              std::string qualifiedName);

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

  std::string metaclass, id, name, qualifiedName;
  Items ownedElements, packages, behaviours, operations, roles, interactions, lanes, nodes, steps,
      messages, parameters;
  std::optional<FakeRef> base, subject, call;
  std::weak_ptr<model_access::ToolObject> action;
  std::int32_t kind = 0;
  std::string typeName;

 private:
  model_access::ListPtr List(const char* name, const Items& items) const;
  model_access::RefPtr Ref(const char* name, const std::optional<FakeRef>& ref) const;
  void Record(const char* call) const;
  FakeModel* model_;
};

// A tool object that is nothing but an Element: any other conversion of it fails.
class BareElement final : public model_access::Element {
 public:
  BareElement(std::string metaclass, std::string id)
      : metaclass_(std::move(metaclass)), id_(std::move(id)) {}
  std::string Name() const override { return "bare"; }
  std::string Id() const override { return id_; }
  std::string QualifiedName(bool) const override { return "bare"; }
  std::shared_ptr<model_access::Metaclass> Metaclass() const override;

 private:
  std::string metaclass_, id_;
};

// The model and the session objects around it.
class FakeModel {
 public:
  explicit FakeModel(std::string documentName = "Fake model");

  // Adds an element; its qualified name is its owner's, "::" and its name (just its name
  // without an owner). owner only sets the name: lists are filled by the test.
  FakeElement::Ptr Add(const std::string& metaclass, const std::string& id, const std::string& name,
                       const FakeElement::Ptr& owner = nullptr);
  // An operation with parameters given as {name, kind, type}.
  struct Param {
    std::string name;
    std::int32_t kind;
    std::string type;
  };
  FakeElement::Ptr AddOperation(const FakeElement::Ptr& owner, const std::string& id,
                                const std::string& name, const std::vector<Param>& params);
  // A CallAction calling operationId with the given reference kind.
  FakeElement::Ptr AddCall(const std::string& id, const std::string& operationId,
                           std::int32_t kind = 1);

  void SetRoot(model_access::ObjectPtr root) { root_ = std::move(root); }
  void AddLoose(model_access::ObjectPtr object) { loose_.push_back(std::move(object)); }

  // A factory of launchers over this model; every launcher shares this model's log.
  model_access::LauncherFactory Factory();

  CallLog log;
  std::string documentName;
  std::optional<model_access::ToolError> openError;  // OpenModel throws it

  model_access::ObjectPtr FindById(const std::string& id) const;
  model_access::ObjectPtr Root() const { return root_; }

 private:
  std::vector<FakeElement::Ptr> elements_;
  std::vector<model_access::ObjectPtr> loose_;
  model_access::ObjectPtr root_;
};

}  // namespace fake
