/*
 * Ties the controls of the main form to the engine that opens a model and reports on its use
 * cases. A drive change moves the directory list, whose Change moves the file list; a picked file
 * becomes a path in Text1, whose Change opens the model and lists its use cases. Picking a use
 * case asks the engine for its report. The context menus and the status line then work on the open
 * model and on the facts kept from the last listing. Exceptions from these steps are caught in the
 * handlers and shown through replaceable hooks.
 */
#include "main_window/exe1_form.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QShortcut>
#include <QTimer>
#include <exception>
#include <vector>

#include "analysis/callers.h"
#include "analysis/loose_ends.h"
#include "analysis/structured_report.h"
#include "main_window/diagram_dialog.h"
#include "main_window/directory_list.h"
#include "main_window/drive_list.h"
#include "main_window/drives.h"
#include "main_window/file_exists.h"
#include "main_window/file_list.h"
#include "main_window/file_type_list.h"
#include "main_window/form_geometry.h"
#include "main_window/list_box.h"
#include "main_window/message_box.h"
#include "main_window/report_area.h"
#include "main_window/status_line.h"
#include "main_window/text_box.h"
#include "main_window/text_dialog.h"
#include "main_window/use_case_diagram.h"

namespace main_window {

namespace {

const QString kCaption = QStringLiteral("Use Case Partecipants report");
const QString kModelPattern = QStringLiteral("*.cvm");
const QString kNoFileMessage = QStringLiteral("Select an existing *.cvm file");
const QChar kPathSeparator = QLatin1Char('/');
const QKeySequence kDetailsKey(QStringLiteral("Ctrl+N"));

// A context menu's entry: one line per entry where the menu is built.
void AddMenuEntry(QMenu& menu, const QString& caption, std::function<void()> run) {
  // The menu is the connection's context, so the callback goes away together with the menu.
  QObject::connect(menu.addAction(caption), &QAction::triggered, &menu, std::move(run));
}

QLabel* NewLabel(const QString& caption, QWidget* parent) {
  auto* label = new QLabel(caption, parent);
  label->setTextFormat(Qt::PlainText);
  return label;
}

QString FromUtf8(const std::string& text) { return QString::fromStdString(text); }

// File names go to the engine in the file system's encoding, whereas texts shown to the user are
// converted with FromUtf8.
std::string ToFileName(const QString& path) { return QFile::encodeName(path).toStdString(); }

}  // namespace

Exe1Form::Exe1Form(model_access::LauncherFactory launcherFactory, FormHooks hooks, QWidget* parent)
    : QWidget(parent), engine_(std::move(launcherFactory)), hooks_(std::move(hooks)) {
  // Every hook the caller left empty gets a default here, before CreateControls calls listDrives,
  // so later code calls hooks without testing them.
  if (!hooks_.showMessage)
    hooks_.showMessage = [this](const QString& text) { ShowMessageBox(this, text); };
  if (!hooks_.endProgram) hooks_.endProgram = [] { QCoreApplication::exit(0); };
  if (!hooks_.listDrives) hooks_.listDrives = &MountedDrives;
  if (!hooks_.showText)
    hooks_.showText = [this](const QString& title, const QString& text) {
      ShowTextDialog(this, title, text);
    };
  if (!hooks_.showDiagram)
    hooks_.showDiagram = [this](const QString& title, const QByteArray& svg,
                                const QString& suggestedName) {
      DiagramDialog dialog(svg, title, suggestedName, this);
      dialog.exec();
    };
  if (!hooks_.readerNotes) hooks_.readerNotes = [] { return ReaderNotes(); };
  // From here on the engine can call back into this form, as OperationListed expects.
  engine_.SetObserver(this);

  setWindowTitle(kCaption);
  setFixedSize(ClientSize());
  CreateControls();
  PlaceControls();
  // Must come before ConnectHandlers, so that the first SetPath runs no handler. Form_Load follows
  // and narrows the file list to the model pattern.
  StartInCurrentDirectory();
  ConnectHandlers();
  Form_Load();
  File1->setFocus();
}

Exe1Form::~Exe1Form() = default;

void Exe1Form::CreateControls() {
  const QStringList drives = hooks_.listDrives();
  SelectDrive = NewLabel(QStringLiteral("Select Drive"), this);
  // The drive list and the directory list are given the same drives, so the starting drive is also
  // the head of the directory chain.
  Drive1 = new DriveList(drives, DriveOf(QDir::currentPath(), drives), this);
  Label2 = NewLabel(QStringLiteral("Select Directory"), this);
  Dir1 = new DirectoryList(this);
  Dir1->SetDrives(drives);
  Label3 = NewLabel(QStringLiteral("Select Model Filename"), this);
  File1 = new FileList(this);
  Label1 = NewLabel(QStringLiteral("Selected Model File Name:"), this);
  Text1 = new TextBox(this);
  ExitButton = new QPushButton(QStringLiteral("Exit"), this);
  ExitButton->setAutoDefault(false);
  ExitButton->setDefault(false);
  Label4 = NewLabel(QStringLiteral("List of available Use Cases"), this);
  UCList = new ListBox(this);
  Label5 = NewLabel(QStringLiteral("Use Case Partecipants Report"), this);
  Text2 = new ReportArea(this);
  FileTypeLabel = NewLabel(QStringLiteral("Files of &Type"), this);
  FileType = new FileTypeList(this);
  ModelStatus = new StatusLine(this);

  // Out of the fixed tab order: the file type is reached by its caption's mnemonic, the
  // status line's details by their shortcut.
  FileType->setFocusPolicy(Qt::ClickFocus);
  FileTypeLabel->setBuddy(FileType);
  UCList->setContextMenuPolicy(Qt::CustomContextMenu);
  Text2->setContextMenuPolicy(Qt::CustomContextMenu);

  // PlaceControls finds each control by its object name, so these names must match the ones in the
  // place tables.
  SelectDrive->setObjectName("SelectDrive");
  Drive1->setObjectName("Drive1");
  Label2->setObjectName("Label2");
  Dir1->setObjectName("Dir1");
  Label3->setObjectName("Label3");
  File1->setObjectName("File1");
  Label1->setObjectName("Label1");
  Text1->setObjectName("Text1");
  ExitButton->setObjectName("ExitButton");
  Label4->setObjectName("Label4");
  UCList->setObjectName("UCList");
  Label5->setObjectName("Label5");
  Text2->setObjectName("Text2");
  FileTypeLabel->setObjectName("FileTypeLabel");
  FileType->setObjectName("FileType");
  ModelStatus->setObjectName("ModelStatus");
}

void Exe1Form::PlaceControls() {
  const auto place = [this](const ControlPlace& where) {
    auto* control = findChild<QWidget*>(QString::fromUtf8(where.name.data(), where.name.size()),
                                        Qt::FindDirectChildrenOnly);
    // A table entry whose name fits no direct child stops a debug build here.
    Q_ASSERT(control != nullptr && "every placed control exists");
    control->setGeometry(PixelRect(where));
  };
  for (const ControlPlace& where : kControlPlaces) place(where);
  for (const ControlPlace& where : kAddedPlaces) place(where);
  // Each call places its second control right after its first, so together they form one chain:
  // File1, Drive1, Dir1, ExitButton, Text1, Text2, UCList.
  setTabOrder(File1, Drive1);
  setTabOrder(Drive1, Dir1);
  setTabOrder(Dir1, ExitButton);
  setTabOrder(ExitButton, Text1);
  setTabOrder(Text1, Text2);
  setTabOrder(Text2, UCList);
}

// The lists start on the process's current directory; no handler runs for that.
void Exe1Form::StartInCurrentDirectory() {
  try {
    Dir1->SetPath(QDir::currentPath());
    File1->SetPath(Dir1->Path());
  } catch (const std::exception& error) {
    const QString text = FromUtf8(error.what());
    // The message waits for the event loop, so it does not appear in the middle of construction.
    // The text is copied because error is gone by then, and this as context drops the call if the
    // form is destroyed first.
    QTimer::singleShot(0, this, [this, text] { ShowMessage(text); });
  }
}

void Exe1Form::ConnectHandlers() {
  connect(Drive1, &DriveList::Change, this, &Exe1Form::Drive1_Change);
  connect(Dir1, &DirectoryList::Change, this, &Exe1Form::Dir1_Change);
  connect(Dir1, &DirectoryList::Refused, this, &Exe1Form::ShowMessage);
  connect(File1, &FileList::Click, this, &Exe1Form::File1_Click);
  connect(Text1, &TextBox::Change, this, &Exe1Form::Text1_Change);
  connect(ExitButton, &QPushButton::clicked, this, &Exe1Form::ExitButton_Click);
  connect(UCList, &ListBox::Click, this, &Exe1Form::UCList_Click);
  connect(FileType, &FileTypeList::Change, this, &Exe1Form::FileType_Change);
  connect(ModelStatus, &StatusLine::Activated, this, &Exe1Form::ModelStatus_Activated);
  // The shortcut leads to the same handler as the status line itself, so the details can be
  // reached from the keyboard.
  connect(new QShortcut(kDetailsKey, this), &QShortcut::activated, this,
          &Exe1Form::ModelStatus_Activated);
  connect(UCList, &ListBox::customContextMenuRequested, this, &Exe1Form::UCList_ContextMenu);
  connect(Text2, &ReportArea::customContextMenuRequested, this, &Exe1Form::Text2_ContextMenu);
}

void Exe1Form::ShowMessage(const QString& text) { hooks_.showMessage(text); }

void Exe1Form::SetSelectionEnabled(bool enabled) {
  Drive1->setEnabled(enabled);
  Dir1->setEnabled(enabled);
  File1->setEnabled(enabled);
  FileType->setEnabled(enabled);
}

report::ReportText Exe1Form::GetReportText() const { return Text2->Report(); }

void Exe1Form::SetReportText(const report::ReportText& text) { Text2->SetReport(text); }

void Exe1Form::AddUseCaseEntry(std::string_view label) { UCList->AddItem(label); }

void Exe1Form::Form_Load() { File1->SetPattern(kModelPattern); }

void Exe1Form::Drive1_Change() {
  try {
    // A successful move raises the directory list's Change, which brings the file list along
    // through Dir1_Change; nothing more is needed here.
    Dir1->SetPath(Drive1->Drive());
  } catch (const std::exception& error) {
    ShowMessage(FromUtf8(error.what()));
  }
}

void Exe1Form::Dir1_Change() {
  try {
    File1->SetPath(Dir1->Path());
  } catch (const std::exception& error) {
    ShowMessage(FromUtf8(error.what()));
  }
}

// The separator is always inserted, so a file in the root directory reads "//name".
void Exe1Form::File1_Click() {
  const QString path = File1->Path();
  const QString name = File1->FileName();
  Text1->SetText(path + kPathSeparator + name);
}

void Exe1Form::Text1_Change() {
  // Checked before anything else, so a path to no file leaves the controls, the status line and
  // any open model untouched.
  if (!FileExists(ToFileName(Text1->Text()))) {
    ShowMessage(kNoFileMessage);
    return;
  }
  // The selection is locked before the engine starts; this method unlocks it only when opening or
  // listing throws.
  Drive1->setEnabled(false);
  Dir1->setEnabled(false);
  File1->setEnabled(false);
  FileType->setEnabled(false);
  std::vector<std::string> warnings;
  try {
    engine_.OpenModelFile(ToFileName(Text1->Text()), *this);
    // Warnings do not undo the listing: it stands, and they are shown afterwards. Only an
    // exception counts as failure.
    warnings = engine_.LoadUseCaseList();
  } catch (const std::exception& error) {
    // The engine is not connected again, so another file may be picked.
    SetSelectionEnabled(true);
    // An empty status line also turns off the details, since ModelStatus_Activated returns when
    // there is no text.
    ModelStatus->clear();
    ShowMessage(FromUtf8(error.what()));
    return;
  }
  // The status is set before the message is shown, so it is already in place while the user reads
  // the warnings.
  ShowListingStatus(warnings);
  if (warnings.empty()) return;
  QStringList lines;
  for (const std::string& warning : warnings) lines.append(FromUtf8(warning));
  ShowMessage(lines.join(QLatin1Char('\n')));
}

void Exe1Form::ExitButton_Click() {
  try {
    engine_.CloseModelFile();
  } catch (const std::exception& error) {
    // A failed close is reported but does not keep the program from ending.
    ShowMessage(FromUtf8(error.what()));
  }
  hooks_.endProgram();
}

void Exe1Form::UCList_Click() {
  const int index = UCList->ListIndex();
  // The label is what the engine is given to identify the use case, so it is passed on exactly as
  // the list returns it.
  const std::string label = UCList->List(index);
  try {
    engine_.ReportUseCase(label);
  } catch (const std::exception& error) {
    ShowMessage(FromUtf8(error.what()));
  }
}

// Replays the user's steps for a path given from outside: drive, directory, file type, then file.
// The first step that fails shows a message and ends the sequence.
void Exe1Form::OpenAtStart(const QString& path) {
  const QFileInfo file(path);
  const QString directory = file.absolutePath();
  const QString drive = DriveOf(directory, hooks_.listDrives());
  try {
    const int driveEntry = Drive1->findText(drive, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // The drive must be set before the directory: changing it runs Drive1_Change, which moves to
    // the drive's root, and the SetPath below then moves on to the real directory. In the reverse
    // order the directory would be lost.
    if (driveEntry >= 0 && driveEntry != Drive1->currentIndex())
      Drive1->setCurrentIndex(driveEntry);
    Dir1->SetPath(directory);
  } catch (const std::exception& error) {
    ShowMessage(FromUtf8(error.what()));
    return;
  }
  // The type is chosen from the file's name first, so that the pattern set next can let the file
  // appear in the list.
  FileType->ChooseTypeOf(file.fileName());
  File1->SetPattern(FileType->Pattern());
  const QList<QListWidgetItem*> found = File1->findItems(file.fileName(), Qt::MatchExactly);
  // The list was just filled for this directory and pattern, so no match means the file is missing
  // or filtered out.
  if (found.isEmpty()) {
    ShowMessage(kNoFileMessage);
    return;
  }
  File1->setCurrentItem(found.first());
  File1->scrollToItem(found.first());
  // Calls the handler directly, so the path reaches Text1 just as it does after a click.
  File1_Click();
}

void Exe1Form::OperationListed(const model_access::ObjectPtr& /*operation*/, const std::string& id,
                               const std::string& /*name*/) {
  // Hands over the report as it stands at this moment together with the operation's id;
  // Text2_ContextMenu later uses this record to get from a line to an operation.
  operationLines_.Listed(GetReportText(), id);
}

void Exe1Form::FileType_Change() { File1->SetPattern(FileType->Pattern()); }

void Exe1Form::ShowListingStatus(const std::vector<std::string>& leftOut) {
  // Starts from fresh facts on every listing, so nothing from an earlier model remains. The
  // details, the loose ends and the status text all read listing_.
  listing_ = ListingFacts{.listed = engine_.UseCaseLabelList().size(),
                          .leftOut = leftOut,
                          .emptyReports = {},
                          .reader = {}};
  try {
    // Filled before the empty reports are looked for, so a failure there still leaves the reader's
    // notes available to ShowLooseEnds.
    listing_.reader = hooks_.readerNotes();
    if (const model_access::ModelDocument* model = engine_.OpenedModel())
      listing_.emptyReports = analysis::EmptyReportsNote(engine_, *model);
  } catch (const std::exception& error) {
    // The list stands; the line says what could not be found out.
    listing_.emptyReports = std::string("cannot tell what the listing found: ") + error.what();
  }
  ModelStatus->setText(FromUtf8(StatusText(listing_)));
}

void Exe1Form::ModelStatus_Activated() {
  if (ModelStatus->text().isEmpty()) return;
  ShowText(QStringLiteral("What the listing found"), DetailsText(listing_));
}

// The menu acts on the entry under the pointer, which a right click does not pick.
void Exe1Form::UCList_ContextMenu(const QPoint& at) {
  const QListWidgetItem* entry = UCList->itemAt(at);
  // Falls back to the current entry when the point lies on no entry, for example below the last
  // one.
  if (entry == nullptr) entry = UCList->currentItem();
  if (entry == nullptr) return;
  // The label is copied into each action, so the actions do not depend on the list entry.
  const std::string label = UCList->List(UCList->row(entry));
  QMenu menu(this);
  menu.setObjectName(QStringLiteral("UseCaseMenu"));
  AddMenuEntry(menu, QStringLiteral("Loose ends..."), [this, label] { ShowLooseEnds(label); });
  AddMenuEntry(menu, QStringLiteral("Copy label"), [this, label] { CopyLabel(label); });
  AddMenuEntry(menu, QStringLiteral("Diagram..."), [this, label] { ShowDiagram(label); });
  // The requested position is relative to the viewport, not to the list, so it is mapped from
  // there. The call returns once the menu has closed, which is why the menu can live on the stack.
  menu.exec(UCList->viewport()->mapToGlobal(at));
}

void Exe1Form::Text2_ContextMenu(const QPoint& at) {
  Text2->ShowReport();
  // Block numbers count from 0. A line that belongs to no recorded operation yields null, and the
  // menu then has its standard entries alone.
  const std::string* operationId = operationLines_.At(Text2->cursorForPosition(at).blockNumber());
  // The caller owns the menu that Qt creates here, so the unique_ptr deletes it after use.
  std::unique_ptr<QMenu> menu(Text2->createStandardContextMenu(at));
  menu->setObjectName(QStringLiteral("ReportMenu"));
  if (operationId != nullptr) {
    // Inserting before the first standard action twice gives Callers, separator, then the standard
    // entries. With no standard actions first is null, and Qt appends instead.
    QAction* first = menu->actions().value(0);
    auto* callers = new QAction(QStringLiteral("Callers..."), menu.get());
    // The id is copied into the lambda rather than reached through the pointer into
    // operationLines_.
    connect(callers, &QAction::triggered, this, [this, id = *operationId] { ShowCallers(id); });
    menu->insertAction(first, callers);
    menu->insertSeparator(first);
  }
  menu->exec(Text2->viewport()->mapToGlobal(at));
}

void Exe1Form::ShowLooseEnds(const std::string& label) {
  const model_access::ModelDocument* model = engine_.OpenedModel();
  // Without an open model there is nothing to search, so the request is dropped silently.
  if (model == nullptr) return;
  try {
    // Uses the reader's notes and unsigned messages kept by ShowListingStatus, so the result
    // reflects the last listing.
    const analysis::LooseEndsReport report =
        analysis::FindLooseEnds(engine_, *model, {label}, listing_.reader.notes, nullptr,
                                &listing_.reader.unsignedMessages);
    ShowText(QStringLiteral("Loose ends of ") + FromUtf8(label), analysis::LooseEndsText(report));
  } catch (const std::exception& error) {
    ShowMessage(FromUtf8(error.what()));
  }
}

void Exe1Form::CopyLabel(const std::string& label) {
  QGuiApplication::clipboard()->setText(FromUtf8(label));
}

void Exe1Form::ShowDiagram(const std::string& label) {
  if (engine_.OpenedModel() == nullptr) return;
  const UseCaseDrawing drawing = DrawUseCase(engine_, label);
  // Drawing reports failure in the result's error text, so an empty error means that the svg can
  // be shown.
  if (!drawing.error.empty()) return ShowMessage(FromUtf8(drawing.error));
  // The file name offered is the use case's name, kept to what any file system takes.
  QString name = FromUtf8(label.substr(0, label.find(" (")));
  // The label is cut at its first " (", or kept whole without one. "Pay: bill (Shop)" becomes
  // "Pay: bill", then "Pay_ bill.svg". Here \w covers ASCII only, so accented letters turn into
  // underscores too; a blank name becomes "diagram.svg".
  name.replace(QRegularExpression(QStringLiteral("[^\\w .-]")), QStringLiteral("_"));
  hooks_.showDiagram(QStringLiteral("Diagram of ") + FromUtf8(label),
                     QByteArray::fromStdString(drawing.svg),
                     (name.trimmed().isEmpty() ? QStringLiteral("diagram") : name.trimmed()) +
                         QStringLiteral(".svg"));
}

void Exe1Form::ShowCallers(const std::string& operationId) {
  const model_access::ModelDocument* model = engine_.OpenedModel();
  if (model == nullptr) return;
  try {
    // The stored id is resolved again in the open model, and the search for callers works from the
    // resulting summary, which also supplies the title.
    const analysis::ElementSummary operation =
        analysis::SummarizeElement(model->FindElementById(operationId));
    const analysis::CallersReport report = analysis::FindCallers(engine_, *model, operation);
    ShowText(QStringLiteral("Callers of ") + FromUtf8(operation.qualifiedName),
             analysis::CallersText(report));
  } catch (const std::exception& error) {
    ShowMessage(FromUtf8(error.what()));
  }
}

void Exe1Form::ShowText(const QString& title, const std::string& text) {
  hooks_.showText(title, FromUtf8(text));
}

}  // namespace main_window
