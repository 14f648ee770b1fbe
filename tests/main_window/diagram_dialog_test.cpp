// The diagram dialog on the offscreen platform: it shows the SVG it is given, zooms with its
// buttons and Ctrl+wheel, fits the window, and saves the very bytes it was given.
#include "main_window/diagram_dialog.h"

#include <QDir>
#include <QFile>
#include <QGraphicsView>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <QtTest>

using main_window::DiagramDialog;

namespace {

// A drawing larger than the dialog, so that fitting shrinks it.
const QByteArray kSvg =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"2000\" height=\"1000\" "
    "viewBox=\"0 0 2000 1000\"><rect x=\"10\" y=\"10\" width=\"1980\" height=\"980\" "
    "fill=\"#eef3fb\" stroke=\"#2a5db0\"/><text x=\"100\" y=\"500\" font-size=\"120\">"
    "Withdraw Cash &amp; more</text></svg>\n";

// Finds the button by its Qt object name. An unknown name gives null, which the callers pass on
// unchecked, so the names used here must match the ones the dialog sets.
QPushButton* Button(DiagramDialog& dialog, const char* name) {
  return dialog.findChild<QPushButton*>(name);
}

// Turns the wheel at the centre of the view without a real pointer. The delta is in eighths of a
// degree, so 120 is one notch of an ordinary wheel, and its sign gives the direction.
void Wheel(DiagramDialog& dialog, int delta, Qt::KeyboardModifiers modifiers) {
  QWidget* viewport = dialog.findChild<QGraphicsView*>()->viewport();
  const QPointF at(viewport->width() / 2.0, viewport->height() / 2.0);
  // The pixel delta stays null, so the angle delta alone carries the turn.
  QWheelEvent event(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                    modifiers, Qt::NoScrollPhase, false);
  // sendEvent delivers before it returns, so a caller can read the zoom on its next line.
  QApplication::sendEvent(viewport, &event);
}

}  // namespace

class DiagramDialogTest : public QObject {
  Q_OBJECT

 private slots:
  void opensFittedAndZoomsWithButtonsAndCtrlWheel() {
    DiagramDialog dialog(kSvg, "Withdraw Cash", "withdraw.svg");
    dialog.show();
    // Fitting depends on the size of the view, so the zoom is read once the window is really
    // shown.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QVERIFY(dialog.HasDiagram());
    const double fitted = dialog.Zoom();
    QVERIFY2(fitted < 1.0, "a drawing larger than the dialog is fitted to it");
    // The label shows the factor as a rounded percentage: a zoom of 0.374 would read "37%".
    QCOMPARE(dialog.findChild<QLabel*>("zoom")->text(),
             QString::number(qRound(fitted * 100)) + "%");

    QTest::mouseClick(Button(dialog, "zoomIn"), Qt::LeftButton);
    QVERIFY(dialog.Zoom() > fitted);
    QTest::mouseClick(Button(dialog, "actualSize"), Qt::LeftButton);
    QCOMPARE(dialog.Zoom(), 1.0);
    QTest::mouseClick(Button(dialog, "zoomOut"), Qt::LeftButton);
    QVERIFY(dialog.Zoom() < 1.0);
    QTest::mouseClick(Button(dialog, "fit"), Qt::LeftButton);
    QCOMPARE(dialog.Zoom(), fitted);

    Wheel(dialog, 120, Qt::ControlModifier);
    QVERIFY(dialog.Zoom() > fitted);
    Wheel(dialog, -120, Qt::ControlModifier);
    // One notch in and one notch out must cancel. QCOMPARE takes doubles as equal within a small
    // relative tolerance, so rounding in the two steps does no harm.
    QCOMPARE(dialog.Zoom(), fitted);
    // Without Ctrl the wheel scrolls and leaves the scale alone.
    Wheel(dialog, 120, Qt::NoModifier);
    QCOMPARE(dialog.Zoom(), fitted);

    dialog.grab().save(UCP_DIALOG_SCREENSHOT_PATH);
  }

  void savesTheBytesItWasGivenWholeOrNotAtAll() {
    DiagramDialog dialog(kSvg, "Withdraw Cash", "withdraw.svg");
    QTemporaryDir directory;
    QVERIFY(directory.isValid());
    const QString path = directory.filePath("withdraw.svg");
    // SaveTo reports success as an empty string and a failure as its message.
    QCOMPARE(dialog.SaveTo(path), QString());
    QFile saved(path);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), kSvg);

    const QString missing = directory.filePath("no/such/dir/withdraw.svg");
    const QString failure = dialog.SaveTo(missing);
    QVERIFY2(failure.contains(QDir::toNativeSeparators(missing)), qPrintable(failure));
    // The failed save must leave nothing behind, neither a partial file nor a newly made "no"
    // directory.
    QCOMPARE(QDir(directory.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
             QStringList{"withdraw.svg"});
  }

  void saysSoInPlaceOfADrawingItCannotRead() {
    DiagramDialog dialog("not an svg <", "Broken", "broken.svg");
    QVERIFY(!dialog.HasDiagram());
    QVERIFY(!Button(dialog, "saveAs")->isEnabled());
  }
};

QTEST_MAIN(DiagramDialogTest)
#include "diagram_dialog_test.moc"
