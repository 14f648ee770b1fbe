// The use-case list box: entries in the order they were added, each keeping the exact bytes of
// its text (shown whole as the entry's tooltip), so a label that is not valid UTF-8 still reaches
// the engine unchanged.
#pragma once

#include <string>

#include "main_window/click_list.h"

namespace main_window {

class ListBox : public ClickList {
  Q_OBJECT

 public:
  explicit ListBox(QWidget* parent = nullptr);

  void AddItem(std::string_view text);
  // The text of the entry at index; empty for an index outside the list (such as -1).
  std::string List(int index) const;
};

}  // namespace main_window
