// The one-line account of a load's notes that the command line prints.
#include "model_tool/formats/xmi/load_notes.h"

#include <gtest/gtest.h>

namespace {

using model_tool::LoadNote;

TEST(LoadNotesTest, CountsCategoriesInOrderOfFirstOccurrence) {
  // The categories interleave, and hrefs outnumber references, so sorting by count or by name
  // would put hrefs first and fail here.
  const std::vector<LoadNote> notes = {
      {"reference unresolved", "a", "x"}, {"href not followed", "b", "y"},
      {"reference unresolved", "c", "z"}, {"href not followed", "d", "w"},
      {"href not followed", "e", "v"},    {"type not recognised", "f", "u"}};
  // The first word of a category takes the plural when its count is above one; a count of 1 leaves
  // it as it stands.
  EXPECT_EQ(model_tool::SummarizeNotes(notes),
            "2 references unresolved, 3 hrefs not followed, 1 type not recognised");
  EXPECT_EQ(model_tool::NotesWarning(notes),
            "warning: 2 references unresolved, 3 hrefs not followed, 1 type not recognised; "
            "see --verbose");
}

TEST(LoadNotesTest, NothingToSayWithoutNotes) {
  EXPECT_EQ(model_tool::SummarizeNotes({}), "");
  // Without notes the prefix and the --verbose hint go too.
  EXPECT_EQ(model_tool::NotesWarning({}), "");
}

TEST(LoadNotesTest, FormatsOneNoteWithItsIdQuoted) {
  // The raw ESC byte comes out as four visible characters, so a printed id cannot switch a
  // terminal's style.
  EXPECT_EQ(model_tool::FormatNote({"reference unresolved", "id\x1b[1m", "the type is missing"}),
            "reference unresolved: 'id\\x1b[1m': the type is missing");
  // An empty id drops its quotes and one separator.
  EXPECT_EQ(model_tool::FormatNote({"encoding not supported", "", "read as UTF-8"}),
            "encoding not supported: read as UTF-8");
}

}  // namespace
