// UML 1.x fixtures, each read through the report engine with its exact use-case list and
// report (every use case reported once, in list order; line breaks shown as "\n"). The model
// document is named after its file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "report_harness.h"

namespace {

using uml1_test::Fixture;
using uml1_test::RunEngine;

struct FixtureCase {
  const char* file;
  std::vector<std::string> labels;
  std::string report;
};

void PrintTo(const FixtureCase& c, std::ostream* out) { *out << c.file; }

class Uml1FixtureTest : public ::testing::TestWithParam<FixtureCase> {};

TEST_P(Uml1FixtureTest, ListsAndReportsEveryUseCase) {
  const FixtureCase& c = GetParam();
  const uml1_test::EngineRun run = RunEngine(Fixture(c.file));
  EXPECT_EQ(run.labels, c.labels);
  EXPECT_EQ(run.report, c.report);
  EXPECT_TRUE(run.warnings.empty());
}

const FixtureCase kFixtures[] = {
    {"uml14_collab.xmi",
     {"Deposit money (Bank::Deposit money)", "Close account (Bank::Close account)"},
     "\nOpening Model File: uml14_collab"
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
     "\n"
     "\nSelected Use Case: Bank::Close account"},
    {"uml14_activity.xmi",
     {"Check out (Shop::Check out)", "Fill the cart (Shop::Fill the cart)", "Browse (Shop::Browse)"},
     "\nOpening Model File: uml14_activity"
     "\n"
     "\nSelected Use Case: Shop::Check out"
     "\nCheckoutController (Class)"
     "\n    Operation: confirm"
     "\n    Operation: cancel"
     "\nCustomer (by name) (Actor)"
     "\nPayment (Class)"
     "\n    Operation: charge"
     "\n        Parameter: amount Type: Money"
     "\n"
     "\nSelected Use Case: Shop::Fill the cart"
     "\nCart (by name) (Class)"
     "\n    Operation: add"
     "\n        Parameter: item Type: Item"
     "\n"
     "\nSelected Use Case: Shop::Browse"
     "\nCart (Class)"
     "\n    Operation: total"
     "\n        Return: total Type: Money"},
    {"uml13_xmi10_longnames.xmi",
     {"Join (Library::Join)", "Reserve a book (Library::Lending::Reserve a book)"},
     "\nOpening Model File: uml13_xmi10_longnames"
     "\n"
     "\nSelected Use Case: Library::Join"
     "\n"
     "\nSelected Use Case: Library::Lending::Reserve a book"
     "\nMember (Actor)"
     "\nCatalogue (Class)"
     "\n    Operation: reserve"
     "\n        Parameter: title Type: String"
     "\n        Return: return Type: "},
    {"rose_unprefixed.xmi",
     {"Pay (Caf\xc3\xa9 system::Component View::Pay)",
      "Order a caf\xc3\xa9 cr\xc3\xa9me (Caf\xc3\xa9 system::Component View::Order a caf\xc3\xa9 cr\xc3\xa9me)"},
     "\nOpening Model File: rose_unprefixed"
     "\n"
     "\nSelected Use Case: Caf\xc3\xa9 system::Component View::Pay"
     "\nTill (Class)"
     "\n    Operation: ring"
     "\n        Parameter: price Type: Euro"
     "\n"
     "\nSelected Use Case: Caf\xc3\xa9 system::Component View::Order a caf\xc3\xa9 cr\xc3\xa9me"},
};

INSTANTIATE_TEST_SUITE_P(Fixtures, Uml1FixtureTest, ::testing::ValuesIn(kFixtures),
                         [](const auto& info) {
                           std::string name;
                           for (const char* p = info.param.file; *p != '\0' && *p != '.'; ++p)
                             name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           return name;
                         });

}  // namespace
