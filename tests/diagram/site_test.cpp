// The HTML site: its pages, model texts kept as text, page names that no name can steer, and a
// directory written whole or not at all that replaces only what it may.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <regex>

#include "../cli/cli_test_support.h"
#include "site/html_site.h"
#include "site/site_directory.h"
#include "site/site_index.h"

namespace {

namespace fs = std::filesystem;
using namespace cli_test;

CliRun WriteSite(const std::string& model, const std::string& directory, bool replace = false) {
  cli::CliRequest request = Request(cli::Command::Html, model);
  request.outputPath = directory;
  request.replaceOutput = replace;
  return RunRequest(request);
}

// The files under directory, by path relative to it, hidden ones too.
std::vector<std::string> Files(const fs::path& directory) {
  std::vector<std::string> files;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(directory))
    if (entry.is_regular_file()) files.push_back(fs::relative(entry.path(), directory).string());
  std::sort(files.begin(), files.end());
  return files;
}

TEST(HtmlSite, HasAnIndexAPageForEachUseCaseAndParticipantAndAMatrix) {
  TempDir temp("site-formats");
  const std::string site = temp / "site";
  const CliRun run = WriteSite(kFixtures + "/formats.cvm", site);
  ASSERT_EQ(run.status, cli::kExitOk) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(Files(site),
            (std::vector<std::string>{".ucparticipants-site", "filter.js", "index.html",
                                      "matrix.html", "p/1.html", "p/2.html", "p/3.html", "site.css",
                                      "uc/1.html", "uc/2.html"}));
  const std::string index = ReadFile(site + "/index.html");
  EXPECT_NE(index.find("<h1>Shop</h1>"), std::string::npos);
  EXPECT_NE(index.find("2 use cases, 3 participants, 2 operations called, 3 calls"),
            std::string::npos);
  EXPECT_NE(index.find("<a href=\"uc/2.html\">Browse *Items* (Shop::Browse *Items*)</a>"),
            std::string::npos);
  const std::string place = ReadFile(site + "/uc/1.html");
  EXPECT_NE(place.find("<svg"), std::string::npos);
  // The operation leads to its callers, the participant to its use cases.
  EXPECT_NE(place.find("<a href=\"../p/2.html#o1\">pay</a>"), std::string::npos);
  const std::string shop = ReadFile(site + "/p/2.html");
  EXPECT_NE(shop.find("<h3 id=\"o1\">pay(amount: Money, card: List&lt;Card&gt;): Boolean</h3>"),
            std::string::npos);
  EXPECT_NE(shop.find("1: pay <span class=\"quiet\">in ordering</span>"), std::string::npos);
  EXPECT_NE(shop.find("pay again <span class=\"quiet\">in paying</span>"), std::string::npos);
  // The call of the operation nobody owns is folded away with the loose ends.
  EXPECT_NE(place.find("<details>\n<summary>Loose ends ("), std::string::npos);
  // Nothing is fetched: no link or source names another host.
  const std::regex remote("(src|href)=\"[a-z]+:");
  for (const std::string& file : Files(site))
    EXPECT_FALSE(std::regex_search(ReadFile(site + "/" + file), remote)) << file;
}

TEST(HtmlSite, KeepsEveryModelTextAsText) {
  TempDir temp("site-hostile");
  const std::string site = temp / "site";
  const CliRun run = WriteSite(UCP_DIAGRAM_FIXTURES "/hostile.cvm", site);
  ASSERT_EQ(run.status, cli::kExitOk) << run.err;
  const std::regex tag("<script[^>]*>");
  for (const std::string& file : Files(site)) {
    if (file.size() < 5 || file.substr(file.size() - 5) != ".html") continue;
    const std::string page = ReadFile(site + "/" + file);
    // The one script a page may hold is the filter of the index.
    for (auto it = std::sregex_iterator(page.begin(), page.end(), tag);
         it != std::sregex_iterator(); ++it)
      EXPECT_EQ(it->str(), "<script src=\"filter.js\">") << file;
    EXPECT_EQ(page.find("</svg><script>"), std::string::npos) << file;
  }
  const std::string useCase = ReadFile(site + "/uc/1.html");
  EXPECT_NE(useCase.find("<h1>Say &quot;hi&quot; [now] {x}\nsecond line \\n"), std::string::npos);
  EXPECT_NE(useCase.find("&lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos);
}

TEST(HtmlSite, RefusesADirectoryOfOtherFilesUnlessToldAndReplacesItsOwn) {
  TempDir temp("site-replace");
  const std::string site = temp / "site";
  fs::create_directories(site);
  { std::ofstream(site + "/notes.txt") << "mine"; }
  const std::string model = kFixtures + "/formats.cvm";
  const CliRun refused = WriteSite(model, site);
  EXPECT_EQ(refused.status, cli::kExitModelError);
  EXPECT_NE(refused.err.find("holds files and no site written by this program; give a new or "
                             "empty directory, or add --replace"),
            std::string::npos)
      << refused.err;
  EXPECT_EQ(Files(site), std::vector<std::string>{"notes.txt"});

  ASSERT_EQ(WriteSite(model, site, true).status, cli::kExitOk);
  EXPECT_FALSE(fs::exists(site + "/notes.txt"));
  // Its own site is replaced without asking, and the old pages go with it.
  { std::ofstream(site + "/uc/99.html") << "old"; }
  const CliRun again = WriteSite(kFixtures + "/withdraw.cvm", site);
  ASSERT_EQ(again.status, cli::kExitOk) << again.err;
  EXPECT_FALSE(fs::exists(site + "/uc/99.html"));
  EXPECT_NE(ReadFile(site + "/index.html").find("Withdraw"), std::string::npos);
  // Nothing is left beside it.
  EXPECT_EQ(Files(temp.Path()).size(), Files(site).size());

  { std::ofstream(temp / "file") << "x"; }
  const CliRun onAFile = WriteSite(model, temp / "file");
  EXPECT_EQ(onAFile.status, cli::kExitModelError);
  EXPECT_NE(onAFile.err.find("it is not a directory"), std::string::npos) << onAFile.err;
}

// A shop of seven use cases, with participants shared by some and not others.
analysis::StructuredReport SevenCaseShop() {
  analysis::StructuredReport report{"Shop", {}};
  for (int u = 1; u <= 7; ++u) {
    analysis::UseCaseEntry useCase{"Case " + std::to_string(u),
                                   "uc" + std::to_string(u),
                                   "Shop::Case " + std::to_string(u),
                                   {},
                                   {}};
    for (int p = u % 3; p <= u % 3 + 1; ++p)
      useCase.participants.push_back({"Part " + std::to_string(p),
                                      "Class",
                                      "part" + std::to_string(p),
                                      "Part " + std::to_string(p),
                                      "Shop::Part " + std::to_string(p),
                                      {},
                                      {}});
    report.useCases.push_back(useCase);
  }
  return report;
}

// The site of input as one process builds it, page by page.
std::map<std::string, std::string> PagesOfOneProcess(const site::SiteInput& input) {
  std::map<std::string, std::string> pages;
  site::BuildSite(
      input, [&](const std::string& path, const std::string& content) { pages[path] = content; });
  return pages;
}

// Writes the site of input into directory with layout processes (three unless told), and expects
// each of pages there as it is.
void ExpectWrittenByProcessesAs(const site::SiteInput& input, const std::string& directory,
                                const std::map<std::string, std::string>& pages,
                                unsigned processes = 3) {
  ASSERT_EQ(site::WriteSiteDirectory(
                directory, false,
                [&](const site::SiteSink& sink) { site::BuildSite(input, sink, processes); }),
            "");
  for (const auto& [path, content] : pages)
    EXPECT_EQ(ReadFile(directory + "/" + path), content) << path;
}

// Forked processes lay out the use cases' pages while this one writes the participants': the
// site is the one a single process writes, every page in its place.
TEST(HtmlSite, IsTheSameFromSeveralProcessesAsFromOne) {
  const analysis::StructuredReport report = SevenCaseShop();
  const diagram::CallOrder order;
  const analysis::LooseEndsReport looseEnds{"Shop", {}, {}};
  const std::map<std::string, std::string> single = PagesOfOneProcess({report, order, looseEnds});
  TempDir temp("site-processes");
  const std::string site = temp / "site";
  ASSERT_NO_FATAL_FAILURE(ExpectWrittenByProcessesAs({report, order, looseEnds}, site, single));
  std::vector<std::string> files;
  for (const auto& [path, content] : single) files.push_back(path);
  EXPECT_EQ(Files(site), files);
}

// The layout processes draft the pages of what they are sent: a use case's operations, their
// parameters and calls, and the places of the calls in their behaviours, which order a diagram.
TEST(HtmlSite, IsTheSameFromSeveralProcessesAsFromOneForCallsInTheirOrder) {
  const analysis::ElementSummary talk{"collab", "ordering", "Shop::ordering", "Collaboration"};
  const analysis::ElementSummary lanes{"act", "paying", "Shop::paying", "Activity"};
  analysis::ParticipantEntry front{"Front", "Class",       "front",
                                   "Front", "Shop::Front", {talk, {"r1", "front", "", "Role"}, ""},
                                   {}};
  front.operations.push_back({"pay",
                              "pay",
                              "Shop::Front::pay",
                              {{"amount", "Money", 1}, {"", "Boolean", 3}},
                              {{talk, {"m1", "1: pay", "", "Message"}, ""},
                               {lanes, {"s2", "pay again", "", "Step"}, "name"}}});
  analysis::ParticipantEntry bank{
      "Bank", "Class", "bank", "Bank", "Shop::Bank", {lanes, {"l1", "bank lane", "", "Lane"}, ""},
      {}};
  bank.operations.push_back(
      {"charge", "charge", "Shop::Bank::charge", {}, {{lanes, {"s1", "charge", "", "Step"}, ""}}});
  analysis::StructuredReport report{"Shop", {}};
  for (int u = 1; u <= 3; ++u)
    report.useCases.push_back({"Pay " + std::to_string(u),
                               "uc" + std::to_string(u),
                               "Shop::Pay " + std::to_string(u),
                               {front, bank},
                               {}});
  // The steps are called in the other order than the report lists them.
  diagram::CallOrder order;
  order.Add("act", "s1", {1, "n1", "node", 1});
  order.Add("act", "s2", {1, "n1", "node", 2});
  order.Add("collab", "m1", {1, "i1", "talk", 1});
  const analysis::LooseEndsReport looseEnds{"Shop", {}, {}};
  const std::map<std::string, std::string> single = PagesOfOneProcess({report, order, looseEnds});
  EXPECT_NE(single.at("uc/1.html").find("1. charge"), std::string::npos);
  TempDir temp("site-calls");
  ASSERT_NO_FATAL_FAILURE(
      ExpectWrittenByProcessesAs({report, order, looseEnds}, temp / "site", single));
}

// Hundreds of participants' pages are written by threads beside the last layouts, while enough
// layout processes reserve the pages they see first: the same pages as one writer's, and a page
// that cannot be written fails the site with its message.
TEST(HtmlSite, WritesManyParticipantsPagesFromThreadsAsOneWriterWould) {
  analysis::StructuredReport report{"Shop", {}};
  for (int u = 1; u <= 450; ++u) {
    const std::string n = std::to_string(u);
    report.useCases.push_back({"Case " + n, "uc" + n, "Shop::Case " + n, {}, {}});
    for (const std::string& p : {n, std::to_string(u % 7)})
      report.useCases.back().participants.push_back(
          {"Part " + p, "Class", "part" + p, "Part " + p, "Shop::Part " + p, {}, {}});
  }
  const diagram::CallOrder order;
  const analysis::LooseEndsReport looseEnds{"Shop", {}, {}};
  const std::map<std::string, std::string> single = PagesOfOneProcess({report, order, looseEnds});
  TempDir temp("site-writers");
  for (const unsigned processes : {3u, 6u}) {
    const std::string site = temp / ("site-" + std::to_string(processes));
    ASSERT_NO_FATAL_FAILURE(
        ExpectWrittenByProcessesAs({report, order, looseEnds}, site, single, processes));
    EXPECT_EQ(Files(site).size(), single.size()) << processes;
  }
  const auto failing = [&](const site::SiteSink& sink) {
    site::BuildSite(
        {report, order, looseEnds},
        [&](const std::string& path, const std::string& content) {
          if (path == "p/300.html" && !content.empty())
            throw std::runtime_error("cannot write p/300.html");
          sink(path, content);
        },
        3);
  };
  try {
    site::WriteSiteDirectory(temp / "failed", false, failing);
    ADD_FAILURE() << "the site was written";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "cannot write p/300.html");
  }
  EXPECT_FALSE(fs::exists(temp / "failed"));
}

// Each layout process finds the loose ends of its share of the labels; a label that reports no
// use case shifts the pages against the labels, and every page still shows its own use case's.
TEST(SiteBuilder, ShowsOnEachPageTheLooseEndsOfItsOwnUseCase) {
  const analysis::StructuredReport report = SevenCaseShop();
  // Label 2 reports nothing: use case u comes from label u, then u + 1.
  const auto labelOf = [](std::size_t u) { return u < 2 ? u : u + 1; };
  const site::ShareLooseEnds looseEnds = [&](std::size_t first, std::size_t stride) {
    analysis::LooseEndsReport ends{"Shop", {}, {}};
    for (std::size_t u = 0; u < report.useCases.size(); ++u)
      if (labelOf(u) % stride == first)
        ends.useCases.push_back({report.useCases[u].label,
                                 report.useCases[u].id,
                                 report.useCases[u].qualifiedName,
                                 {{"call-unanswered", {}, "found for " + report.useCases[u].id}}});
    return ends;
  };
  for (const unsigned processes : {1u, 3u}) {
    TempDir temp("site-shares");
    const std::string site = temp / "site";
    ASSERT_EQ(site::WriteSiteDirectory(site, false,
                                       [&](const site::SiteSink& sink) {
                                         const diagram::CallOrder order;
                                         site::SiteBuilder builder("Shop", order, sink, processes,
                                                                   looseEnds);
                                         for (std::size_t u = 0; u < report.useCases.size(); ++u)
                                           builder.Add(report.useCases[u], labelOf(u));
                                         builder.Finish();
                                       }),
              "");
    for (std::size_t u = 0; u < report.useCases.size(); ++u) {
      const std::string page = ReadFile(site + "/uc/" + std::to_string(u + 1) + ".html");
      EXPECT_NE(page.find("Loose ends (1)"), std::string::npos) << processes << " " << u;
      EXPECT_NE(page.find("found for " + report.useCases[u].id + "</li>"), std::string::npos)
          << processes << " " << u;
    }
  }
}

// Writes '#' over every text of the entry, as the memory of an entry that is gone may be.
void Scribble(std::string& text) { std::fill(text.begin(), text.end(), '#'); }
void Scribble(analysis::ElementSummary& element) {
  for (std::string* text : {&element.id, &element.name, &element.qualifiedName, &element.metaclass})
    Scribble(*text);
}
void Scribble(analysis::CallSite& site) {
  Scribble(site.behaviour);
  Scribble(site.through);
  Scribble(site.boundBy);
}
void Scribble(analysis::UseCaseEntry& useCase) {
  for (std::string* text : {&useCase.label, &useCase.id, &useCase.qualifiedName}) Scribble(*text);
  for (analysis::ParticipantEntry& participant : useCase.participants) {
    for (std::string* text : {&participant.text, &participant.metaclass, &participant.id,
                              &participant.name, &participant.qualifiedName})
      Scribble(*text);
    Scribble(participant.broughtInBy);
    for (analysis::OperationEntry& operation : participant.operations) {
      for (std::string* text : {&operation.id, &operation.name, &operation.qualifiedName})
        Scribble(*text);
      for (analysis::ParameterEntry& parameter : operation.parameters) {
        Scribble(parameter.name);
        Scribble(parameter.typeName);
      }
      for (analysis::CallSite& site : operation.calls) Scribble(site);
    }
  }
}

// The site keeps what its pages show of each use case: an entry may go as soon as it is added,
// and the pages are still those of the report kept whole.
TEST(SiteBuilder, NeedsNoEntryOnceItIsAdded) {
  analysis::StructuredReport report = SevenCaseShop();
  const analysis::ElementSummary flow{"act", "flow", "Shop::flow", "Activity"};
  for (analysis::UseCaseEntry& useCase : report.useCases) {
    analysis::ParticipantEntry& first = useCase.participants.front();
    first.broughtInBy = {flow, {"lane-" + first.id, "lane of " + first.name, "", "Lane"}, ""};
    first.operations.push_back(
        {"serve-" + first.id,
         "serve",
         "Shop::" + first.name + "::serve",
         {{"count", "Integer", 1}, {"", "Boolean", 3}},
         {{flow, {"step-" + useCase.id, "serve " + useCase.id, "", "Step"}, ""}}});
  }
  const diagram::CallOrder order;
  const analysis::LooseEndsReport looseEnds{"Shop", {}, {}};
  const std::map<std::string, std::string> whole = PagesOfOneProcess({report, order, looseEnds});
  for (const unsigned processes : {1u, 3u}) {
    TempDir temp("site-entries-gone");
    const std::string site = temp / "site";
    ASSERT_EQ(site::WriteSiteDirectory(
                  site, false,
                  [&](const site::SiteSink& sink) {
                    site::SiteBuilder builder("Shop", order, sink, processes,
                                              [&](std::size_t, std::size_t) { return looseEnds; });
                    for (std::size_t u = 0; u < report.useCases.size(); ++u) {
                      auto entry = std::make_unique<analysis::UseCaseEntry>(report.useCases[u]);
                      builder.Add(*entry, u);
                      Scribble(*entry);
                    }
                    builder.Finish();
                  }),
              "");
    EXPECT_EQ(Files(site).size(), whole.size()) << processes;
    for (const auto& [path, content] : whole)
      EXPECT_EQ(ReadFile(site + "/" + path), content) << processes << " " << path;
  }
}

// A layout process that cannot write its page fails the site with its message, and a site
// abandoned half-way stops its processes: nothing is written and no process is left.
TEST(SiteBuilder, FailsWholeWhenALayoutFailsOrTheReportStops) {
  const analysis::StructuredReport report = SevenCaseShop();
  const diagram::CallOrder order;
  const analysis::LooseEndsReport looseEnds{"Shop", {}, {}};
  TempDir temp("site-layout-fails");
  const std::string site = temp / "site";
  try {
    site::WriteSiteDirectory(site, false, [&](const site::SiteSink& sink) {
      site::BuildSite(
          {report, order, looseEnds},
          [&](const std::string& path, const std::string& content) {
            if (path == "uc/5.html") throw std::runtime_error("cannot write 'uc/5.html'");
            sink(path, content);
          },
          3);
    });
    ADD_FAILURE() << "a failed layout process went unnoticed";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "cannot write 'uc/5.html'");
  }
  EXPECT_FALSE(fs::exists(site));
  EXPECT_EQ(std::distance(fs::directory_iterator(temp.Path()), fs::directory_iterator()), 0);

  const auto stopped = [&](const site::SiteSink& sink) {
    site::SiteBuilder builder("Shop", order, sink, 3,
                              [&](std::size_t, std::size_t) { return looseEnds; });
    builder.Add(report.useCases[0], 0);
    builder.Add(report.useCases[1], 1);
    throw std::runtime_error("the report failed at 'Case 3'");
  };
  EXPECT_THROW(site::WriteSiteDirectory(site, false, stopped), std::runtime_error);
  EXPECT_FALSE(fs::exists(site));
  EXPECT_EQ(std::distance(fs::directory_iterator(temp.Path()), fs::directory_iterator()), 0);
  errno = 0;
  EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
}

// A page that a layout process cannot write fails the site with what the write said, which page
// and why, as a page this process cannot write does.
TEST(SiteBuilder, TellsWhichPageALayoutProcessCouldNotWrite) {
  const analysis::StructuredReport report = SevenCaseShop();
  const diagram::CallOrder order;
  const analysis::LooseEndsReport looseEnds{"Shop", {}, {}};
  TempDir temp("site-too-large");
  const std::string site = temp / "site";
  // Past the limit a write fails with EFBIG instead of raising SIGXFSZ; the processes inherit both.
  rlimit limit{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limit), 0);
  const rlimit small{64, limit.rlim_max};
  const auto signal = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  std::string message;
  try {
    message = site::WriteSiteDirectory(site, false, [&](const site::SiteSink& sink) {
      site::BuildSite({report, order, looseEnds}, sink, 3);
    });
  } catch (const std::runtime_error& error) {
    message = error.what();
  }
  ::setrlimit(RLIMIT_FSIZE, &limit);
  std::signal(SIGXFSZ, signal);
  EXPECT_NE(message.find("writing 'uc/"), std::string::npos) << message;
  EXPECT_NE(message.find(std::strerror(EFBIG)), std::string::npos) << message;
  EXPECT_FALSE(fs::exists(site));
  EXPECT_EQ(std::distance(fs::directory_iterator(temp.Path()), fs::directory_iterator()), 0);
}

// A long index opens with its first use cases and brings the others in script files: every use
// case is listed once, in package order, each package headed once, and model texts stay text
// inside the scripts' string literals.
TEST(HtmlSite, WritesALongIndexInPiecesThatListEveryUseCaseOnce) {
  analysis::StructuredReport report{"Shop", {}};
  for (int u = 1; u <= 13; ++u) {
    // Packages interleave in the list; the index groups them.
    const std::string package = u <= 4 ? "A" : u <= 11 ? "B \"\\q\"" : "A";
    const std::string name = "Case " + std::to_string(u) + (u == 9 ? "\nnext\xE2\x80\xA8line" : "");
    report.useCases.push_back({name + " (" + package + "::" + name + ")",
                               "uc" + std::to_string(u),
                               package + "::" + name,
                               {},
                               {}});
  }
  std::map<std::string, std::string> files;
  site::WriteIndex(
      report, "13 use cases",
      [&](const std::string& path, const std::string& content) { files[path] = content; },
      {.onPage = 5, .perPiece = 4});
  // 5 on the page, 8 in two pieces.
  std::vector<std::string> paths;
  for (const auto& [path, content] : files) paths.push_back(path);
  EXPECT_EQ(paths, (std::vector<std::string>{"index.html", "index/1.js", "index/2.js"}));
  const std::string& page = files["index.html"];
  EXPECT_NE(page.find("data-pieces=\"2\""), std::string::npos);
  EXPECT_NE(page.find("The first 5 of 13 use cases"), std::string::npos);
  for (const std::string& piece : {files["index/1.js"], files["index/2.js"]}) {
    EXPECT_EQ(piece.rfind("ucpIndexPiece(\"", 0), 0u) << piece;
    EXPECT_EQ(piece.substr(piece.size() - 4), "\");\n") << piece;
    // One line: no break, quote or U+2028 ends the literal early.
    EXPECT_EQ(piece.find('\n'), piece.size() - 1) << piece;
    EXPECT_EQ(piece.find("\xE2\x80\xA8"), std::string::npos) << piece;
  }
  // A (1-4, 12, 13) whole before B (5-11): 1 2 3 4 12 on the page, 13 5 6 7 and 8 9 10 11 in
  // the pieces, the first going on with A.
  const std::string all = page + files["index/1.js"] + files["index/2.js"];
  std::vector<int> order;
  const std::regex link("uc/([0-9]+)\\.html");
  for (auto it = std::sregex_iterator(all.begin(), all.end(), link); it != std::sregex_iterator();
       ++it)
    order.push_back(std::stoi((*it)[1]));
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4, 12, 13, 5, 6, 7, 8, 9, 10, 11}));
  // A package is headed once, with its count, where its first use case is.
  EXPECT_NE(page.find("<h2>A <small>6 use cases</small></h2>"), std::string::npos);
  EXPECT_NE(files["index/1.js"].find("data-package=\\\"1\\\">\\n<ul>"), std::string::npos);
  EXPECT_NE(files["index/1.js"].find("<h2>B &quot;\\\\q&quot; <small>7 use cases</small></h2>"),
            std::string::npos);
  EXPECT_NE(files["index/2.js"].find("Case 9\\nnext\\u2028line"), std::string::npos);
  // A short index is the page alone.
  files.clear();
  report.useCases.resize(5);
  site::WriteIndex(
      report, "5 use cases",
      [&](const std::string& path, const std::string& content) { files[path] = content; },
      {.onPage = 5, .perPiece = 4});
  EXPECT_EQ(files.size(), 1u);
  EXPECT_NE(files["index.html"].find("data-pieces=\"0\""), std::string::npos);
  EXPECT_EQ(files["index.html"].find("id=\"pending\""), std::string::npos);
}

// A page handed over again is written over, not cut first: it holds the last content whole. An
// empty page only reserves its file, and leaves a page written before it as it is.
TEST(SiteDirectory, KeepsThePageLastHandedOver) {
  TempDir temp("site-again");
  const std::string site = temp / "site";
  ASSERT_EQ(site::WriteSiteDirectory(site, false,
                                     [](const site::SiteSink& sink) {
                                       sink("p/1.html", "");
                                       sink("p/1.html", "a longer page");
                                       sink("p/1.html", "short");
                                       sink("p/2.html", "written first");
                                       sink("p/2.html", "");
                                       sink("p/3.html", "");
                                     }),
            "");
  EXPECT_EQ(ReadFile(site + "/p/1.html"), "short");
  EXPECT_EQ(ReadFile(site + "/p/2.html"), "written first");
  EXPECT_TRUE(fs::exists(site + "/p/3.html"));
  EXPECT_EQ(ReadFile(site + "/p/3.html"), "");
}

TEST(SiteDirectory, IsUntouchedAndLeavesNothingWhenWritingFails) {
  TempDir temp("site-fails");
  const std::string site = temp / "site";
  fs::create_directories(site);
  { std::ofstream(site + "/" + site::kSiteMarker) << ""; }
  { std::ofstream(site + "/index.html") << "before"; }
  const auto failing = [](const site::SiteSink& sink) {
    sink("index.html", "after");
    throw std::runtime_error("the model failed half-way");
  };
  EXPECT_THROW(site::WriteSiteDirectory(site, false, failing), std::runtime_error);
  EXPECT_EQ(ReadFile(site + "/index.html"), "before");
  EXPECT_EQ(std::distance(fs::directory_iterator(temp.Path()), fs::directory_iterator()), 1);
  // A site whose parent is missing says so and leaves nothing.
  const std::string message =
      site::WriteSiteDirectory(temp / "no/such/site", false, [](const site::SiteSink&) {});
  EXPECT_NE(message.find("cannot make a directory in"), std::string::npos) << message;
}

}  // namespace
