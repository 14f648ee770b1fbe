// Starts the window's QApplication, or says in one line why there is no window to show: without a
// display Qt's platform plugin would end the process with a core dump.
#pragma once

#include <QApplication>
#include <memory>

namespace main_window {

// The line printed when no display can be reached.
extern const char* const kNoDisplayLine;

// The application over argc and argv (Qt takes its own options out of them), or nullptr, after
// printing kNoDisplayLine to standard error, when no display can be opened. A display named but
// unreachable ends the process with status 1 after the same line.
std::unique_ptr<QApplication> StartApplication(int& argc, char** argv);

}  // namespace main_window
