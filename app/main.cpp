// ucparticipants [MODEL]: the desktop program, one window over the stand-in modeling tool.
// Exit status: 0 when the window was closed, 1 without a display or with a MODEL that is not a
// file, 2 for more than one argument.
#include <QFileInfo>
#include <QIcon>
#include <QTimer>
#include <cstdio>

#include "main_window/exe1_form.h"
#include "main_window/window_application.h"
#include "model_tool/stand_in_tool.h"
#include "tool_notes.h"

int main(int argc, char* argv[]) {
  const auto app = main_window::StartApplication(argc, argv);
  if (!app) return 1;
  QApplication::setApplicationName(QStringLiteral("ucparticipants"));
  QApplication::setDesktopFileName(QStringLiteral("ucparticipants"));
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/ucparticipants.svg")));
  const QStringList arguments = QApplication::arguments().mid(1);
  if (arguments.size() > 1) {
    std::fprintf(
        stderr,
        "ucparticipants: error: give one model file at most\nusage: ucparticipants [MODEL]\n");
    return 2;
  }
  if (!arguments.isEmpty() && !QFileInfo(arguments.first()).isFile()) {
    std::fprintf(stderr,
                 "ucparticipants: error: '%s' is not a file; give the path of a model file\n",
                 qPrintable(arguments.first()));
    return 1;
  }

  model_tool::StandInTool tool;
  main_window::FormHooks hooks;
  hooks.readerNotes = [&tool] { return ToolNotes(tool); };
  main_window::Exe1Form form(tool.LauncherFactory(), hooks);
  form.show();
  if (!arguments.isEmpty())
    QTimer::singleShot(0, &form, [&form, model = arguments.first()] { form.OpenAtStart(model); });
  return app->exec();
}
