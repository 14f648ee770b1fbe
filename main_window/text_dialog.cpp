/*
 * Builds a dialog on the stack and blocks until it is closed; the widgets inside are its children
 * and are destroyed with it.
 */
#include "main_window/text_dialog.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QVBoxLayout>

#include "main_window/read_only_text.h"

namespace main_window {

void ShowTextDialog(QWidget* parent, const QString& title, const QString& text) {
  QDialog dialog(parent);
  dialog.setWindowTitle(title);
  dialog.resize(720, 420);
  auto* shown = new ReadOnlyText(Qt::ScrollBarAsNeeded, &dialog);
  shown->setObjectName(QStringLiteral("DialogText"));
  shown->setPlainText(ToDocumentLines(text));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, &dialog);
  // Close has the reject role, so its click arrives as rejected; without this connection the
  // button would not end exec().
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(shown);
  layout->addWidget(buttons);
  dialog.exec();
}

}  // namespace main_window
