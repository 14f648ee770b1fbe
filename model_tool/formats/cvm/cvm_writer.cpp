/*
 * Turns a ModelGraph into the text of a .cvm document, walking the graph from its root without
 * recursion. Elements that the root does not reach are gathered first and written among the root's
 * steps, so that nothing in the graph is lost. The same walk then runs twice: the first run
 * settles the id each element will carry, the second appends the XML to one output string. Both
 * runs must meet the elements in the same order, because the first run's positions decide which
 * ids the second leaves out. The header is put in front at the end.
 */
#include "model_tool/formats/cvm/cvm_writer.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "model_access/quote.h"
#include "model_access/tool_object.h"

namespace model_tool {

namespace {

// The spellings must agree with kListTags in cvm_syntax.h, by which the reader looks up child
// tags.
const char* ListTag(ListKind list) {
  switch (list) {
    case ListKind::OwnedElements: return "ownedElements";
    case ListKind::Packages: return "packages";
    case ListKind::Behaviours: return "behaviours";
    case ListKind::Operations: return "operations";
    case ListKind::Roles: return "roles";
    case ListKind::Interactions: return "interactions";
    case ListKind::Lanes: return "lanes";
    case ListKind::Nodes: return "nodes";
    case ListKind::Steps: return "steps";
    case ListKind::Messages: return "messages";
    case ListKind::Parameters: return "parameters";
  }
  return "";
}

// Indexed by the number of a RefKind, so the order must be that of the enumeration.
constexpr const char* kRefTags[kRefKindCount] = {"base", "subject", "call"};
constexpr int kNoOwner = -1;

// A child of an <element> that holds items: one of its lists, or its <action>.
struct Holder {
  const char* tag;
  std::vector<ElementIndex> items;
};

// Serves a single Run: the id tables and the output string fill up as it goes and are not reset.
// The graph is held by reference and must outlive the writer.
class Writer {
 public:
  explicit Writer(const ModelGraph& graph)
      : graph_(graph), writtenIds_(graph.Size()), omitId_(graph.Size(), false) {}

  std::string Run() {
    if (graph_.Size() > 0) {
      FindUnmet();
      Traverse(false);  // positions first: which assigned ids come back by themselves
      Traverse(true);
    }
    std::string document = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<cvm version=\"1\"";
    // Attribute appends to out_, so the header takes the place of the finished body for one call
    // and the second swap puts the body back. This way the model's name gets the same escaping and
    // control character check as other attributes.
    std::swap(document, out_);
    Attribute("name", graph_.DocumentName(), "the model's name");
    std::swap(document, out_);
    return document + ">\n" + out_ + "</cvm>\n";
  }

 private:
  // The elements that no walk from the root meets, each heading what it reaches itself.
  void FindUnmet() {
    std::vector<bool> met(graph_.Size(), false);
    auto reach = [&](ElementIndex start) {
      std::vector<ElementIndex> stack{start};
      while (!stack.empty()) {
        const ElementIndex index = stack.back();
        stack.pop_back();
        // An element can be pushed several times before it is popped, so the test belongs here; it
        // also ends the walk on cycles.
        if (met[index]) continue;
        met[index] = true;
        const ElementData& data = graph_.Data(index);
        for (const ListRecord& list : graph_.ListsOf(index)) {
          const std::span<const ElementIndex> items = graph_.Items(list);
          stack.insert(stack.end(), items.begin(), items.end());
        }
        if (data.action) stack.push_back(*data.action);
      }
    };
    reach(graph_.Root());
    for (ElementIndex i = 0; i < graph_.Size(); ++i) {
      if (met[i]) continue;
      unmet_.push_back(i);
      reach(i);
    }
  }

  // Gives the holders in writing order: the lists as the graph has them, then the action. At the
  // root the unmet elements go to the end of its steps list, or into a steps list made for them
  // when it has none. Both runs call this, which keeps their order equal. An empty list still
  // yields a holder, so it is written as an empty tag.
  std::vector<Holder> HoldersOf(ElementIndex index) const {
    std::vector<Holder> holders;
    const ElementData& data = graph_.Data(index);
    bool extraPlaced = false;
    for (const ListRecord& list : graph_.ListsOf(index)) {
      const std::span<const ElementIndex> items = graph_.Items(list);
      holders.push_back({ListTag(list.kind), {items.begin(), items.end()}});
      if (index == graph_.Root() && list.kind == ListKind::Steps) {
        holders.back().items.insert(holders.back().items.end(), unmet_.begin(), unmet_.end());
        extraPlaced = true;
      }
    }
    if (index == graph_.Root() && !unmet_.empty() && !extraPlaced)
      holders.push_back({ListTag(ListKind::Steps), unmet_});
    if (data.action) holders.push_back({"action", {*data.action}});
    return holders;
  }

  // Pre-order over every element, without recursion so that deep models cannot overflow the
  // stack: an element is defined where it is first met and a <ref> everywhere after.
  void Traverse(bool emit) {
    struct Frame {
      ElementIndex index;
      std::vector<Holder> holders;
      std::size_t holder = 0;
      std::size_t item = 0;
    };
    // Set before an element's holders are walked, so an element that contains itself, directly or
    // further down, is written as a <ref> there and the walk ends.
    std::vector<bool> defined(graph_.Size(), false);
    std::unordered_set<std::string> taken;
    // Holds every id of the graph before the first is renamed, so a new id cannot clash with one
    // that is met later. The second run chooses no ids and leaves this empty.
    if (!emit)
      for (ElementIndex i = 0; i < graph_.Size(); ++i) taken.emplace(graph_.Data(i).id);
    std::size_t position = 0;
    std::vector<Frame> stack;

    // Starts an element, and pushes a frame only if it has content; one without is closed at once
    // by "/>". Depth follows from the stack size before the push: the root has 0 frames below it,
    // so its tag stands at depth 1, its references and holder tags at 2 and the items in them at
    // 3.
    auto define = [&](ElementIndex index, int owner) {
      defined[index] = true;
      ++position;
      if (!emit) {
        ChooseId(index, position, taken);
      } else {
        OpenElement(index, owner, 2 * stack.size() + 1);
      }
      std::vector<Holder> holders = HoldersOf(index);
      const ElementData& data = graph_.Data(index);
      const bool hasRefs =
          data.refs[0] != kNoRef || data.refs[1] != kNoRef || data.refs[2] != kNoRef;
      if (emit) out_ += holders.empty() && !hasRefs ? "/>\n" : ">\n";
      if (holders.empty() && !hasRefs) return;
      if (emit) WriteRefs(index, 2 * stack.size() + 2);
      stack.push_back({index, std::move(holders)});
    };

    define(graph_.Root(), kNoOwner);
    while (!stack.empty()) {
      Frame& top = stack.back();
      const std::size_t depth = 2 * stack.size();  // of the holders' tags
      if (top.holder == top.holders.size()) {
        if (emit) Line(depth - 1, "</element>\n");
        stack.pop_back();
        continue;
      }
      const Holder& holder = top.holders[top.holder];
      // Item 0 is seen once per holder, since the same pass either moves past it or goes on to the
      // next holder. An empty holder gets its "/>" here and so needs no end tag below.
      if (top.item == 0 && emit) {
        Indent(depth);
        out_ += std::string("<") + holder.tag + (holder.items.empty() ? "/>\n" : ">\n");
      }
      if (top.item == holder.items.size()) {
        if (emit && !holder.items.empty()) Line(depth, std::string("</") + holder.tag + ">\n");
        ++top.holder;
        top.item = 0;
        continue;
      }
      const ElementIndex item = holder.items[top.item++];
      if (defined[item]) {
        if (emit) {
          Indent(depth + 1);
          out_ += "<ref";
          Attribute("id", IdOf(item), "an id");
          out_ += "/>\n";
        }
        continue;
      }
      define(item, static_cast<int>(top.index));  // may grow the stack: top is not used after
    }
  }

  // An id the reader assigned ("#n", n the position) is left out where the element stands at
  // the same position again, and renamed otherwise.
  void ChooseId(ElementIndex index, std::size_t position, std::unordered_set<std::string>& taken) {
    // For example, "#3" on the third element met is omitted, since positions count from 1. "#5" on
    // that same element becomes "_5", or "__5" if "_5" is taken. An omitted id stays in
    // writtenIds_, because a <ref> to the element still has to spell it.
    const std::string id(graph_.Data(index).id);
    writtenIds_[index] = id;
    if (!id.starts_with('#')) return;
    if (id == "#" + std::to_string(position)) {
      omitId_[index] = true;
      return;
    }
    std::string renamed = "_" + id.substr(1);
    while (taken.count(renamed)) renamed.insert(0, "_");
    taken.insert(renamed);
    writtenIds_[index] = renamed;
    renamed_.emplace(id, renamed);
  }

  const std::string& IdOf(ElementIndex index) const { return writtenIds_[index]; }

  // References name their target by id text, which may belong to an element met later; the first
  // run has finished all renaming before this is asked. A target that was not renamed, or is no id
  // of this graph, passes unchanged.
  std::string TargetOf(std::string_view target) const {
    auto found = renamed_.find(std::string(target));
    return found == renamed_.end() ? std::string(target) : found->second;
  }

  // Indentation stops growing at some depth, so that a deeply nested model gives a file
  // linear in its size.
  void Indent(std::size_t depth) { out_.append(2 * std::min<std::size_t>(depth, kMaxIndent), ' '); }
  // Counted in levels of two spaces: depth 3 gives 6 spaces, and from depth 40 on each line starts
  // with 80.
  static constexpr std::size_t kMaxIndent = 40;
  void Line(std::size_t depth, const std::string& text) {
    Indent(depth);
    out_ += text;
  }

  // Escapes for XML, white space as character references so that the reader keeps it exactly.
  void Append(std::string_view text, const std::string& what, bool attribute) {
    for (const char c : text) {
      switch (c) {
        case '&': out_ += "&amp;"; break;
        case '<': out_ += "&lt;"; break;
        case '>': out_ += "&gt;"; break;
        case '"': out_ += attribute ? "&quot;" : "\""; break;
        case '\t': out_ += "&#9;"; break;
        case '\n': out_ += "&#10;"; break;
        case '\r': out_ += "&#13;"; break;
        default:
          // Tab, line feed and carriage return were handled above. The cast matters where char is
          // signed: bytes of multi-byte UTF-8 characters would be negative and be taken for
          // control characters.
          if (static_cast<unsigned char>(c) < 0x20)
            throw model_access::ToolError("cannot write the model as .cvm: " + what + " " +
                                          model_access::Quote(text) +
                                          " holds a control character, which XML cannot carry");
          out_ += c;
      }
    }
  }

  void Attribute(const char* name, std::string_view value, const std::string& what) {
    out_ += ' ';
    out_ += name;
    out_ += "=\"";
    Append(value, what, true);
    out_ += '"';
  }

  // True when the reader, meeting the element inside owner, derives its qualified name itself.
  // A name derived from that owner already is not spelled out, so deep models stay linear.
  bool HasDefaultQualifiedName(ElementIndex index, int owner) const {
    const ElementData& data = graph_.Data(index);
    if (owner == kNoOwner) return graph_.QualifiedName(index) == data.name;
    const auto ownerIndex = static_cast<ElementIndex>(owner);
    // Answers from the recorded owner without building either qualified name, whose length grows
    // with depth. Otherwise the full texts are compared: "c" inside "A::B" has the default name
    // "A::B::c".
    if (data.nameOwner == ownerIndex && !data.unnamedUnderOwner) return true;
    return graph_.QualifiedName(index) ==
           graph_.QualifiedName(ownerIndex) + "::" + std::string(data.name);
  }

  // Writes the start tag up to its last attribute; the caller adds ">" or "/>" once it knows
  // whether there is content. Apart from the metaclass, attributes with an empty, zero or
  // derivable value are left out. The error labels quote the graph's own id, not the renamed one.
  void OpenElement(ElementIndex index, int owner, std::size_t depth) {
    const ElementData& data = graph_.Data(index);
    const std::string of = "of the element " + model_access::Quote(data.id);
    Indent(depth);
    out_ += "<element";
    Attribute("metaclass", graph_.MetaclassName(data.metaclass), "the metaclass " + of);
    if (!omitId_[index]) Attribute("id", IdOf(index), "the id " + of);
    if (!data.name.empty()) Attribute("name", data.name, "the name " + of);
    if (!HasDefaultQualifiedName(index, owner))
      Attribute("qualifiedName", graph_.QualifiedName(index), "the qualified name " + of);
    if (data.parameterKind != 0)
      Attribute("kind", std::to_string(data.parameterKind), "the kind " + of);
    if (const std::string_view typeName = graph_.TypeName(index); !typeName.empty())
      Attribute("type", typeName, "the type name " + of);
  }

  void WriteRefs(ElementIndex index, std::size_t depth) {
    const ElementData& data = graph_.Data(index);
    for (int r = 0; r < kRefKindCount; ++r) {
      // A null record means that the element has no reference of this kind. One that exists is
      // written even with no kind, target or text, so that its presence survives.
      const RefRecord* written = graph_.Ref(index, static_cast<RefKind>(r));
      if (!written) continue;
      const RefRecord& ref = *written;
      const std::string of = "a reference of " + model_access::Quote(data.id);
      Indent(depth);
      out_ += '<';
      out_ += kRefTags[r];
      if (ref.kind != 0) Attribute("kind", std::to_string(ref.kind), "the kind " + of);
      if (const std::string_view target = graph_.TargetId(ref); !target.empty())
        Attribute("target", TargetOf(target), "the target " + of);
      out_ += '>';
      Append(ref.text, "the text " + of, false);
      out_ += "</";
      out_ += kRefTags[r];
      out_ += ">\n";
    }
  }

  const ModelGraph& graph_;
  std::vector<ElementIndex> unmet_;
  // Filled by the first run for every element, including those whose id is omitted.
  std::vector<std::string> writtenIds_;
  std::vector<bool> omitId_;
  // From old id to new, for the targets of references, which hold id text and not an index.
  std::unordered_map<std::string, std::string> renamed_;
  std::string out_;
};

}  // namespace

std::string WriteCvm(const ModelGraph& graph) { return Writer(graph).Run(); }

}  // namespace model_tool
