/*
 * Draws the complete plan of a synthetic model from a size and a seed, without writing anything.
 * Planner.Run sizes a tree of packages, Branch descends it to the third level, and Leaf fills the
 * packages there with classes and then with use cases that refer to those classes by index. All
 * methods share one random generator, one element counter and the count of leaves still to place,
 * so the order of calls decides both the ids and the content: an added or moved draw changes
 * everything planned after it.
 */
#include "model_plan.h"

namespace bench {

namespace {

// A small deterministic generator (64-bit LCG), so that every run draws the same model.
class Random {
 public:
  explicit Random(std::uint32_t seed)
      : state_(seed * 6364136223846793005ULL + 1442695040888963407ULL) {}
  // The low bits of a generator modulo a power of two repeat after short periods, so the shift
  // keeps only the upper 31. The bound must not be zero.
  std::uint32_t Below(std::uint32_t bound) {
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<std::uint32_t>((state_ >> 33) % bound);
  }

 private:
  std::uint64_t state_;
};

const char* const kNouns[] = {"Order",   "Customer", "Invoice", "Account", "Payment", "Shipment",
                              "Product", "Catalog",  "Basket",  "Ledger",  "Report",  "Session"};
const char* const kRoles[] = {"Service", "Manager", "Controller", "Gateway", "Repository", "View"};
const char* const kVerbs[] = {"create", "find", "update", "cancel",  "approve",
                              "list",   "send", "check",  "compute", "notify"};

// Draws in the order in which the .cvm form is written, so that ids number the elements in
// document order there.
class Planner {
 public:
  Planner(std::uint64_t target, std::uint32_t seed) : target_(target), random_(seed) {}

  ModelPlan Run() {
    // About 300 elements per leaf package; the tree above them has a branching factor that
    // gives three or four levels.
    const std::uint64_t leaves = target_ / 300 + 1;
    // The cube of the branching factor must reach the number of leaves, or the three levels could
    // not hold them all. A target of 3000 gives 11 leaves and a factor of 3, since 8 is too few
    // and 27 is enough.
    std::uint32_t branching = 2;
    while (static_cast<std::uint64_t>(branching) * branching * branching < leaves) ++branching;
    ModelPlan plan;
    plan.name = "Generated " + std::to_string(target_);
    plan.rootName = "Enterprise";
    plan.rootId = NextId("e");
    leavesLeft_ = leaves;
    // Branches fill depth first, so later ones may never start: the 11 leaves of a target of 3000
    // all fit under the first top package.
    for (std::uint32_t i = 0; i < branching && leavesLeft_ > 0; ++i)
      plan.packages.push_back(Branch(1, branching, i));
    plan.elements = elements_;
    plan.useCases = useCases_;
    return plan;
  }

 private:
  // One counter serves all prefixes, so no number is used twice and the last one equals the
  // element count.
  std::string NextId(const char* prefix) { return prefix + std::to_string(++elements_); }

  // A package of the tree: inner levels nest packages, the last level holds the content.
  PlannedPackage Branch(int level, std::uint32_t branching, std::uint32_t index) {
    PlannedPackage package;
    package.name = std::string(kNouns[(index + level) % 12]) + " Area " + std::to_string(level) +
                   "." + std::to_string(index);
    package.id = NextId("e");
    if (level < 3) {
      for (std::uint32_t i = 0; i < branching && leavesLeft_ > 0; ++i)
        package.packages.push_back(Branch(level + 1, branching, i));
    } else if (leavesLeft_ % 5 == 0 && leavesLeft_ > 1) {
      // Every fifth leaf is a subsystem owned by the package, with a nested package of its own.
      package.subsystems.push_back(Subsystem());
    } else {
      package.leaves.push_back(Leaf());
    }
    return package;
  }

  // Uses up two leaves, one of its own and one in its nested package: with 10 left, 8 remain.
  PlannedPackage Subsystem() {
    PlannedPackage subsystem;
    // The name takes the counter before the id raises it, so "Subsystem 500" has the id e501.
    subsystem.name = "Subsystem " + std::to_string(elements_);
    subsystem.id = NextId("e");
    subsystem.subsystem = true;
    subsystem.leaves.push_back(Leaf());
    PlannedPackage internals;
    internals.name = "Internals";
    internals.id = NextId("e");
    internals.leaves.push_back(Leaf());
    subsystem.packages.push_back(std::move(internals));
    return subsystem;
  }

  PlannedLeaf Leaf() {
    // The count is unsigned, and the test keeps it from wrapping below zero.
    if (leavesLeft_ > 0) --leavesLeft_;
    PlannedLeaf leaf;
    // Behaviour draws class indexes below 8, so this count and that bound must change together.
    for (int c = 0; c < 8; ++c) leaf.classes.push_back(Class(c));
    for (int u = 0; u < 6; ++u) leaf.useCases.push_back(UseCase(leaf.classes, u));
    return leaf;
  }

  PlannedClass Class(int index) {
    PlannedClass info;
    info.name = std::string(kNouns[random_.Below(12)]) + kRoles[index % 6] + std::to_string(index);
    info.actor = index == 7;
    info.id = NextId("c");
    const int operations = 2 + static_cast<int>(random_.Below(3));
    for (int o = 0; o < operations; ++o) {
      PlannedOperation operation;
      operation.name = std::string(kVerbs[random_.Below(10)]) + kNouns[random_.Below(12)];
      operation.id = NextId("op");
      const int parameters = 1 + static_cast<int>(random_.Below(3));
      for (int p = 0; p < parameters; ++p) {
        PlannedParameter parameter;
        // The second draw happens only for the first parameter, so at most one parameter is a
        // return, and it stays unnamed.
        parameter.isReturn = p == 0 && random_.Below(2) == 0;
        parameter.id = NextId("p");
        if (!parameter.isReturn) parameter.name = "arg" + std::to_string(p);
        parameter.type = PlannedTypes()[random_.Below(6)];
        operation.parameters.push_back(std::move(parameter));
      }
      info.operations.push_back(std::move(operation));
    }
    return info;
  }

  PlannedUseCase UseCase(const std::vector<PlannedClass>& classes, int index) {
    ++useCases_;
    PlannedUseCase useCase;
    useCase.name = std::string(kVerbs[random_.Below(10)]) + " " + kNouns[random_.Below(12)] + " " +
                   std::to_string(index);
    useCase.id = NextId("uc");
    const int behaviours = 1 + static_cast<int>(random_.Below(3));
    // Kinds alternate from a collaboration: three behaviours are a collaboration, an activity and
    // a collaboration.
    for (int b = 0; b < behaviours; ++b)
      useCase.behaviours.push_back(Behaviour(classes, b % 2 == 0));
    return useCase;
  }

  PlannedBehaviour Behaviour(const std::vector<PlannedClass>& classes, bool collaboration) {
    PlannedBehaviour behaviour;
    behaviour.collaboration = collaboration;
    behaviour.id = NextId("b");
    const int participants = 3 + static_cast<int>(random_.Below(6));
    std::vector<std::size_t> chosen;
    // Draws may repeat, so one class can fill several roles of the same behaviour.
    for (int p = 0; p < participants; ++p) chosen.push_back(random_.Below(8));
    for (std::size_t c : chosen) {
      PlannedRole role;
      role.id = NextId("r");
      role.classIndex = c;
      // About one role in twenty does not name its class.
      role.namesItsClass = random_.Below(20) != 0;
      behaviour.roles.push_back(std::move(role));
    }
    behaviour.innerId = NextId("i");
    const int calls = 4 + static_cast<int>(random_.Below(4));
    for (int m = 0; m < calls; ++m) {
      PlannedCall call;
      call.number = m + 1;
      // Calls pick from the chosen classes, so a called class has at least one role here. Neither
      // bound can be zero: there are at least three roles, and each class has at least two
      // operations.
      call.classIndex = chosen[random_.Below(static_cast<std::uint32_t>(chosen.size()))];
      call.operationIndex =
          random_.Below(static_cast<std::uint32_t>(classes[call.classIndex].operations.size()));
      call.messageId = NextId("m");
      call.actionId = NextId("a");
      behaviour.calls.push_back(std::move(call));
    }
    return behaviour;
  }

  std::uint64_t target_;
  Random random_;
  std::uint64_t elements_ = 0;
  std::uint64_t useCases_ = 0;
  std::uint64_t leavesLeft_ = 0;
};

}  // namespace

// Class draws an index below 6 into this list, so a change in its length needs the same change
// there.
const std::vector<std::string>& PlannedTypes() {
  static const std::vector<std::string> types{"String", "Integer", "Boolean",
                                              "Money",  "Date",    "Identifier"};
  return types;
}

ModelPlan PlanModel(std::uint64_t elementCount, std::uint32_t seed) {
  return Planner(elementCount, seed).Run();
}

}  // namespace bench
