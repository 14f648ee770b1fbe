/*
 * Shows the current directory as an indented chain from its drive, followed by its subdirectories.
 * Double-click and Return go through Open to SetPath, which checks the path, rebuilds all entries
 * and then raises Change. Each entry carries its full path and depth as item data, which Open and
 * the delegate read back.
 */
#include "main_window/directory_list.h"

#include <QDir>
#include <QKeyEvent>
#include <QStyle>
#include <QStyledItemDelegate>
#include <exception>

#include "main_window/directory_access.h"
#include "main_window/drives.h"
#include "main_window/full_text_item.h"

namespace main_window {

namespace {

constexpr int kPathRole = Qt::UserRole;
constexpr int kDepthRole = Qt::UserRole + 1;

// Draws each entry indented by its depth, so the entry's text is the name alone and typing a
// name's first letters finds it.
class IndentingDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    QStyleOptionViewItem indented = option;
    indented.rect.setLeft(option.rect.left() + Indent(option, index));
    QStyledItemDelegate::paint(painter, indented, index);
  }

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // Widens the hint by the same indent that paint applies, so deep names are not cut off.
    return QStyledItemDelegate::sizeHint(option, index) + QSize(Indent(option, index), 0);
  }

 private:
  static int Indent(const QStyleOptionViewItem& option, const QModelIndex& index) {
    return index.data(kDepthRole).toInt() * option.fontMetrics.horizontalAdvance(QLatin1Char('M'));
  }
};

QListWidgetItem* NewEntry(const QIcon& icon, const QString& name, const QString& path, int depth) {
  auto* entry = new FullTextItem(icon, name);
  entry->setData(kPathRole, path);
  entry->setData(kDepthRole, depth);
  return entry;
}

}  // namespace

DirectoryList::DirectoryList(QWidget* parent) : QListWidget(parent) {
  setSelectionMode(QAbstractItemView::SingleSelection);
  setItemDelegate(new IndentingDelegate(this));
  connect(this, &QListWidget::itemDoubleClicked, this, &DirectoryList::Open);
}

void DirectoryList::SetPath(const QString& path) {
  // Throws before path_ or the entries are touched, so a refused move leaves the list as it was.
  const QString absolute = CheckReadableDirectory(path);
  const bool moved = absolute != path_;
  path_ = absolute;
  // Runs even when the path is unchanged, which refreshes the subdirectories without raising
  // Change.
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
  // The path is copied out first because SetPath rebuilds the list and thereby deletes entry.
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

  addItem(NewEntry(openIcon, drive, drive, 0));
  int depth = 1;
  QString walked = drive;
  // With drive "/home" and path "/home/work/src", this leaves "/work/src": the drive gets depth 0,
  // work 1, src 2, and the subdirectories 3.
  const QString below = path_.mid(drive.size());
  for (const QString& name : below.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
    // The root already ends in a separator, so this avoids "//usr".
    walked = walked.endsWith(QLatin1Char('/')) ? walked + name : walked + QLatin1Char('/') + name;
    addItem(NewEntry(openIcon, name, walked, depth++));
  }
  // The last entry of the chain is the current directory; its row is taken before the
  // subdirectories follow.
  const int currentEntry = count() - 1;

  const QDir dir(path_, QString(), QDir::Name, QDir::Dirs | QDir::NoDotAndDotDot);
  for (const QString& name : dir.entryList())
    addItem(NewEntry(closedIcon, name, dir.filePath(name), depth));
  setCurrentRow(currentEntry);
  scrollToItem(item(currentEntry), QAbstractItemView::PositionAtTop);
}

}  // namespace main_window
