// The walk through models, packages and subsystems, kept on an explicit stack.
#include "report/use_case_walk.h"

#include <cstdint>
#include <unordered_set>
#include <vector>

#include "report/behaviour_walk.h"

namespace report {

using namespace model_access;

namespace {

bool IsPackageName(std::string_view name) { return name == "Model" || name == "Package"; }
bool IsSubsystemName(std::string_view name) { return name == "Subsystem"; }

}  // namespace

// Each frame runs the steps of one element in order: its own owned elements go to the visitor,
// then its nested packages are walked, then the subsystems among its owned elements. A package is
// asked its metaclass again after its branch, as a subsystem would be.
void WalkUseCaseContainers(const ObjectPtr& start, UseCaseContainerVisitor& visitor) {
  enum class Phase { Enter, Nested, Owned, SubsystemCheck };
  struct Frame {
    explicit Frame(ObjectPtr walked) : element(std::move(walked)) {}
    ObjectPtr element;
    Phase phase = Phase::Enter;
    bool subsystemBranch = false;
    ListPtr list;
    std::int32_t count = 0;
    std::int32_t next = 1;
  };
  std::unordered_set<std::string> entered;  // Ids of models, packages and subsystems walked
  std::vector<Frame> stack;
  stack.emplace_back(start);

  // Starts the branch of the frame's element: hands its owned elements to the visitor and asks
  // its nested packages. Returns false when the element was walked before.
  auto beginBranch = [&](Frame& frame, bool subsystem) {
    if (!entered.insert(AsRef<Element>(frame.element).Id()).second) return false;
    frame.subsystemBranch = subsystem;
    if (subsystem) {
      std::shared_ptr<Subsystem> asSubsystem = As<Subsystem>(frame.element);
      visitor.Entered(frame.element, AsRef<Classifier>(frame.element).OwnedElements());
      frame.list = asSubsystem->Packages();
    } else {
      std::shared_ptr<Package> asPackage = As<Package>(frame.element);
      visitor.Entered(frame.element, asPackage->OwnedElements());
      frame.list = asPackage->Packages();
    }
    frame.count = frame.list->Count();
    frame.next = 1;
    frame.phase = Phase::Nested;
    return true;
  };

  while (!stack.empty()) {
    Frame& frame = stack.back();
    switch (frame.phase) {
      case Phase::Enter: {
        if (IsPackageName(MetaclassNameOf(frame.element))) {
          if (!beginBranch(frame, false)) stack.pop_back();
        } else {
          frame.phase = Phase::SubsystemCheck;
        }
        break;
      }
      case Phase::Nested: {
        if (frame.next <= frame.count) {
          ObjectPtr item = frame.list->Item(frame.next++);
          stack.emplace_back(As<Package>(item));
          break;
        }
        frame.list = frame.subsystemBranch ? AsRef<Classifier>(frame.element).OwnedElements()
                                           : AsRef<Package>(frame.element).OwnedElements();
        frame.count = frame.list->Count();
        frame.next = 1;
        frame.phase = Phase::Owned;
        break;
      }
      case Phase::Owned: {
        if (frame.next <= frame.count) {
          ObjectPtr item = frame.list->Item(frame.next++);
          if (IsSubsystemName(MetaclassNameOf(item))) stack.emplace_back(As<Subsystem>(item));
          break;
        }
        if (frame.subsystemBranch) {
          stack.pop_back();
        } else {
          frame.phase = Phase::SubsystemCheck;
        }
        break;
      }
      case Phase::SubsystemCheck: {
        // One element has one metaclass, so only an element that entered neither branch can be
        // a subsystem here.
        if (frame.subsystemBranch || !IsSubsystemName(MetaclassNameOf(frame.element)) ||
            !beginBranch(frame, true)) {
          stack.pop_back();
        }
        break;
      }
    }
  }
}

std::string UseCaseLabel(std::string_view name, std::string_view qualifiedName) {
  std::string label;
  label.reserve(name.size() + qualifiedName.size() + 3);
  label.append(name).append(" (").append(qualifiedName).push_back(')');
  return label;
}

}  // namespace report
