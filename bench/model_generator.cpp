#include "model_generator.h"

#include <string>
#include <vector>

namespace bench {

namespace {

// A small deterministic generator (64-bit LCG), so that every run writes the same model.
class Random {
 public:
  explicit Random(std::uint32_t seed)
      : state_(seed * 6364136223846793005ULL + 1442695040888963407ULL) {}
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
const char* const kTypes[] = {"String", "Integer", "Boolean", "Money", "Date", "Identifier"};

struct ClassInfo {
  std::string id;
  std::string name;
  std::vector<std::string> operationIds;
};

class Writer {
 public:
  Writer(std::ostream& out, std::uint64_t target, std::uint32_t seed)
      : out_(out), target_(target), random_(seed) {}

  GeneratedModel Run() {
    // About 300 elements per leaf package; the tree above them has a branching factor that
    // gives three or four levels.
    const std::uint64_t leaves = target_ / 300 + 1;
    std::uint32_t branching = 2;
    while (static_cast<std::uint64_t>(branching) * branching * branching < leaves) ++branching;
    out_ << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<cvm version=\"1\" name=\"Generated "
         << target_ << "\">\n";
    Open(0, "Model", "Enterprise");
    Line(1, "<packages>");
    leavesLeft_ = leaves;
    for (std::uint32_t i = 0; i < branching && leavesLeft_ > 0; ++i) Branch(2, 1, branching, i);
    Line(1, "</packages>");
    Close(0);
    out_ << "</cvm>\n";
    return {elements_, useCases_};
  }

 private:
  void Indent(int depth) { out_ << std::string(static_cast<std::size_t>(depth) * 2, ' '); }
  void Line(int depth, const std::string& text) {
    Indent(depth);
    out_ << text << '\n';
  }
  std::string NextId(const char* prefix) { return prefix + std::to_string(++elements_); }
  std::string Open(int depth, const char* metaclass, const std::string& name,
                   const char* prefix = "e") {
    std::string id = NextId(prefix);
    Indent(depth);
    out_ << "<element metaclass=\"" << metaclass << "\" id=\"" << id << "\" name=\"" << name
         << "\">\n";
    return id;
  }
  void Close(int depth) { Line(depth, "</element>"); }

  // A package of the tree: inner levels nest packages, the last level holds the content.
  void Branch(int depth, int level, std::uint32_t branching, std::uint32_t index) {
    const std::string name = std::string(kNouns[(index + level) % 12]) + " Area " +
                             std::to_string(level) + "." + std::to_string(index);
    Open(depth, "Package", name);
    if (level < 3) {
      Line(depth + 1, "<packages>");
      for (std::uint32_t i = 0; i < branching && leavesLeft_ > 0; ++i)
        Branch(depth + 2, level + 1, branching, i);
      Line(depth + 1, "</packages>");
    } else {
      Line(depth + 1, "<ownedElements>");
      // Every fifth leaf is a subsystem owned by the package, with a nested package of its own.
      if (leavesLeft_ % 5 == 0 && leavesLeft_ > 1) {
        Subsystem(depth + 2);
      } else {
        Leaf(depth + 2);
      }
      Line(depth + 1, "</ownedElements>");
    }
    Close(depth);
  }

  void Subsystem(int depth) {
    Open(depth, "Subsystem", "Subsystem " + std::to_string(elements_));
    Line(depth + 1, "<ownedElements>");
    Leaf(depth + 2);
    Line(depth + 1, "</ownedElements>");
    Line(depth + 1, "<packages>");
    Open(depth + 2, "Package", "Internals");
    Line(depth + 3, "<ownedElements>");
    Leaf(depth + 4);
    Line(depth + 3, "</ownedElements>");
    Close(depth + 2);
    Line(depth + 1, "</packages>");
    Close(depth);
  }

  // The content of one leaf: eight classes and six use cases.
  void Leaf(int depth) {
    if (leavesLeft_ > 0) --leavesLeft_;
    std::vector<ClassInfo> classes;
    for (int c = 0; c < 8; ++c) classes.push_back(Class(depth, c));
    for (int u = 0; u < 6; ++u) UseCase(depth, classes, u);
  }

  ClassInfo Class(int depth, int index) {
    ClassInfo info;
    info.name = std::string(kNouns[random_.Below(12)]) + kRoles[index % 6] + std::to_string(index);
    info.id = Open(depth, index == 7 ? "Actor" : "Class", info.name, "c");
    Line(depth + 1, "<operations>");
    const int operations = 2 + static_cast<int>(random_.Below(3));
    for (int o = 0; o < operations; ++o) {
      const std::string name = std::string(kVerbs[random_.Below(10)]) + kNouns[random_.Below(12)];
      info.operationIds.push_back(Open(depth + 2, "Operation", name, "op"));
      Line(depth + 3, "<parameters>");
      const int parameters = 1 + static_cast<int>(random_.Below(3));
      for (int p = 0; p < parameters; ++p) {
        const bool ret = p == 0 && random_.Below(2) == 0;
        Indent(depth + 4);
        out_ << "<element metaclass=\"Parameter\" id=\"" << NextId("p") << "\" name=\""
             << (ret ? "" : "arg" + std::to_string(p)) << "\" kind=\"" << (ret ? 3 : 1)
             << "\" type=\"" << kTypes[random_.Below(6)] << "\"/>\n";
      }
      Line(depth + 3, "</parameters>");
      Close(depth + 2);
    }
    Line(depth + 1, "</operations>");
    Close(depth);
    return info;
  }

  void UseCase(int depth, const std::vector<ClassInfo>& classes, int index) {
    ++useCases_;
    Open(depth, "UseCase",
         std::string(kVerbs[random_.Below(10)]) + " " + kNouns[random_.Below(12)] + " " +
             std::to_string(index),
         "uc");
    Line(depth + 1, "<behaviours>");
    const int behaviours = 1 + static_cast<int>(random_.Below(3));
    for (int b = 0; b < behaviours; ++b) Behaviour(depth + 2, classes, b % 2 == 0);
    Line(depth + 1, "</behaviours>");
    Close(depth);
  }

  void Behaviour(int depth, const std::vector<ClassInfo>& classes, bool collaboration) {
    Open(depth, collaboration ? "Collaboration" : "Activity",
         collaboration ? "realisation" : "flow", "b");
    const int participants = 3 + static_cast<int>(random_.Below(6));
    std::vector<const ClassInfo*> chosen;
    for (int p = 0; p < participants; ++p) chosen.push_back(&classes[random_.Below(8)]);
    const char* list = collaboration ? "roles" : "lanes";
    const char* ref = collaboration ? "base" : "subject";
    Line(depth + 1, std::string("<") + list + ">");
    for (const ClassInfo* c : chosen) {
      Indent(depth + 2);
      out_ << "<element metaclass=\"" << (collaboration ? "ClassifierRole" : "Partition")
           << "\" id=\"" << NextId("r") << "\" name=\"" << c->name << "\"><" << ref << " kind=\""
           << (random_.Below(20) == 0 ? 0 : 1) << "\" target=\"" << c->id << "\">" << c->name
           << "</" << ref << "></element>\n";
    }
    Line(depth + 1, std::string("</") + list + ">");
    Line(depth + 1, collaboration ? "<interactions>" : "<nodes>");
    Open(depth + 2, collaboration ? "Interaction" : "ActionState", "main", "i");
    Line(depth + 3, collaboration ? "<messages>" : "<steps>");
    const int calls = 4 + static_cast<int>(random_.Below(4));
    for (int m = 0; m < calls; ++m) {
      const ClassInfo* callee = chosen[random_.Below(static_cast<std::uint32_t>(chosen.size()))];
      const std::string& operation = callee->operationIds[random_.Below(
          static_cast<std::uint32_t>(callee->operationIds.size()))];
      Indent(depth + 4);
      out_ << "<element metaclass=\"" << (collaboration ? "Message" : "Step") << "\" id=\""
           << NextId("m") << "\" name=\"" << m + 1
           << "\"><action><element metaclass=\"CallAction\" id=\"" << NextId("a")
           << "\"><call kind=\"1\" target=\"" << operation
           << "\">call</call></element></action></element>\n";
    }
    Line(depth + 3, collaboration ? "</messages>" : "</steps>");
    Close(depth + 2);
    Line(depth + 1, collaboration ? "</interactions>" : "</nodes>");
    Close(depth);
  }

  std::ostream& out_;
  std::uint64_t target_;
  Random random_;
  std::uint64_t elements_ = 0;
  std::uint64_t useCases_ = 0;
  std::uint64_t leavesLeft_ = 0;
};

}  // namespace

GeneratedModel WriteModel(std::ostream& out, std::uint64_t elementCount, std::uint32_t seed) {
  return Writer(out, elementCount, seed).Run();
}

}  // namespace bench
