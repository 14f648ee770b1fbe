// Laying out a DOT graph with Graphviz's library, in this process, into SVG.
#pragma once

#include <string>
#include <string_view>

namespace diagram {

struct SvgResult {
  std::string svg;    // the SVG document, empty on failure
  std::string error;  // what Graphviz said, empty on success
};

// Graphviz's context, made once for many graphs: making it reads the plugin list each time.
class SvgLayout {
 public:
  SvgLayout();
  ~SvgLayout();
  SvgLayout(const SvgLayout&) = delete;
  SvgLayout& operator=(const SvgLayout&) = delete;
  // Lays out dot with the "dot" engine and renders it as SVG.
  SvgResult Render(std::string_view dot);

 private:
  void* context_;  // GVC_t, kept out of this header
};

// The same for one graph.
SvgResult LayOutAsSvg(std::string_view dot);

// The <svg> element alone, without the XML declaration and doctype, for a page to hold inline.
std::string_view InlineSvg(std::string_view svgDocument);

}  // namespace diagram
