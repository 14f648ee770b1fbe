// The file-type choice: a drop-down list of kinds of model file, each with the patterns the file
// list shows. The first, model files (*.cvm), is chosen at start; Change is raised when the user
// picks another.
#pragma once

#include <QComboBox>
#include <QString>

namespace main_window {

class FileTypeList : public QComboBox {
  Q_OBJECT

 public:
  explicit FileTypeList(QWidget* parent = nullptr);

  // The chosen type's patterns, separated by blanks, as FileList::SetPattern takes them.
  QString Pattern() const;
  // Chooses the first type whose patterns match fileName ("All files" matches every name),
  // without raising Change.
  void ChooseTypeOf(const QString& fileName);

 signals:
  void Change();
};

}  // namespace main_window
