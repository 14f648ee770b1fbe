#include "main_window/list_box.h"

#include <QByteArray>
#include <QString>

namespace main_window {

namespace {
constexpr int kTextRole = Qt::UserRole;
}

ListBox::ListBox(QWidget* parent) : ClickList(parent) {}

void ListBox::AddItem(const std::string& text) {
  auto* item = new QListWidgetItem(QString::fromStdString(text));
  item->setData(kTextRole, QByteArray::fromStdString(text));
  addItem(item);
}

std::string ListBox::List(int index) const {
  const QListWidgetItem* entry = item(index);
  if (entry == nullptr) return {};
  return entry->data(kTextRole).toByteArray().toStdString();
}

}  // namespace main_window
