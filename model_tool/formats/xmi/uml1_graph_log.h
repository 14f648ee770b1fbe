// What mapping a run of UML 1.x definitions writes, kept in order to be made good in the graph
// later: runs of a large file's definitions are mapped side by side, each into its own log, and
// the logs are then written one after the other, as the definitions come. The graph ends the same
// as when each definition is written as it is mapped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "model_tool/formats/xmi/xml_tree.h"
#include "model_tool/graph/model_graph.h"

namespace model_tool::uml1 {

// Where a mapping step's notes go: the document's, or a log that keeps them in order.
class NoteSink {
 public:
  virtual void Note(std::string_view category, std::string_view id, std::string_view detail) = 0;

 protected:
  ~NoteSink() = default;
};

class GraphLog final : public NoteSink {
 public:
  enum class Op : std::uint8_t {
    kTouchList,     // kind: the ListKind
    kAppendItem,    // kind: the ListKind; item
    kAddListTail,   // kind: the ListKind; item: the list's owner it goes on in
    kSetRef,        // kind: the RefKind; number: the reference's kind; texts: text, targetId
    kSetAction,     // item: the action
    kSetParameter,  // number: the parameter's kind; texts: its type name
    kNote,          // texts: category, id, detail
    kFacade,        // item: its owner's place among the nodes; texts: metaclass, role, name
    kLater,         // item: a definition whose step is taken in turn, as it is made good
    kBehaviour,     // item: the behaviour's place among the nodes
    kOnce,          // item: the node's place among the nodes; number: the entries that follow
                    // and are made good only for the node's first such entry
  };
  struct Entry {
    Op op;
    std::uint8_t kind = 0;
    std::int32_t number = 0;
    ElementIndex owner = 0;
    ElementIndex item = 0;
    std::uint32_t firstText = 0;  // its first text's place among the texts
  };
  // The index a facade made by the log stands under in its later entries: the facade's place
  // among the log's facades, in this bit. No graph holds half as many elements.
  static constexpr ElementIndex kFacadeMark = ElementIndex{1} << 31;

  void TouchList(ElementIndex owner, ListKind list) { Add({Op::kTouchList, Kind(list), 0, owner}); }
  void AppendItem(ElementIndex owner, ListKind list, ElementIndex item) {
    Add({Op::kAppendItem, Kind(list), 0, owner, item});
  }
  void AddListTail(ElementIndex owner, ListKind list, ElementIndex from) {
    Add({Op::kAddListTail, Kind(list), 0, owner, from});
  }
  void SetRef(ElementIndex owner, RefKind ref, const RefData& data);
  void SetAction(ElementIndex owner, ElementIndex action) {
    Add({Op::kSetAction, 0, 0, owner, action});
  }
  void SetParameter(ElementIndex parameter, std::int32_t kind, std::string_view typeName);
  void Note(std::string_view category, std::string_view id, std::string_view detail) override;
  // A facade of metaclass, named name, for owner's role; what it returns stands for the facade
  // in this log's entries.
  ElementIndex Facade(std::string_view metaclass, XmlNode owner, std::string_view role,
                      std::string_view name);
  // A step of the definition at place def that is taken in turn, where this entry stands.
  void Later(std::uint32_t def) { Add({Op::kLater, 0, 0, 0, def}); }
  void Behaviour(XmlNode behaviour);
  // The entries written from Once(node) to EndOnce(its answer) are made good only the first time
  // node is met so: a state held by several machines has its steps mapped once.
  std::size_t Once(XmlNode node);
  void EndOnce(std::size_t once) {
    entries_[once].number = static_cast<std::int32_t>(entries_.size() - once - 1);
  }

  const std::vector<Entry>& Entries() const { return entries_; }
  std::string_view Text(const Entry& entry, std::uint32_t i) const;
  XmlNode NodeAt(ElementIndex place) const { return nodes_[place]; }
  void Clear();

 private:
  static std::uint8_t Kind(ListKind list) { return static_cast<std::uint8_t>(list); }
  void Add(const Entry& entry) { entries_.push_back(entry); }
  std::uint32_t AddTexts(std::initializer_list<std::string_view> texts);

  std::vector<Entry> entries_;
  std::string text_;                     // every entry's texts, one after another
  std::vector<std::uint32_t> textEnds_;  // where each text ends in text_
  std::vector<XmlNode> nodes_;
  ElementIndex facades_ = 0;
};

}  // namespace model_tool::uml1
