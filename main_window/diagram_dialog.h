// A use case's diagram in a dialog of its own: the SVG it is given, zoomable with the buttons or
// Ctrl and the mouse wheel, fitted to the window when it opens, and saved as it came.
#pragma once

#include <QByteArray>
#include <QDialog>
#include <QString>

class QGraphicsView;
class QLabel;
class QPushButton;
class QSvgRenderer;

namespace main_window {

class DiagramDialog : public QDialog {
  Q_OBJECT

 public:
  // svg is the document to show and to save; suggestedName the file name "Save as SVG..."
  // offers.
  DiagramDialog(const QByteArray& svg, const QString& title, const QString& suggestedName,
                QWidget* parent = nullptr);

  // False when svg is no SVG the dialog can draw; the dialog then says so in place of it.
  bool HasDiagram() const;
  // The scale on the screen: 1 is the drawing's own size.
  double Zoom() const { return zoom_; }
  void ZoomIn();
  void ZoomOut();
  void ShowActualSize();
  void FitToWindow();

  // Writes the SVG to path whole or not at all; returns "" or what went wrong.
  QString SaveTo(const QString& path) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void SaveAs();
  void SetZoom(double zoom);

  QByteArray svg_;
  QString suggestedName_;
  QSvgRenderer* renderer_;
  QGraphicsView* view_;
  QLabel* zoomLabel_;
  QPushButton* saveButton_;
  double zoom_ = 1.0;
  bool fitted_ = false;
};

}  // namespace main_window
