// Hostile model files: each one gives a clear error naming the file, or a correct report, and
// never a crash or a hang. Files are made in a temporary directory per test.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "engine_outcome.h"
#include "model_tool/formats/model_loader.h"

namespace {

namespace fs = std::filesystem;
using robustness::EngineOutcome;
using robustness::RunEngine;

void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string Repeat(const std::string& text, std::size_t times) {
  std::string out;
  out.reserve(text.size() * times);
  for (std::size_t i = 0; i < times; ++i) out += text;
  return out;
}

// Nine levels of ten: expanded, the last entity would be a thousand million "lol"s.
std::string BillionLaughs(const std::string& root) {
  std::string dtd = "<?xml version=\"1.0\"?>\n<!DOCTYPE " + root + " [\n <!ENTITY lol \"lol\">\n";
  for (int level = 1; level <= 9; ++level) {
    const std::string previous = level == 1 ? "&lol;" : "&lol" + std::to_string(level - 1) + ";";
    dtd += " <!ENTITY lol" + std::to_string(level) + " \"" + Repeat(previous, 10) + "\">\n";
  }
  return dtd + "]>\n";
}

const std::string kXxe =
    "<?xml version=\"1.0\"?>\n<!DOCTYPE %s [<!ENTITY xxe SYSTEM \"file:///etc/passwd\">]>\n";

std::string WithRoot(std::string text, const std::string& root) {
  text.replace(text.find("%s"), 2, root);
  return text;
}

std::string Uml1(const std::string& modelName, const std::string& content) {
  return "<XMI xmi.version=\"1.2\" xmlns:UML=\"org.omg.xmi.namespace.UML\"><XMI.content>"
         "<UML:Model xmi.id=\"m\" name=\"" +
         modelName + "\"><UML:Namespace.ownedElement>" + content +
         "</UML:Namespace.ownedElement></UML:Model></XMI.content></XMI>\n";
}

// A chain of depth nested packages, the innermost holding one use case.
std::string NestedPackages(std::size_t depth) {
  return "<cvm version=\"1\">" +
         Repeat("<element metaclass=\"Package\" name=\"p\"><packages>", depth) +
         "<element metaclass=\"Package\" name=\"p\"><ownedElements>"
         "<element metaclass=\"UseCase\" name=\"deep\"/></ownedElements></element>" +
         Repeat("</packages></element>", depth) + "</cvm>";
}

std::string QualifiedDeep(std::size_t depth) { return Repeat("p::", depth + 1) + "deep"; }

const std::string kCycles =
    "<cvm version=\"1\"><element metaclass=\"Model\" id=\"m\" name=\"M\">"
    "<packages><ref id=\"m\"/><ref id=\"s\"/></packages><ownedElements>"
    "<element metaclass=\"Subsystem\" id=\"s\" name=\"S\"><packages><ref id=\"m\"/></packages>"
    "<ownedElements><ref id=\"s\"/><element metaclass=\"UseCase\" id=\"u\" name=\"U\"/><ref "
    "id=\"u\"/>"
    "</ownedElements></element></ownedElements></element></cvm>";

const std::string kSelfReferences =
    "<cvm version=\"1\"><element metaclass=\"Model\" id=\"m\" name=\"M\"><ownedElements>"
    "<element metaclass=\"UseCase\" id=\"u\" name=\"U\"><behaviours><ref id=\"u\"/>"
    "<element metaclass=\"Activity\" id=\"a\"><lanes><element metaclass=\"Lane\" id=\"l\">"
    "<subject kind=\"1\" target=\"l\">itself</subject></element></lanes>"
    "<nodes><element metaclass=\"Node\"><steps><element metaclass=\"Step\" id=\"st\">"
    "<action><ref id=\"st\"/></action></element></steps></element></nodes></element>"
    "</behaviours></element></ownedElements></element></cvm>";

const std::string kDangling =
    "<cvm version=\"1\" name=\"Dangling\"><element metaclass=\"Model\" name=\"M\"><ownedElements>"
    "<element metaclass=\"UseCase\" id=\"u\" name=\"U\"><behaviours>"
    "<element metaclass=\"Collaboration\"><roles><element metaclass=\"Role\">"
    "<base kind=\"1\" target=\"missing\">gone</base></element></roles></element>"
    "</behaviours></element></ownedElements></element></cvm>";

std::string MillionSiblings() {
  std::string text = "<cvm version=\"1\"><element metaclass=\"Model\" name=\"M\"><ownedElements>";
  for (int i = 0; i < 1000000; ++i)
    text += "<element metaclass=\"UseCase\" name=\"u" + std::to_string(i) + "\"/>";
  return text + "</ownedElements></element></cvm>";
}

void PutLe(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xff);
}

// A zip archive of a few megabytes whose one member, an XMI document, inflates to 600 MB while
// its headers declare 1000 bytes.
std::string LyingZipBomb() {
  const std::string head = "<XMI xmi.version=\"1.2\"><XMI.content><UML:Model name=\"";
  const std::string chunk(1 << 20, 'a');
  z_stream z{};
  EXPECT_EQ(deflateInit2(&z, 1, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY), Z_OK);
  std::string deflated;
  uLong crc = crc32(0, nullptr, 0);
  auto feed = [&](const std::string& bytes, int flush) {
    crc = crc32(crc, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size()));
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    z.avail_in = static_cast<uInt>(bytes.size());
    char out[1 << 16];
    do {
      z.next_out = reinterpret_cast<Bytef*>(out);
      z.avail_out = sizeof out;
      deflate(&z, flush);
      deflated.append(out, sizeof out - z.avail_out);
    } while (z.avail_out == 0);
  };
  feed(head, Z_NO_FLUSH);
  for (int i = 0; i < 600; ++i) feed(chunk, Z_NO_FLUSH);
  feed("\"/></XMI.content></XMI>", Z_FINISH);
  deflateEnd(&z);

  const std::string name = "m.xmi";
  const std::uint32_t declared = 1000;
  auto common = [&](std::string& out) {  // version needed .. extra field length
    PutLe(out, 20, 2), PutLe(out, 0, 2), PutLe(out, 8, 2), PutLe(out, 0, 2), PutLe(out, 0x21, 2);
    PutLe(out, static_cast<std::uint32_t>(crc), 4),
        PutLe(out, static_cast<std::uint32_t>(deflated.size()), 4);
    PutLe(out, declared, 4), PutLe(out, static_cast<std::uint32_t>(name.size()), 2),
        PutLe(out, 0, 2);
  };
  std::string zip;
  PutLe(zip, 0x04034b50, 4), common(zip), zip += name, zip += deflated;
  const std::uint32_t directoryAt = static_cast<std::uint32_t>(zip.size());
  PutLe(zip, 0x02014b50, 4), PutLe(zip, 20, 2), common(zip);
  PutLe(zip, 0, 2), PutLe(zip, 0, 2), PutLe(zip, 0, 2), PutLe(zip, 0, 4), PutLe(zip, 0, 4),
      zip += name;
  const std::uint32_t directorySize = static_cast<std::uint32_t>(zip.size()) - directoryAt;
  PutLe(zip, 0x06054b50, 4), PutLe(zip, 0, 2), PutLe(zip, 0, 2), PutLe(zip, 1, 2), PutLe(zip, 1, 2);
  PutLe(zip, directorySize, 4), PutLe(zip, directoryAt, 4), PutLe(zip, 0, 2);
  return zip;
}

struct HostileCase {
  const char* name;
  // Makes the file in dir and returns its path.
  std::function<fs::path(const fs::path& dir)> make;
  // The expected error after "cannot open 'PATH': "; empty when a report is expected.
  std::string error{};
  std::vector<std::string> labels{};  // when a report is expected
  std::vector<int> reportAt{};        // list positions to report
  std::string reportExcerpt{};        // a text the report must hold
  std::string reportError{};          // the expected error of a report, if any
};

// A file of the given name whose bytes are made only when the case runs.
std::function<fs::path(const fs::path&)> File(const char* name,
                                              std::function<std::string()> bytes) {
  return [name, bytes = std::move(bytes)](const fs::path& dir) {
    WriteFile(dir / name, bytes());
    return dir / name;
  };
}

std::string Atm() { return ReadFile(fs::path(UCP_EXAMPLES_DIR) / "atm.cvm"); }

const HostileCase kCases[] = {
    {"BillionLaughsCvm",
     File("laughs.cvm",
          [] {
            return BillionLaughs("cvm") +
                   "<cvm version=\"1\"><element metaclass=\"Model\" name=\"&lol9;\"/></cvm>";
          }),
     "line 2, column 1: a document type declaration (<!DOCTYPE ...>) is not allowed"},
    {"ExternalEntityCvm",
     File("xxe.cvm",
          [] {
            return WithRoot(kXxe, "cvm") +
                   "<cvm version=\"1\"><element metaclass=\"Model\" name=\"&xxe;\"/></cvm>";
          }),
     "line 2, column 1: a document type declaration (<!DOCTYPE ...>) is not allowed"},
    // XMI files may carry a DTD; its entities are never expanded and nothing is fetched.
    {"BillionLaughsXmi",
     File("laughs.xmi",
          [] {
            return BillionLaughs("XMI") + Uml1("&lol9;", "<UML:UseCase xmi.id=\"u\" name=\"U\"/>");
          }),
     "",
     {"U (&lol9;::U)"},
     {0},
     "\r\nSelected Use Case: &lol9;::U"},
    {"ExternalEntityXmi",
     File("xxe.xmi",
          [] {
            return WithRoot(kXxe, "XMI") + Uml1("M", "<UML:UseCase xmi.id=\"u\" name=\"&xxe;\"/>");
          }),
     "",
     {"&xxe; (M::&xxe;)"},
     {0},
     "\r\nSelected Use Case: M::&xxe;"},
    {"MillionNestedUnknownElements",
     File("nested.cvm",
          [] {
            return "<cvm version=\"1\"><element metaclass=\"Model\">" + Repeat("<x>", 1000000) +
                   Repeat("</x>", 1000000) + "</element></cvm>";
          }),
     "line 1, column 45: unknown child 'x' of <element>"},
    {"TenThousandNestedPackages",
     File("deep.cvm", [] { return NestedPackages(10000); }),
     "",
     {"deep (" + QualifiedDeep(10000) + ")"},
     {0},
     "\r\nSelected Use Case: " + QualifiedDeep(10000)},
    {"ContainmentCycles",
     File("cycles.cvm", [] { return kCycles; }),
     "",
     {"U (M::S::U)"},
     {0},
     "\r\n\r\nSelected Use Case: M::S::U"},
    {"ReferencesToThemselves",
     File("self.cvm", [] { return kSelfReferences; }),
     "",
     {"U (M::U)"},
     {0},
     "\r\nSelected Use Case: M::U\r\nitself (Lane)"},
    {"ReferenceOfKindOneToNoElement",
     File("dangling.cvm", [] { return kDangling; }),
     "",
     {"U (M::U)"},
     {0},
     "\r\nOpening Model File: Dangling\r\n\r\nSelected Use Case: M::U",
     "cannot report the use case 'U (M::U)': the reference 'gone' of Role '' (Id '#4') names the "
     "Id "
     "'missing', which no element has"},
    {"InvalidUtf8",
     File("utf8.cvm",
          [] {
            return "<cvm version=\"1\"><element metaclass=\"Model\" name=\"M\xff\xfe\"/></cvm>";
          }),
     "line 1, column 52: the file is not valid UTF-8 text (a .cvm file is UTF-8)"},
    {"OverlongUtf8",
     File("overlong.cvm",
          [] {
            return "<cvm version=\"1\"><element metaclass=\"Model\" name=\"\xc0\xaf\"/></cvm>";
          }),
     "line 1, column 51: the file is not valid UTF-8 text (a .cvm file is UTF-8)"},
    {"NulBytes",
     File("nul.cvm",
          [] {
            return std::string("<cvm version=\"1\"><element metaclass=\"Mo\0del\"/></cvm>", 51);
          }),
     "line 1, column 38: not well-formed XML: bad attribute"},
    {"TruncatedFile", File("truncated.cvm", [] { return Atm().substr(0, 6631); }),
     "line 130, column 20: not well-formed XML: end tag does not match the open element"},
    {"EmptyFile", File("empty.cvm", [] { return ""; }),
     "line 1, column 1: no root element: this is not a model file"},
    {"Directory",
     [](const fs::path& dir) {
       fs::create_directory(dir / "x.cvm");
       return dir / "x.cvm";
     },
     "not a regular file"},
    // Opening a FIFO without a writer would wait for ever.
    {"Fifo",
     [](const fs::path& dir) {
       EXPECT_EQ(::mkfifo((dir / "x.cvm").c_str(), 0644), 0);
       return dir / "x.cvm";
     },
     "not a regular file"},
    {"SymlinkToFifo",
     [](const fs::path& dir) {
       EXPECT_EQ(::mkfifo((dir / "fifo").c_str(), 0644), 0);
       fs::create_symlink(dir / "fifo", dir / "x.cvm");
       return dir / "x.cvm";
     },
     "not a regular file"},
    {"DeviceFile", [](const fs::path&) { return fs::path("/dev/zero"); }, "not a regular file"},
    // Stopped once it passes the size it declares, not after inflating half a gigabyte.
    {"ZipBombWithALyingSize", File("bomb.zargo", [] { return LyingZipBomb(); }),
     "member 'm.xmi' inflates to more than the 1000 bytes it declares"},
    // Sparse, so the test writes nothing; refused before a byte is read.
    {"LargerThanTheLimit",
     [](const fs::path& dir) {
       WriteFile(dir / "huge.cvm", "");
       fs::resize_file(dir / "huge.cvm", model_tool::kMaxModelFileBytes + 1);
       return dir / "huge.cvm";
     },
     "is 536870913 bytes long, more than the limit of 536870912 bytes"},
    // An XMI model may refer to files beside it; a FIFO or an oversized file there is passed over.
    {"XmiReferringToAFifoAndAHugeFile",
     [](const fs::path& dir) {
       EXPECT_EQ(::mkfifo((dir / "fifo.xmi").c_str(), 0644), 0);
       WriteFile(dir / "huge.xmi", "");
       fs::resize_file(dir / "huge.xmi", model_tool::kMaxModelFileBytes + 1);
       WriteFile(dir / "model.xmi",
                 Uml1("M",
                      "<UML:UseCase xmi.id=\"u\" name=\"U\"/>"
                      "<UML:Class href=\"fifo.xmi#c\"/><UML:Class href=\"huge.xmi#c\"/>"));
       return dir / "model.xmi";
     },
     "",
     {"U (M::U)"},
     {0},
     "\r\n\r\nSelected Use Case: M::U"},
};

void PrintTo(const HostileCase& c, std::ostream* out) { *out << c.name; }

class HostileFile : public ::testing::TestWithParam<HostileCase> {
 protected:
  void SetUp() override {
    dir_ = fs::path(::testing::TempDir()) /
           ("ucp_hostile_" + std::to_string(::getpid()) + "_" + GetParam().name);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_P(HostileFile, GivesAClearErrorOrACorrectReport) {
  const HostileCase& c = GetParam();
  const fs::path path = c.make(dir_);
  const EngineOutcome outcome = RunEngine(path.string(), c.reportAt);
  if (!c.error.empty()) {
    EXPECT_EQ(outcome.error, "cannot open '" + path.string() + "': " + c.error);
    EXPECT_FALSE(outcome.connectedAfterError);
    EXPECT_TRUE(outcome.labels.empty());
    return;
  }
  ASSERT_EQ(outcome.error, "");
  EXPECT_EQ(outcome.labels, c.labels);
  EXPECT_NE(outcome.text.find(c.reportExcerpt), std::string::npos) << outcome.text.substr(0, 500);
  EXPECT_EQ(outcome.reportError, c.reportError);
}

INSTANTIATE_TEST_SUITE_P(Cases, HostileFile, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HostileFileList, AMillionSiblingsAreAllListedInOrder) {
  const fs::path dir =
      fs::path(::testing::TempDir()) / ("ucp_siblings_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  WriteFile(dir / "siblings.cvm", MillionSiblings());
  const EngineOutcome outcome = RunEngine((dir / "siblings.cvm").string(), {-1});
  fs::remove_all(dir);
  EXPECT_TRUE(outcome.text.ends_with("\r\n\r\nSelected Use Case: M::u999999"));
  ASSERT_EQ(outcome.labels.size(), 1000000u);
  EXPECT_EQ(outcome.labels.front(), "u0 (M::u0)");
  EXPECT_EQ(outcome.labels[500000], "u500000 (M::u500000)");
  EXPECT_EQ(outcome.labels.back(), "u999999 (M::u999999)");
}

// The files an XMI model refers to are read like the model file itself: a FIFO is not waited
// for and an oversized file is refused before it is read; both are passed over with a note.
TEST(HostileFileAccess, FilesAnXmiModelRefersToAreReadWithTheSameBounds) {
  const fs::path dir =
      fs::path(::testing::TempDir()) / ("ucp_xmi_refs_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  ASSERT_EQ(::mkfifo((dir / "fifo.xmi").c_str(), 0644), 0);
  WriteFile(dir / "huge.xmi", "");
  fs::resize_file(dir / "huge.xmi", model_tool::kMaxModelFileBytes + 1);
  WriteFile(dir / "model.xmi",
            Uml1("M",
                 "<UML:UseCase xmi.id=\"u\" name=\"U\"/>"
                 "<UML:Class href=\"fifo.xmi#c\"/><UML:Class href=\"huge.xmi#c\"/>"));
  const model_tool::ModelGraph graph = model_tool::LoadModelFile((dir / "model.xmi").string());
  fs::remove_all(dir);
  std::string notes;
  for (const model_tool::LoadNote& note : graph.Notes()) notes += note.detail + "\n";
  EXPECT_NE(notes.find("fifo.xmi' is not loaded: not a regular file"), std::string::npos) << notes;
  EXPECT_NE(notes.find("huge.xmi' is not loaded: is 536870913 bytes long, more than the limit of "
                       "536870912 bytes"),
            std::string::npos)
      << notes;
}

TEST(HostileFileAccess, AnUnreadableFileIsRefused) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads files whatever their mode";
  const fs::path path =
      fs::path(::testing::TempDir()) / ("ucp_unreadable_" + std::to_string(::getpid()) + ".cvm");
  WriteFile(path, Atm());
  fs::permissions(path, fs::perms::none);
  const EngineOutcome outcome = RunEngine(path.string());
  fs::remove(path);
  EXPECT_EQ(outcome.error,
            "cannot open '" + path.string() + "': cannot be read: Permission denied");
}

// A writer rewrites the file in place, over and over, while the engine opens it: every open
// gives one of the two versions or a clear error about that file.
TEST(HostileFileAccess, AFileThatChangesWhileItIsReadGivesAVersionOfItOrAClearError) {
  const fs::path path =
      fs::path(::testing::TempDir()) / ("ucp_changing_" + std::to_string(::getpid()) + ".cvm");
  const std::string big = Atm();
  const std::string small =
      "<cvm version=\"1\"><element metaclass=\"Model\" name=\"M\"><ownedElements>"
      "<element metaclass=\"UseCase\" name=\"small\"/></ownedElements></element></cvm>";
  WriteFile(path, big);
  const std::vector<std::string> bigLabels = RunEngine(path.string()).labels;
  ASSERT_FALSE(bigLabels.empty());

  std::atomic<bool> stop{false};
  std::thread writer([&] {
    for (bool flip = false; !stop; flip = !flip) WriteFile(path, flip ? small : big);
  });
  int versions = 0, errors = 0;
  for (int i = 0; i < 300; ++i) {
    const EngineOutcome outcome = RunEngine(path.string());
    if (!outcome.error.empty()) {
      ++errors;
      EXPECT_TRUE(outcome.error.starts_with("cannot open '" + path.string() + "': "))
          << outcome.error;
      EXPECT_FALSE(outcome.connectedAfterError);
      continue;
    }
    ++versions;
    EXPECT_TRUE(outcome.labels == bigLabels ||
                outcome.labels == std::vector<std::string>{"small (M::small)"})
        << outcome.labels.size() << " labels";
  }
  stop = true;
  writer.join();
  fs::remove(path);
  EXPECT_EQ(versions + errors, 300);
}

// A derived qualified name stored whole for every element once made the memory a file needs
// grow with the square of its nesting depth: a million nested elements needed hundreds of GB.
TEST(HostileFileDepth, AMillionNestedElementsAreListed) {
  const fs::path path =
      fs::path(::testing::TempDir()) / ("ucp_million_deep_" + std::to_string(::getpid()) + ".cvm");
  WriteFile(path, NestedPackages(500000));  // a million nested XML elements
  const EngineOutcome outcome = RunEngine(path.string());
  fs::remove(path);
  ASSERT_EQ(outcome.error, "");
  EXPECT_EQ(outcome.labels, std::vector<std::string>{"deep (" + QualifiedDeep(500000) + ")"});
}

// The XMI reader once gave an element without an id the path of child indices from the root as
// its id, found by walking back over its earlier siblings and up over its ancestors: time and
// memory grew with the square of the nesting depth, and time with the square of the number of
// siblings (20,000 nested packages: 17 s and 1.4 GB; 40,000 siblings: 20 s).
class HostileXmiWithoutIds : public ::testing::Test {
 protected:
  EngineOutcome Run(const std::string& name, const std::string& text) {
    const fs::path path = fs::path(::testing::TempDir()) / (std::to_string(::getpid()) + name);
    WriteFile(path, text);
    EngineOutcome outcome = RunEngine(path.string());
    fs::remove(path);
    return outcome;
  }
  static std::string Uml2(const std::string& content) {
    return "<uml:Model xmi:version=\"2.1\" xmlns:xmi=\"http://schema.omg.org/spec/XMI/2.1\" "
           "xmlns:uml=\"http://www.eclipse.org/uml2/4.0.0/UML\" xmi:id=\"m\" name=\"M\">" +
           content + "</uml:Model>";
  }
};

TEST_F(HostileXmiWithoutIds, AMillionNestedElementsAreListed) {
  constexpr std::size_t kDepth = 1000000;
  const EngineOutcome outcome = Run(
      "deep.uml", Uml2(Repeat("<packagedElement xmi:type=\"uml:Package\" name=\"p\">", kDepth) +
                       "<packagedElement xmi:type=\"uml:UseCase\" xmi:id=\"u\" name=\"deep\"/>" +
                       Repeat("</packagedElement>", kDepth)));
  ASSERT_EQ(outcome.error, "");
  EXPECT_EQ(outcome.labels,
            std::vector<std::string>{"deep (M::" + Repeat("p::", kDepth) + "deep)"});
}

TEST_F(HostileXmiWithoutIds, AMillionSiblingsAreListed) {
  std::string content;
  for (int i = 0; i < 1000000; ++i)
    content += "<packagedElement xmi:type=\"uml:UseCase\" name=\"u" + std::to_string(i) + "\"/>";
  const EngineOutcome outcome = Run("wide.uml", Uml2(content));
  ASSERT_EQ(outcome.error, "");
  ASSERT_EQ(outcome.labels.size(), 1000000u);
  EXPECT_EQ(outcome.labels.back(), "u999999 (M::u999999)");
}

}  // namespace
