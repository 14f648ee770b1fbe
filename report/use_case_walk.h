// The walk that finds a model's use cases: through models, packages and subsystems, depth first
// and in pre-order, for the engine's use-case list and for the analyses that look at what the
// list leaves out. Also the label by which a use case is listed.
#pragma once

#include <concepts>
#include <string>
#include <string_view>

#include "model_access/model_access.h"

namespace report {

// Hears the walk. Entered is called once for every model, package and subsystem that the walk
// enters, as it enters it, with the element's owned elements (a subsystem's asked as a
// Classifier's); the use cases listed are those that stand in these lists.
class UseCaseContainerVisitor {
 public:
  virtual ~UseCaseContainerVisitor() = default;
  virtual void Entered(const model_access::ObjectPtr& container,
                       const model_access::ListPtr& ownedElements) = 0;
};

// Walks from start. Each element chooses its branch by its own metaclass name: "Model" and
// "Package" are walked through their nested packages, then through the subsystems among their
// owned elements; "Subsystem" alike over its own lists; any other contributes nothing. An element
// reached again is not walked again, and deep nesting uses no call stack.
void WalkUseCaseContainers(const model_access::ObjectPtr& start, UseCaseContainerVisitor& visitor);

// The same walk, with entered(container, ownedElements) as the visitor.
template <class OnEntered>
requires std::invocable<OnEntered&, const model_access::ObjectPtr&, const model_access::ListPtr&>
void WalkUseCaseContainers(const model_access::ObjectPtr& start, OnEntered&& entered) {
  struct Adapter final : UseCaseContainerVisitor {
    explicit Adapter(OnEntered& call) : call_(call) {}
    void Entered(const model_access::ObjectPtr& container,
                 const model_access::ListPtr& ownedElements) override {
      call_(container, ownedElements);
    }
    OnEntered& call_;
  } adapter(entered);
  WalkUseCaseContainers(start, static_cast<UseCaseContainerVisitor&>(adapter));
}

// The label of a use case in the list: its name, " (", its qualified name with the root, ")".
std::string UseCaseLabel(std::string_view name, std::string_view qualifiedName);

}  // namespace report
