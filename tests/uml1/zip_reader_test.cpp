// Zipped models: which member is read, and how broken or oversized archives are refused.
#include "model_tool/formats/zip/zip_reader.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "model_tool/formats/load_error.h"
#include "model_tool/formats/model_loader.h"
#include "report_harness.h"

namespace {

using Members = std::vector<std::pair<std::string, std::string>>;

// Builds a zip archive in memory with libzip; members are deflated.
std::string MakeZip(const Members& members) {
  // libzip reports failures through this struct; it needs zip_error_init before its first use and
  // zip_error_fini at the end.
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(nullptr, 0, 0, &error);
  // zip_close gives up the archive's reference to the source. The extra reference taken here keeps
  // the buffer alive so that the finished bytes can be read back afterwards.
  zip_source_keep(source);
  zip_t* archive = zip_open_from_source(source, ZIP_TRUNCATE, &error);
  for (const auto& [name, content] : members) {
    // The last argument 0 tells libzip not to free the content, and libzip does not copy it
    // either. It is read only when the archive is closed, so members must stay alive and unchanged
    // until then.
    zip_source_t* data = zip_source_buffer(archive, content.data(), content.size(), 0);
    zip_file_add(archive, name.c_str(), data, ZIP_FL_ENC_UTF_8);
  }
  // Closing is what compresses the members and writes the archive into the source; before this
  // call the buffer holds nothing to read.
  zip_close(archive);
  std::string bytes;
  zip_source_open(source);
  // The size is found by seeking to the end and asking for the position. The second seek goes back
  // to the start, without which the read would return no bytes.
  zip_source_seek(source, 0, SEEK_END);
  bytes.resize(static_cast<std::size_t>(zip_source_tell(source)));
  zip_source_seek(source, 0, SEEK_SET);
  zip_source_read(source, bytes.data(), bytes.size());
  zip_source_close(source);
  // Releases the reference taken by zip_source_keep, and with it the buffer; the bytes have been
  // copied out by now.
  zip_source_free(source);
  zip_error_fini(&error);
  return bytes;
}

// A UML 1.4 model with one use case, named after the member it comes from.
std::string ModelXmi(const std::string& useCase) {
  // The name is pasted unescaped into a single-quoted attribute, so callers must pass text without
  // quotes, ampersands or angle brackets. The use case's id is always "u", by which the document
  // name test looks it up.
  return "<?xml version='1.0' encoding='UTF-8'?>\n"
         "<XMI xmi.version='1.2' xmlns:UML='org.omg.xmi.namespace.UML'><XMI.content>"
         "<UML:Model xmi.id='m' name='Shop'><UML:Namespace.ownedElement>"
         "<UML:UseCase xmi.id='u' name='" +
         useCase +
         "'/>"
         "</UML:Namespace.ownedElement></UML:Model></XMI.content></XMI>\n";
}

// A diagram member is listed ahead of the model, so the reader has to choose by type='xmi' and
// cannot simply take the first name in the descriptor.
const std::string kDescriptorNaming =
    "<?xml version='1.0' encoding='UTF-8'?>\n<argo><member type='pgml' name='a.pgml'/>"
    "<member type='xmi' name='model.xmi'/></argo>";
// Without a name attribute the descriptor does not say which member is the model, so the choice
// falls to the archive's .xmi member.
const std::string kDescriptorUnnamed =
    "<?xml version='1.0' encoding='UTF-8'?>\n<argo><member type='xmi'/></argo>";

// This name counts only as a whole: one of the cases below puts it in a folder and shortens it,
// and neither member is then taken for the model.
const std::string kMdzipModel = "com.nomagic.magicdraw.uml_model.model";
const std::string kXmiWithoutUml =
    "<?xml version='1.0' encoding='UTF-8'?>\n<xmi:XMI "
    "xmlns:xmi='http://www.omg.org/spec/XMI/20131001'"
    " xmlns:project='http://www.nomagic.com/ns/cameo/client/project/1.0'><project:Project/>"
    "</xmi:XMI>";

// Returns names in graph index order and keeps duplicates, so a comparison with a one-element list
// also proves that no second member was loaded.
std::vector<std::string> UseCaseNames(const model_tool::ModelGraph& graph) {
  std::vector<std::string> names;
  for (model_tool::ElementIndex i = 0; i < graph.Size(); ++i)
    if (graph.MetaclassName(graph.Data(i).metaclass) == "UseCase")
      names.emplace_back(graph.Data(i).name);
  return names;
}

// One archive and the use case that tells which member was read. The title doubles as the test's
// name, so it must be unique and made of letters, digits or underscores.
struct MemberCase {
  const char* title;
  Members members;
  const char* expectedUseCase;
};

// GoogleTest calls this to print the parameter; the title is far easier to read in a failure than
// whole member texts.
void PrintTo(const MemberCase& c, std::ostream* out) { *out << c.title; }

class ModelMemberTest : public ::testing::TestWithParam<MemberCase> {};

TEST_P(ModelMemberTest, ReadsTheModelMember) {
  // The same .zargo name is used for all cases, those with the .mdzip model member included, so
  // the member must be chosen by what the archive holds and not by the file's extension.
  const std::string bytes = MakeZip(GetParam().members);
  const model_tool::ModelGraph graph = model_tool::LoadModelText(bytes, "dir/shop.zargo");
  EXPECT_EQ(UseCaseNames(graph), std::vector<std::string>{GetParam().expectedUseCase});
}

// Members are written in the order listed, so a decoy can be placed before or after the model.
// Each model in a case has its own use case name, and reading the wrong member shows up as
// "Wrong", "Profile", "Standard" or "Later".
INSTANTIATE_TEST_SUITE_P(
    Archives, ModelMemberTest,
    ::testing::Values(
        MemberCase{"DescriptorNamesTheMember",
                   {{"other.xmi", ModelXmi("Wrong")},
                    {"shop.argo", kDescriptorNaming},
                    {"model.xmi", ModelXmi("Named")},
                    {"a.pgml", "<pgml/>"}},
                   "Named"},
        MemberCase{"DescriptorWithoutNameTakesTheXmiMember",
                   {{"shop.argo", kDescriptorUnnamed},
                    {"shop_d.pgml", "<pgml/>"},
                    {"shop.xmi", ModelXmi("Only")},
                    {"shop.todo", "<todo/>"}},
                   "Only"},
        MemberCase{"ZippedXmiInAFolder",
                   {{"export/", ""}, {"export/model.xmi", ModelXmi("Nested")}},
                   "Nested"},
        MemberCase{"MemberFoundByItsRootElement",
                   {{"readme.txt", "not a model"}, {"model.xml", ModelXmi("Sniffed")}},
                   "Sniffed"},
        // .mdzip: profile snapshots are XMI documents too, before or after the model member.
        MemberCase{"MdzipModelMemberAfterXmiSnapshots",
                   {{"profile.snapshot", ModelXmi("Profile")},
                    {"standard.xmi", ModelXmi("Standard")},
                    {kMdzipModel, ModelXmi("Mdzip")}},
                   "Mdzip"},
        MemberCase{"MdzipModelMemberFirst",
                   {{kMdzipModel, ModelXmi("Mdzip")}, {"profile.snapshot", ModelXmi("Profile")}},
                   "Mdzip"},
        // A snapshot that is XMI without a UML namespace holds no model; the next member does.
        MemberCase{"XmiWithoutUmlIsPassedOver",
                   {{"shared.snapshot", kXmiWithoutUml},
                    {"model.data", ModelXmi("Sniffed")},
                    {"later.data", ModelXmi("Later")}},
                   "Sniffed"},
        // A member is read in one pass where it was inflated, which writes over it; one that the
        // one pass leaves to pugixml (here for an instruction after the root) is inflated again.
        MemberCase{"MemberLeftToPugixmlAfterItsRoot",
                   {{"model.xmi", ModelXmi("Instructed") + "<?pi after the root?>\n"}},
                   "Instructed"},
        MemberCase{"MdzipModelMemberOnlyByItsFullName",
                   {{"x/" + std::string(kMdzipModel), "<x/>"},
                    {"uml_model.model", "<x/>"},
                    {"model.xml", ModelXmi("Sniffed")}},
                   "Sniffed"}),
    [](const auto& info) { return std::string(info.param.title); });

// A UML 2 model with one use case, as a .mdzip project holds it; packages beside the model when
// asked, so that a root is made up and named after the document.
std::string Uml2ModelXmi(bool twoPackages) {
  // Both variants keep the use case's id "u" and name "Ship" and differ only in what encloses it:
  // a model named Shop, or the package Left beside an empty package Right.
  const std::string body =
      twoPackages ? "<uml:Package xmi:id='p1' name='Left'><packagedElement xmi:type='uml:UseCase'"
                    " xmi:id='u' name='Ship'/></uml:Package><uml:Package xmi:id='p2' name='Right'/>"
                  : "<uml:Model xmi:id='m' name='Shop'><packagedElement xmi:type='uml:UseCase'"
                    " xmi:id='u' name='Ship'/></uml:Model>";
  return "<?xml version='1.0' encoding='UTF-8'?>\n"
         "<xmi:XMI xmlns:xmi='http://www.omg.org/spec/XMI/20131001'"
         " xmlns:uml='http://www.omg.org/spec/UML/20131001'>" +
         body + "</xmi:XMI>\n";
}

// An archive and the qualified name its use case must get, whose first part shows which name the
// root took.
struct DocumentNameCase {
  const char* title;
  Members members;
  const char* rootQualifiedName;  // of the use case
};

void PrintTo(const DocumentNameCase& c, std::ostream* out) { *out << c.title; }

class ZippedDocumentNameTest : public ::testing::TestWithParam<DocumentNameCase> {};

// A zipped model is named after the archive, not after its member, in either UML flavour.
TEST_P(ZippedDocumentNameTest, IsTheArchivesName) {
  const std::string bytes = MakeZip(GetParam().members);
  const model_tool::ModelGraph graph = model_tool::LoadModelText(bytes, "dir/project.mdzip");
  // The document name is the file name without its folder and extension: "dir/project.mdzip" gives
  // "project".
  EXPECT_EQ(graph.DocumentName(), "project");
  const auto useCase = graph.FindById("u");
  // ASSERT ends the test here when the id is not found, since the optional is dereferenced on the
  // next line.
  ASSERT_TRUE(useCase.has_value());
  EXPECT_EQ(graph.QualifiedName(*useCase), GetParam().rootQualifiedName);
}

// Where the member has a model element the root keeps the name Shop, and the archive's name shows
// only in DocumentName. Two packages side by side need a made-up root, so there the qualified name
// itself starts with "project".
INSTANTIATE_TEST_SUITE_P(
    Archives, ZippedDocumentNameTest,
    ::testing::Values(
        DocumentNameCase{"Uml1Member", {{"model.xmi", ModelXmi("Ship")}}, "Shop::Ship"},
        DocumentNameCase{"MdzipModel", {{kMdzipModel, Uml2ModelXmi(false)}}, "Shop::Ship"},
        DocumentNameCase{"MdzipPackagesWithoutModel",
                         {{kMdzipModel, Uml2ModelXmi(true)}},
                         "project::Left::Ship"}),
    [](const auto& info) { return std::string(info.param.title); });

// The offsets of the uncompressed-size fields of the first member, in its local header and in
// the central directory.
std::pair<std::size_t, std::size_t> SizeFieldOffsets(const std::string& bytes) {
  // The first local header starts at offset 0, and 22 bytes of signature, versions, times,
  // checksum and compressed size precede the field. The central entry has one more two-byte
  // version field, hence 24 from its signature. The first central signature found belongs to the
  // first member.
  return {22, bytes.find("PK\x01\x02") + 24};
}

// Writes the lowest byte first, as zip headers store numbers: 0x40000000 becomes 00 00 00 40. The
// four bytes must already exist, because the string is not grown.
void PutLittleEndian32(std::string& bytes, std::size_t offset, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<char>((value >> (8 * i)) & 0xff);
}

// Both copies of the size are patched so that they agree with each other, and the error tested is
// the size itself rather than a mismatch between headers. The archive is taken by value, so the
// caller's stays intact.
std::string WithDeclaredSize(std::string bytes, std::uint32_t size) {
  const auto [local, central] = SizeFieldOffsets(bytes);
  PutLittleEndian32(bytes, local, size);
  PutLittleEndian32(bytes, central, size);
  return bytes;
}

std::string WithDamagedData(std::string bytes) {
  // The deflated data follow the local header (30 bytes, the name, no extra field here).
  const std::size_t data = 30 + std::strlen("model.xmi");
  // For this name the data start at 39, so bytes 43 to 50 are flipped. XOR with a nonzero value is
  // sure to change each of them, while the headers and their sizes stay valid and only inflating
  // can fail.
  for (std::size_t i = data + 4; i < data + 12; ++i) bytes[i] = static_cast<char>(bytes[i] ^ 0x5a);
  return bytes;
}

// Turns the outcome of a load into text that can be compared. Only LoadError is caught; another
// exception type escapes and fails the test.
std::string LoadErrorOf(const std::string& bytes) {
  try {
    model_tool::LoadModelText(bytes, "dir/shop.zargo");
  } catch (const model_tool::LoadError& error) {
    return error.what();
  }
  // A load that succeeds gives a text no expected message starts with, so an archive accepted by
  // mistake fails the comparison.
  return "(loaded)";
}

TEST(ZippedModelErrors, BrokenArchivesAreRefusedWithTheReason) {
  // Spaces after the root element are allowed in XML, so this archive loads as it is and the cases
  // below fail only through what they do to it. The padding also makes the inflated size far
  // larger than the 100 bytes one case declares.
  const std::string model = MakeZip({{"model.xmi", ModelXmi("Buy") + std::string(4000, ' ')}});
  struct Case {
    const char* title;
    std::string bytes;
    std::string expectedStart;
  };
  // Half of the file is enough to lose the directory, which stands at the end of a zip. The
  // oversized case declares 0x40000000, or 1073741824 bytes, twice the limit of 536870912, and
  // must be refused on the declared size, as the member really inflates to far less.
  const Case cases[] = {
      {"truncated", model.substr(0, model.size() / 2),
       "dir/shop.zargo: not a readable zip archive: no zip directory was found, so the file is cut "
       "short or is no zip archive at all; save or download the project again"},
      {"no model member", MakeZip({{"readme.txt", "hello"}, {"d.pgml", "<pgml/>"}}),
       "dir/shop.zargo: the archive holds no model: no .xmi member and no member that is an XMI "
       "document"},
      {"descriptor names a missing member",
       MakeZip({{"shop.argo", "<argo><member type='xmi' name='missing.xmi'/></argo>"},
                {"shop.xmi", ModelXmi("Buy")}}),
       "dir/shop.zargo: the descriptor 'shop.argo' names the model member 'missing.xmi', which the "
       "archive does not hold"},
      {"damaged data", WithDamagedData(model), "dir/shop.zargo: member 'model.xmi' is damaged: "},
      {"declared size too large", WithDeclaredSize(model, 0x40000000u),
       "dir/shop.zargo: member 'model.xmi' declares 1073741824 bytes, more than the limit of "
       "536870912"},
      {"declared size wrong", WithDeclaredSize(model, 100),
       "dir/shop.zargo: member 'model.xmi' inflates to "},
      {"member is not XML", MakeZip({{"model.xmi", "this is no XML"}}),
       "dir/shop.zargo!model.xmi:"},
      // The only XMI member holds no UML model: reading it says so.
      {"no member holds a UML model",
       MakeZip({{"readme.txt", "hello"}, {"shared.snapshot", kXmiWithoutUml}}),
       "dir/shop.zargo!shared.snapshot:2:2: this XMI file holds no UML model"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    const std::string message = LoadErrorOf(c.bytes);
    // Only the start is compared, since some messages go on with details such as the actual size
    // or the reason for the damage. A message shorter than the expected start is compared whole
    // and fails.
    EXPECT_EQ(message.substr(0, c.expectedStart.size()), c.expectedStart) << message;
  }
}

// A member that is no well-formed XML, read where it was inflated and then inflated again for
// pugixml to tell what is wrong: the message of the same text read on its own.
TEST(ZippedModelErrors, AMalformedMemberIsRefusedAsTheSameTextOnItsOwn) {
  std::string member = ModelXmi("Cut");
  member.resize(member.size() - 8);  // into the root's end tag
  std::string alone;
  try {
    // The plain text is loaded under the archive!member name that errors in zipped members carry,
    // so that the two messages can be equal in full, position included.
    model_tool::LoadModelText(std::string_view(member), "dir/shop.zargo!model.xmi");
  } catch (const model_tool::LoadError& error) {
    alone = error.what();
  }
  // Guards the comparison below: if the text had loaded, alone would be empty and this check would
  // fail.
  EXPECT_NE(alone.find("not well-formed XML"), std::string::npos) << alone;
  EXPECT_EQ(LoadErrorOf(MakeZip({{"model.xmi", member}})), alone);
}

// --- Looking for the model among many members ---------------------------------------------

// others members that hold no model (each named note-<i>.txt), then the model under modelName.
Members ManyMembersThen(int others, const std::string& modelName) {
  // The model comes last, so a search in archive order has to pass all the others first. The
  // archive has others + 1 members.
  Members members;
  for (int i = 0; i < others; ++i)
    members.emplace_back("note-" + std::to_string(i) + ".txt", "not a model " + std::to_string(i));
  members.emplace_back(modelName, ModelXmi("Found"));
  return members;
}

struct ManyMembersCase {
  const char* title;
  int others;
  const char* modelName;
  const char* expected;  // the use case found, or the start of the error after "dir/shop.zargo: "
};

void PrintTo(const ManyMembersCase& c, std::ostream* out) { *out << c.title; }

class ManyMembersTest : public ::testing::TestWithParam<ManyMembersCase> {};

TEST_P(ManyMembersTest, FindsTheModelOrSaysHowManyMembersWereTried) {
  const ManyMembersCase& c = GetParam();
  const std::string bytes = MakeZip(ManyMembersThen(c.others, c.modelName));
  // The expected text selects the kind of case: "Found" means the load must succeed, and anything
  // else is the start of an error message.
  if (std::string(c.expected) == "Found") {
    const model_tool::ModelGraph graph = model_tool::LoadModelText(bytes, "dir/shop.zargo");
    EXPECT_EQ(UseCaseNames(graph), std::vector<std::string>{"Found"});
    return;
  }
  const std::string message = LoadErrorOf(bytes);
  const std::string expected = std::string("dir/shop.zargo: ") + c.expected;
  EXPECT_EQ(message.substr(0, expected.size()), expected) << message;
  // The advice comes after the compared start, so it is searched for separately.
  EXPECT_NE(message.find("name the model member *.xmi"), std::string::npos) << message;
}

INSTANTIATE_TEST_SUITE_P(
    Archives, ManyMembersTest,
    ::testing::Values(
        ManyMembersCase{"ModelLikeNameAfterManyOthers", 300, "model/shop.uml", "Found"},
        ManyMembersCase{"XmlNameInCapitalsAfterManyOthers", 300, "SHOP.XML", "Found"},
        ManyMembersCase{"ModelNameAfterManyOthers", 300, "shop.model", "Found"},
        ManyMembersCase{"NeutralNameWithinTheMembersTried", 20, "shop.data", "Found"},
        ManyMembersCase{"NeutralNameBeyondTheMembersTried", 300, "shop.data",
                        "no model found in the archive: it has no .xmi member, and none of "
                        "the first 64 members tried (of 301) is an XMI document; "}),
    [](const auto& info) { return std::string(info.param.title); });

// Members inflated to find the model, at n and 4n members.
std::size_t MembersSniffed(int others, const std::string& modelName) {
  const std::string bytes = MakeZip(ManyMembersThen(others, modelName));
  // The counter is shared and keeps its value between loads, and the accessor returns a reference,
  // so it is set to zero right before the load being measured.
  model_tool::ZipMembersSniffed() = 0;
  // Called for its effect on the counter only. It absorbs the LoadError expected for shop.data,
  // whose model lies beyond the members tried.
  LoadErrorOf(bytes);
  return model_tool::ZipMembersSniffed();
}

TEST(ManyMembersCost, MembersInflatedDoNotGrowWithTheArchive) {
  for (const char* modelName : {"shop.uml", "shop.data"}) {
    SCOPED_TRACE(modelName);
    const std::size_t small = MembersSniffed(250, modelName);
    const std::size_t large = MembersSniffed(1000, modelName);
    // A zero would mean that the counter is not being fed, and the two checks after this one would
    // then hold without proving anything.
    EXPECT_GT(small, 0u);
    EXPECT_LE(small, 64u);
    EXPECT_EQ(large, small) << "members inflated at 251 members and at 1001";
  }
  // The model-like name is tried first, before any of the others.
  EXPECT_EQ(MembersSniffed(1000, "shop.uml"), 1u);
}

// Binary mode keeps the archive's bytes as they are on platforms that translate line ends. The
// stream closes on return, so the file is complete before it is loaded.
void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// A file that cannot be opened gives an empty string; the test notices it when InsertBefore does
// not find its marker.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Inserts ahead of the first occurrence of the marker. ASSERT needs a function returning void and
// leaves only this one, so after a missing marker the test records the failure and goes on with
// unchanged text.
void InsertBefore(std::string& text, std::string_view marker, std::string_view insertion) {
  const std::size_t at = text.find(marker);
  ASSERT_NE(at, std::string::npos) << marker;
  text.insert(at, insertion);
}

// An ArgoUML archive reports like the model it holds (the document is named after the
// archive), and hrefs of its model reach files next to the archive.
TEST(ZippedModel, ReportsItsModelAndResolvesHrefsNextToTheArchive) {
  const std::filesystem::path dir =
      std::filesystem::path(::testing::TempDir()) / "uml1_zipped_model";
  std::filesystem::create_directories(dir);
  // The file the hrefs lead to. The type of its parameter is itself an href naming till.xmi, so
  // resolving it takes one more step from within the referenced file.
  WriteFile(dir / "till.xmi",
            "<XMI xmi.version='1.2' xmlns:UML='org.omg.xmi.namespace.UML'><XMI.content>"
            "<UML:Model xmi.id='t' name='Till'><UML:Namespace.ownedElement>"
            "<UML:DataType xmi.id='cents' name='Cents'/>"
            "<UML:Class xmi.id='till' name='Till'><UML:Classifier.feature>"
            "<UML:Operation xmi.id='open' name='open'><UML:BehavioralFeature.parameter>"
            "<UML:Parameter xmi.id='float' name='float'><UML:Parameter.type>"
            "<UML:DataType href='till.xmi#cents'/></UML:Parameter.type></UML:Parameter>"
            "</UML:BehavioralFeature.parameter></UML:Operation>"
            "</UML:Classifier.feature></UML:Class>"
            "</UML:Namespace.ownedElement></UML:Model></XMI.content></XMI>");
  std::string model = ReadFile(uml1_test::Fixture("uml14_collab.xmi"));
  // Adds a role whose base class, and a call action whose operation, exist only in till.xmi. The
  // hrefs are relative, so they can be found only from the archive's own folder.
  InsertBefore(
      model, "<UML:ClassifierRole xmi.id = 'r.nobody'",
      "<UML:ClassifierRole xmi.id = 'r.till' name = 'till'><UML:ClassifierRole.base>"
      "<UML:Class href = 'till.xmi#till'/></UML:ClassifierRole.base></UML:ClassifierRole>\n"
      "<UML:CallAction xmi.id = 'call.open' name = 'open'><UML:CallAction.operation>"
      "<UML:Operation href = 'till.xmi#open'/></UML:CallAction.operation></UML:CallAction>\n");
  // The message ties the additions together: it names the new call action by its id, and that
  // action leads to the operation open in the other file.
  InsertBefore(model, "<UML:Message xmi.id = 'msg.silent'",
               "<UML:Message xmi.id = 'msg.open' name = 'open' action = 'call.open'/>\n");
  // The model goes in under a descriptor that names it, next to a diagram member that must be
  // ignored.
  WriteFile(dir / "bank.zargo",
            MakeZip({{"bank.argo", "<argo><member type='xmi' name='bank.xmi'/></argo>"},
                     {"bank.xmi", model},
                     {"bank_Collaboration.pgml", "<pgml/>"}}));

  // The archive is loaded by its path on disk, which gives the loader the folder to resolve the
  // hrefs against.
  const uml1_test::EngineRun run = uml1_test::RunEngine((dir / "bank.zargo").string());
  EXPECT_EQ(run.labels, (std::vector<std::string>{"Audit account (Bank::Account::Audit account)",
                                                  "Deposit money (Bank::Deposit money)",
                                                  "Close account (Bank::Close account)"}));
  // The Till block appears only if all three hrefs resolve: the role's base gives the class, the
  // call action gives open, and the parameter's type gives Cents. The first line shows the
  // document name taken from bank.zargo.
  EXPECT_EQ(run.report,
            "\nOpening Model File: bank"
            "\n"
            "\nSelected Use Case: Bank::Account::Audit account"
            "\n"
            "\nSelected Use Case: Bank::Deposit money"
            "\nClerk (Actor)"
            "\nLedger (Interface)"
            "\n    Operation: record"
            "\n        Parameter: entry Type: ?"
            "\nAccount (Class)"
            "\n    Operation: deposit"
            "\n        Return:  Type: Boolean"
            "\n        Parameter: amount Type: Money"
            "\n    Operation: audit"
            "\n    Operation: appraise"
            "\n    Operation: insure"
            "\nTill (Class)"
            "\n    Operation: open"
            "\n        Parameter: float Type: Cents"
            "\n"
            "\nSelected Use Case: Bank::Close account");
  // The checks above are EXPECTs, which do not end the test, so the folder is removed after a
  // failed comparison too.
  std::filesystem::remove_all(dir);
}

}  // namespace
