/*
 * Records graph writes as log entries and replays them later, so that several threads can map
 * while one alone writes the graph. The recording methods append an entry and keep its texts and
 * nodes in side arrays, named by place. MakeGood replays entries in order, swapping marked indexes
 * for elements made earlier in the same log, so an element's entry must precede its uses.
 * MapRunsInOrder fills each log in one thread, then hands it to makeGood and clears it, in run
 * order.
 */
#include "model_tool/formats/xmi/graph_log.h"

#include <atomic>
#include <exception>
#include <vector>

namespace model_tool {

namespace {

// Maps the runs on crew while the calling thread makes each log good once it is mapped, and maps
// runs itself while the one next in order is still being mapped.
void MapRunsWhileMakingGood(Crew& crew, std::span<GraphLog> logs,
                            const std::function<void(std::size_t, GraphLog&)>& map,
                            const std::function<void(const GraphLog&)>& makeGood) {
  // kMapping must stay the zero value: the states are value-initialised, so a run not yet taken
  // counts as being mapped.
  enum State : int { kMapping, kMapped, kFailed };
  std::vector<std::atomic<int>> states(logs.size());
  std::vector<std::exception_ptr> failures(logs.size());
  std::atomic<std::size_t> next = 0;
  const auto mapNext = [&] {
    const std::size_t run = next++;
    if (run >= logs.size()) return false;
    try {
      map(run, logs[run]);
      // The release pairs with the acquire loads below, so the calling thread sees the whole log
      // before reading it. The failing branch stores its exception first for the same reason.
      states[run].store(kMapped, std::memory_order_release);
    } catch (...) {
      failures[run] = std::current_exception();
      states[run].store(kFailed, std::memory_order_release);
    }
    states[run].notify_one();
    return true;
  };
  crew.Run([&](std::size_t part) {
    if (part != 0) {
      while (mapNext()) {
      }
      return;
    }
    for (std::size_t run = 0; run < logs.size(); ++run) {
      // Instead of sleeping, this thread maps whichever run is next, perhaps this one. Once
      // mapNext has none left to hand out, a run still in kMapping is in another thread's hands,
      // and its notify_one ends the wait.
      while (states[run].load(std::memory_order_acquire) == kMapping && mapNext()) {
      }
      states[run].wait(kMapping, std::memory_order_acquire);
      if (states[run].load(std::memory_order_acquire) == kFailed) {
        next = logs.size();  // the runs not begun are left
        return;
      }
      try {
        makeGood(logs[run]);
      } catch (...) {
        next = logs.size();
        throw;
      }
      logs[run].Clear();
    }
  });
  // Goes by run order, not by time: if runs 5 and 3 both failed, run 3's exception is the one
  // thrown.
  for (const std::exception_ptr& failure : failures)
    if (failure) std::rethrow_exception(failure);
}

}  // namespace

void MapRunsInOrder(Crew* crew, std::span<GraphLog> logs,
                    const std::function<void(std::size_t, GraphLog&)>& map,
                    const std::function<void(const GraphLog&)>& makeGood, MakingGood when) {
  if (crew != nullptr && logs.size() > 1 && when == MakingGood::kWhileMapping) {
    MapRunsWhileMakingGood(*crew, logs, map, makeGood);
    return;
  }
  if (crew != nullptr && logs.size() > 1) {
    std::atomic<std::size_t> next = 0;
    crew->Run([&](std::size_t) {
      for (std::size_t run; (run = next++) < logs.size();) map(run, logs[run]);
    });
  } else {
    for (std::size_t run = 0; run < logs.size(); ++run) map(run, logs[run]);
  }
  for (GraphLog& log : logs) {
    makeGood(log);
    log.Clear();
  }
}

void GraphLog::SetRef(ElementIndex owner, RefKind ref, const RefData& data) {
  Add({Op::kSetRef, static_cast<std::uint8_t>(ref), data.kind, owner, 0,
       AddTexts({data.text, data.targetId})});
}

void GraphLog::SetRefTo(ElementIndex owner, RefKind ref, std::int32_t kind, std::string_view text,
                        ElementIndex target) {
  Add({Op::kSetRefTo, static_cast<std::uint8_t>(ref), kind, owner, target, AddTexts({text})});
}

void GraphLog::SetParameter(ElementIndex parameter, std::int32_t kind, std::string_view typeName) {
  Add({Op::kSetParameter, 0, kind, parameter, 0, AddTexts({typeName})});
}

void GraphLog::Note(std::string_view category, std::string_view id, std::string_view detail) {
  Add({Op::kNote, 0, 0, 0, 0, AddTexts({category, id, detail})});
}

// An empty with still takes a place, so the second node is at item + 1. The answer counts facades,
// not nodes: a log's third facade is kFacadeMark | 2, and MakeGood must push one element per
// kFacade entry to keep that 2 right.
ElementIndex GraphLog::Facade(XmlNode node, std::initializer_list<std::string_view> texts,
                              XmlNode with) {
  const ElementIndex place = AddNode(node);
  AddNode(with);
  Add({Op::kFacade, 0, 0, 0, place, AddTexts(texts)});
  return kFacadeMark | facades_++;
}

ElementIndex GraphLog::Present(XmlNode node, XmlNode with, std::int32_t number,
                               std::initializer_list<std::string_view> texts) {
  const ElementIndex place = AddNode(node);
  AddNode(with);
  Add({Op::kPresent, 0, number, 0, place, AddTexts(texts)});
  return kPresentMark | place;
}

void GraphLog::Behaviour(XmlNode behaviour) { Add({Op::kBehaviour, 0, 0, 0, AddNode(behaviour)}); }

// The entry's number stays 0 until EndGroup fills it in. With Once at index 4 and three entries
// after it, EndGroup sees 8 entries and writes 8 - 4 - 1 = 3.
std::size_t GraphLog::Once(XmlNode node) {
  Add({Op::kOnce, 0, 0, 0, AddNode(node)});
  return entries_.size() - 1;
}

ElementIndex GraphLog::KeepNodes(const std::vector<XmlNode>& nodes) {
  const auto first = static_cast<ElementIndex>(nodes_.size());
  nodes_.insert(nodes_.end(), nodes.begin(), nodes.end());
  return first;
}

void GraphLog::MakeGood(ModelGraph& graph, NoteSink& notes, Steps& steps) const {
  constexpr ElementIndex kNotMade = UINT32_MAX;
  std::vector<ElementIndex> facades;
  std::vector<ElementIndex> presented;
  const auto element = [&](ElementIndex index) {
    if (index & kFacadeMark) return facades[index & ~kFacadeMark];
    if (index & kPresentMark) return presented[index & kPlace];
    return index;
  };
  // What a group passes over is not made: what stands for it keeps its place.
  const auto passOver = [&](std::vector<Entry>::const_iterator& it, std::int32_t entries) {
    // Leaves the iterator on the last entry skipped, and the outer loop steps past it. A nested
    // group is counted in entries and goes too. Presented elements need no placeholder, as they
    // are found by node place, not by count.
    for (std::int32_t skipped = 0; skipped < entries; ++skipped)
      if ((++it)->op == Op::kFacade) facades.push_back(kNotMade);
  };
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    const Entry& entry = *it;
    const ElementIndex owner = element(entry.owner);
    const auto list = static_cast<ListKind>(entry.kind);
    const auto ref = static_cast<RefKind>(entry.kind);
    switch (entry.op) {
      case Op::kTouchList: graph.TouchList(owner, list); break;
      case Op::kAppendItem: graph.AppendItem(owner, list, element(entry.item)); break;
      case Op::kAddListTail: graph.AddListTail(owner, list, element(entry.item)); break;
      case Op::kSetRef:
        graph.SetRef(owner, ref, entry.number, Text(entry, 0), Text(entry, 1));
        break;
      case Op::kSetRefTo:
        graph.SetRefTo(owner, ref, entry.number, Text(entry, 0), element(entry.item));
        break;
      case Op::kSetAction: graph.SetAction(owner, element(entry.item)); break;
      case Op::kSetParameter:
        graph.Data(owner).parameterKind = entry.number;
        graph.SetTypeName(owner, Text(entry, 0));
        break;
      case Op::kNote: notes.Note(Text(entry, 0), Text(entry, 1), Text(entry, 2)); break;
      case Op::kFacade: facades.push_back(steps.MakeFacade(*this, entry)); break;
      case Op::kPresent:
        if (presented.size() <= entry.item) presented.resize(entry.item + 1, kNotMade);
        presented[entry.item] = steps.MakePresented(*this, entry);
        break;
      case Op::kLater: steps.TakeLater(*this, entry, owner, element(entry.item)); break;
      case Op::kBehaviour: steps.KeepBehaviour(nodes_[entry.item]); break;
      case Op::kOnce:
        if (!steps.FirstTime(nodes_[entry.item])) passOver(it, entry.number);
        break;
      case Op::kUnlessRef:
        if (graph.Ref(owner, ref)) passOver(it, entry.number);
        break;
    }
  }
}

// Only ends are kept, so a text begins where the one before it ends: "ab", "" and "c" give 2, 2,
// 3, and text 1 is empty at 2. The view lasts only until the log is added to or cleared.
std::string_view GraphLog::Text(const Entry& entry, std::uint32_t i) const {
  const std::uint32_t at = entry.firstText + i;
  const std::uint32_t begin = at == 0 ? 0 : textEnds_[at - 1];
  return std::string_view(text_).substr(begin, textEnds_[at] - begin);
}

void GraphLog::Clear() {
  entries_.clear();
  text_.clear();
  textEnds_.clear();
  nodes_.clear();
  facades_ = 0;
}

// Ends are 32 bits, so one log's texts together must stay under 4 GiB.
std::uint32_t GraphLog::AddTexts(std::initializer_list<std::string_view> texts) {
  const auto first = static_cast<std::uint32_t>(textEnds_.size());
  for (std::string_view text : texts) {
    text_.append(text);
    textEnds_.push_back(static_cast<std::uint32_t>(text_.size()));
  }
  return first;
}

}  // namespace model_tool
