// Saves what the X display shows as a PNG: the screenshots of the window test under Xvfb.
// usage: ucp_screen_grab FILE.png   (on the display named by DISPLAY)
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <cstdio>

int main(int argc, char* argv[]) {
  QGuiApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: ucp_screen_grab FILE.png\n");
    return 2;
  }
  const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0);
  if (!shot.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
    std::fprintf(stderr, "ucp_screen_grab: cannot write '%s'\n", argv[1]);
    return 1;
  }
  return 0;
}
