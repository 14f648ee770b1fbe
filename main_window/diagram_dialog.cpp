/*
 * Shows one SVG document in a zoomable view and writes the same bytes back to disk. The
 * constructor parses the SVG, puts either the drawing or a notice into the scene, and wires the
 * buttons. Buttons, Ctrl+wheel and fitting all end in SetZoom, which keeps zoom_, the view's
 * transform and the percentage label in step. The first show triggers the fit, and saving goes
 * through SaveTo, which reports failure as text.
 */
#include "main_window/diagram_dialog.h"

#include <QDir>
#include <QFileDialog>
#include <QGraphicsScene>
#include <QGraphicsSvgItem>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSaveFile>
#include <QSvgRenderer>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>

#include "main_window/message_box.h"

namespace main_window {

namespace {
constexpr double kZoomStep = 1.25;
constexpr double kMinZoom = 0.05;
constexpr double kMaxZoom = 20.0;
}  // namespace

DiagramDialog::DiagramDialog(const QByteArray& svg, const QString& title,
                             const QString& suggestedName, QWidget* parent)
    : QDialog(parent),
      svg_(svg),
      suggestedName_(suggestedName),
      renderer_(new QSvgRenderer(svg, this)),
      view_(new QGraphicsView(this)),
      zoomLabel_(new QLabel(this)),
      saveButton_(new QPushButton(tr("Save as SVG..."), this)) {
  setWindowTitle(title);
  resize(900, 600);
  auto* scene = new QGraphicsScene(this);
  // An SVG that cannot be parsed still gives a working dialog: a notice takes the drawing's place
  // and saving is disabled.
  if (renderer_->isValid()) {
    auto* item = new QGraphicsSvgItem();
    // The dialog keeps ownership of the renderer, so the item draws from the same parsed document
    // that HasDiagram asks about.
    item->setSharedRenderer(renderer_);
    scene->addItem(item);
  } else {
    scene->addText(tr("This diagram cannot be shown: it is no SVG drawing."));
    saveButton_->setEnabled(false);
  }
  view_->setScene(scene);
  view_->setDragMode(QGraphicsView::ScrollHandDrag);
  view_->setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
  // Keeps the point under the pointer in place while the wheel zooms.
  view_->setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
  // Wheel events are delivered to the view's viewport, so the filter has to sit there and not on
  // the view itself.
  view_->viewport()->installEventFilter(this);

  auto* zoomIn = new QPushButton(tr("Zoom In"), this);
  auto* zoomOut = new QPushButton(tr("Zoom Out"), this);
  auto* actual = new QPushButton(tr("100%"), this);
  auto* fit = new QPushButton(tr("Fit"), this);
  auto* close = new QPushButton(tr("Close"), this);
  zoomIn->setObjectName("zoomIn");
  zoomOut->setObjectName("zoomOut");
  actual->setObjectName("actualSize");
  fit->setObjectName("fit");
  saveButton_->setObjectName("saveAs");
  zoomLabel_->setObjectName("zoom");
  connect(zoomIn, &QPushButton::clicked, this, &DiagramDialog::ZoomIn);
  connect(zoomOut, &QPushButton::clicked, this, &DiagramDialog::ZoomOut);
  connect(actual, &QPushButton::clicked, this, &DiagramDialog::ShowActualSize);
  connect(fit, &QPushButton::clicked, this, &DiagramDialog::FitToWindow);
  connect(saveButton_, &QPushButton::clicked, this, &DiagramDialog::SaveAs);
  connect(close, &QPushButton::clicked, this, &QDialog::accept);

  auto* buttons = new QHBoxLayout();
  for (QWidget* widget : {static_cast<QWidget*>(zoomOut), static_cast<QWidget*>(zoomIn),
                          static_cast<QWidget*>(actual), static_cast<QWidget*>(fit),
                          static_cast<QWidget*>(zoomLabel_)})
    buttons->addWidget(widget);
  buttons->addStretch();
  buttons->addWidget(saveButton_);
  buttons->addWidget(close);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(view_, 1);
  layout->addLayout(buttons);
  // Also gives the label its first text; view_ and the label must exist by now.
  SetZoom(1.0);
}

bool DiagramDialog::HasDiagram() const { return renderer_->isValid(); }

// Out-of-range values are clamped, not refused: at 20.0 another ZoomIn asks for 25.0 and stays at
// 20.0, shown as 2000%.
void DiagramDialog::SetZoom(double zoom) {
  zoom_ = std::clamp(zoom, kMinZoom, kMaxZoom);
  // Replaces the transform instead of scaling the present one, so the view always matches zoom_.
  view_->setTransform(QTransform::fromScale(zoom_, zoom_));
  zoomLabel_->setText(QString::number(qRound(zoom_ * 100)) + "%");
}

void DiagramDialog::ZoomIn() { SetZoom(zoom_ * kZoomStep); }
void DiagramDialog::ZoomOut() { SetZoom(zoom_ / kZoomStep); }
void DiagramDialog::ShowActualSize() { SetZoom(1.0); }

void DiagramDialog::FitToWindow() {
  const QRectF drawing = view_->scene()->itemsBoundingRect();
  // The room without scroll bars, which a fitted drawing does not need.
  const QSize room = view_->maximumViewportSize();
  // An empty drawing or viewport would lead to a division by zero or a zero scale. Otherwise the
  // tighter side decides: a 2000x500 drawing in 800x600 gives min(1, 0.4, 1.2) = 0.4.
  if (drawing.isEmpty() || room.isEmpty()) return;
  // A small drawing is not blown up past its own size.
  SetZoom(std::min({1.0, room.width() / drawing.width(), room.height() / drawing.height()}));
  view_->centerOn(drawing.center());
}

void DiagramDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The fit waits for the first show, when the view has its laid-out size, and is not repeated, so
  // a zoom chosen by the user survives hiding and showing again.
  if (fitted_) return;
  fitted_ = true;
  FitToWindow();
}

bool DiagramDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched == view_->viewport() && event->type() == QEvent::Wheel) {
    auto* wheel = static_cast<QWheelEvent*>(event);
    if (wheel->modifiers() & Qt::ControlModifier) {
      // Only the sign counts, so each wheel event is one zoom step whatever its size.
      if (wheel->angleDelta().y() > 0)
        ZoomIn();
      else if (wheel->angleDelta().y() < 0)
        ZoomOut();
      // Swallows every Ctrl+wheel event, even one without vertical movement, so the view does not
      // scroll as well.
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

QString DiagramDialog::SaveTo(const QString& path) const {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly))
    return tr("Cannot write %1: %2").arg(QDir::toNativeSeparators(path), file.errorString());
  // QSaveFile replaces the target only in commit, which is reached only after a full write; on a
  // short write the old file stays as it was.
  if (file.write(svg_) != svg_.size() || !file.commit())
    return tr("Cannot write %1: %2").arg(QDir::toNativeSeparators(path), file.errorString());
  return {};
}

void DiagramDialog::SaveAs() {
  const QString path = QFileDialog::getSaveFileName(this, tr("Save as SVG"), suggestedName_,
                                                    tr("SVG drawings (*.svg)"));
  // An empty path means that the user cancelled.
  if (path.isEmpty()) return;
  const QString failure = SaveTo(path);
  if (!failure.isEmpty()) ShowMessageBox(this, failure);
}

}  // namespace main_window
