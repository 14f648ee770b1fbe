// Exe1Form, the program's only window: picks a model file by drive, directory and file, opens it
// through the report engine, lists its use cases and appends the report of each one picked.
// It is the engine's ReportWindow, and hears the engine's report to know which lines name an
// operation. Its controls are found by name (objectName = control name). Added in the free
// space: a file-type choice, a status line with what the listing found, and context menus on the
// use cases and on the report's operations that show the analyses of the command line.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <string>

#include "main_window/listing_status.h"
#include "main_window/operation_lines.h"
#include "main_window/reader_notes.h"
#include "model_access/session.h"
#include "report/print_model_report_module.h"
#include "report/report_observer.h"
#include "report/report_window.h"

class QLabel;
class QMenu;
class QPushButton;

namespace main_window {

class DirectoryList;
class DriveList;
class FileList;
class FileTypeList;
class ListBox;
class ReportArea;
class StatusLine;
class TextBox;

// What the window asks of its surroundings; tests replace these. An empty member takes the
// default named beside it.
struct FormHooks {
  // Shows text to the user and returns once it was acknowledged. ShowMessageBox.
  std::function<void(const QString& text)> showMessage;
  // Ends the program at once. QCoreApplication::exit(0).
  std::function<void()> endProgram;
  // The machine's drives, "/" first. MountedDrives.
  std::function<QStringList()> listDrives;
  // Shows a long text read-only under a title; returns once it was closed. ShowTextDialog.
  std::function<void(const QString& title, const QString& text)> showText;
  // Shows a drawing (SVG) under a title, to zoom and save as suggestedName; returns once it was
  // closed. A DiagramDialog.
  std::function<void(const QString& title, const QByteArray& svg, const QString& suggestedName)>
      showDiagram;
  // What the reader noted in the model just opened. Nothing noted.
  std::function<ReaderNotes()> readerNotes;
};

class Exe1Form : public QWidget, public report::ReportWindow, private report::ReportObserver {
  Q_OBJECT

 public:
  explicit Exe1Form(model_access::LauncherFactory launcherFactory, FormHooks hooks = {},
                    QWidget* parent = nullptr);
  ~Exe1Form() override;

  // ReportWindow
  report::ReportText GetReportText() const override;
  void SetReportText(const report::ReportText& text) override;
  void AddUseCaseEntry(std::string_view label) override;

  // Starts on the model file at path as if the user had picked it: moves the lists to its drive
  // and directory, chooses a file type that lists it, and opens it.
  void OpenAtStart(const QString& path);

 private:
  // ReportObserver
  void OperationListed(const model_access::ObjectPtr& operation, const std::string& id,
                       const std::string& name) override;

  void CreateControls();
  void PlaceControls();
  void ConnectHandlers();
  void StartInCurrentDirectory();
  void ShowMessage(const QString& text);
  void SetSelectionEnabled(bool enabled);

  void Form_Load();
  void Drive1_Change();
  void Dir1_Change();
  void File1_Click();
  void Text1_Change();
  void ExitButton_Click();
  void UCList_Click();
  void FileType_Change();
  void ModelStatus_Activated();
  void UCList_ContextMenu(const QPoint& at);
  void Text2_ContextMenu(const QPoint& at);

  void ShowListingStatus(const std::vector<std::string>& leftOut);
  void ShowLooseEnds(const std::string& label);
  void CopyLabel(const std::string& label);
  void ShowDiagram(const std::string& label);
  void ShowCallers(const std::string& operationId);
  void ShowText(const QString& title, const std::string& text);

  report::PrintModelReportModule engine_;
  FormHooks hooks_;
  ListingFacts listing_;
  OperationLines operationLines_;

  QLabel* SelectDrive = nullptr;
  DriveList* Drive1 = nullptr;
  QLabel* Label2 = nullptr;
  DirectoryList* Dir1 = nullptr;
  QLabel* Label3 = nullptr;
  FileList* File1 = nullptr;
  QLabel* Label1 = nullptr;
  TextBox* Text1 = nullptr;
  QPushButton* ExitButton = nullptr;
  QLabel* Label4 = nullptr;
  ListBox* UCList = nullptr;
  QLabel* Label5 = nullptr;
  ReportArea* Text2 = nullptr;
  QLabel* FileTypeLabel = nullptr;
  FileTypeList* FileType = nullptr;
  StatusLine* ModelStatus = nullptr;
};

}  // namespace main_window
