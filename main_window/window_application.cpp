#include "main_window/window_application.h"

#include <QByteArray>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

namespace main_window {

const char* const kNoDisplayLine =
    "ucparticipants: no display to open the window on (DISPLAY and WAYLAND_DISPLAY name none that "
    "can be reached); ucparticipants-cli works without one";

namespace {

// What Qt says while the application starts is held back: when it fails there is one line to
// print instead, and when it starts the messages go on to the handler they were meant for.
struct HeldMessage {
  QtMsgType type;
  const char* file;  // the context's texts are Qt's static strings
  int line;
  const char* function;
  const char* category;
  QString text;
};
std::vector<HeldMessage> held;
QtMessageHandler previousHandler = nullptr;

void HoldWhileStarting(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type == QtFatalMsg) {
    std::fprintf(stderr, "%s\n", kNoDisplayLine);
    std::_Exit(1);
  }
  held.push_back({type, context.file, context.line, context.function, context.category, text});
}

bool NamesNoDisplay() {
  const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
  const bool needsDisplay =
      platform.isEmpty() || platform.startsWith("xcb") || platform.startsWith("wayland");
  return needsDisplay && qEnvironmentVariableIsEmpty("DISPLAY") &&
         qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

}  // namespace

std::unique_ptr<QApplication> StartApplication(int& argc, char** argv) {
  if (NamesNoDisplay()) {
    std::fprintf(stderr, "%s\n", kNoDisplayLine);
    return nullptr;
  }
  previousHandler = qInstallMessageHandler(&HoldWhileStarting);
  auto application = std::make_unique<QApplication>(argc, argv);
  qInstallMessageHandler(previousHandler);
  for (const HeldMessage& message : std::exchange(held, {})) {
    const QMessageLogContext context(message.file, message.line, message.function,
                                     message.category);
    qt_message_output(message.type, context, message.text);
  }
  return application;
}

}  // namespace main_window
