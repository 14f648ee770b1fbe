/*
 * Refills the list from disk whenever the directory or the pattern is set. Both setters store
 * their value before calling Refill, which reads only the members.
 */
#include "main_window/file_list.h"

#include <QDir>

#include "main_window/directory_access.h"
#include "main_window/full_text_item.h"

namespace main_window {

FileList::FileList(QWidget* parent) : ClickList(parent) {}

void FileList::SetPath(const QString& path) {
  // Checked before path_ is assigned, so a throw leaves path and entries as they were.
  const QString absolute = CheckReadableDirectory(path);
  path_ = absolute;
  Refill();
}

void FileList::SetPattern(const QString& pattern) {
  pattern_ = pattern;
  Refill();
}

QString FileList::FileName() const {
  const int index = ListIndex();
  return index < 0 ? QString() : item(index)->text();
}

void FileList::Refill() {
  ClearEntries();
  // QDir takes an empty path as the current directory, so without this return a pattern set before
  // any path would list that.
  if (path_.isEmpty()) return;
  // Files includes symbolic links to files; hidden names are left out.
  const QDir dir(path_, pattern_, QDir::Name, QDir::Files | QDir::CaseSensitive);
  for (const QString& name : dir.entryList()) addItem(new FullTextItem(name));
}

}  // namespace main_window
