// UML 2 fixtures, each read through the report engine with its exact use-case list, its exact
// report (every use case reported once, in list order; line breaks as "\n") and the account of
// what the loader passed over.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine_run.h"
#include "model_tool/formats/xmi/load_notes.h"

namespace {

using xmi_test::Fixture;
using xmi_test::RunEngine;

struct FixtureCase {
  const char* file;
  std::vector<std::string> labels;
  std::string report;
  std::string notes;  // SummarizeNotes of the load
};

void PrintTo(const FixtureCase& c, std::ostream* out) { *out << c.file; }

class Uml2FixtureTest : public ::testing::TestWithParam<FixtureCase> {};

TEST_P(Uml2FixtureTest, ListsAndReportsEveryUseCase) {
  const FixtureCase& c = GetParam();
  const xmi_test::EngineRun run = RunEngine(Fixture(c.file));
  EXPECT_EQ(run.labels, c.labels);
  EXPECT_EQ(run.report, c.report);
  EXPECT_TRUE(run.warnings.empty());
  EXPECT_EQ(model_tool::SummarizeNotes(xmi_test::NotesOf(Fixture(c.file))), c.notes);
}

const FixtureCase kFixtures[] = {
    // An interaction owned by the use case: lifelines through typed properties (one unnamed,
    // one untyped, two on the same class), signatures to an own and an inherited operation,
    // a call without signature, a signal and a reply; a use case owned by a class is listed.
    {"uml2_owned_interaction.uml",
     {"Place order (Shop Model::Sales::Place order)",
      "Browse catalogue (Shop Model::Sales::Shop::Browse catalogue)"},
     "\nOpening Model File: uml2_owned_interaction"
     "\n"
     "\nSelected Use Case: Shop Model::Sales::Place order"
     "\nCustomer (Actor)"
     "\nShop (Class)"
     "\n    Operation: placeOrder"
     "\n        Parameter: item Type: String"
     "\n        Parameter: receipt Type: Receipt"
     "\n        Parameter: note Type: ?"
     "\n        Return:  Type: boolean"
     "\n    Operation: audit"
     "\n"
     "\nSelected Use Case: Shop Model::Sales::Shop::Browse catalogue",
     "1 reference unresolved"},
    // OMG XMI with child xmi:idref references throughout: a packaged interaction realizes the
    // use case; an interaction use inside a combined fragment brings in a second interaction
    // (which refers back: no loop); a package-to-use-case dependency does not count; a subsystem
    // by the OMG standard profile with its base as a child reference.
    {"uml2_packaged_realization.xmi",
     {"Lend a book (Library::Lend a book)", "Return a book (Library::Return a book)",
      "Search the catalogue (Library::Catalogue::Search the catalogue)"},
     "\nOpening Model File: uml2_packaged_realization"
     "\n"
     "\nSelected Use Case: Library::Lend a book"
     "\nDesk (Class)"
     "\n    Operation: lend"
     "\n        Parameter: copies Type: Integer"
     "\n        Return: due Type: Date"
     "\nRegister (Class)"
     "\n    Operation: isMember"
     "\n"
     "\nSelected Use Case: Library::Return a book"
     "\n"
     "\nSelected Use Case: Library::Catalogue::Search the catalogue",
     "1 reference unresolved"},
    // Partitions representing a class, an actor (nested subpartition), a typed property and a
    // package (wrong kind), one representing nothing; calls at the top and inside a structured
    // node, one to a property (wrong kind) and one without operation.
    {"uml2_activity.uml",
     {"Ship order (Warehouse::Ship order)"},
     "\nOpening Model File: uml2_activity"
     "\n"
     "\nSelected Use Case: Warehouse::Ship order"
     "\nBilling (Class)"
     "\n    Operation: charge"
     "\n        Parameter: amount Type: EDouble"
     "\nClerk (Actor)"
     "\nStock (Class)"
     "\n    Operation: reserve"
     "\n        Return:  Type: Stock",
     ""},
    // A component made a subsystem by the standard profile (a "Subsystem" of another profile on
    // a class is not one); use cases owned by classifiers are listed after their owner; a
    // state machine's calls in an entry activity and a transition effect name the participants,
    // and the subsystem's port provides the interface whose operation it calls; a package beside
    // the model is not walked.
    {"uml2_subsystem.uml",
     {"Open account (Payments Model::Open account)",
      "Notify customer (Payments Model::Notifier::Notify customer)",
      "Run block (Payments Model::Block::Run block)",
      "Close account (Payments Model::Later::Close account)", "Pay (Payments Model::Payments::Pay)",
      "Pay by card (Payments Model::Payments::Pay::Pay by card)",
      "Refund (Payments Model::Payments::Refunds::Refund)"},
     "\nOpening Model File: uml2_subsystem"
     "\n"
     "\nSelected Use Case: Payments Model::Open account"
     "\n"
     "\nSelected Use Case: Payments Model::Notifier::Notify customer"
     "\n"
     "\nSelected Use Case: Payments Model::Block::Run block"
     "\n"
     "\nSelected Use Case: Payments Model::Later::Close account"
     "\n"
     "\nSelected Use Case: Payments Model::Payments::Pay"
     "\nPayments (Subsystem)"
     "\n    Operation: authorize"
     "\n        Parameter: token Type: ?"
     "\n    Operation: screen"
     "\nIFraud (Interface)"
     "\n    Operation: screen"
     "\nNotifier (Component)"
     "\n    Operation: sendReceipt"
     "\n"
     "\nSelected Use Case: Payments Model::Payments::Pay::Pay by card"
     "\n"
     "\nSelected Use Case: Payments Model::Payments::Refunds::Refund",
     "1 package outside the model, 1 reference unresolved"},
    // Types and signatures by href into a file in a subdirectory (with an escaped blank in its
    // name, and an href back into the main file); hrefs to a missing file, to a file outside the
    // model's directory and to the network are not followed.
    {"uml2_multifile/model/main.uml",
     {"Book a room (Booking::Book a room)"},
     "\nOpening Model File: main"
     "\n"
     "\nSelected Use Case: Booking::Book a room"
     "\nFrontDesk (Component)"
     "\n    Operation: book"
     "\n        Parameter: room Type: Room"
     "\n        Return:  Type: Book a room",
     "3 hrefs not followed, 4 references unresolved"},
    // EA: windows-1252, an id-less model, the wrapper collaboration realizing the use case,
    // roles as properties, a message whose operation is only in EA's operation_guid, primitive
    // types from the extension, an EA type id not listed there, an EA-only element type, an
    // interface realised through a packaged realization.
    {"uml2_ea_style.xmi",
     {"Order coffee (EA_Model::Caf\xC3\xA9 \xE2\x80\x93 orders::Order coffee)"},
     "\nOpening Model File: uml2_ea_style"
     "\n"
     "\nSelected Use Case: EA_Model::Caf\xC3\xA9 \xE2\x80\x93 orders::Order coffee"
     "\nBarista (Class)"
     "\n    Operation: pour"
     "\n        Return: return Type: int"
     "\n        Parameter: size Type: Size"
     "\n    Operation: charge"
     "\n        Return: return Type: boolean"
     "\n    Operation: clean",
     "1 type not recognised, 1 reference unresolved"},
    // VP: a document type declaration (never read), ownedMember everywhere, a subsystem by applied
    // stereotype in the extension, a lifeline
    // representing an untyped attribute, calls as nested CallOperationActions: the participants
    // are the owners of the called operations.
    {"uml2_vp_style.xmi",
     {"Count stock (VP Model::Inventory::Count stock)"},
     "\nOpening Model File: uml2_vp_style"
     "\n"
     "\nSelected Use Case: VP Model::Inventory::Count stock"
     "\nInventory (Subsystem)"
     "\n    Operation: count"
     "\n        Parameter: sku Type: string"
     "\nReports (Class)"
     "\n    Operation: report",
     ""},
    // Element types the mapping does not know, where lanes and steps are expected: the lane
    // still names its participant, the unknown step is no call, a UML 1.x-style CallAction is.
    {"uml2_odd_types.uml",
     {"Odd use case (Odd::Odd use case)"},
     "\nOpening Model File: uml2_odd_types"
     "\n"
     "\nSelected Use Case: Odd::Odd use case"
     "\nWorker (Class)"
     "\n    Operation: work"
     "\n    Operation: rest",
     "3 types not recognised"},
    // MagicDraw-style Clean XMI: every reference a child xmi:idref, an unnamed call in an
    // activity owned by the use case; a profile and a tool module package are not walked.
    {"uml2_magicdraw_style.xmi",
     {"Approve order (Model::Orders::Approve order)"},
     "\nOpening Model File: uml2_magicdraw_style"
     "\n"
     "\nSelected Use Case: Model::Orders::Approve order"
     "\nManager (Actor)"
     "\nOrderSystem (Class)"
     "\n    Operation: approve"
     "\n        Parameter: order Type: Order"
     "\n        Return: result Type: Boolean",
     ""},
    // VP writes non-ASCII characters as Java escapes: decoded, a surrogate pair into one
    // character; escapes that stand for no character stay as written.
    {"uml2_vp_escapes.xmi",
     {"Ins\xC3\xA9rer un film (Vid\xC3\xA9oth\xC3\xA8que::Ins\xC3\xA9rer un film)",
      "lone \\uD800 low \\uDC00 reversed \\uDC00\\uD800 short \\u00e nul \\u0000 "
      "(Vid\xC3\xA9oth\xC3\xA8que::lone \\uD800 low \\uDC00 reversed \\uDC00\\uD800 short "
      "\\u00e nul \\u0000)"},
     "\nOpening Model File: uml2_vp_escapes"
     "\n"
     "\nSelected Use Case: Vid\xC3\xA9oth\xC3\xA8que::Ins\xC3\xA9rer un film"
     "\nCatalogue \xF0\x9F\x8E\xAC (Class)"
     "\n    Operation: ajouterFilm"
     "\n        Parameter: titre Type: Cha\xC3\xAEne"
     "\n"
     "\nSelected Use Case: Vid\xC3\xA9oth\xC3\xA8que::lone \\uD800 low \\uDC00 reversed "
     "\\uDC00\\uD800 short \\u00e nul \\u0000",
     "1 type not recognised"},
    // The same file from another exporter: a literal "\u00e9" is part of the name.
    {"uml2_escapes_other_exporter.xmi",
     {"Ins\\u00e9rer un film (Vid\\u00e9oth\\u00e8que::Ins\\u00e9rer un film)",
      "lone \\uD800 low \\uDC00 reversed \\uDC00\\uD800 short \\u00e nul \\u0000 "
      "(Vid\\u00e9oth\\u00e8que::lone \\uD800 low \\uDC00 reversed \\uDC00\\uD800 short "
      "\\u00e nul \\u0000)"},
     "\nOpening Model File: uml2_escapes_other_exporter"
     "\n"
     "\nSelected Use Case: Vid\\u00e9oth\\u00e8que::Ins\\u00e9rer un film"
     "\nCatalogue \\uD83C\\uDFAC (Class)"
     "\n    Operation: ajouterFilm"
     "\n        Parameter: titre Type: Cha\\u00EEne"
     "\n"
     "\nSelected Use Case: Vid\\u00e9oth\\u00e8que::lone \\uD800 low \\uDC00 reversed "
     "\\uDC00\\uD800 short \\u00e nul \\u0000",
     "1 type not recognised"},
    // Two packages at the top and no model: a model named after the file holds them.
    {"uml2_two_packages.xmi",
     {"A (uml2_two_packages::Left::A)", " (uml2_two_packages::Right::(unnamed))"},
     "\nOpening Model File: uml2_two_packages"
     "\n"
     "\nSelected Use Case: uml2_two_packages::Left::A"
     "\n"
     "\nSelected Use Case: uml2_two_packages::Right::(unnamed)",
     ""},
};

INSTANTIATE_TEST_SUITE_P(Fixtures, Uml2FixtureTest, ::testing::ValuesIn(kFixtures));

}  // namespace
