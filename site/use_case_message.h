// A use case as a message to a layout process, which drafts its page and lays out its diagram:
// the report's entry, the pages its participants and operations link to, and the places of its
// calls, none of which the process knows, as it was forked before the report.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "analysis/structured_report.h"
#include "diagram/call_order.h"

namespace site {

// Where a use case's links lead: the page of each of its participants, in the entry's order,
// and the number of each of their operations on that page.
struct PageNumbers {
  std::vector<std::size_t> participants;
  std::vector<std::vector<std::size_t>> operations;
};

struct UseCaseMessage {
  std::size_t u = 0;  // the use case's page
  // The participants first seen in this use case, [firstNew, endNew): with many processes, their
  // pages are made, empty, with it, since a directory takes new names one at a time, so that at
  // the end they are only filled.
  std::size_t firstNew = 0;
  std::size_t endNew = 0;
  analysis::UseCaseEntry useCase;
  PageNumbers numbers;
  diagram::CallOrder order;  // the places of the use case's calls, as the whole report has them
};

// The message of a use case whose calls' places are in order.
std::string PackedUseCase(std::size_t u, std::size_t firstNew, std::size_t endNew,
                          const analysis::UseCaseEntry& useCase, const PageNumbers& numbers,
                          const diagram::CallOrder& order);

// Throws std::runtime_error when the message is cut short.
UseCaseMessage UnpackedUseCase(const std::string& message);

}  // namespace site
