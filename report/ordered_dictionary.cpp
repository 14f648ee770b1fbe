#include "report/ordered_dictionary.h"

namespace report {

bool OrderedDictionary::Add(std::string key, std::string item) {
  auto [it, inserted] = index_.try_emplace(std::move(key), items_.size());
  if (!inserted) return false;
  items_.push_back(std::move(item));
  return true;
}

const std::string* OrderedDictionary::Item(std::string_view key) const {
  auto it = index_.find(std::string(key));
  if (it == index_.end()) return nullptr;
  return &items_[it->second];
}

}  // namespace report
