/*
 * Turns a path into an absolute, clean one and throws with the path quoted in the message unless
 * it names a directory that can be used.
 */
#include "main_window/directory_access.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>
#include <string>

#include "model_access/quote.h"

namespace main_window {

QString CheckReadableDirectory(const QString& path) {
  const QString absolute = QDir::cleanPath(QDir(path).absolutePath());
  const QFileInfo info(absolute);
  const auto fail = [&](const char* why) {
    throw std::runtime_error("cannot open the directory " +
                             model_access::Quote(QFile::encodeName(absolute).toStdString()) + ": " +
                             why);
  };
  if (!info.exists()) fail("it does not exist");
  if (!info.isDir()) fail("it is not a directory");
  // Listing a directory needs read permission and reaching its entries needs execute permission,
  // so both are required.
  if (!info.isReadable() || !info.isExecutable()) fail("permission denied");
  return absolute;
}

}  // namespace main_window
