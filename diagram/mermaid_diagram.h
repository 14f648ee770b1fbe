// A use case as Mermaid diagrams for Markdown pages: a sequence diagram for each interaction of
// a collaboration, a flowchart for any other behaviour.
#pragma once

#include <string>

#include "analysis/structured_report.h"
#include "diagram/call_order.h"

namespace diagram {

// Markdown: a heading for each use case and, under it, a heading and a fenced mermaid block
// for each diagram, in the report's order.
std::string ReportMermaid(const analysis::StructuredReport& report, const CallOrder& order);

}  // namespace diagram
