// The stand-in tool's session objects keep honest state: a shut application closes what it
// opened, and closed objects refuse further calls.
#include "model_tool/server/tool_session.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "model_access/model_access.h"
#include "model_tool/stand_in_tool.h"

namespace {

namespace fs = std::filesystem;
using model_access::As;
using model_access::ToolError;

class ToolSession : public testing::Test {
 protected:
  void SetUp() override {
    // One file per test and process: tests run in parallel, also from other build trees.
    path_ = (fs::temp_directory_path() /
             ("ucp-session-" +
              std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
              std::to_string(getpid()) + ".cvm"))
                .string();
    std::ofstream(path_)
        << "<cvm version=\"1\" name=\"S\"><element metaclass=\"Model\" id=\"m\">"
           "<ownedElements><element metaclass=\"UseCase\" id=\"u\"/></ownedElements>"
           "</element></cvm>";
    launcher_ = model_tool::StandInLauncherFactory()();
    application_ = As<model_access::Application>(launcher_->GetApplication());
  }
  void TearDown() override { fs::remove(path_); }

  std::string path_;
  std::shared_ptr<model_access::Launcher> launcher_;
  std::shared_ptr<model_access::Application> application_;
};

TEST_F(ToolSession, ShutdownClosesModelsClientsAndItself) {
  const auto model = As<model_access::ModelDocument>(application_->OpenModel(path_));
  const auto client = As<model_access::Client>(application_->OpenClient("n", "d", "noop", 0));
  const auto root = As<model_access::Package>(model->Root());
  const model_access::ListPtr owned = root->OwnedElements();
  EXPECT_EQ(model->Name(), "S");
  client->Configure(1, "desc", 0);

  application_->Shutdown();
  EXPECT_THROW(model->Name(), ToolError);
  EXPECT_THROW(model->FindElementById("u"), ToolError);
  EXPECT_THROW(root->Packages(), ToolError);
  EXPECT_THROW(owned->Item(1), ToolError);
  EXPECT_THROW(client->Configure(1, "desc", 0), ToolError);
  EXPECT_THROW(application_->OpenModel(path_), ToolError);
  EXPECT_THROW(application_->Shutdown(), ToolError);
}

// Element objects are reused once their handles are gone, and the model lives as long as any
// handle into it; under the address sanitizer a model kept too long shows as a leak, one let go
// too early as a use after free.
TEST_F(ToolSession, HandlesKeepTheModelAndTheirElementAfterEverythingElseIsGone) {
  auto model = As<model_access::ModelDocument>(application_->OpenModel(path_));
  std::shared_ptr<model_access::Element> root = As<model_access::Element>(model->Root());
  const model_access::ListPtr owned = As<model_access::Package>(root)->OwnedElements();
  const auto useCase = As<model_access::Element>(model->FindElementById("u"));
  for (int i = 0; i < 1000; ++i) EXPECT_EQ(As<model_access::Element>(owned->Item(1))->Id(), "u");
  EXPECT_EQ(root->Id(), "m");
  EXPECT_EQ(useCase->Id(), "u");
  const std::string qualifiedName = useCase->QualifiedName(true);

  model.reset();
  application_.reset();
  launcher_.reset();
  EXPECT_EQ(root->Metaclass()->Name(), "Model");
  root.reset();
  // Only a list and an element handle are left; the list still hands out elements.
  EXPECT_EQ(As<model_access::Element>(owned->Item(1))->Name(), useCase->Name());
  EXPECT_EQ(useCase->QualifiedName(true), qualifiedName);
}

TEST_F(ToolSession, AClosedClientRefusesCalls) {
  const auto client = As<model_access::Client>(application_->OpenClient("n", "d", "noop", 0));
  client->Finish();
  client->Close();
  EXPECT_THROW(client->Configure(1, "desc", 0), ToolError);
  EXPECT_THROW(client->Finish(), ToolError);
  EXPECT_THROW(client->Close(), ToolError);
  // The application goes on serving.
  EXPECT_NO_THROW(application_->OpenModel(path_));
}

TEST_F(ToolSession, OpenModelReportsTheFileAndPlace) {
  std::ofstream(path_, std::ios::trunc) << "<cvm version=\"7\"/>";
  try {
    application_->OpenModel(path_);
    FAIL() << "opened";
  } catch (const ToolError& error) {
    EXPECT_EQ(std::string(error.what()),
              path_ + ":1:6: version '7' is not supported (this tool reads version 1)");
  }
}

}  // namespace
