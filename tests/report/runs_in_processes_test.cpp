// Runs of work done by forked processes: each run's output taken in, in order, and every run
// a process could not do done here instead, with no process left behind.
#include "report/runs_in_processes.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <string>

namespace {

struct Case {
  const char* name;
  std::size_t items, processes;
  std::size_t filesFrom;     // makeFile fails from this call on (counted from 0)
  std::size_t failingBegin;  // the run beginning here fails in its process (items: none)
  bool throwing;             // ... by throwing rather than returning false
  bool refusedTake;          // take refuses what that run's process wrote
  const char* expected;      // what was done, in order: "here 0-3 taken 3-6 ..."
};

const Case kCases[] = {
    {"EveryProcessDoesItsRun", 9, 3, 99, 9, false, false, "here 0-3 taken 3-6 taken 6-9"},
    {"OneProcessDoesNothingApart", 9, 1, 99, 9, false, false, "here 0-9"},
    {"NoMoreRunsThanItems", 2, 5, 99, 9, false, false, "here 0-1 taken 1-2"},
    {"NoItems", 0, 4, 99, 9, false, false, "here 0-0"},
    {"AFileThatCannotBeMadeLeavesTheRunsFromItHere", 8, 4, 1, 9, false, false,
     "here 0-2 taken 2-4 here 4-6 here 6-8"},
    {"ARunThatFailsIsDoneAgainHere", 9, 3, 99, 3, false, false, "here 0-3 here 3-6 taken 6-9"},
    {"ARunThatThrowsIsDoneAgainHere", 9, 3, 99, 6, true, false, "here 0-3 taken 3-6 here 6-9"},
    {"ARunTakeRefusesIsDoneAgainHere", 9, 3, 99, 3, false, true, "here 0-3 here 3-6 taken 6-9"},
};

class RunsInProcessesTest : public testing::TestWithParam<Case> {};

bool AnyChildLeft() { return ::waitpid(-1, nullptr, WNOHANG) != -1 || errno != ECHILD; }

std::string Range(std::size_t begin, std::size_t end) {
  return std::to_string(begin) + "-" + std::to_string(end);
}

}  // namespace

TEST_P(RunsInProcessesTest, TakesEachRunInOrderOrDoesItHere) {
  const Case& c = GetParam();
  std::string done;
  std::size_t filesMade = 0;
  auto note = [&done](const std::string& what) { done += (done.empty() ? "" : " ") + what; };
  report::DoInProcesses(
      c.items, c.processes,
      {.makeFile =
           [&] { return filesMade++ < c.filesFrom ? ::memfd_create("run", MFD_CLOEXEC) : -1; },
       .inProcess =
           [&](std::size_t begin, std::size_t end, int file) {
             if (begin == c.failingBegin && !c.refusedTake) {
               if (c.throwing) throw std::runtime_error("failed");
               return false;
             }
             const std::string range = Range(begin, end);
             return ::write(file, range.data(), range.size()) == static_cast<ssize_t>(range.size());
           },
       .take =
           [&](int file) {
             char written[32] = {};
             const ssize_t got = ::pread(file, written, sizeof written - 1, 0);
             EXPECT_GT(got, 0);
             if (c.refusedTake && std::string(written).starts_with(std::to_string(c.failingBegin)))
               return false;
             note("taken " + std::string(written));
             return true;
           },
       .here = [&](std::size_t begin, std::size_t end) { note("here " + Range(begin, end)); }});
  EXPECT_EQ(done, c.expected);
  EXPECT_FALSE(AnyChildLeft());
}

INSTANTIATE_TEST_SUITE_P(Table, RunsInProcessesTest, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RunsInProcesses, WhatHereThrowsComesOutOnceTheProcessesAreStopped) {
  EXPECT_THROW(report::DoInProcesses(
                   9, 3,
                   {.makeFile = [] { return ::memfd_create("run", MFD_CLOEXEC); },
                    // The processes would go on for a minute: they are stopped, not waited out.
                    .inProcess = [](std::size_t, std::size_t, int) { return ::sleep(60) == 0; },
                    .take = [](int) { return true; },
                    .here = [](std::size_t, std::size_t) { throw std::runtime_error("here"); }}),
               std::runtime_error);
  EXPECT_FALSE(AnyChildLeft());
}
