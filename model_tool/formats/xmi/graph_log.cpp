#include "model_tool/formats/xmi/graph_log.h"

namespace model_tool {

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

ElementIndex GraphLog::Facade(XmlNode owner, std::initializer_list<std::string_view> texts) {
  Add({Op::kFacade, 0, 0, 0, AddNode(owner), AddTexts(texts)});
  return kFacadeMark | facades_++;
}

ElementIndex GraphLog::Present(XmlNode node) {
  const ElementIndex place = AddNode(node);
  Add({Op::kPresent, 0, 0, 0, place});
  return kPresentMark | place;
}

void GraphLog::Behaviour(XmlNode behaviour) { Add({Op::kBehaviour, 0, 0, 0, AddNode(behaviour)}); }

std::size_t GraphLog::Once(XmlNode node) {
  Add({Op::kOnce, 0, 0, 0, AddNode(node)});
  return entries_.size() - 1;
}

ElementIndex GraphLog::KeepNodes(const std::vector<XmlNode>& nodes) {
  const auto first = static_cast<ElementIndex>(nodes_.size());
  nodes_.insert(nodes_.end(), nodes.begin(), nodes.end());
  return first;
}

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

std::uint32_t GraphLog::AddTexts(std::initializer_list<std::string_view> texts) {
  const auto first = static_cast<std::uint32_t>(textEnds_.size());
  for (std::string_view text : texts) {
    text_.append(text);
    textEnds_.push_back(static_cast<std::uint32_t>(text_.size()));
  }
  return first;
}

}  // namespace model_tool
