/*
 * Copies each text unaligned into the store's buffers and marks the view with its store.
 */
#include "report/text_store.h"

#include <cstring>

namespace report {

TextStore::Kept TextStore::Keep(std::string_view text) {
  if (text.empty()) return Kept({}, this);
  char* const at = static_cast<char*>(buffers_.allocate(text.size(), 1));
  std::memcpy(at, text.data(), text.size());
  return Kept({at, text.size()}, this);
}

}  // namespace report
