// The file list: the names, without directory, of the non-hidden files in one directory that
// match a pattern, sorted by name, each with its whole name as tooltip. It lists synchronously
// whenever its path or pattern is set.
#pragma once

#include <QString>

#include "main_window/click_list.h"

namespace main_window {

class FileList : public ClickList {
  Q_OBJECT

 public:
  explicit FileList(QWidget* parent = nullptr);

  QString Path() const { return path_; }
  // Lists the files of directory path. Throws std::runtime_error, changing nothing, when the
  // directory cannot be read.
  void SetPath(const QString& path);
  QString Pattern() const { return pattern_; }
  // Shell wildcard patterns separated by blanks ("*.uml *.xmi"), each matched case-sensitively
  // against the whole name; a file is listed when one matches.
  void SetPattern(const QString& pattern);
  // The name of the selected file, or empty when none is selected.
  QString FileName() const;

 private:
  void Refill();

  QString path_;
  QString pattern_ = QStringLiteral("*");
};

}  // namespace main_window
