// The kinds of file the window offers, and the choice among them.
#include "main_window/file_type_list.h"

#include <QDir>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <array>

namespace main_window {

namespace {

struct FileType {
  const char* caption;
  const char* pattern;
};

// The tool tells a format from the file's content, so these only narrow the list.
constexpr std::array<FileType, 3> kFileTypes = {{
    {"Model files (*.cvm)", "*.cvm"},
    {"UML models (*.uml *.xmi *.xml *.zargo *.mdzip)", "*.uml *.xmi *.xml *.zargo *.mdzip"},
    {"All files (*)", "*"},
}};

bool Matches(const QString& pattern, const QString& fileName) {
  for (const QString& wildcard : QDir::nameFiltersFromString(pattern)) {
    const QRegularExpression expression(QRegularExpression::wildcardToRegularExpression(wildcard));
    if (expression.match(fileName).hasMatch()) return true;
  }
  return false;
}

}  // namespace

FileTypeList::FileTypeList(QWidget* parent) : QComboBox(parent) {
  setEditable(false);
  for (const FileType& type : kFileTypes)
    addItem(QString::fromLatin1(type.caption), QString::fromLatin1(type.pattern));
  setCurrentIndex(0);
  connect(this, &QComboBox::currentIndexChanged, this, &FileTypeList::Change);
}

QString FileTypeList::Pattern() const { return currentData().toString(); }

void FileTypeList::ChooseTypeOf(const QString& fileName) {
  const QSignalBlocker quiet(this);
  for (int index = 0; index < count(); ++index) {
    if (Matches(itemData(index).toString(), fileName)) {
      setCurrentIndex(index);
      return;
    }
  }
}

}  // namespace main_window
