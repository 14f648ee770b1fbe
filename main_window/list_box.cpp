#include "main_window/list_box.h"

#include <QByteArray>
#include <QString>

#include "main_window/full_text_item.h"

namespace main_window {

namespace {
constexpr int kTextRole = Qt::UserRole;
}

// Every entry is one line of text: uniform sizes spare the list measuring each of tens of
// thousands of entries as they are added and scrolled.
ListBox::ListBox(QWidget* parent) : ClickList(parent) { setUniformItemSizes(true); }

void ListBox::AddItem(std::string_view text) {
  const auto size = static_cast<qsizetype>(text.size());
  auto* item = new FullTextItem(QString::fromUtf8(text.data(), size));
  item->setData(kTextRole, QByteArray(text.data(), size));
  addItem(item);
}

std::string ListBox::List(int index) const {
  const QListWidgetItem* entry = item(index);
  if (entry == nullptr) return {};
  return entry->data(kTextRole).toByteArray().toStdString();
}

}  // namespace main_window
