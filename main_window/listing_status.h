// What the status line and its details say after a model's use cases were listed: how many were
// listed, what the reader noted, which use cases were left out and why reports would be empty.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "main_window/reader_notes.h"

namespace main_window {

struct ListingFacts {
  std::size_t listed = 0;
  std::vector<std::string> leftOut;  // the engine's warnings, one per use case left out
  std::string emptyReports;          // why every report would be a heading alone, or ""
  ReaderNotes reader;
};

// One line: "3 use cases listed; reader: 2 hrefs not followed", with a hint to the details
// whenever there is more to read than the count.
std::string StatusText(const ListingFacts& facts);
// The whole list, a line each, as the command line prints it with --verbose.
std::string DetailsText(const ListingFacts& facts);

}  // namespace main_window
