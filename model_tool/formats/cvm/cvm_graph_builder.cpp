// GraphBuilder's steps after the whole document, and the wording of the faults it finds.
#include "model_tool/formats/cvm/cvm_graph_builder.h"

#include <filesystem>

#include "model_access/quote.h"

namespace model_tool::cvm {

using model_access::Quote;

// Without a written name, "shop/orders.cvm" gives "orders"; a name written as empty is still
// taken.
void GraphBuilder::SetDocumentName(std::optional<std::string_view> written) {
  graph_.SetDocumentName(written ? std::string(*written)
                                 : std::filesystem::path(fileName_).stem().string());
}

// Ids beginning with '#' are passed over: AddElement refuses them when written, so only assigned
// ones can occur here.
std::optional<std::pair<ElementIndex, ElementIndex>> GraphBuilder::Finish() {
  graph_.Finish();
  for (const auto& duplicate : graph_.DuplicateIds())
    if (!graph_.Data(duplicate.second).id.starts_with('#')) return duplicate;
  return std::nullopt;
}

// Needs Finish first, as the lookups use the finished id index. When a number comes back, the
// slots of earlier refs are already filled and the later ones are not, so the graph is only partly
// resolved.
std::optional<std::size_t> GraphBuilder::ResolveRefs() {
  for (std::size_t r = 0; r < refs_.size(); ++r) {
    const std::optional<ElementIndex> target = graph_.FindById(refs_[r].id);
    if (!target) return r;
    Place(refs_[r].slot, *target);
  }
  return std::nullopt;
}

// The fault must be the one AddElement returned for these same attributes: id and kind are
// dereferenced unchecked, which holds because each fault arises only when its attribute is
// written.
std::string GraphBuilder::Message(ElementFault fault, const ElementAttributes& element) {
  switch (fault) {
    case ElementFault::AssignedId:
      return "the id " + Quote(*element.id) +
             " begins with '#', which is kept for ids the tool assigns";
    case ElementFault::Kind: return KindMessage(*element.kind);
    case ElementFault::None: break;
  }
  return {};
}

std::string GraphBuilder::KindMessage(std::string_view kind) {
  return "kind " + Quote(kind) + " is not a 32-bit integer";
}

std::string GraphBuilder::DuplicateIdMessage(ElementIndex later,
                                             const std::string& firstPlace) const {
  return "the id " + Quote(graph_.Data(later).id) + " is written twice; first at " + firstPlace;
}

// ref is a number that ResolveRefs returned, used unchecked as an index into refs_.
std::string GraphBuilder::UnresolvedRefMessage(std::size_t ref) const {
  return "<ref> to " + Quote(refs_[ref].id) + ", but no element has that id";
}

}  // namespace model_tool::cvm
