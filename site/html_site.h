// The report as a static site that opens from disk: an index of the use cases by package with
// a filter box, a page per use case (its report as a table, its diagram, its loose ends), a page
// per participant (the use cases it takes part in, the callers of its operations) and a matrix.
// Page names come from indexes, never from model texts.
#pragma once

#include <functional>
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

// Builds every page and hands it to sink. A diagram that cannot be laid out leaves a message on
// its page instead. With processes above 1, the use cases' pages, whose diagrams take nearly all
// the time, are laid out in that many processes forked from this one (Graphviz is not made for
// threads), each handing its pages to sink in the child while this one hands over the
// participants' pages: only for a sink that writes files, such as WriteSiteDirectory's. Throws
// std::runtime_error when a child fails, with its message.
void BuildSite(const SiteInput& input, const SiteSink& sink, unsigned processes = 1);

// The name of the file that marks a directory as a site this program wrote.
inline constexpr const char* kSiteMarker = ".ucparticipants-site";

}  // namespace site
