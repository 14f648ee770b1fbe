// Connecting to the tool, the opening line, closing, and what a failed open leaves behind.
#include <gtest/gtest.h>

#include "engine_test_support.h"
#include "report/report_error.h"

using enginetest::Lines;
using enginetest::Rig;

// The path reaches the tool as given, double slash included. The client is opened before the model
// but configured only after the model has opened, and the document's name is asked before its
// root.
TEST(OpenModelFile, CallsTheToolInOrderAndWritesTheOpeningLine) {
  Rig rig;
  rig.model.documentName = "ATM Banking";
  rig.model.SetRoot(rig.model.Add("Model", "m", "ATM"));
  rig.engine.OpenModelFile("dir//atm.cvm", rig.window);
  EXPECT_EQ(rig.model.log.calls,
            (std::vector<std::string>{
                "Launcher.GetApplication", "Application.OpenClient(name,desc,noop,0)",
                "Application.OpenModel(dir//atm.cvm)", "Client.Configure(1,desc,0)",
                "ModelDocument.Name", "ModelDocument.Root"}));
  // The line shows the document's name, "ATM Banking", and neither the root's name "ATM" nor the
  // path.
  EXPECT_EQ(rig.Text(), "\r\nOpening Model File: ATM Banking");
  EXPECT_TRUE(rig.engine.IsConnected());
}

TEST(OpenModelFile, AnEmptyModelNameKeepsTheTrailingBlank) {
  Rig rig;
  rig.model.documentName = "";
  rig.model.SetRoot(rig.model.Add("Model", "m", ""));
  rig.engine.OpenModelFile("x.cvm", rig.window);
  EXPECT_EQ(rig.Text(), "\r\nOpening Model File: ");
}

// Each line brings its own CR LF in front, so an empty line adds just that pair and two breaks
// stand in a row before "two".
TEST(AddReportLine, AppendsCarriageReturnLineFeedAndTheLine) {
  Rig rig;
  rig.model.SetRoot(rig.model.Add("Model", "m", "M"));
  rig.engine.OpenModelFile("x.cvm", rig.window);
  rig.engine.AddReportLine("");
  rig.engine.AddReportLine("two");
  EXPECT_EQ(rig.Text(), "\r\nOpening Model File: Fake model\r\n\r\ntwo");
}

TEST(CloseModelFile, BeforeAnyOpenCallsNothing) {
  Rig rig;
  rig.engine.CloseModelFile();
  EXPECT_TRUE(rig.model.log.calls.empty());
}

TEST(CloseModelFile, AfterOpenFinishesClosesAndShutsDown) {
  Rig rig;
  rig.model.SetRoot(rig.model.Add("Model", "m", "M"));
  rig.OpenAndList();
  // Clearing the log leaves only the calls of the close itself to compare.
  rig.model.log.calls.clear();
  rig.engine.CloseModelFile();
  EXPECT_EQ(rig.model.log.calls,
            (std::vector<std::string>{"Client.Finish", "Client.Close", "Application.Shutdown"}));
  EXPECT_FALSE(rig.engine.IsConnected());
}

TEST(OpenModelFile, AFailureInTheModelFileKeepsItsPlaceAsData) {
  Rig rig;
  rig.model.SetRoot(rig.model.Add("Model", "m", "M"));
  struct Case {
    model_access::FileLocation at;
    const char* what;
  };
  // A place in the opened file is put in words, and a zero column or line drops out of them. A
  // place in another file is written in front as file:line:column, here other.uml:3:7.
  const Case cases[] = {
      {{"bad.cvm", 3, 7}, "cannot open 'bad.cvm': line 3, column 7: an id written twice"},
      {{"bad.cvm", 3, 0}, "cannot open 'bad.cvm': line 3: an id written twice"},
      {{"bad.cvm", 0, 0}, "cannot open 'bad.cvm': an id written twice"},
      {{"other.uml", 3, 7}, "cannot open 'bad.cvm': other.uml:3:7: an id written twice"},
  };
  // One rig serves all four cases, so each failed open must leave the engine able to open again.
  for (const Case& c : cases) {
    rig.model.openError = model_access::ToolError(c.at, "an id written twice");
    try {
      rig.engine.OpenModelFile("bad.cvm", rig.window);
      ADD_FAILURE() << "no error for " << c.what;
    } catch (const report::ReportError& error) {
      EXPECT_STREQ(error.what(), c.what);
      EXPECT_EQ(error.Unlocated(), "cannot open 'bad.cvm': an id written twice");
      ASSERT_TRUE(error.Location().has_value());
      // The location carries the tool's raw numbers, zeros included, even where the message leaves
      // them out.
      EXPECT_EQ(error.Location()->file, c.at.file);
      EXPECT_EQ(error.Location()->line, c.at.line);
      EXPECT_EQ(error.Location()->column, c.at.column);
    }
  }
}

TEST(OpenModelFile, AFailedOpenClosesWhatItOpenedAndCanBeRetried) {
  Rig rig;
  rig.model.SetRoot(rig.model.Add("Model", "m", "M"));
  rig.model.openError = model_access::ToolError({"bad.cvm", 3, 7}, "an id written twice");
  try {
    rig.engine.OpenModelFile("bad.cvm", rig.window);
    FAIL() << "no error";
  } catch (const report::ReportError& error) {
    EXPECT_STREQ(error.what(), "cannot open 'bad.cvm': line 3, column 7: an id written twice");
  }
  EXPECT_FALSE(rig.engine.IsConnected());
  EXPECT_TRUE(rig.model.log.Contains("Client.Close"));
  EXPECT_TRUE(rig.model.log.Contains("Application.Shutdown"));
  // The open fails before the document's name is known, so no opening line is written.
  EXPECT_EQ(rig.Text(), "");
  rig.model.log.calls.clear();
  rig.engine.CloseModelFile();
  EXPECT_TRUE(rig.model.log.calls.empty()) << "not connected after a failed open";

  rig.model.openError.reset();
  rig.OpenAndList("good.cvm");
  EXPECT_EQ(rig.Text(), "\r\nOpening Model File: Fake model");
}

TEST(OpenModelFile, ARootThatIsNoModelIsRefusedWithTheOpeningLineKept) {
  Rig rig;
  // The metaclass text says "Model", yet the element is refused: the text alone does not make it
  // one. The name is asked before the root, which is why the opening line is already in the
  // window.
  auto bare = std::make_shared<fake::BareElement>("Model", "m");
  rig.model.AddLoose(bare);
  rig.model.SetRoot(bare);
  EXPECT_THROW(rig.engine.OpenModelFile("x.cvm", rig.window), report::ReportError);
  EXPECT_EQ(rig.Text(), "\r\nOpening Model File: Fake model");
  EXPECT_FALSE(rig.engine.IsConnected());
}
