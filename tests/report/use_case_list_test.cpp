// The walk through models, packages and subsystems, and the use-case list it fills.
#include <gtest/gtest.h>

#include "engine_test_support.h"
#include "report/report_error.h"

using enginetest::Rig;
using fake::FakeElement;

// The walk takes a container's own use cases first, then its nested packages, then the subsystems
// among its owned elements, and keeps this order at each level it enters.
TEST(LoadUseCaseList, FollowsOwnUseCasesThenPackagesThenSubsystems) {
  // The model owns A, S, P, B; its nested packages are P alone; P owns C; S owns D and nests Q,
  // which owns E.
  Rig rig;
  auto& m = rig.model;
  auto model = m.Add("Model", "m", "M");
  auto a = m.Add("UseCase", "a", "A", model);
  auto s = m.Add("Subsystem", "s", "S", model);
  auto p = m.Add("Package", "p", "P", model);
  auto b = m.Add("UseCase", "b", "B", model);
  auto c = m.Add("UseCase", "c", "C", p);
  auto d = m.Add("UseCase", "d", "D", s);
  auto q = m.Add("Package", "q", "Q", s);
  auto e = m.Add("UseCase", "e", "E", q);
  // S stands before P and B here, yet B is listed second and D only after C: the three passes set
  // the order, and the position in a list counts only within one pass. P is among the owned
  // elements too, but the pass over them looks for subsystems, so C is found through the nested
  // packages.
  model->ownedElements = {a, s, p, b};
  model->packages = {p};
  p->ownedElements = {c};
  s->ownedElements = {d};
  s->packages = {q};
  q->ownedElements = {e};
  m.SetRoot(model);

  EXPECT_TRUE(rig.OpenAndList().empty());
  EXPECT_EQ(rig.window.Entries(), (std::vector<std::string>{"A (M::A)", "B (M::B)", "C (M::P::C)",
                                                            "D (M::S::D)", "E (M::S::Q::E)"}));
  EXPECT_TRUE(rig.engine.HasUseCase("E (M::S::Q::E)"));
}

// A Package is entered only as a nested package of its parent, while a Subsystem is entered from
// the nested packages as well as from the owned elements.
TEST(LoadUseCaseList, WalksOnlyWhatTheRulesEnter) {
  Rig rig;
  auto& m = rig.model;
  auto model = m.Add("Model", "m", "M");
  auto ownedOnly = m.Add("Package", "po", "OwnedOnly", model);  // owned, not nested: not walked
  ownedOnly->ownedElements = {m.Add("UseCase", "u1", "Hidden", ownedOnly)};
  auto nestedModel = m.Add("Model", "nm", "Inner", model);  // a Model in nested packages
  nestedModel->ownedElements = {m.Add("UseCase", "u2", "InModel", nestedModel)};
  auto nestedSubsystem = m.Add("Subsystem", "ns", "Sub", model);  // a Subsystem there too
  nestedSubsystem->ownedElements = {m.Add("UseCase", "u3", "InSub", nestedSubsystem)};
  auto other = m.Add("Class", "cl", "Other", model);  // anything else contributes nothing
  other->ownedElements = {m.Add("UseCase", "u4", "InClass", other)};
  auto nearPackage = m.Add("package", "np", "Lower", model);
  nearPackage->ownedElements = {m.Add("UseCase", "u5", "InLower", nearPackage)};
  // Metaclass names are matched exactly, so a difference in case or one blank at either end is
  // enough to keep an element off the list.
  model->ownedElements = {ownedOnly, m.Add("usecase", "n1", "lower case", model),
                          m.Add("UseCase ", "n2", "trailing blank", model),
                          m.Add(" UseCase", "n3", "leading blank", model)};
  // Model and Subsystem are accepted here just as Package is; the Class and the lower-case
  // "package" are passed over together with the use cases they own.
  model->packages = {nestedModel, nestedSubsystem, other, nearPackage};
  m.SetRoot(model);

  rig.OpenAndList();
  EXPECT_EQ(rig.window.Entries(),
            (std::vector<std::string>{"InModel (M::Inner::InModel)", "InSub (M::Sub::InSub)"}));
}

// The metaclass of the root is checked as well: a Class as root gives an empty list, not an error,
// even though it owns a use case.
TEST(LoadUseCaseList, ARootThatIsNoPackageListsNothing) {
  Rig rig;
  auto root = rig.model.Add("Class", "c", "C");
  root->ownedElements = {rig.model.Add("UseCase", "u", "U", root)};
  rig.model.SetRoot(root);
  rig.OpenAndList();
  EXPECT_TRUE(rig.window.Entries().empty());
}

TEST(LoadUseCaseList, ARootSubsystemIsWalkedAsASubsystem) {
  Rig rig;
  auto root = rig.model.Add("Subsystem", "s", "S");
  root->ownedElements = {rig.model.Add("UseCase", "u", "U", root)};
  rig.model.SetRoot(root);
  rig.OpenAndList();
  EXPECT_EQ(rig.window.Entries(), std::vector<std::string>{"U (S::U)"});
}

// The label joins the name and the qualified name, so two use cases called Pay in different
// packages stay distinct.
TEST(LoadUseCaseList, SameNameDifferentQualifiedNamesAreBothListed) {
  Rig rig;
  auto& m = rig.model;
  auto model = m.Add("Model", "m", "M");
  auto p = m.Add("Package", "p", "P", model);
  auto u1 = m.Add("UseCase", "u1", "Pay", model);
  auto u2 = m.Add("UseCase", "u2", "Pay", p);
  model->ownedElements = {u1};
  model->packages = {p};
  p->ownedElements = {u2};
  m.SetRoot(model);
  rig.OpenAndList();
  EXPECT_EQ(rig.window.Entries(), (std::vector<std::string>{"Pay (M::Pay)", "Pay (M::P::Pay)"}));
}

// Use cases are asked for by label, so two different elements cannot share one. The first reached,
// u1, keeps it; u2 becomes a warning that names both Ids, and the walk still goes on to u3.
TEST(LoadUseCaseList, ASecondUseCaseWithTheSameLabelIsLeftOutWithAWarning) {
  Rig rig;
  auto& m = rig.model;
  auto model = m.Add("Model", "m", "M");
  auto u1 = m.Add("UseCase", "u1", "Pay", model);
  auto u2 = m.Add("UseCase", "u2", "Pay", model);
  auto u3 = m.Add("UseCase", "u3", "Refund", model);
  model->ownedElements = {u1, u2, u3};
  m.SetRoot(model);
  const auto warnings = rig.OpenAndList();
  EXPECT_EQ(rig.window.Entries(), (std::vector<std::string>{"Pay (M::Pay)", "Refund (M::Refund)"}));
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0],
            "use case 'Pay (M::Pay)' (Id 'u2') is left out of the list: the use case with Id "
            "'u1' has the same label");
}

// Meeting the same element again is no label clash, so it gives no warning.
TEST(LoadUseCaseList, AnElementReachedAgainIsListedAndWalkedOnce) {
  Rig rig;
  auto& m = rig.model;
  auto model = m.Add("Model", "m", "M");
  auto p = m.Add("Package", "p", "P", model);
  auto s = m.Add("Subsystem", "s", "S", p);
  auto u = m.Add("UseCase", "u", "U", p);
  auto v = m.Add("UseCase", "v", "V", s);
  model->ownedElements = {u, u};    // the same use case twice in one list
  // Without a memory of what was entered the walk would not end, since the model nests itself and
  // P and S nest each other. Traced: M lists U and enters P, where U is already known; P leads to
  // S, which lists V; each later arrival at P, S or M adds nothing.
  model->packages = {p, p, model};  // a package twice, and a cycle back to the model
  p->ownedElements = {u, s};
  p->packages = {s};  // a subsystem listed among nested packages and owned elements
  s->ownedElements = {v};
  s->packages = {p};
  m.SetRoot(model);
  EXPECT_TRUE(rig.OpenAndList().empty());
  EXPECT_EQ(rig.window.Entries(), (std::vector<std::string>{"U (M::P::U)", "V (M::P::S::V)"}));
}

TEST(LoadUseCaseList, DeepNestingDoesNotExhaustTheStack) {
  Rig rig;
  auto& m = rig.model;
  // The walk makes several calls at each of the 100000 levels, and a recording log would keep them
  // all.
  m.log.recording = false;
  auto model = m.Add("Model", "m", "M");
  auto parent = model;
  // Each package nests exactly one other, so a walk that called itself for each level would need
  // 100000 frames at once.
  for (int depth = 0; depth < 100000; ++depth) {
    auto child = m.Add("Package", "p" + std::to_string(depth), "P", nullptr);
    parent->packages = {child};
    parent = child;
  }
  // With no parent given, the qualified name is just the name, hence the label "Deep (Deep)".
  auto deep = m.Add("UseCase", "deep", "Deep", nullptr);
  parent->ownedElements = {deep};
  m.SetRoot(model);
  rig.OpenAndList();
  EXPECT_EQ(rig.window.Entries(), std::vector<std::string>{"Deep (Deep)"});
}

TEST(LoadUseCaseList, AFailingWalkLeavesTheListEmptyAndTheEngineNotConnected) {
  Rig rig;
  auto& m = rig.model;
  auto model = m.Add("Model", "m", "M");
  auto bare = std::make_shared<fake::BareElement>("Package", "bad");
  m.AddLoose(bare);
  // U is reached before the failure, because own use cases come before nested packages. The empty
  // list checked below therefore shows that use cases found before a failure are not left in the
  // window.
  model->ownedElements = {m.Add("UseCase", "u", "U", model)};
  model->packages = {bare};  // an item that cannot be taken as a Package
  m.SetRoot(model);
  rig.engine.OpenModelFile("x.cvm", rig.window);
  try {
    rig.engine.LoadUseCaseList();
    FAIL() << "no error";
  } catch (const report::ReportError& error) {
    EXPECT_STREQ(error.what(),
                 "cannot list the use cases of 'x.cvm': Package 'bare' (Id 'bad') cannot be taken "
                 "as a Package");
  }
  EXPECT_TRUE(rig.window.Entries().empty());
  EXPECT_FALSE(rig.engine.IsConnected());
  EXPECT_FALSE(rig.engine.HasUseCase("U (M::U)"));
  // After the failed listing the label is unknown, and ReportUseCase answers false instead of
  // throwing.
  EXPECT_FALSE(rig.engine.ReportUseCase("U (M::U)"));
  EXPECT_EQ(rig.Text(), "\r\nOpening Model File: Fake model") << "the opening line stays";
}

TEST(LoadUseCaseList, AsksTheToolInWalkOrder) {
  Rig rig;
  auto& m = rig.model;
  auto model = m.Add("Model", "m", "M");
  auto u = m.Add("UseCase", "u", "U", model);
  model->ownedElements = {u};
  m.SetRoot(model);
  rig.engine.OpenModelFile("x.cvm", rig.window);
  // Dropping the calls made by opening leaves only those of the listing to compare.
  rig.model.log.calls.clear();
  rig.engine.LoadUseCaseList();
  // The owned elements are fetched twice, for use cases and then for subsystems, with the nested
  // packages in between. Items count from 1. Keeping the first fetch for the second pass would
  // list the same use cases but fail here.
  EXPECT_EQ(rig.model.log.calls,
            (std::vector<std::string>{"Element.Metaclass",
                                      "Metaclass.Name",
                                      "Element.Id",  // enter M
                                      "Element.OwnedElements",
                                      "OwnedElements.Count",
                                      "OwnedElements.Item(1)",
                                      "Element.Metaclass",
                                      "Metaclass.Name",
                                      "Element.Id",
                                      "Element.Name",
                                      "Element.QualifiedName(true)",  // register U
                                      "Element.Packages",
                                      "Packages.Count",  // nested: none
                                      "Element.OwnedElements",
                                      "OwnedElements.Count",
                                      "OwnedElements.Item(1)",
                                      "Element.Metaclass",
                                      "Metaclass.Name",  // not a subsystem
                                      "Element.Metaclass",
                                      "Metaclass.Name"}));  // M a subsystem?
}
