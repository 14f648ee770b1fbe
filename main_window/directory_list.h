// The directory list in the classic style: the chain of directories from the drive's root down
// to the current directory (the last of them marked), then the current directory's non-hidden
// subdirectories, each entry drawn indented by its depth and holding its name alone, so typing
// a name's first letters moves to it. Double-clicking an entry, or Return on it, moves there. Every
// move, by the user or by SetPath, lists synchronously and raises Change.
#pragma once

#include <QListWidget>
#include <QString>
#include <QStringList>

namespace main_window {

class DirectoryList : public QListWidget {
  Q_OBJECT

 public:
  explicit DirectoryList(QWidget* parent = nullptr);

  // The drives whose roots begin the chain; "/" serves when none holds the path.
  void SetDrives(const QStringList& drives) { drives_ = drives; }
  // The current directory, absolute ("/" for the root, no trailing separator otherwise).
  QString Path() const { return path_; }
  // Moves to path and raises Change when it differs from the current directory. Throws
  // std::runtime_error, changing nothing, when path is not a directory that can be listed.
  void SetPath(const QString& path);

 signals:
  void Change();
  // A move that the user asked for could not be made; message says why.
  void Refused(const QString& message);

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Open(const QListWidgetItem* entry);
  void Refill();

  QStringList drives_;
  QString path_;
};

}  // namespace main_window
