// The notes on element types that are no concrete UML 2 metaclass: which type was met, why it
// is not read as such, and what the mapping makes of its elements.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine_run.h"
#include "model_tool/formats/xmi/load_notes.h"

namespace {

struct TypeNoteCase {
  const char* file;
  std::vector<std::string> notes;  // the "type not recognised" notes, formatted for --verbose
};

void PrintTo(const TypeNoteCase& c, std::ostream* out) { *out << c.file; }

class TypeNoteTest : public ::testing::TestWithParam<TypeNoteCase> {};

// The note says which type was met, why it is not read as such, and what is made of it.
TEST_P(TypeNoteTest, SaysWhatIsMadeOfTheType) {
  std::vector<std::string> notes;
  for (const model_tool::LoadNote& note : xmi_test::NotesOf(xmi_test::Fixture(GetParam().file)))
    if (note.category == "type not recognised") notes.push_back(model_tool::FormatNote(note));
  EXPECT_EQ(notes, GetParam().notes);
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, TypeNoteTest,
    ::testing::Values(
        TypeNoteCase{"uml2_vp_escapes.xmi",
                     {"type not recognised: 'vpAct2.': elements typed 'uml:Action' name the "
                      "abstract metaclass Action, of which no element is an instance; they are "
                      "read as actions that call no operation"}},
        TypeNoteCase{"uml2_odd_types.uml",
                     {"type not recognised: 'l1': elements typed 'tool:Swimlane' name no UML 2 "
                      "metaclass; they are kept with their name and Id, and what they own is not "
                      "listed",
                      "type not recognised: 'gadget': elements typed 'tool:Gadget' name no UML 2 "
                      "metaclass; they are kept with their name and Id, and what they own is not "
                      "listed",
                      "type not recognised: 'old-call': elements typed 'uml:CallAction' name the "
                      "abstract metaclass CallAction, of which no element is an instance; they "
                      "are read as calls of their operation"}},
        TypeNoteCase{"uml2_ea_style.xmi",
                     {"type not recognised: 'EAID_SEQ1': elements typed 'uml:Sequence' name no "
                      "UML 2 metaclass; they are kept with their name and Id, and what they own "
                      "is not listed"}}),
    [](const auto& info) {
      std::string name;
      for (const char* p = info.param.file; *p != '\0' && *p != '.'; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
      return name;
    });

}  // namespace
