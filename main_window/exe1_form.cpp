#include "main_window/exe1_form.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <exception>
#include <vector>

#include "main_window/directory_list.h"
#include "main_window/drive_list.h"
#include "main_window/drives.h"
#include "main_window/file_exists.h"
#include "main_window/file_list.h"
#include "main_window/form_geometry.h"
#include "main_window/list_box.h"
#include "main_window/message_box.h"
#include "main_window/report_area.h"
#include "main_window/text_box.h"

namespace main_window {

namespace {

const QString kCaption = QStringLiteral("Use Case Partecipants report");
const QString kModelPattern = QStringLiteral("*.cvm");
const QString kNoFileMessage = QStringLiteral("Select an existing *.cvm file");
const QChar kPathSeparator = QLatin1Char('/');

QLabel* NewLabel(const QString& caption, QWidget* parent) {
  auto* label = new QLabel(caption, parent);
  label->setTextFormat(Qt::PlainText);
  return label;
}

QString FromUtf8(const std::string& text) { return QString::fromStdString(text); }

std::string ToFileName(const QString& path) { return QFile::encodeName(path).toStdString(); }

}  // namespace

Exe1Form::Exe1Form(model_access::LauncherFactory launcherFactory, FormHooks hooks, QWidget* parent)
    : QWidget(parent), engine_(std::move(launcherFactory)), hooks_(std::move(hooks)) {
  if (!hooks_.showMessage)
    hooks_.showMessage = [this](const QString& text) { ShowMessageBox(this, text); };
  if (!hooks_.endProgram) hooks_.endProgram = [] { QCoreApplication::exit(0); };
  if (!hooks_.listDrives) hooks_.listDrives = &MountedDrives;

  setWindowTitle(kCaption);
  setFixedSize(ClientSize());
  CreateControls();
  PlaceControls();
  StartInCurrentDirectory();
  ConnectHandlers();
  Form_Load();
  File1->setFocus();
}

Exe1Form::~Exe1Form() = default;

void Exe1Form::CreateControls() {
  const QStringList drives = hooks_.listDrives();
  SelectDrive = NewLabel(QStringLiteral("Select Drive"), this);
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
}

void Exe1Form::PlaceControls() {
  for (const ControlPlace& place : kControlPlaces) {
    auto* control = findChild<QWidget*>(QString::fromUtf8(place.name.data(), place.name.size()),
                                        Qt::FindDirectChildrenOnly);
    Q_ASSERT(control != nullptr && "every placed control exists");
    control->setGeometry(PixelRect(place));
  }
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
}

void Exe1Form::ShowMessage(const QString& text) { hooks_.showMessage(text); }

void Exe1Form::SetSelectionEnabled(bool enabled) {
  Drive1->setEnabled(enabled);
  Dir1->setEnabled(enabled);
  File1->setEnabled(enabled);
}

report::ReportText Exe1Form::GetReportText() const { return Text2->Report(); }

void Exe1Form::SetReportText(const report::ReportText& text) { Text2->SetReport(text); }

void Exe1Form::AddUseCaseEntry(std::string_view label) { UCList->AddItem(label); }

void Exe1Form::Form_Load() { File1->SetPattern(kModelPattern); }

void Exe1Form::Drive1_Change() {
  try {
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
  if (!FileExists(ToFileName(Text1->Text()))) {
    ShowMessage(kNoFileMessage);
    return;
  }
  Drive1->setEnabled(false);
  Dir1->setEnabled(false);
  File1->setEnabled(false);
  std::vector<std::string> warnings;
  try {
    engine_.OpenModelFile(ToFileName(Text1->Text()), *this);
    warnings = engine_.LoadUseCaseList();
  } catch (const std::exception& error) {
    // The engine is not connected again, so another file may be picked.
    SetSelectionEnabled(true);
    ShowMessage(FromUtf8(error.what()));
    return;
  }
  if (warnings.empty()) return;
  QStringList lines;
  for (const std::string& warning : warnings) lines.append(FromUtf8(warning));
  ShowMessage(lines.join(QLatin1Char('\n')));
}

void Exe1Form::ExitButton_Click() {
  try {
    engine_.CloseModelFile();
  } catch (const std::exception& error) {
    ShowMessage(FromUtf8(error.what()));
  }
  hooks_.endProgram();
}

void Exe1Form::UCList_Click() {
  const int index = UCList->ListIndex();
  const std::string label = UCList->List(index);
  try {
    engine_.ReportUseCase(label);
  } catch (const std::exception& error) {
    ShowMessage(FromUtf8(error.what()));
  }
}

}  // namespace main_window
