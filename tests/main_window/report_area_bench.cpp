// Prints how long the report area takes to take in and show reports of many lines, written one
// line at a time as the engine writes them. Not a test: it checks nothing and prints figures.
#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <string>

#include "main_window/report_area.h"

int main(int argc, char* argv[]) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  for (int lines : {1000, 10000, 100000}) {
    main_window::ReportArea area;
    area.resize(465, 313);
    area.show();
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < lines; ++i) {
      area.SetReport(
          area.Report().Append("\r\n").Append("    Operation: operation" + std::to_string(i)));
    }
    const qint64 written = timer.elapsed();
    QCoreApplication::processEvents();
    std::printf("%7d lines: written in %5lld ms, shown after %5lld ms, %d lines in the display\n",
                lines, static_cast<long long>(written), static_cast<long long>(timer.elapsed()),
                area.document()->blockCount());
  }
  return 0;
}
