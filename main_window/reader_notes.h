// What the reader of a model noticed while loading it, as the driver hands it to the window: the
// window never sees the tool, so the driver asks the tool and fills this in.
#pragma once

#include <string>
#include <vector>

#include "analysis/loose_ends.h"

namespace main_window {

struct ReaderNotes {
  // "12 references unresolved, 3 hrefs not followed"; "" when the reader noted nothing.
  std::string summary;
  // One line per note, in the order noted, as the command line's --verbose prints them.
  std::vector<std::string> lines;
  // The same notes as the loose-ends analysis takes them.
  std::vector<analysis::ReaderNote> notes;
  // The calls that name no operation, for the loose-ends analysis.
  std::vector<analysis::UnsignedMessageNote> unsignedMessages;
};

}  // namespace main_window
