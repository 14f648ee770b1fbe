// Exe1Form, the program's only window: picks a model file by drive, directory and file, opens it
// through the report engine, lists its use cases and appends the report of each one picked.
// It is the engine's ReportWindow. Its controls are found by name (objectName = control name).
#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <string>

#include "model_access/session.h"
#include "report/print_model_report_module.h"
#include "report/report_window.h"

class QLabel;
class QPushButton;

namespace main_window {

class DirectoryList;
class DriveList;
class FileList;
class ListBox;
class ReportArea;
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
};

class Exe1Form : public QWidget, public report::ReportWindow {
  Q_OBJECT

 public:
  explicit Exe1Form(model_access::LauncherFactory launcherFactory, FormHooks hooks = {},
                    QWidget* parent = nullptr);
  ~Exe1Form() override;

  // ReportWindow
  report::ReportText GetReportText() const override;
  void SetReportText(const report::ReportText& text) override;
  void AddUseCaseEntry(std::string_view label) override;

 private:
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

  report::PrintModelReportModule engine_;
  FormHooks hooks_;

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
};

}  // namespace main_window
