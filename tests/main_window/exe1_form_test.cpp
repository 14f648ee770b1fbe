// Exe1Form driven through its real widgets with simulated mouse and key events, over the
// recording fake tool and model files in a temporary directory.
#include "main_window/exe1_form.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <algorithm>
#include <memory>

#include "fake_tool.h"
#include "main_window/directory_list.h"
#include "main_window/drive_list.h"
#include "main_window/drives.h"
#include "main_window/file_list.h"
#include "main_window/form_geometry.h"
#include "main_window/list_box.h"
#include "main_window/message_box.h"
#include "main_window/report_area.h"
#include "main_window/text_box.h"

using main_window::DirectoryList;
using main_window::DriveList;
using main_window::Exe1Form;
using main_window::FileList;
using main_window::ListBox;
using main_window::ReportArea;
using main_window::TextBox;

namespace {

const QString kNoFile = QStringLiteral("Select an existing *.cvm file");
// The opening brings its line break in front and has none at the end. Each later piece does the
// same, so expected reports are built by plain concatenation.
const std::string kOpening = "\r\nOpening Model File: Fake model";

// What one pick in the list appends for a use case of BuildShop: an empty line, the heading and
// the one participant. Customer has no operations in this model, so nothing follows its line.
std::string ReportOf(const std::string& useCase) {
  return "\r\n\r\nSelected Use Case: Shop::" + useCase + "\r\nCustomer (Class)";
}

// QVERIFY returns from this helper alone. A file that cannot be written marks the running test as
// failed, but the caller goes on.
void WriteFile(const QString& path) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write("model\n");
}

// Keeps the order of the rows, so a comparison with the result checks the sorting as well as the
// contents.
QStringList Entries(const QListWidget* list) {
  QStringList texts;
  for (int row = 0; row < list->count(); ++row) texts.append(list->item(row)->text());
  return texts;
}

// The click goes to the viewport, because that is the widget that receives an item view's mouse
// events and visualItemRect is given in its coordinates. A row that does not exist has no item and
// fails the check.
void ClickRow(QListWidget* list, int row, Qt::KeyboardModifiers modifiers = {}) {
  QListWidgetItem* entry = list->item(row);
  QVERIFY(entry != nullptr);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers,
                    list->visualItemRect(entry).center());
}

// A user's double click begins with an ordinary click, so the list gets that one first. The point
// is worked out once beforehand and serves both.
void DoubleClickRow(QListWidget* list, int row) {
  QListWidgetItem* entry = list->item(row);
  QVERIFY(entry != nullptr);
  const QPoint at = list->visualItemRect(entry).center();
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
}

// The model "Shop" with three use cases, each carried out by one collaboration whose role is
// played by the class Customer.
void BuildShop(fake::FakeModel& model) {
  auto root = model.Add("Model", "m", "Shop");
  auto customer = model.Add("Class", "c", "Customer", root);
  // Together with the push_back below this sets the order of the root's elements, which is the
  // order in which the tests expect the use cases to be listed.
  root->ownedElements = {customer};
  int n = 0;
  for (const char* name : {"Place order", "Cancel order", "Track parcel"}) {
    // The counter is raised before use, so the Ids run u1, u2, u3, and the parts of the first use
    // case are u1.c and u1.r. Tests name these Ids in the messages they expect.
    const std::string id = "u" + std::to_string(++n);
    auto useCase = model.Add("UseCase", id, name, root);
    auto collaboration = model.Add("Collaboration", id + ".c", "c", useCase);
    auto role = model.Add("ClassifierRole", id + ".r", "buyer", collaboration);
    role->base = fake::FakeRef{1, "Customer", "c"};
    collaboration->roles = {role};
    useCase->behaviours = {collaboration};
    root->ownedElements.push_back(useCase);
  }
  model.SetRoot(root);
}

}  // namespace

// QtTest runs init and cleanup around each test slot, so every test has its own directory, fake
// model and form, although one object serves them all. The form reports back through the hooks set
// in MakeForm, which fill messages_ and programEnds_, while the log of model_ shows which tool
// calls it made.
class Exe1FormTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void startState();
  void focusOrderFollowsTheTable();
  void pickingAFileOpensTheModelAndListsItsUseCases();
  void firstDownKeyInTheFileListPicksTheFirstFile();
  void aFileDeletedAfterListingShowsTheMessageAndChangesNothing();
  void directoryAndDriveChangesMoveTheLists();
  void aFileInTheRootDirectoryGivesTheDoubleSeparator();
  void eachClickAndKeyMoveAppendsOneReport();
  void driveOfAPathIsTheDeepestMountHoldingIt_data();
  void driveOfAPathIsTheDeepestMountHoldingIt();
  void reportIsShownAsLinesAndCopiedWithCrLf();
  void exitBeforeOpeningCallsNoTool();
  void exitAfterOpeningClosesTheModel();
  void exitShowsAFailedCloseAndStillEnds();
  void aFailingReportShowsTheErrorAndKeepsWhatWasWritten();
  void aDirectoryThatCannotBeOpenedShowsTheErrorAndTheListsStay();
  void closeBoxEndsWithoutClosingTheModel();
  void aModelThatFailsToOpenShowsTheErrorAndTheListsWorkAgain();
  void useCasesLeftOutAreNamedInOneMessageAfterTheList();
  void messageBoxIsPlainWithOneOkButton();
  void screenshotAfterAReport();

 private:
  void MakeForm();
  void OpenShop();
  template <class T>
  T* Control(const char* name) {
    // Both the object name and the widget type must match. A miss ends the whole run, since the
    // tests use the pointer without checking it.
    T* control = form_->findChild<T*>(QString::fromLatin1(name));
    if (control == nullptr) qFatal("no control %s", name);
    return control;
  }
  // The temporary directory as the process's working directory names it (no symbolic links).
  QString Root() const { return QFileInfo(tmp_->path()).canonicalFilePath(); }
  QString ModelsPath() const { return Root() + QStringLiteral("/models"); }
  // Copies the text, so a report taken earlier stays as it was while the area goes on growing.
  std::string ShownReport() { return std::string(Control<ReportArea>("Text2")->Report().View()); }

  // The working directory belongs to the whole process, so cleanup needs this to put it back.
  QString startDir_;
  std::unique_ptr<QTemporaryDir> tmp_;
  // The form works on this model through the factory it was built with, which is why cleanup
  // destroys the form and init replaces the model only after that.
  std::unique_ptr<fake::FakeModel> model_;
  // Texts the form handed to its showMessage hook, oldest first. No real message box opens, so
  // nothing blocks a test.
  QStringList messages_;
  // How often the form asked for the program to end. The hook merely counts, so the test process
  // lives on.
  int programEnds_ = 0;
  // Run inside the showMessage hook after the text is recorded, so that a test can look at the
  // window at the very moment a message appears.
  std::function<void()> onMessage_;
  // Read by MakeForm while it builds the drive list, so a change has no effect until MakeForm is
  // called again.
  QStringList extraDrives_;
  std::unique_ptr<Exe1Form> form_;
};

// models/ holds three model files, a text file, a hidden model and a directory named like a
// model; models/sub holds one more model. The process starts in models/, on the "drive" that is
// the temporary directory.
void Exe1FormTest::init() {
  // Taken before setCurrent below moves the process into the temporary tree.
  startDir_ = QDir::currentPath();
  tmp_ = std::make_unique<QTemporaryDir>();
  QVERIFY(tmp_->isValid());
  const QDir root(Root());
  QVERIFY(root.mkpath(QStringLiteral("models/sub")));
  QVERIFY(root.mkpath(QStringLiteral("models/folder.cvm")));
  for (const char* name : {"models/a.cvm", "models/b.cvm", "models/broken.cvm", "models/notes.txt",
                           "models/.hidden.cvm", "models/sub/c.cvm"})
    WriteFile(root.filePath(QString::fromLatin1(name)));
  // Must come before MakeForm: the form takes its first directory from the working directory, as
  // startState checks.
  QVERIFY(QDir::setCurrent(ModelsPath()));

  model_ = std::make_unique<fake::FakeModel>();
  BuildShop(*model_);
  // The same test object runs every slot, so what the previous test recorded or set has to be
  // dropped here.
  messages_.clear();
  programEnds_ = 0;
  onMessage_ = nullptr;
  extraDrives_.clear();
  MakeForm();
}

void Exe1FormTest::cleanup() {
  // The order matters: the form goes while its model and files still exist, then the process
  // leaves the temporary directory, and that directory is removed last.
  form_.reset();
  QDir::setCurrent(startDir_);
  tmp_.reset();
}

// Builds the form on the fake tool with recording hooks and waits for its window. It can be called
// again within a test to get a form with other drives.
void Exe1FormTest::MakeForm() {
  main_window::FormHooks hooks;
  hooks.showMessage = [this](const QString& text) {
    messages_.append(text);
    if (onMessage_) onMessage_();
  };
  hooks.endProgram = [this] { ++programEnds_; };
  const QString drive = Root();
  // The order of the drives decides where the arrow keys lead: from the temporary directory, where
  // the form starts, Up goes to "/" and Down to the first extra drive.
  const QStringList drives = QStringList{QStringLiteral("/"), drive} + extraDrives_;
  // The list is captured by value, because the form may call the hook long after this function has
  // returned.
  hooks.listDrives = [drives] { return drives; };
  // Assigning the new form directly would build it before the old one is destroyed; this way there
  // are never two windows at once.
  form_.reset();
  form_ = std::make_unique<Exe1Form>(model_->Factory(), hooks);
  form_->show();
  // Keyboard focus exists only in an active window, and many tests send keys or ask for the focus
  // widget.
  QVERIFY(QTest::qWaitForWindowActive(form_.get()));
}

// Opens a.cvm, the first row, and then forgets the calls that took, so that a test sees just the
// calls it causes itself. The log's count is not touched here, so failAt is worked out from count
// and not from the length of the list.
void Exe1FormTest::OpenShop() {
  ClickRow(Control<FileList>("File1"), 0);
  QCOMPARE(Control<ListBox>("UCList")->count(), 3);
  model_->log.calls.clear();
}

void Exe1FormTest::startState() {
  QCOMPARE(form_->windowTitle(), QStringLiteral("Use Case Partecipants report"));
  QCOMPARE(form_->size(), QSize(964, 725));
  for (const main_window::ControlPlace& place : main_window::kControlPlaces) {
    // The table's name is handed over with its length, so it need not end in a zero byte.
    const QString name = QString::fromLatin1(place.name.data(), qsizetype(place.name.size()));
    const auto* control = form_->findChild<QWidget*>(name);
    QVERIFY2(control != nullptr, qPrintable(name));
    QCOMPARE(control->geometry(), main_window::PixelRect(place));
  }
  // One place is checked against literal numbers too. The loop above compares with PixelRect,
  // which would agree with itself even if its conversion changed.
  QCOMPARE(Control<QWidget>("UCList")->geometry(), QRect(24, 384, 409, 308));
  const std::pair<const char*, const char*> captions[] = {
      {"SelectDrive", "Select Drive"},           {"Label2", "Select Directory"},
      {"Label3", "Select Model Filename"},       {"Label1", "Selected Model File Name:"},
      {"Label4", "List of available Use Cases"}, {"Label5", "Use Case Partecipants Report"}};
  for (const auto& [name, caption] : captions) {
    QCOMPARE(Control<QLabel>(name)->text(), QString::fromLatin1(caption));
    // Plain text keeps a caption from being taken for markup.
    QCOMPARE(Control<QLabel>(name)->textFormat(), Qt::PlainText);
  }
  auto* exitButton = Control<QPushButton>("ExitButton");
  QCOMPARE(exitButton->text(), QStringLiteral("Exit"));
  // With either property set, Return pressed elsewhere in a dialog could trigger Exit.
  QVERIFY(!exitButton->isDefault() && !exitButton->autoDefault());

  QCOMPARE(Control<TextBox>("Text1")->Text(), QString());
  QVERIFY(Control<ReportArea>("Text2")->Report().Empty());
  QCOMPARE(Control<ReportArea>("Text2")->toPlainText(), QString());
  QCOMPARE(Control<ListBox>("UCList")->count(), 0);
  QVERIFY(Control<TextBox>("Text1")->isReadOnly() && Control<ReportArea>("Text2")->isReadOnly());

  auto* files = Control<FileList>("File1");
  // Three of the entries made in init must be missing: the text file, the hidden model and the
  // directory folder.cvm, whose name matches the pattern.
  QCOMPARE(Entries(files), (QStringList{"a.cvm", "b.cvm", "broken.cvm"}));
  QCOMPARE(files->Path(), ModelsPath());
  QCOMPARE(Control<DirectoryList>("Dir1")->Path(), ModelsPath());
  // Both "/" and the temporary directory hold the start directory; the deeper one is chosen.
  QCOMPARE(Control<DriveList>("Drive1")->Drive(), Root());
  QCOMPARE(QApplication::focusWidget(), files);
  for (const char* name : {"Drive1", "Dir1", "File1"}) QVERIFY(Control<QWidget>(name)->isEnabled());
  // Merely showing the window must not start the tool.
  QVERIFY(model_->log.calls.empty());
}

// Seven controls are visited and File1 stands at both ends of the table, so the walk also proves
// that Tab wraps round. The focus is checked before each key press, starting from the state the
// form opens in.
void Exe1FormTest::focusOrderFollowsTheTable() {
  const char* order[] = {"File1", "Drive1", "Dir1",   "ExitButton",
                         "Text1", "Text2",  "UCList", "File1"};
  for (const char* name : order) {
    QCOMPARE(QApplication::focusWidget(), Control<QWidget>(name));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  }
}

void Exe1FormTest::pickingAFileOpensTheModelAndListsItsUseCases() {
  ClickRow(Control<FileList>("File1"), 0);
  const QString path = ModelsPath() + "/a.cvm";
  QCOMPARE(Control<TextBox>("Text1")->Text(), path);
  // Text() is what the box holds and toPlainText() is what it displays; both must be the full
  // path.
  QCOMPARE(Control<TextBox>("Text1")->toPlainText(), path);
  // Once a model is open the lists for choosing one are disabled.
  for (const char* name : {"Drive1", "Dir1", "File1"})
    QVERIFY(!Control<QWidget>(name)->isEnabled());
  QCOMPARE(Entries(Control<ListBox>("UCList")),
           (QStringList{"Place order (Shop::Place order)", "Cancel order (Shop::Cancel order)",
                        "Track parcel (Shop::Track parcel)"}));
  // Opening writes the heading alone; a report on a use case needs a pick in the list.
  QCOMPARE(ShownReport(), kOpening);
  QCOMPARE(form_->GetReportText().View(), kOpening);
  QVERIFY(model_->log.Contains("Application.OpenModel(" + path.toStdString() + ")"));
  QVERIFY(messages_.isEmpty());
}

// No file is picked at the start although the list has the focus, so the first Down must land on
// row 0 and open a.cvm, not skip to row 1.
void Exe1FormTest::firstDownKeyInTheFileListPicksTheFirstFile() {
  QTest::keyClick(Control<FileList>("File1"), Qt::Key_Down);
  QCOMPARE(Control<TextBox>("Text1")->Text(), ModelsPath() + "/a.cvm");
  QCOMPARE(Control<ListBox>("UCList")->count(), 3);
}

void Exe1FormTest::aFileDeletedAfterListingShowsTheMessageAndChangesNothing() {
  // The list was filled in init and still shows the entry, so the click chooses a path that no
  // longer exists.
  QVERIFY(QFile::remove(ModelsPath() + "/a.cvm"));
  ClickRow(Control<FileList>("File1"), 0);
  QCOMPARE(messages_, QStringList{kNoFile});
  // The path box follows the click even though nothing is opened.
  QCOMPARE(Control<TextBox>("Text1")->Text(), ModelsPath() + "/a.cvm");
  for (const char* name : {"Drive1", "Dir1", "File1"}) QVERIFY(Control<QWidget>(name)->isEnabled());
  QCOMPARE(Control<ListBox>("UCList")->count(), 0);
  QVERIFY(Control<ReportArea>("Text2")->Report().Empty());
  QVERIFY(model_->log.calls.empty());

  // The same entry again asks again; then another file opens.
  ClickRow(Control<FileList>("File1"), 0);
  // The second click does not change the selection, so the form must react to the click itself and
  // not just to a change of row.
  QCOMPARE(messages_, (QStringList{kNoFile, kNoFile}));
  ClickRow(Control<FileList>("File1"), 1);
  QCOMPARE(Control<TextBox>("Text1")->Text(), ModelsPath() + "/b.cvm");
  QCOMPARE(Control<ListBox>("UCList")->count(), 3);
  QCOMPARE(messages_.size(), 2);
}

void Exe1FormTest::directoryAndDriveChangesMoveTheLists() {
  auto* dirs = Control<DirectoryList>("Dir1");
  auto* files = Control<FileList>("File1");
  // The chain from the drive's root, then the subdirectories; hidden files and directories named
  // like models are not in the file list.
  QCOMPARE(dirs->count(), 4);
  // Row 0 shows the drive with its full path, while the rows below show bare names.
  QCOMPARE(dirs->item(0)->text(), Root());
  QCOMPARE(dirs->item(1)->text().trimmed(), QStringLiteral("models"));
  QCOMPARE(dirs->item(2)->text().trimmed(), QStringLiteral("folder.cvm"));
  QCOMPARE(dirs->item(3)->text().trimmed(), QStringLiteral("sub"));
  // The current row is the opened directory, here "models", which is the last link of the chain.
  QCOMPARE(dirs->currentRow(), 1);

  // Row 3 is "sub". Its list then has three rows, the drive, "models" and "sub", since "sub" holds
  // no further directories.
  DoubleClickRow(dirs, 3);
  QCOMPARE(dirs->Path(), ModelsPath() + "/sub");
  QCOMPARE(files->Path(), ModelsPath() + "/sub");
  QCOMPARE(Entries(files), QStringList{"c.cvm"});
  QCOMPARE(dirs->count(), 3);

  // Up to the chain's "models" entry with the keys, and Return opens it.
  dirs->setFocus();
  // "sub" is now in row 2, so one Up reaches "models" in row 1.
  QTest::keyClick(dirs, Qt::Key_Up);
  QTest::keyClick(dirs, Qt::Key_Return);
  QCOMPARE(dirs->Path(), ModelsPath());
  QCOMPARE(Entries(files), (QStringList{"a.cvm", "b.cvm", "broken.cvm"}));

  // The drive list's keys move to "/", the directory list follows, and the file list too.
  auto* drives = Control<DriveList>("Drive1");
  drives->setFocus();
  QTest::keyClick(drives, Qt::Key_Up);
  // One key press must reach all three lists: the drive list changes, the directory list goes to
  // that drive's root, and the file list shows the same directory.
  QCOMPARE(drives->Drive(), QStringLiteral("/"));
  QCOMPARE(dirs->Path(), QStringLiteral("/"));
  QCOMPARE(files->Path(), QStringLiteral("/"));
  QCOMPARE(dirs->item(0)->text(), QStringLiteral("/"));
  QVERIFY(messages_.isEmpty());
  QVERIFY(model_->log.calls.empty());
}

// Needs a visible regular file in "/", which the test only reads; skipped where there is none.
void Exe1FormTest::aFileInTheRootDirectoryGivesTheDoubleSeparator() {
  // Without QDir::Hidden the listing leaves out hidden files, which the form's own list would not
  // show either.
  const QStringList rootFiles = QDir(QStringLiteral("/")).entryList(QDir::Files, QDir::Name);
  QString name;
  // The loop has no break, so the last readable file by name is taken.
  for (const QString& candidate : rootFiles)
    if (QFileInfo(QStringLiteral("/") + candidate).isReadable()) name = candidate;
  if (name.isEmpty()) QSKIP("no readable file in the root directory");

  auto* drives = Control<DriveList>("Drive1");
  drives->setFocus();
  QTest::keyClick(drives, Qt::Key_Up);
  auto* files = Control<FileList>("File1");
  // The name itself serves as the pattern, so the list shrinks to that one file and row 0 is
  // known.
  files->SetPattern(name);
  QCOMPARE(Entries(files), QStringList{name});
  ClickRow(files, 0);
  // The directory and the file name are joined with a separator in every case. For "/" and a file
  // called swapfile that gives "//swapfile", and both the path box and the tool must get it in
  // this form.
  const QString joined = QStringLiteral("//") + name;
  QCOMPARE(Control<TextBox>("Text1")->Text(), joined);
  QVERIFY(messages_.isEmpty());
  QVERIFY(model_->log.Contains("Application.OpenModel(" + joined.toStdString() + ")"));
}

// The expected text is built up alongside the clicks, so each comparison covers the whole report
// so far. A missing, doubled or misplaced report shows at the step that caused it.
void Exe1FormTest::eachClickAndKeyMoveAppendsOneReport() {
  OpenShop();
  auto* useCases = Control<ListBox>("UCList");
  std::string expected = kOpening;

  ClickRow(useCases, 0);
  expected += ReportOf("Place order");
  QCOMPARE(ShownReport(), expected);

  ClickRow(useCases, 0);  // the entry already selected
  expected += ReportOf("Place order");
  QCOMPARE(ShownReport(), expected);

  // From row 0 the keys lead to rows 1, 2 and back to 1, hence the reports for Cancel, Track and
  // Cancel again.
  QTest::keyClick(useCases, Qt::Key_Down);
  QTest::keyClick(useCases, Qt::Key_Down);
  QTest::keyClick(useCases, Qt::Key_Up);
  expected += ReportOf("Cancel order") + ReportOf("Track parcel") + ReportOf("Cancel order");
  QCOMPARE(ShownReport(), expected);

  ClickRow(useCases, 2);  // changes the selection: still one report
  expected += ReportOf("Track parcel");
  QCOMPARE(ShownReport(), expected);

  QTest::keyClick(useCases, Qt::Key_Down);  // already on the last entry: no move, no report
  // Return on the list must not report either.
  QTest::keyClick(useCases, Qt::Key_Return);
  QCOMPARE(ShownReport(), expected);
  QCOMPARE(form_->GetReportText().View(), expected);
  QVERIFY(messages_.isEmpty());
}

// Each row is one path and the drive it belongs to. The list of drives is fixed in the test below,
// so none of these directories has to exist.
void Exe1FormTest::driveOfAPathIsTheDeepestMountHoldingIt_data() {
  QTest::addColumn<QString>("path");
  QTest::addColumn<QString>("drive");
  QTest::newRow("root") << "/"
                        << "/";
  QTest::newRow("under root only") << "/usr/share"
                                   << "/";
  QTest::newRow("a mount point itself") << "/home"
                                        << "/home";
  QTest::newRow("below a mount") << "/home/ann/models"
                                 << "/home";
  QTest::newRow("the deeper of two") << "/home/ann/usb/x"
                                     << "/home/ann/usb";
  // "/homework" begins with the letters of "/home" but does not lie below it, so a plain
  // comparison of prefixes would give the wrong drive.
  QTest::newRow("a name that only begins like a mount") << "/homework"
                                                        << "/";
}

void Exe1FormTest::driveOfAPathIsTheDeepestMountHoldingIt() {
  // QFETCH looks its column up by the variable's name, so the names here and in the data function
  // must agree.
  QFETCH(QString, path);
  QFETCH(QString, drive);
  // The order is deliberately not by depth. For "/home/ann/usb/x" the first match would be "/" and
  // the last "/home"; only a choice by length gives "/home/ann/usb".
  const QStringList drives{"/", "/home/ann/usb", "/home", "/mnt"};
  QCOMPARE(main_window::DriveOf(path, drives), drive);
}

void Exe1FormTest::reportIsShownAsLinesAndCopiedWithCrLf() {
  OpenShop();
  ClickRow(Control<ListBox>("UCList"), 0);
  auto* text2 = Control<ReportArea>("Text2");
  const QString report = QString::fromStdString(ShownReport());
  QString lines = report;
  // The report itself keeps CR LF, while the text document holds one line feed between lines, so
  // the expected display is converted here.
  lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  QCoreApplication::processEvents();  // the display follows once the handler has returned
  QCOMPARE(text2->toPlainText(), lines);
  // The report has four line breaks, one before the opening, two before the heading and one before
  // the participant. That makes five lines, of which the first and third are empty.
  QCOMPARE(text2->document()->blockCount(), 5);

  text2->setFocus();
  QTest::keyClick(text2, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(text2, Qt::Key_C, Qt::ControlModifier);
  // Copying must restore CR LF, so the clipboard holds the report as written and not as displayed.
  QCOMPARE(QGuiApplication::clipboard()->text(), report);

  // A part of one line, and a part across lines.
  QTextCursor cursor(text2->document());
  cursor.movePosition(QTextCursor::NextBlock);
  cursor.movePosition(QTextCursor::NextWord, QTextCursor::KeepAnchor);
  text2->setTextCursor(cursor);
  text2->copy();
  QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Opening "));
  // Two lines down, past the empty one, lies the heading of the use case. The anchor stays in
  // front of "Opening", so the selection spans both kinds of break, a single one and an empty
  // line.
  cursor.movePosition(QTextCursor::Down, QTextCursor::KeepAnchor, 2);
  cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
  text2->setTextCursor(cursor);
  text2->copy();
  QCOMPARE(
      QGuiApplication::clipboard()->text(),
      QStringLiteral("Opening Model File: Fake model\r\n\r\nSelected Use Case: Shop::Place order"));

  // A text that does not extend the shown one replaces the display.
  form_->SetReportText(report::ReportText("\r\nother"));
  // As after a pick, the display catches up when events are processed, whereas GetReportText
  // already has the new text.
  QCoreApplication::processEvents();
  QCOMPARE(text2->toPlainText(), QStringLiteral("\nother"));
  QCOMPARE(form_->GetReportText().View(), "\r\nother");
}

void Exe1FormTest::exitBeforeOpeningCallsNoTool() {
  QTest::mouseClick(Control<QPushButton>("ExitButton"), Qt::LeftButton);
  QCOMPARE(programEnds_, 1);
  // The count covers the whole life of the fake model, so zero means that Exit did not start the
  // tool just to shut it down.
  QCOMPARE(model_->log.count, std::size_t{0});
  QVERIFY(messages_.isEmpty());
}

void Exe1FormTest::exitAfterOpeningClosesTheModel() {
  OpenShop();
  QTest::mouseClick(Control<QPushButton>("ExitButton"), Qt::LeftButton);
  QCOMPARE(programEnds_, 1);
  // OpenShop emptied the list, so this is exactly what Exit caused, in the order in which the
  // client and the application have to be closed.
  QCOMPARE(model_->log.calls,
           (std::vector<std::string>{"Client.Finish", "Client.Close", "Application.Shutdown"}));
  QVERIFY(messages_.isEmpty());
}

void Exe1FormTest::exitShowsAFailedCloseAndStillEnds() {
  OpenShop();
  // failAt is a position in the running count of all calls, so count + 1 makes the very next call
  // fail.
  model_->log.failAt = model_->log.count + 1;  // Client.Finish
  // Starts at -1 so that a message that is never shown can be told from one shown while
  // programEnds_ was still 0.
  int endsWhenShown = -1;
  onMessage_ = [&] { endsWhenShown = programEnds_; };
  QTest::mouseClick(Control<QPushButton>("ExitButton"), Qt::LeftButton);
  QCOMPARE(messages_.size(), 1);
  QVERIFY2(messages_[0].startsWith("cannot close the model '" + ModelsPath() + "/a.cvm': "),
           qPrintable(messages_[0]));
  // The message comes first and the end of the program second; the other way round the user might
  // not get to see it.
  QCOMPARE(endsWhenShown, 0);
  QCOMPARE(programEnds_, 1);
}

// The second report of the same use case fails where the first wrote its participant's line.
void Exe1FormTest::aFailingReportShowsTheErrorAndKeepsWhatWasWritten() {
  OpenShop();
  auto* useCases = Control<ListBox>("UCList");
  ClickRow(useCases, 0);
  const auto& calls = model_->log.calls;
  // The list holds the calls of the first report alone, as OpenShop cleared it beforehand. This
  // finds the call that fetched the participant's text.
  const auto textCall = std::find(calls.begin(), calls.end(), "ElementRef.Text");
  QVERIFY(textCall != calls.end());
  // Turns the index into a position counted from 1. If the call stood at index 4, the fifth call
  // from now on would fail, which is the same call as long as the second report repeats the first
  // one's sequence.
  const std::size_t failing = std::size_t(textCall - calls.begin()) + 1;
  model_->log.failAt = model_->log.count + failing;
  ClickRow(useCases, 0);
  QCOMPARE(messages_.size(), 1);
  QVERIFY2(
      messages_[0].startsWith("cannot report the use case 'Place order (Shop::Place order)': "),
      qPrintable(messages_[0]));
  // What the failed report had already written stays: its heading is there and the participant's
  // line is missing.
  const std::string partial =
      kOpening + ReportOf("Place order") + "\r\n\r\nSelected Use Case: Shop::Place order";
  QCOMPARE(ShownReport(), partial);

  // With the fault switched off the next report is added after the partial one, and the list has
  // to go on working without a second message.
  model_->log.failAt.reset();
  ClickRow(useCases, 1);
  QCOMPARE(ShownReport(), partial + ReportOf("Cancel order"));
  QCOMPARE(messages_.size(), 1);
}

void Exe1FormTest::aDirectoryThatCannotBeOpenedShowsTheErrorAndTheListsStay() {
  // This directory is never created, so the form offers a drive that cannot be opened.
  const QString gone = Root() + "/gone";
  extraDrives_ = {gone};
  MakeForm();
  auto* drives = Control<DriveList>("Drive1");
  auto* dirs = Control<DirectoryList>("Dir1");
  drives->setFocus();
  QTest::keyClick(drives, Qt::Key_Down);
  // The drive list keeps the new choice, while the directory and file lists stay where they were.
  QCOMPARE(drives->Drive(), gone);
  QCOMPARE(messages_, QStringList{"cannot open the directory '" + gone + "': it does not exist"});
  QCOMPARE(dirs->Path(), ModelsPath());
  QCOMPARE(Control<FileList>("File1")->Path(), ModelsPath());

  // A subdirectory removed after it was listed.
  QVERIFY(QDir(ModelsPath() + "/sub").removeRecursively());
  // Row 3 still shows "sub", because the list was read before the directory was removed.
  DoubleClickRow(dirs, 3);
  QCOMPARE(messages_.size(), 2);
  QCOMPARE(messages_[1], "cannot open the directory '" + ModelsPath() + "/sub': it does not exist");
  QCOMPARE(dirs->Path(), ModelsPath());
  ClickRow(Control<FileList>("File1"), 0);
  QCOMPARE(Control<ListBox>("UCList")->count(), 3);
}

// Closing the window is not the same as Exit: it neither closes the model through the tool nor
// calls the endProgram hook.
void Exe1FormTest::closeBoxEndsWithoutClosingTheModel() {
  OpenShop();
  QVERIFY(form_->close());
  QVERIFY(model_->log.calls.empty());
  QCOMPARE(programEnds_, 0);
}

void Exe1FormTest::aModelThatFailsToOpenShowsTheErrorAndTheListsWorkAgain() {
  const QString path = ModelsPath() + "/broken.cvm";
  // The failure comes from the fake and not from the file, whose content is the same as that of
  // the others. The error carries the path as well as the position, yet the expected message names
  // the path just once.
  model_->openError = model_access::ToolError({path.toStdString(), 1, 1}, "not a model file");
  ClickRow(Control<FileList>("File1"), 2);
  QCOMPARE(messages_,
           QStringList{"cannot open '" + path + "': line 1, column 1: not a model file"});
  for (const char* name : {"Drive1", "Dir1", "File1"}) QVERIFY(Control<QWidget>(name)->isEnabled());
  QCOMPARE(Control<ListBox>("UCList")->count(), 0);
  QVERIFY(Control<ReportArea>("Text2")->Report().Empty());
  // The path box keeps the file that failed, although the report and the list of use cases stay
  // empty.
  QCOMPARE(Control<TextBox>("Text1")->Text(), path);

  model_->openError.reset();
  ClickRow(Control<FileList>("File1"), 0);
  QCOMPARE(Control<ListBox>("UCList")->count(), 3);
  // The failed attempt left no text behind, so the report holds a single opening.
  QCOMPARE(ShownReport(), kOpening);
  QCOMPARE(messages_.size(), 1);
}

void Exe1FormTest::useCasesLeftOutAreNamedInOneMessageAfterTheList() {
  auto root = std::dynamic_pointer_cast<fake::FakeElement>(model_->Root());
  // The twin has the name and the owner of u1 and so the same label. It comes later in the root's
  // elements, so u1 is listed and u9 is left out.
  auto twin = model_->Add("UseCase", "u9", "Place order", root);
  root->ownedElements.push_back(twin);
  int entriesWhenShown = -1;
  onMessage_ = [&] { entriesWhenShown = Control<ListBox>("UCList")->count(); };
  ClickRow(Control<FileList>("File1"), 0);
  QCOMPARE(messages_, QStringList{"use case 'Place order (Shop::Place order)' (Id 'u9') is left "
                                  "out of the list: the use case with Id 'u1' has the same label"});
  // Three entries at the time of the message show that the list was already complete when it
  // appeared.
  QCOMPARE(entriesWhenShown, 3);
  QVERIFY(!Control<QWidget>("File1")->isEnabled());
}

void Exe1FormTest::messageBoxIsPlainWithOneOkButton() {
  // The tags must appear as typed, which is why the box has to use plain text.
  const QString text = QStringLiteral("<b>cannot</b> open 'x'");
  bool seen = false;
  // ShowMessageBox waits until the box is closed, so the checks are queued first and run from the
  // box's own event loop. Clicking OK at the end lets the call below return.
  QTimer::singleShot(0, this, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    QVERIFY(box != nullptr);
    seen = true;
    QCOMPARE(box->text(), text);
    QCOMPARE(box->textFormat(), Qt::PlainText);
    QCOMPARE(box->icon(), QMessageBox::NoIcon);
    QCOMPARE(box->windowTitle(), QStringLiteral("ucparticipants"));
    QCOMPARE(box->buttons().size(), 1);
    QCOMPARE(box->standardButtons(), QMessageBox::Ok);
    QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
  });
  main_window::ShowMessageBox(form_.get(), text);
  // Without this the test would pass even if the queued checks had never got as far as finding a
  // box.
  QVERIFY(seen);
}

void Exe1FormTest::screenshotAfterAReport() {
  OpenShop();
  ClickRow(Control<ListBox>("UCList"), 1);
  // Lets the report area display the new report before the picture is taken.
  QCoreApplication::processEvents();
  const QString path = QStringLiteral(UCP_SCREENSHOT_PATH);
  QVERIFY2(form_->grab().save(path), qPrintable(path));
  qInfo("screenshot: %s", qPrintable(path));
}

int main(int argc, char* argv[]) {
  // The platform is read when QApplication is constructed, so it has to be set before that. A
  // value given in the environment wins, which allows a run on a real display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // The test of the message box expects this name as the box's title.
  QApplication::setApplicationName(QStringLiteral("ucparticipants"));
  Exe1FormTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "exe1_form_test.moc"
