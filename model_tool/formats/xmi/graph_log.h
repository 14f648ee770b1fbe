// What mapping a run of an XMI document's elements writes, kept in order to be made good in the
// graph later: runs of a large file's elements are mapped side by side, each into its own log, and
// the logs are then made good one after the other, as the elements come. The graph ends the same
// as when each element is written as it is mapped. A log makes itself good, and asks the mapping
// only for what is the mapping's own: the facades and elements it makes, the steps it takes in
// turn.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model_tool/formats/in_parallel.h"
#include "model_tool/formats/xmi/xmi_document.h"
#include "model_tool/formats/xmi/xml_tree.h"
#include "model_tool/graph/model_graph.h"

namespace model_tool {

// Where a mapping step's notes go: the document's, or a log that keeps them in order.
class NoteSink {
 public:
  virtual void Note(std::string_view category, std::string_view id, std::string_view detail) = 0;

 protected:
  ~NoteSink() = default;
};

// The document's notes, as a mapping step's notes go when it writes the graph itself.
class DocumentNotes final : public NoteSink {
 public:
  explicit DocumentNotes(XmiDocument& doc) : doc_(doc) {}
  void Note(std::string_view category, std::string_view id, std::string_view detail) override {
    doc_.Note(std::string(category), std::string(id), std::string(detail));
  }

 private:
  XmiDocument& doc_;
};

class GraphLog final : public NoteSink {
 public:
  enum class Op : std::uint8_t {
    kTouchList,     // kind: the ListKind
    kAppendItem,    // kind: the ListKind; item
    kAddListTail,   // kind: the ListKind; item: the list's owner it goes on in
    kSetRef,        // kind: the RefKind; number: the reference's kind; texts: text, targetId
    kSetRefTo,      // the same, but for the targetId: the Id of the element item
    kSetAction,     // item: the action
    kSetParameter,  // number: the parameter's kind; texts: its type name
    kNote,          // texts: category, id, detail
    kFacade,        // item: a node's place among the nodes; texts: up to three, the mapping's
    kPresent,       // item: the place among the nodes of a node to present, if it is not yet
    kLater,         // kind: which; owner, item, number: the mapping's; a step taken in turn
    kBehaviour,     // item: the behaviour's place among the nodes
    kOnce,          // item: the node's place among the nodes; number: the entries that follow
                    // and are made good only for the node's first such entry
    kUnlessRef,     // kind: the RefKind; number: the entries that follow and are made good only
                    // while owner has no such reference
  };
  struct Entry {
    Op op;
    std::uint8_t kind = 0;
    std::int32_t number = 0;
    ElementIndex owner = 0;
    ElementIndex item = 0;
    std::uint32_t firstText = 0;  // its first text's place among the texts
  };
  // The indexes that stand in the log's entries for elements it makes: a facade's place among the
  // log's facades, or a presented node's place among its nodes, in these bits. No graph holds a
  // quarter as many elements.
  static constexpr ElementIndex kFacadeMark = ElementIndex{1} << 31;
  static constexpr ElementIndex kPresentMark = ElementIndex{1} << 30;
  static constexpr ElementIndex kPlace = kPresentMark - 1;

  void TouchList(ElementIndex owner, ListKind list) { Add({Op::kTouchList, Kind(list), 0, owner}); }
  void AppendItem(ElementIndex owner, ListKind list, ElementIndex item) {
    Add({Op::kAppendItem, Kind(list), 0, owner, item});
  }
  void AddListTail(ElementIndex owner, ListKind list, ElementIndex from) {
    Add({Op::kAddListTail, Kind(list), 0, owner, from});
  }
  void SetRef(ElementIndex owner, RefKind ref, const RefData& data);
  // A reference whose targetId is the Id of the element target, once it is made.
  void SetRefTo(ElementIndex owner, RefKind ref, std::int32_t kind, std::string_view text,
                ElementIndex target);
  void SetAction(ElementIndex owner, ElementIndex action) {
    Add({Op::kSetAction, 0, 0, owner, action});
  }
  void SetParameter(ElementIndex parameter, std::int32_t kind, std::string_view typeName);
  void Note(std::string_view category, std::string_view id, std::string_view detail) override;
  // A facade, with a node, another (with, at the next place) and texts for the mapping to make it
  // from; what it returns stands for the facade in this log's entries.
  ElementIndex Facade(XmlNode node, std::initializer_list<std::string_view> texts,
                      XmlNode with = {});
  // The element presenting node, made where it stands if it is not yet, from what the mapping
  // read of it ahead (with, at the next place; number, texts); what it returns stands for it in
  // this log's entries.
  ElementIndex Present(XmlNode node, XmlNode with = {}, std::int32_t number = 0,
                       std::initializer_list<std::string_view> texts = {});
  // A step the mapping takes in turn, where this entry stands.
  void Later(std::uint8_t which, ElementIndex owner, ElementIndex item, std::int32_t number = 0) {
    Add({Op::kLater, which, number, owner, item});
  }
  void Behaviour(XmlNode behaviour);
  // The entries written from Once(node) to EndGroup(its answer) are made good only the first time
  // node is met so: a state held by several machines has its steps mapped once.
  std::size_t Once(XmlNode node);
  // The entries written from UnlessRef to EndGroup are made good only while owner has no ref.
  std::size_t UnlessRef(ElementIndex owner, RefKind ref) {
    Add({Op::kUnlessRef, static_cast<std::uint8_t>(ref), 0, owner});
    return entries_.size() - 1;
  }
  void EndGroup(std::size_t group) {
    entries_[group].number = static_cast<std::int32_t>(entries_.size() - group - 1);
  }
  // Nodes kept for the mapping's own steps: the place of the first.
  ElementIndex KeepNodes(const std::vector<XmlNode>& nodes);

  // What a mapping does for the entries that are its own.
  class Steps {
   public:
    virtual ElementIndex MakeFacade(const GraphLog& log, const Entry& entry) = 0;
    virtual ElementIndex MakePresented(const GraphLog& log, const Entry& entry) = 0;
    // owner and item are the entry's, with the elements the log stands for in place.
    virtual void TakeLater(const GraphLog& log, const Entry& entry, ElementIndex owner,
                           ElementIndex item) = 0;
    virtual void KeepBehaviour(XmlNode behaviour) = 0;
    // Whether node is met by a Once entry for the first time.
    virtual bool FirstTime(XmlNode node) = 0;

   protected:
    ~Steps() = default;
  };
  // Writes the entries, in order, into graph and notes.
  void MakeGood(ModelGraph& graph, NoteSink& notes, Steps& steps) const;

  std::string_view Text(const Entry& entry, std::uint32_t i) const;
  XmlNode NodeAt(ElementIndex place) const { return nodes_[place]; }
  void Clear();

 private:
  static std::uint8_t Kind(ListKind list) { return static_cast<std::uint8_t>(list); }
  void Add(const Entry& entry) { entries_.push_back(entry); }
  std::uint32_t AddTexts(std::initializer_list<std::string_view> texts);
  ElementIndex AddNode(XmlNode node) {
    nodes_.push_back(node);
    return static_cast<ElementIndex>(nodes_.size() - 1);
  }

  std::vector<Entry> entries_;
  std::string text_;                     // every entry's texts, one after another
  std::vector<std::uint32_t> textEnds_;  // where each text ends in text_
  std::vector<XmlNode> nodes_;
  ElementIndex facades_ = 0;
};

// When MapRunsInOrder makes the logs good.
enum class MakingGood {
  kOnceAllAreMapped,  // for runs that read what making good writes
  // For runs that read nothing making good writes, or read it whole and come to the same log
  // whether it is written yet or not: each log is made good as soon as it and those before it
  // are mapped, while later runs are mapped.
  kWhileMapping,
};

// Maps runs into logs, run r into logs[r], side by side on crew when there is one and more than one
// run, else in turn; makes each log good in the calling thread, in the runs' order, and clears it.
// What a run or making good throws is thrown once the runs under way have ended, and no log after
// a run that failed is made good; while mapping, every log before it is, and its failure is the one
// thrown.
void MapRunsInOrder(Crew* crew, std::span<GraphLog> logs,
                    const std::function<void(std::size_t, GraphLog&)>& map,
                    const std::function<void(const GraphLog&)>& makeGood,
                    MakingGood when = MakingGood::kOnceAllAreMapped);

}  // namespace model_tool
