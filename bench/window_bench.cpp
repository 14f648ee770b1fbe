// ucp-window-bench MODEL.cvm: the real window on a large model, driven as a user would (click the
// file, click use cases, scroll the list), with the time of each step; then the cost of one
// report when the report area is empty and when it already holds a million lines.
#include <QApplication>
#include <QElapsedTimer>
#include <QListWidget>
#include <QScrollBar>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "main_window/exe1_form.h"
#include "main_window/report_area.h"
#include "model_tool/stand_in_tool.h"

namespace {

void ClickRow(QListWidget* list, int row) {
  list->scrollToItem(list->item(row));
  const QPoint at = list->visualItemRect(list->item(row)).center();
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
}

// Milliseconds that work takes, events shown included.
template <class Work>
double Time(Work work) {
  QElapsedTimer timer;
  timer.start();
  work();
  QCoreApplication::processEvents();
  return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: ucp-window-bench MODEL.cvm\n");
    return 2;
  }
  const std::filesystem::path model = std::filesystem::absolute(argv[1]);
  std::filesystem::current_path(model.parent_path());

  main_window::FormHooks hooks;
  hooks.showMessage = [](const QString& text) {
    std::fprintf(stderr, "message: %s\n", qPrintable(text));
  };
  hooks.endProgram = [] {};
  main_window::Exe1Form form(model_tool::StandInLauncherFactory(), hooks);
  form.show();
  QCoreApplication::processEvents();

  auto* files = form.findChild<QListWidget*>("File1");
  auto* useCases = form.findChild<QListWidget*>("UCList");
  int row = -1;
  for (int i = 0; i < files->count(); ++i)
    if (files->item(i)->text().toStdString() == model.filename().string()) row = i;
  if (row < 0) {
    std::fprintf(stderr, "the file list does not show %s\n", model.filename().c_str());
    return 1;
  }
  const double open = Time([&] { ClickRow(files, row); });
  std::printf("open and list %s: %.0f ms, %d use cases\n", model.filename().c_str(), open,
              useCases->count());
  if (useCases->count() == 0) return 1;

  double firstReport = Time([&] { ClickRow(useCases, 0); });
  std::printf("one report: %.1f ms\n", firstReport);
  double lastReport = Time([&] { ClickRow(useCases, useCases->count() - 1); });
  std::printf("the last use case's report: %.1f ms\n", lastReport);
  QScrollBar* bar = useCases->verticalScrollBar();
  const int steps = 200;
  const double scroll = Time([&] {
    for (int i = 0; i < steps; ++i) {
      bar->setValue(bar->maximum() * i / steps);
      QCoreApplication::processEvents();
    }
  });
  std::printf("scrolling the use-case list: %.2f ms a step over %d steps\n", scroll / steps, steps);

  // The report area on its own: one report of 20 lines, empty and after a million lines.
  main_window::ReportArea area;
  area.resize(465, 313);
  area.show();
  // The median of several reports, so that one slow turn of the machine does not decide.
  auto oneReport = [&] {
    std::vector<double> times;
    for (int repeat = 0; repeat < 15; ++repeat) {
      times.push_back(Time([&] {
        for (int i = 0; i < 20; ++i)
          area.SetReport(
              area.Report().Append("\r\n").Append("    Operation: operation" + std::to_string(i)));
      }));
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
  };
  const double empty = oneReport();
  for (int i = 0; i < 1000000; ++i)
    area.SetReport(area.Report().Append("\r\n").Append("        Parameter: filler Type: Text"));
  QCoreApplication::processEvents();
  const double full = oneReport();
  std::printf(
      "a 20-line report in the report area: %.2f ms empty, %.2f ms after a million lines (x%.2f)\n",
      empty, full, full / empty);
  return 0;
}
