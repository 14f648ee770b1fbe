// ucparticipants: the desktop program, one window over the stand-in modeling tool.
#include <QApplication>

#include "main_window/exe1_form.h"
#include "model_tool/server/tool_session.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("ucparticipants"));
  main_window::Exe1Form form(model_tool::StandInLauncherFactory());
  form.show();
  return app.exec();
}
