// What the UML 2 mapping takes an xmi:type for: exact names only, whatever shares a bucket.
#include "model_tool/formats/xmi/uml2_metaclasses.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct MetaclassCase {
  std::string name;
  bool metaclass;
  bool abstract;
  bool classifier;
  bool behavior;
};

TEST(Uml2MetaclassesTest, TellsEachNameExactly) {
  const MetaclassCase cases[] = {
      {"Class", true, false, true, false},
      {"Operation", true, false, false, false},
      {"Interaction", true, false, true, true},
      {"ProtocolStateMachine", true, false, true, true},
      // Behaviours in the lists, which the mapping reads otherwise.
      {"UseCase", true, false, true, false},
      {"Collaboration", true, false, true, false},
      {"Classifier", false, true, false, false},
      {"Action", false, true, false, false},
      // Near misses: case, a letter more or less, the same length and ends, a NUL after it.
      {"class", false, false, false, false},
      {"Classes", false, false, false, false},
      {"Clas", false, false, false, false},
      {"Cxxss", false, false, false, false},
      {std::string("Class\0", 6), false, false, false, false},
      {"", false, false, false, false},
  };
  for (const MetaclassCase& c : cases) {
    EXPECT_EQ(model_tool::IsUml2Metaclass(c.name), c.metaclass) << c.name;
    EXPECT_EQ(model_tool::IsAbstractUml2Metaclass(c.name), c.abstract) << c.name;
    EXPECT_EQ(model_tool::IsUml2Classifier(c.name), c.classifier) << c.name;
    EXPECT_EQ(model_tool::IsUml2Behavior(c.name), c.behavior) << c.name;
  }
  // A view cut from a longer name is the name it shows.
  const std::string longer = "Classifier";
  EXPECT_TRUE(model_tool::IsUml2Metaclass(std::string_view(longer).substr(0, 5)));
}

}  // namespace
