// The site's index: the use cases by package, with a filter box. A long list is written in
// pieces: the page holds its first use cases and its script loads the others from script files
// (index/1.js, ...), which a browser reads from disk where it would refuse to fetch a file, so
// that the page opens at once however many use cases the model has.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "analysis/structured_report.h"
#include "site/html_site.h"

namespace site {

struct IndexSizes {
  std::size_t onPage = 500;     // use cases on the page itself
  std::size_t perPiece = 2000;  // use cases in each script file after them
};

// What the index shows of a use case.
struct IndexedUseCase {
  std::string label;
  std::string qualifiedName;  // its package is the part before the last "::"
  std::size_t participants = 0;
};

IndexedUseCase Indexed(const analysis::UseCaseEntry& useCase);

// Hands index.html and its pieces to sink, the use cases in list order; counts is the HTML of the
// line of figures under the model's name.
void WriteIndex(const std::string& modelName, const std::vector<IndexedUseCase>& useCases,
                const std::string& counts, const SiteSink& sink, IndexSizes sizes = {});

// The same for the use cases of a report.
void WriteIndex(const analysis::StructuredReport& report, const std::string& counts,
                const SiteSink& sink, IndexSizes sizes = {});

}  // namespace site
