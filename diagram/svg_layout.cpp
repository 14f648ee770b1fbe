#include "diagram/svg_layout.h"

#include <graphviz/cgraph.h>
#include <graphviz/gvc.h>
#include <graphviz/gvplugin.h>

#include <mutex>

// The two plugins a layout needs, linked in: loading the installed ones would also bring the
// text layout plugin, whose font shaping costs a quarter of each layout and whose widths change
// with the fonts of the machine.
extern "C" {
extern gvplugin_library_t gvplugin_dot_layout_LTX_library;
extern gvplugin_library_t gvplugin_core_LTX_library;
}

namespace diagram {

namespace {

const lt_symlist_t kPlugins[] = {
    {"gvplugin_dot_layout_LTX_library", &gvplugin_dot_layout_LTX_library},
    {"gvplugin_core_LTX_library", &gvplugin_core_LTX_library},
    {nullptr, nullptr}};

// Graphviz reports through one process-wide handler; a layout holds the lock while it runs.
std::mutex graphvizLock;
std::string* graphvizErrors = nullptr;

int KeepError(char* message) {
  if (graphvizErrors != nullptr) *graphvizErrors += message;
  return 0;
}

}  // namespace

SvgResult LayOutAsSvg(std::string_view dot) {
  const std::lock_guard<std::mutex> hold(graphvizLock);
  // Made once and kept to the process's end (see the header).
  static GVC_t* const context = gvContextPlugins(kPlugins, 0);
  SvgResult result;
  graphvizErrors = &result.error;
  agseterrf(KeepError);
  agseterr(AGERR);
  const std::string text(dot);
  Agraph_t* graph = agmemread(text.c_str());
  if (graph == nullptr) {
    if (result.error.empty()) result.error = "Graphviz could not read the graph";
  } else {
    if (gvLayout(context, graph, "dot") != 0) {
      if (result.error.empty()) result.error = "Graphviz could not lay out the graph";
    } else {
      char* data = nullptr;
      unsigned int length = 0;
      if (gvRenderData(context, graph, "svg", &data, &length) == 0 && data != nullptr)
        result.svg.assign(data, length);
      else if (result.error.empty())
        result.error = "Graphviz could not render SVG";
      if (data != nullptr) gvFreeRenderData(data);
      gvFreeLayout(context, graph);
    }
    agclose(graph);
  }
  agseterrf(nullptr);
  graphvizErrors = nullptr;
  if (!result.svg.empty()) result.error.clear();
  return result;
}

std::string_view InlineSvg(std::string_view svgDocument) {
  const std::size_t start = svgDocument.find("<svg");
  return start == std::string_view::npos ? svgDocument : svgDocument.substr(start);
}

}  // namespace diagram
