#include "main_window/directory_list.h"

#include <QDir>
#include <QKeyEvent>
#include <QStyle>
#include <exception>

#include "main_window/directory_access.h"
#include "main_window/drives.h"

namespace main_window {

namespace {
constexpr int kPathRole = Qt::UserRole;
const QString kIndent = QStringLiteral("   ");
}  // namespace

DirectoryList::DirectoryList(QWidget* parent) : QListWidget(parent) {
  setSelectionMode(QAbstractItemView::SingleSelection);
  connect(this, &QListWidget::itemDoubleClicked, this, &DirectoryList::Open);
}

void DirectoryList::SetPath(const QString& path) {
  const QString absolute = CheckReadableDirectory(path);
  const bool moved = absolute != path_;
  path_ = absolute;
  Refill();
  if (moved) emit Change();
}

void DirectoryList::keyPressEvent(QKeyEvent* event) {
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentItem()) {
    Open(currentItem());
    return;
  }
  QListWidget::keyPressEvent(event);
}

void DirectoryList::Open(const QListWidgetItem* entry) {
  if (entry == nullptr) return;
  const QString target = entry->data(kPathRole).toString();
  try {
    SetPath(target);
  } catch (const std::exception& error) {
    emit Refused(QString::fromStdString(error.what()));
  }
}

void DirectoryList::Refill() {
  clear();
  const QString drive = DriveOf(path_, drives_);
  const QIcon openIcon = style()->standardIcon(QStyle::SP_DirOpenIcon);
  const QIcon closedIcon = style()->standardIcon(QStyle::SP_DirClosedIcon);

  auto* rootEntry = new QListWidgetItem(openIcon, drive);
  rootEntry->setData(kPathRole, drive);
  addItem(rootEntry);
  QString indent = kIndent;
  QString walked = drive;
  const QString below = path_.mid(drive.size());
  for (const QString& name : below.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
    walked = walked.endsWith(QLatin1Char('/')) ? walked + name : walked + QLatin1Char('/') + name;
    auto* entry = new QListWidgetItem(openIcon, indent + name);
    entry->setData(kPathRole, walked);
    addItem(entry);
    indent += kIndent;
  }
  const int currentEntry = count() - 1;

  const QDir dir(path_, QString(), QDir::Name, QDir::Dirs | QDir::NoDotAndDotDot);
  for (const QString& name : dir.entryList()) {
    auto* entry = new QListWidgetItem(closedIcon, indent + name);
    entry->setData(kPathRole, dir.filePath(name));
    addItem(entry);
  }
  setCurrentRow(currentEntry);
  scrollToItem(item(currentEntry), QAbstractItemView::PositionAtTop);
}

}  // namespace main_window
