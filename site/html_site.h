// The report as a static site that opens from disk: an index of the use cases by package with
// a filter box, a page per use case (its report as a table, its diagram, its loose ends), a page
// per participant (the use cases it takes part in, the callers of its operations) and a matrix.
// Page names come from indexes, never from model texts.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "analysis/loose_ends.h"
#include "analysis/structured_report.h"
#include "diagram/call_order.h"

namespace site {

// Takes one file of the site: its path relative to the site's directory ("index.html",
// "uc/1.html", ...) and its content. Files are handed over one at a time, so that a large model's
// site is never held whole in memory.
using SiteSink = std::function<void(const std::string& path, const std::string& content)>;

struct SiteInput {
  const analysis::StructuredReport& report;  // every use case of the site, in list order
  const diagram::CallOrder& order;
  const analysis::LooseEndsReport& looseEnds;  // of the same use cases
};

// The loose ends of a share of the use cases: those whose labels stand at first, first + stride,
// ... in the list the site is reported from. Asked once in each layout process.
using ShareLooseEnds =
    std::function<analysis::LooseEndsReport(std::size_t first, std::size_t stride)>;

// Builds the site while its report is made. With processes above 1, the use cases' pages, whose
// diagrams take nearly all the time, are laid out in that many processes forked from this one
// (Graphviz is not made for threads) as each use case is reported, each handing its pages to
// sink in the child while this one goes on, and the participants' pages by a few threads once
// the report is whole: only for a sink that writes files and may be called from several threads
// at once, such as WriteSiteDirectory's. A diagram that cannot be laid out leaves a message on
// its page instead.
class SiteBuilder {
 public:
  // Forks the processes now, before the report: each asks looseEnds for its share.
  SiteBuilder(std::string modelName, const diagram::CallOrder& order, const SiteSink& sink,
              unsigned processes, const ShareLooseEnds& looseEnds);
  ~SiteBuilder();  // unfinished, its processes are stopped
  SiteBuilder(const SiteBuilder&) = delete;
  SiteBuilder& operator=(const SiteBuilder&) = delete;

  // The next use case of the site, reported for the label at that place in the list; order
  // holds its calls. What the site's other pages show of it is kept: the entry may go once this
  // returns.
  void Add(const analysis::UseCaseEntry& useCase, std::size_t label);
  // The pages of the whole site, of the use cases added. Throws std::runtime_error when a process
  // fails, with its message.
  void Finish();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Builds every page of a report made beforehand and hands it to sink, as SiteBuilder does.
void BuildSite(const SiteInput& input, const SiteSink& sink, unsigned processes = 1);

// The name of the file that marks a directory as a site this program wrote.
inline constexpr const char* kSiteMarker = ".ucparticipants-site";

}  // namespace site
