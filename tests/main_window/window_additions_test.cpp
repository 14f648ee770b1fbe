// What Exe1Form offers beyond its fixed controls: the file-type choice, the status line and its
// details, the context menus with the analyses, whole names as tooltips, type-ahead in the
// directory list and the start on a given model. Driven through the real widgets over the
// recording fake tool, offscreen.
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QStyledItemDelegate>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTimer>
#include <QToolTip>
#include <QtTest>
#include <memory>

#include "fake_tool.h"
#include "main_window/directory_list.h"
#include "main_window/exe1_form.h"
#include "main_window/file_list.h"
#include "main_window/file_type_list.h"
#include "main_window/form_geometry.h"
#include "main_window/full_text_item.h"
#include "main_window/list_box.h"
#include "main_window/operation_lines.h"
#include "main_window/report_area.h"
#include "main_window/text_box.h"

using main_window::DirectoryList;
using main_window::Exe1Form;
using main_window::FileList;
using main_window::FileTypeList;
using main_window::ListBox;
using main_window::ReportArea;
using main_window::TextBox;

namespace {

// Ends in .cvm, so it is listed under the first file type, and begins with "the", so it sorts
// after a.cvm and takes row 1.
const QString kLongName = QStringLiteral(
    "the model whose name is far wider than the file list, so that only its tooltip shows it.cvm");

// Only the name matters for these tests, as the fake tool opens the model whatever the file says.
void WriteFile(const QString& path) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write("model\n");
}

QStringList Entries(const QListWidget* list) {
  QStringList texts;
  for (int row = 0; row < list->count(); ++row) texts.append(list->item(row)->text());
  return texts;
}

// The button is a parameter because some tests check that a right click does not pick the entry.
void ClickRow(QListWidget* list, int row, Qt::MouseButton button = Qt::LeftButton) {
  QListWidgetItem* entry = list->item(row);
  QVERIFY(entry != nullptr);
  QTest::mouseClick(list->viewport(), button, {}, list->visualItemRect(entry).center());
}

// Asks for the context menu at a point of a scroll area's viewport, as a right click does, and
// hands the menu that opens to pick, which must close it.
void UseContextMenu(QAbstractScrollArea* area, QPoint at, const std::function<void(QMenu*)>& pick) {
  bool opened = false;
  QTimer::singleShot(0, area, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QVERIFY(menu != nullptr);
    opened = true;
    pick(menu);
    // A pick that triggered an entry has already closed the menu; one that merely looked at it has
    // not, and sendEvent would wait for ever.
    if (menu->isVisible()) menu->close();
  });
  QContextMenuEvent event(QContextMenuEvent::Mouse, at, area->viewport()->mapToGlobal(at));
  QApplication::sendEvent(area->viewport(), &event);
  // Catches the case where no menu came up and sendEvent returned at once, before the queued
  // handler could run.
  QVERIFY(opened);
}

// Separators are left out, but disabled entries are included, so this shows what the menu contains
// and not what can be chosen.
QStringList Captions(const QMenu* menu) {
  QStringList captions;
  for (const QAction* action : menu->actions())
    if (!action->isSeparator()) captions.append(action->text());
  return captions;
}

// Picks the entry with that caption as a user does, by the keys.
void PickByKeys(QMenu* menu, const QString& caption) {
  // The list is copied, so the loop does not depend on the menu once Return has triggered an entry
  // and closed it.
  const QList<QAction*> actions = menu->actions();
  for (const QAction* action : actions) {
    // Down skips separators and disabled entries, so these must not cost a key press here. For the
    // third entry that can be chosen the loop sends three Downs and then Return.
    if (action->isSeparator() || !action->isEnabled()) continue;
    QTest::keyClick(menu, Qt::Key_Down);
    if (action->text() == caption) {
      QTest::keyClick(menu, Qt::Key_Return);
      return;
    }
  }
  // Reached when the caption is missing and also when its entry is disabled.
  QFAIL(qPrintable("no menu entry " + caption));
}

// The model "Shop": the class Customer with the operation pay(amount), and three use cases whose
// collaborations have Customer play a role; the first two send a message that calls pay.
void BuildShop(fake::FakeModel& model) {
  auto root = model.Add("Model", "m", "Shop");
  auto customer = model.Add("Class", "c", "Customer", root);
  // The operation's Id links the model together: the messages below call "op-pay", and the search
  // for callers must find its way back from it.
  model.AddOperation(customer, "op-pay", "pay", {{"amount", 1, "Money"}});
  root->ownedElements = {customer};
  int n = 0;
  for (const char* name : {"Place order", "Cancel order", "Track parcel"}) {
    const std::string id = "u" + std::to_string(++n);
    auto useCase = model.Add("UseCase", id, name, root);
    auto collaboration = model.Add("Collaboration", id + ".c", "c", useCase);
    auto role = model.Add("ClassifierRole", id + ".r", "buyer", collaboration);
    role->base = fake::FakeRef{1, "Customer", "c"};
    collaboration->roles = {role};
    // True for u1 and u2. Track parcel gets a collaboration with a role but no message, so it must
    // be missing wherever the callers of pay are listed.
    if (n < 3) {
      auto interaction = model.Add("Interaction", id + ".i", "i", collaboration);
      auto message = model.Add("Message", id + ".msg", "pay it", interaction);
      // The message reaches the operation through a call action that holds the operation's Id.
      message->action = model.AddCall(id + ".call", "op-pay");
      interaction->messages = {message};
      collaboration->interactions = {interaction};
    }
    useCase->behaviours = {collaboration};
    root->ownedElements.push_back(useCase);
  }
  model.SetRoot(root);
}

}  // namespace

// Every test starts from a fresh form, model and directory made in init. Dialogs and diagrams do
// not open: the hooks from MakeForm record them in shown_ and drawn_, and the tests compare those
// lists with what the widgets show.
class WindowAdditionsTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void addedControlsTakeTheirPlacesInTheFreeSpace();
  void theFileTypeChoiceSetsTheFileListsPattern_data();
  void theFileTypeChoiceSetsTheFileListsPattern();
  void aModelOfAnotherTypeOpensAsAModelFileDoes();
  void theStatusLineSaysWhatTheListingFound_data();
  void theStatusLineSaysWhatTheListingFound();
  void theStatusLinesDetailsListEveryNote();
  void aModelThatFailsToOpenLeavesTheStatusLineEmpty();
  void theUseCaseMenuShowsLooseEndsAndCopiesTheLabel();
  void theUseCaseMenuDrawsTheDiagramAsideFromTheReport();
  void aRightClickOnAUseCasePicksNothing();
  void theReportMenuOnAnOperationLineShowsItsCallers();
  void theReportMenuElsewhereHasNoCallersEntry();
  void entriesShowTheirWholeTextAsAPlainTooltip();
  void typingInTheDirectoryListMovesToTheNamedEntry();
  void startingOnAModelOpensItAsIfPicked();
  void startingOnAMissingModelShowsTheMessage();
  void operationLinesAreCountedAsTheReportAreaShowsLines();

 private:
  void MakeForm();
  template <class T>
  T* Control(const char* name) {
    T* control = form_->findChild<T*>(QString::fromLatin1(name));
    // Ends the run at once with the missing name, as the callers use the pointer without a check.
    if (control == nullptr) qFatal("no control %s", name);
    return control;
  }
  // The canonical path is needed because the form's paths come from the working directory, in
  // which symbolic links are already resolved.
  QString Root() const { return QFileInfo(tmp_->path()).canonicalFilePath(); }
  QString ModelsPath() const { return Root() + QStringLiteral("/models"); }
  std::string ShownReport() { return std::string(Control<ReportArea>("Text2")->Report().View()); }
  QString StatusText() { return Control<QLabel>("ModelStatus")->text(); }
  void OpenFirstModel();
  // The point of the report area's first line with that text, shown.
  QPoint ReportLine(const QString& text);

  QString startDir_;
  std::unique_ptr<QTemporaryDir> tmp_;
  std::unique_ptr<fake::FakeModel> model_;
  // Handed out by the readerNotes hook when the form asks, so a test can fill it after the form is
  // built as long as no model has been opened.
  main_window::ReaderNotes notes_;
  QStringList messages_;
  QList<QPair<QString, QString>> shown_;  // title and text of each dialog
  // The three values the form passes to its showDiagram hook.
  struct Drawing {
    QString title;
    QByteArray svg;
    QString suggestedName;
  };
  QList<Drawing> drawn_;  // each diagram shown
  // Declared last and so destroyed first, while the model, the notes and the lists its hooks refer
  // to still exist.
  std::unique_ptr<Exe1Form> form_;
};

// models/ holds a model file of each kind the window names, a text file, one with a long name
// and the directory sub/ with a UML model.
void WindowAdditionsTest::init() {
  startDir_ = QDir::currentPath();
  tmp_ = std::make_unique<QTemporaryDir>();
  QVERIFY(tmp_->isValid());
  const QDir root(Root());
  QVERIFY(root.mkpath(QStringLiteral("models/sub")));
  // Starts with the same letter as "sub", which the type-ahead test needs.
  QVERIFY(root.mkpath(QStringLiteral("models/sorted")));
  // M.UML differs from m.uml in case alone, to show whether the file patterns respect case.
  for (const char* name : {"a.cvm", "m.uml", "m.xmi", "m.xml", "m.zargo", "m.mdzip", "M.UML",
                           "notes.txt", "sub/inner.uml"})
    WriteFile(root.filePath(QStringLiteral("models/") + QString::fromLatin1(name)));
  WriteFile(root.filePath(QStringLiteral("models/") + kLongName));
  QVERIFY(QDir::setCurrent(ModelsPath()));
  model_ = std::make_unique<fake::FakeModel>();
  BuildShop(*model_);
  // The lists and notes belong to the one test object and would otherwise carry over from the
  // previous test.
  notes_ = {};
  messages_.clear();
  shown_.clear();
  drawn_.clear();
  MakeForm();
}

void WindowAdditionsTest::cleanup() {
  // The form goes before the files it shows, and the process leaves the temporary directory before
  // that is removed.
  form_.reset();
  QDir::setCurrent(startDir_);
  tmp_.reset();
}

void WindowAdditionsTest::MakeForm() {
  main_window::FormHooks hooks;
  hooks.showMessage = [this](const QString& text) { messages_.append(text); };
  hooks.endProgram = [] {};
  const QStringList drives{QStringLiteral("/"), Root()};
  hooks.listDrives = [drives] { return drives; };
  hooks.showText = [this](const QString& title, const QString& text) {
    shown_.append({title, text});
  };
  hooks.showDiagram = [this](const QString& title, const QByteArray& svg, const QString& name) {
    drawn_.append({title, svg, name});
  };
  // Captures this and not the notes, so each call returns the notes as they are at that time.
  hooks.readerNotes = [this] { return notes_; };
  form_ = std::make_unique<Exe1Form>(model_->Factory(), hooks);
  form_->show();
  QVERIFY(QTest::qWaitForWindowActive(form_.get()));
}

// With the file type chosen at the start, row 0 is a.cvm.
void WindowAdditionsTest::OpenFirstModel() {
  ClickRow(Control<FileList>("File1"), 0);
  QCOMPARE(Control<ListBox>("UCList")->count(), 3);
}

// Searches the displayed document for a line that matches in full, indentation included, and gives
// the first one found. The point is in viewport coordinates, ready for UseContextMenu.
QPoint WindowAdditionsTest::ReportLine(const QString& text) {
  auto* report = Control<ReportArea>("Text2");
  // Brings the display up to date now; otherwise a line just reported might not be in the document
  // yet.
  report->ShowReport();
  for (QTextBlock block = report->document()->begin(); block.isValid(); block = block.next()) {
    if (block.text() != text) continue;
    QTextCursor cursor(block);
    // Scrolls the line into view first, because the cursor rectangle taken afterwards depends on
    // the scroll position.
    report->setTextCursor(cursor);
    report->ensureCursorVisible();
    // The cursor stands at the very start of the line, so the point is moved a few pixels right to
    // fall on the text.
    return report->cursorRect(cursor).center() + QPoint(4, 0);
  }
  // qFatal does not return, so no value is needed here.
  qFatal("no report line %s", qPrintable(text));
}

void WindowAdditionsTest::addedControlsTakeTheirPlacesInTheFreeSpace() {
  QRect fixed;
  for (const main_window::ControlPlace& place : main_window::kControlPlaces)
    fixed |= main_window::PixelRect(place);
  // Each added control must sit where its table says, lie inside the window and overlap none of
  // the fixed controls.
  for (const main_window::ControlPlace& place : main_window::kAddedPlaces) {
    const QString name = QString::fromLatin1(place.name.data(), qsizetype(place.name.size()));
    const auto* control = Control<QWidget>(qPrintable(name));
    QCOMPARE(control->geometry(), main_window::PixelRect(place));
    QVERIFY2(form_->rect().contains(control->geometry()), qPrintable(name));
    for (const main_window::ControlPlace& other : main_window::kControlPlaces)
      QVERIFY2(!main_window::PixelRect(other).intersects(control->geometry()), qPrintable(name));
  }
  QCOMPARE(Control<QLabel>("FileTypeLabel")->text(), QStringLiteral("Files of &Type"));
  // The ampersand in the caption makes T the shortcut letter, and the buddy is the control that
  // gets the focus when it is pressed.
  QCOMPARE(Control<QLabel>("FileTypeLabel")->buddy(), Control<QWidget>("FileType"));
  QCOMPARE(Control<QLabel>("ModelStatus")->textFormat(), Qt::PlainText);
  // Before a model is opened there is nothing to say.
  QCOMPARE(StatusText(), QString());
}

void WindowAdditionsTest::theFileTypeChoiceSetsTheFileListsPattern_data() {
  // The number of Down presses from the entry chosen at the start, so 0 tests the default without
  // touching the list.
  QTest::addColumn<int>("downKeys");
  QTest::addColumn<QString>("caption");
  QTest::addColumn<QStringList>("files");
  QTest::newRow("model files, chosen at start")
      << 0 << "Model files (*.cvm)" << QStringList{"a.cvm", kLongName};
  // M.UML is missing here although it appears under all files: the patterns distinguish upper and
  // lower case.
  QTest::newRow("UML models") << 1 << "UML models (*.uml *.xmi *.xml *.zargo *.mdzip)"
                              << QStringList{"m.mdzip", "m.uml", "m.xmi", "m.xml", "m.zargo"};
  // Capitals sort before small letters, so M.UML stands first. The directories sub and sorted are
  // not files and stay out under this pattern too.
  QTest::newRow("all files") << 2 << "All files (*)"
                             << QStringList{"M.UML", "a.cvm",   "m.mdzip",   "m.uml",  "m.xmi",
                                            "m.xml", "m.zargo", "notes.txt", kLongName};
}

void WindowAdditionsTest::theFileTypeChoiceSetsTheFileListsPattern() {
  QFETCH(int, downKeys);
  QFETCH(QString, caption);
  QFETCH(QStringList, files);
  auto* types = Control<FileTypeList>("FileType");
  QCOMPARE(types->count(), 3);
  types->setFocus();
  // Moving to an entry is enough to apply it; no Return follows.
  for (int key = 0; key < downKeys; ++key) QTest::keyClick(types, Qt::Key_Down);
  QCOMPARE(types->currentText(), caption);
  QCOMPARE(Entries(Control<FileList>("File1")), files);
  QVERIFY(messages_.isEmpty());
  QVERIFY(model_->log.calls.empty());
}

void WindowAdditionsTest::aModelOfAnotherTypeOpensAsAModelFileDoes() {
  auto* types = Control<FileTypeList>("FileType");
  types->setFocus();
  QTest::keyClick(types, Qt::Key_Down);
  auto* files = Control<FileList>("File1");
  // The row is looked up by name, so the test does not depend on how the other UML files sort.
  ClickRow(files, Entries(files).indexOf("m.uml"));
  QCOMPARE(Control<TextBox>("Text1")->Text(), ModelsPath() + "/m.uml");
  QVERIFY(model_->log.Contains("Application.OpenModel(" + ModelsPath().toStdString() + "/m.uml)"));
  QCOMPARE(Control<ListBox>("UCList")->count(), 3);
  // The choice of file type is disabled together with the three lists once a model is open.
  for (const char* name : {"Drive1", "Dir1", "File1", "FileType"})
    QVERIFY2(!Control<QWidget>(name)->isEnabled(), name);
}

void WindowAdditionsTest::theStatusLineSaysWhatTheListingFound_data() {
  // A keyword that the test body turns into a change of the model or the notes; the empty one
  // changes nothing.
  QTest::addColumn<QString>("change");
  QTest::addColumn<QString>("status");
  // Added to the line only when there are details to show, so the first row, with nothing noted,
  // goes without it.
  const QString hint = QStringLiteral(" \u2014 click or press Ctrl+N for details");
  QTest::newRow("nothing noted") << ""
                                 << "3 use cases listed";
  QTest::newRow("reader's notes") << "notes"
                                  << "3 use cases listed; reader: 2 hrefs not followed" + hint;
  QTest::newRow("a label shared") << "twin"
                                  << "3 use cases listed; 1 left out (labels shared)" + hint;
  QTest::newRow("no use case") << "no use cases"
                               << "no use case found" + hint;
  QTest::newRow("no behaviour") << "no behaviours"
                                << "3 use cases, none owns a behaviour" + hint;
}

void WindowAdditionsTest::theStatusLineSaysWhatTheListingFound() {
  QFETCH(QString, change);
  QFETCH(QString, status);
  auto root = std::dynamic_pointer_cast<fake::FakeElement>(model_->Root());
  // The changes are made before the click, because the model is read when it is opened.
  if (change == "notes") notes_.summary = "2 hrefs not followed";
  if (change == "twin")
    root->ownedElements.push_back(model_->Add("UseCase", "u9", "Place order", root));
  // Keeps the class Customer, the first element, and drops the three use cases.
  if (change == "no use cases") root->ownedElements.resize(1);
  if (change == "no behaviours")
    for (const std::string id : {"u1", "u2", "u3"})
      std::dynamic_pointer_cast<fake::FakeElement>(model_->FindById(id))->behaviours.clear();
  ClickRow(Control<FileList>("File1"), 0);
  QCOMPARE(StatusText(), status);
}

void WindowAdditionsTest::theStatusLinesDetailsListEveryNote() {
  // A summary and its separate lines come from the reader; the duplicate label added below comes
  // from the listing. The details must bring both together.
  notes_.summary = "1 reference unresolved, 1 href not followed";
  notes_.lines = {"reference unresolved: x1: the type 'T' is not in the model",
                  "href not followed: : 'other.uml#id' names a file that is not read"};
  auto root = std::dynamic_pointer_cast<fake::FakeElement>(model_->Root());
  root->ownedElements.push_back(model_->Add("UseCase", "u9", "Place order", root));
  ClickRow(Control<FileList>("File1"), 0);
  // The order is fixed: the count, the reader's summary as a warning, its lines as notes, and then
  // the use case left out.
  const QString details = QStringLiteral(
      "3 use cases listed\n"
      "warning: 1 reference unresolved, 1 href not followed\n"
      "note: reference unresolved: x1: the type 'T' is not in the model\n"
      "note: href not followed: : 'other.uml#id' names a file that is not read\n"
      "warning: use case 'Place order (Shop::Place order)' (Id 'u9') is left out of the list: "
      "the use case with Id 'u1' has the same label\n");
  // A click and Ctrl+N are two ways to the same dialog, so the second must give the same text
  // again.
  QTest::mouseClick(Control<QLabel>("ModelStatus"), Qt::LeftButton);
  QCOMPARE(shown_.size(), 1);
  QCOMPARE(shown_[0].first, QStringLiteral("What the listing found"));
  QCOMPARE(shown_[0].second, details);
  QTest::keyClick(form_.get(), Qt::Key_N, Qt::ControlModifier);
  QCOMPARE(shown_.size(), 2);
  QCOMPARE(shown_[1].second, details);
  // The notes go to the status line and its dialog and leave no trace in the report.
  QCOMPARE(ShownReport(), "\r\nOpening Model File: Fake model");
}

void WindowAdditionsTest::aModelThatFailsToOpenLeavesTheStatusLineEmpty() {
  model_->openError = model_access::ToolError("cannot read 'a.cvm': line 1: not a model");
  ClickRow(Control<FileList>("File1"), 0);
  QCOMPARE(messages_.size(), 1);
  QCOMPARE(StatusText(), QString());
  // With an empty status line the shortcut must not open an empty dialog.
  QTest::keyClick(form_.get(), Qt::Key_N, Qt::ControlModifier);
  QVERIFY(shown_.isEmpty());
  QVERIFY(Control<QWidget>("FileType")->isEnabled());
}

void WindowAdditionsTest::theUseCaseMenuShowsLooseEndsAndCopiesTheLabel() {
  OpenFirstModel();
  auto* useCases = Control<ListBox>("UCList");
  const std::string before = ShownReport();
  // Row 1 has not been picked: the menu works on the entry under the pointer and not on the
  // selected one.
  const QPoint second = useCases->visualItemRect(useCases->item(1)).center();
  UseContextMenu(useCases, second, [](QMenu* menu) {
    QCOMPARE(Captions(menu), (QStringList{"Loose ends...", "Copy label", "Diagram..."}));
    PickByKeys(menu, "Loose ends...");
  });
  QCOMPARE(shown_.size(), 1);
  QCOMPARE(shown_[0].first, QStringLiteral("Loose ends of Cancel order (Shop::Cancel order)"));
  QVERIFY2(shown_[0].second.startsWith("Loose ends of 'Fake model'\n"),
           qPrintable(shown_[0].second));
  QVERIFY2(shown_[0].second.contains("Use case 'Cancel order (Shop::Cancel order)' (Id 'u2'):"),
           qPrintable(shown_[0].second));
  // The loose ends are limited to the use case the menu was opened on.
  QVERIFY(!shown_[0].second.contains("Place order"));

  // Emptied first, so that text from an earlier copy cannot satisfy the check.
  QApplication::clipboard()->clear();
  UseContextMenu(useCases, second, [](QMenu* menu) { PickByKeys(menu, "Copy label"); });
  QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("Cancel order (Shop::Cancel order)"));
  QCOMPARE(ShownReport(), before);
  // No row counts as picked, so neither use of the menu selected the entry.
  QCOMPARE(useCases->ListIndex(), -1);
}

// The diagram is drawn from the same report, taken aside: the report area is left as it was, and
// the next pick still reports there.
void WindowAdditionsTest::theUseCaseMenuDrawsTheDiagramAsideFromTheReport() {
  OpenFirstModel();
  auto* useCases = Control<ListBox>("UCList");
  const std::string before = ShownReport();
  const QPoint first = useCases->visualItemRect(useCases->item(0)).center();
  UseContextMenu(useCases, first, [](QMenu* menu) { PickByKeys(menu, "Diagram..."); });
  QCOMPARE(drawn_.size(), 1);
  QCOMPARE(drawn_[0].title, QStringLiteral("Diagram of Place order (Shop::Place order)"));
  // The suggested file name comes from the plain name, while the title uses the whole label.
  QCOMPARE(drawn_[0].suggestedName, QStringLiteral("Place order.svg"));
  // Looks for the participant and the called operation rather than comparing the drawing, so its
  // layout may change freely.
  for (const char* text : {"<svg", "Customer", "pay"}) QVERIFY2(drawn_[0].svg.contains(text), text);
  QVERIFY(messages_.isEmpty());
  QCOMPARE(ShownReport(), before);

  ClickRow(useCases, 0);
  QVERIFY(ShownReport().find("Selected Use Case: Shop::Place order") != std::string::npos);
}

void WindowAdditionsTest::aRightClickOnAUseCasePicksNothing() {
  // On the file list a right click must neither fill the path box nor reach the tool.
  ClickRow(Control<FileList>("File1"), 0, Qt::RightButton);
  QCOMPARE(Control<TextBox>("Text1")->Text(), QString());
  QVERIFY(model_->log.calls.empty());
  OpenFirstModel();
  auto* useCases = Control<ListBox>("UCList");
  ClickRow(useCases, 0);
  const std::string reported = ShownReport();
  // Row 0 is selected at this point, and both the selection and the report must survive a right
  // click on another row.
  ClickRow(useCases, 2, Qt::RightButton);
  QCOMPARE(ShownReport(), reported);
  QCOMPARE(useCases->ListIndex(), 0);
}

void WindowAdditionsTest::theReportMenuOnAnOperationLineShowsItsCallers() {
  OpenFirstModel();
  // Place order and Track parcel are reported, Cancel order is not. It must still appear among the
  // callers below, which shows that they are sought in the model and not in the displayed text.
  ClickRow(Control<ListBox>("UCList"), 2);
  ClickRow(Control<ListBox>("UCList"), 0);
  const std::string before = ShownReport();
  auto* report = Control<ReportArea>("Text2");
  UseContextMenu(report, ReportLine("    Operation: pay"), [](QMenu* menu) {
    QCOMPARE(Captions(menu).value(0), QStringLiteral("Callers..."));
    QVERIFY(Captions(menu).size() > 1);  // the usual entries follow
    PickByKeys(menu, "Callers...");
  });
  QCOMPARE(shown_.size(), 1);
  QCOMPARE(shown_[0].first, QStringLiteral("Callers of Shop::Customer::pay"));
  const QString& text = shown_[0].second;
  QVERIFY2(text.startsWith("Callers of "), qPrintable(text));
  QVERIFY2(text.contains("Use case 'Place order (Shop::Place order)' (Id 'u1'):"),
           qPrintable(text));
  QVERIFY2(text.contains("Use case 'Cancel order (Shop::Cancel order)' (Id 'u2'):"),
           qPrintable(text));
  // Customer plays a role in Track parcel too, but that use case sends no message, and taking part
  // is not calling.
  QVERIFY2(!text.contains("Track parcel"), qPrintable(text));
  QCOMPARE(ShownReport(), before);
}

void WindowAdditionsTest::theReportMenuElsewhereHasNoCallersEntry() {
  OpenFirstModel();
  ClickRow(Control<ListBox>("UCList"), 0);
  // One line names a class and the other a parameter of pay, so even a line belonging to an
  // operation gets no entry unless it is the operation's own.
  for (const QString line : {"Customer (Class)", "        Parameter: amount Type: Money"}) {
    UseContextMenu(Control<ReportArea>("Text2"), ReportLine(line), [](QMenu* menu) {
      QVERIFY(!Captions(menu).contains("Callers..."));
      // The usual entries of the text area must still be offered.
      QVERIFY(!Captions(menu).isEmpty());
    });
  }
  QVERIFY(shown_.isEmpty());
}

void WindowAdditionsTest::entriesShowTheirWholeTextAsAPlainTooltip() {
  auto* files = Control<FileList>("File1");
  const QListWidgetItem* longEntry = files->item(1);
  QCOMPARE(longEntry->text(), kLongName);
  // Makes sure that the name really does not fit; otherwise the tooltip would prove nothing.
  QVERIFY(files->viewport()->width() < files->fontMetrics().horizontalAdvance(kLongName));
  QCOMPARE(longEntry->toolTip(), main_window::PlainToolTip(kLongName));

  auto root = std::dynamic_pointer_cast<fake::FakeElement>(model_->Root());
  // Added before the model is opened, as the fourth use case, so it ends up in row 3 of the list.
  root->ownedElements.push_back(model_->Add("UseCase", "u4", "<b>Pay</b> & go", root));
  ClickRow(files, 0);
  auto* useCases = Control<ListBox>("UCList");
  const QListWidgetItem* marked = useCases->item(3);
  QCOMPARE(marked->text(), QStringLiteral("<b>Pay</b> & go (Shop::<b>Pay</b> & go)"));
  // A tooltip that looks like markup would be rendered as such. The text is therefore escaped
  // inside a paragraph of its own that keeps the spacing and does not wrap.
  QCOMPARE(marked->toolTip(),
           QStringLiteral("<p style='white-space:pre'>&lt;b&gt;Pay&lt;/b&gt; "
                          "&amp; go (Shop::&lt;b&gt;Pay&lt;/b&gt; &amp; go)</p>"));

  // Shown by the view when the pointer rests on the entry.
  const QPoint at = useCases->visualItemRect(marked).center();
  QHelpEvent help(QEvent::ToolTip, at, useCases->viewport()->mapToGlobal(at));
  // Asks for the tooltip directly instead of resting a pointer on the entry and waiting.
  QApplication::sendEvent(useCases->viewport(), &help);
  QTRY_VERIFY(QToolTip::isVisible());
  QCOMPARE(QToolTip::text(), marked->toolTip());
  // Tooltips are shared by the whole application, so this one is taken down before the next test.
  QToolTip::hideText();
}

void WindowAdditionsTest::typingInTheDirectoryListMovesToTheNamedEntry() {
  auto* dirs = Control<DirectoryList>("Dir1");
  // The names come without leading spaces; type-ahead compares from the first character and would
  // miss an indented text.
  QCOMPARE(Entries(dirs), (QStringList{Root(), "models", "sorted", "sub"}));
  // The indentation is drawn: an entry is wider than its name by its depth.
  QStyleOptionViewItem option;
  option.initFrom(dirs);
  const QStyledItemDelegate plain;
  // The extra width that the list's own delegate asks for over a plain one in the same font, which
  // is the drawn indentation alone.
  const auto indent = [&](int row) {
    const QModelIndex index = dirs->model()->index(row, 0);
    return dirs->itemDelegate()->sizeHint(option, index).width() -
           plain.sizeHint(option, index).width();
  };
  QCOMPARE(indent(0), 0);
  QVERIFY(indent(1) > 0);
  // The drive is at depth 0, "models" at 1, "sorted" and "sub" at 2. If one step were 12 pixels,
  // the rows would be indented by 0, 12, 24 and 24.
  QCOMPARE(indent(2), 2 * indent(1));
  QCOMPARE(indent(3), 2 * indent(1));
  dirs->setFocus();
  // After "s" alone "sorted" in row 2 would do as well. Reaching row 3 shows that the letters
  // typed are taken together as one prefix.
  QTest::keyClicks(dirs, "su");
  QCOMPARE(dirs->currentRow(), 3);
  QTest::keyClick(dirs, Qt::Key_Return);
  QCOMPARE(dirs->Path(), ModelsPath() + "/sub");
  QCOMPARE(Control<FileList>("File1")->Path(), ModelsPath() + "/sub");
}

void WindowAdditionsTest::startingOnAModelOpensItAsIfPicked() {
  // A relative path, which is taken from the working directory, here models/.
  form_->OpenAtStart(QStringLiteral("sub/inner.uml"));
  QCOMPARE(Control<DirectoryList>("Dir1")->Path(), ModelsPath() + "/sub");
  // The default pattern would hide inner.uml, so the form switches to the type that lists it
  // before picking the file.
  QCOMPARE(Control<FileTypeList>("FileType")->currentIndex(), 1);
  auto* files = Control<FileList>("File1");
  QCOMPARE(Entries(files), QStringList{"inner.uml"});
  QCOMPARE(files->FileName(), QStringLiteral("inner.uml"));
  QCOMPARE(Control<TextBox>("Text1")->Text(), ModelsPath() + "/sub/inner.uml");
  QCOMPARE(Control<ListBox>("UCList")->count(), 3);
  QCOMPARE(StatusText(), QStringLiteral("3 use cases listed"));
  QVERIFY(messages_.isEmpty());
}

void WindowAdditionsTest::startingOnAMissingModelShowsTheMessage() {
  form_->OpenAtStart(ModelsPath() + "/gone.cvm");
  // The same message as for a listed file that has vanished, and the tool is not asked.
  QCOMPARE(messages_, QStringList{"Select an existing *.cvm file"});
  QVERIFY(model_->log.calls.empty());
  QVERIFY(Control<QWidget>("File1")->isEnabled());
}

// Checks that line numbers counted from the raw report agree with those of the displayed document,
// since the callers menu starts from a displayed line.
void WindowAdditionsTest::operationLinesAreCountedAsTheReportAreaShowsLines() {
  main_window::OperationLines lines;
  report::ReportText text("\r\nOpening Model File: two\nlines\r\n\r\nSelected Use Case: a\rb");
  text = text.Append("\r\n    Operation: one");
  // Called right after the operation's line was appended, so the Id belongs to the last line of
  // the text given.
  lines.Listed(text, "op-1");
  text = text.Append("\r\n        Parameter: x Type: y\r\n    Operation: two");
  lines.Listed(text, "op-2");
  const QString shown =
      main_window::ToDocumentLines(QString::fromStdString(std::string(text.View())));
  const QStringList shownLines = shown.split(QLatin1Char('\n'));
  QCOMPARE(shownLines.indexOf("    Operation: one"), 6);
  QCOMPARE(shownLines.indexOf("    Operation: two"), 8);
  QCOMPARE(*lines.At(6), std::string("op-1"));
  QCOMPARE(*lines.At(8), std::string("op-2"));
  // A line that is not an operation gives null, which is how a caller can tell the two apart.
  QVERIFY(lines.At(7) == nullptr);

  // A report that does not extend the one heard starts the count again.
  lines.Listed(report::ReportText("\r\n    Operation: three"), "op-3");
  QVERIFY(lines.At(6) == nullptr);
  QCOMPARE(*lines.At(1), std::string("op-3"));
}

int main(int argc, char* argv[]) {
  // Must precede QApplication, which picks its platform on construction; a value already set in
  // the environment is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("ucparticipants"));
  WindowAdditionsTest test;
  // qExec returns the number of failed tests, so the process exits with 0 only if all of them
  // passed.
  return QTest::qExec(&test, argc, argv);
}

#include "window_additions_test.moc"
