// callers on a long chain of heirs, by qualified or plain name: the operation is found among the
// lists' written items, so no inherited list is joined, however long the chain.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "cli_test_support.h"
#include "model_tool/graph/model_graph.h"

namespace {

using cli_test::Request;
using cli_test::RunRequest;
using cli_test::TempDir;

// Classes C0 … C(n-1), each generalizing the one before and owning one operation.
std::string Chain(int classes) {
  std::string text =
      "<?xml version=\"1.0\"?>\n<uml:Model xmi:version=\"20131001\" "
      "xmlns:xmi=\"http://www.omg.org/spec/XMI/20131001\" "
      "xmlns:uml=\"http://www.eclipse.org/uml2/5.0.0/UML\" xmi:id=\"m\" name=\"M\">\n";
  for (int i = 0; i < classes; ++i) {
    const std::string n = std::to_string(i);
    text += "<packagedElement xmi:type=\"uml:Class\" xmi:id=\"c" + n + "\" name=\"C" + n + "\">";
    if (i > 0)
      text += "<generalization xmi:id=\"g" + n + "\" general=\"c" + std::to_string(i - 1) + "\"/>";
    text += "<ownedOperation xmi:id=\"o" + n + "\" name=\"op" + n + "\"/></packagedElement>\n";
  }
  return text + "</uml:Model>\n";
}

TEST(CallersScaling, AnOperationIsFoundWithoutJoiningInheritedLists) {
  TempDir dir("callers-chain");
  for (int classes : {1000, 4000})
    for (const char* name : {"M::C0::op0", "op0"}) {
      SCOPED_TRACE(std::to_string(classes) + " classes, " + name);
      const std::string path = dir / ("chain" + std::to_string(classes) + ".uml");
      std::ofstream(path) << Chain(classes);
      cli::CliRequest request = Request(cli::Command::Callers, path);
      request.operation = name;
      model_tool::ListItemsJoined() = 0;
      const cli_test::CliRun run = RunRequest(request);
      EXPECT_EQ(run.status, cli::kExitOk) << run.err;
      EXPECT_NE(run.out.find("op0"), std::string::npos) << run.out;
      EXPECT_EQ(model_tool::ListItemsJoined(), 0u);
    }
}

}  // namespace
