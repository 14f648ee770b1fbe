// Loading model files from disk: a .cvm file is told by its content, and a path that names no
// readable file is refused with a message naming it.
#include "model_tool/formats/model_loader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "model_tool/formats/cvm/cvm_writer.h"
#include "model_tool/formats/load_error.h"

namespace {

namespace fs = std::filesystem;

class ModelLoaderFiles : public testing::Test {
 protected:
  void SetUp() override {
    // One directory per test and process: tests run in parallel, also from other build trees.
    dir_ = fs::temp_directory_path() /
           ("ucp-loader-" +
            std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
            std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Write(const std::string& name, const std::string& text) {
    const fs::path path = dir_ / name;
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
  }

  static std::string MessageOf(const std::string& path) {
    try {
      model_tool::LoadModelFile(path);
    } catch (const model_tool::LoadError& error) {
      return error.what();
    }
    return "loaded";
  }

  fs::path dir_;
};

TEST_F(ModelLoaderFiles, LoadsACvmFileWhateverItsName) {
  const std::string path = Write("model.xml",
                                 "\xEF\xBB\xBF<!-- a model -->\n<cvm version=\"1\"><element "
                                 "metaclass=\"Model\" name=\"M\"/></cvm>");
  const model_tool::ModelGraph graph = model_tool::LoadModelFile(path);
  EXPECT_EQ(graph.DocumentName(), "model");
  EXPECT_EQ(graph.Data(graph.Root()).name, "M");
}

TEST_F(ModelLoaderFiles, NamesTheFileAndPlaceOfAFault) {
  const std::string path = Write("broken.cvm", "<cvm version=\"1\">\n  <element/>\n</cvm>\n");
  EXPECT_EQ(MessageOf(path), path + ":2:3: <element> without metaclass");
}

TEST_F(ModelLoaderFiles, RefusesADirectoryAndAMissingFile) {
  EXPECT_EQ(MessageOf(dir_.string()), dir_.string() + ": not a regular file");
  const std::string missing = (dir_ / "missing.cvm").string();
  EXPECT_EQ(MessageOf(missing), missing + ": no such file");
}

// The loader tells a .cvm file by the start it reads first and reads the rest as it comes in;
// wherever the root's name falls against the end of that start, a file loads as its text does.
TEST_F(ModelLoaderFiles, LoadsAFileAsItsTextWhereverTheRootNameFalls) {
  constexpr std::size_t kStart = std::size_t{64} << 10;  // what the loader reads first
  const auto outcome = [](const auto& load) -> std::string {
    try {
      const model_tool::ModelGraph graph = load();
      return "loaded " + std::string(graph.Data(graph.Root()).name);
    } catch (const model_tool::LoadError& error) {
      return error.what();
    }
  };
  for (const std::string root :
       {"<cvm version=\"1\"><element metaclass=\"Model\" name=\"M\"/></cvm>",
        "<cvmx version=\"1\"/>"}) {
    for (std::size_t before = kStart - 8; before <= kStart; ++before) {
      const std::string text = "<!--" + std::string(before - 7, 'x') + "-->" + root;
      const std::string path = Write("start.cvm", text);
      EXPECT_EQ(outcome([&] { return model_tool::LoadModelFile(path); }),
                outcome([&] { return model_tool::LoadModelText(text, path); }))
          << root << " after " << before << " bytes";
    }
  }
}

// A large file is read in parts, side by side: each part lands where its bytes lie, from the
// file's start and from the end of the start read first, whatever the size.
TEST_F(ModelLoaderFiles, ReadsALargeFileByteForByte) {
  constexpr std::size_t kParts = std::size_t{16} << 20;  // from this size on, files come in parts
  for (const std::size_t size : {kParts + 12345, kParts + (std::size_t{64} << 10) + 4096}) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
      bytes[i] = static_cast<char>((i * 2654435761u) >> 13 ^ i >> 16);
    const std::string path = Write("bytes.bin", bytes);
    EXPECT_TRUE(model_tool::ReadModelFileBytes(path) == bytes) << size;
  }
  std::string text =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xmi:XMI xmi:version=\"2.1\" "
      "xmlns:xmi=\"http://schema.omg.org/spec/XMI/2.1\" "
      "xmlns:uml=\"http://schema.omg.org/spec/UML/2.1\">\n";
  for (std::size_t n = 0; text.size() < kParts + (std::size_t{128} << 10); ++n)
    text += "<uml:Package xmi:id=\"p" + std::to_string(n) + "\" name=\"P" + std::to_string(n) +
            "\"><packagedElement xmi:type=\"uml:UseCase\" xmi:id=\"u" + std::to_string(n) +
            "\" name=\"Case " + std::to_string(n) + "\"/></uml:Package>\n";
  text += "</xmi:XMI>\n";
  const std::string path = Write("large.xmi", text);
  EXPECT_TRUE(model_tool::WriteCvm(model_tool::LoadModelFile(path)) ==
              model_tool::WriteCvm(model_tool::LoadModelText(text, path)));
}

TEST_F(ModelLoaderFiles, RefusesAFileWithoutRootElement) {
  const std::string path = Write("empty.cvm", "  \n");
  EXPECT_EQ(MessageOf(path), path + ":2:1: no root element: this is not a model file");
}

}  // namespace
