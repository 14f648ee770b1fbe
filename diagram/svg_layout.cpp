#include "diagram/svg_layout.h"

#include <dlfcn.h>
#include <graphviz/cgraph.h>
#include <graphviz/gvc.h>
#include <graphviz/gvplugin.h>

#include <cstdarg>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "diagram/graphviz_format.h"
#include "diagram/graphviz_number.h"

// The two plugins a layout needs, linked in: loading the installed ones would also bring the
// text layout plugin, whose font shaping costs a quarter of each layout and whose widths change
// with the fonts of the machine.
extern "C" {
extern gvplugin_library_t gvplugin_dot_layout_LTX_library;
extern gvplugin_library_t gvplugin_core_LTX_library;

// Graphviz's writer of its output, which its plugins call.
size_t gvwrite(GVJ_t* job, const char* text, size_t length);
// Defined below, in place of Graphviz's own.
void gvprintdouble(GVJ_t* job, double number);
void gvprintf(GVJ_t* job, const char* format, ...);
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
// Whether the layout that holds the lock has its coordinates printed by GraphvizNumber and its
// other formatted texts by GraphvizFormat.
bool programPrintsNumbers = false;

int KeepError(char* message) {
  if (graphvizErrors != nullptr) *graphvizErrors += message;
  return 0;
}

// This Graphviz takes texts as char*; it copies them and never writes to them.
char* Text(const std::string& text) { return const_cast<char*>(text.c_str()); }

// The attributes' symbols, each declared with an empty default where the graph has none, as
// Graphviz's DOT reader declares them; looked up in Graphviz's dictionaries once per graph.
class Symbols {
 public:
  explicit Symbols(Agraph_t* graph) : graph_(graph) {}
  Agsym_t* Of(int kind, const std::string& name) {
    for (const Known& known : known_)
      if (known.kind == kind && known.name == name) return known.symbol;
    Agsym_t* symbol = agattr(graph_, kind, Text(name), nullptr);
    if (symbol == nullptr) symbol = agattr(graph_, kind, Text(name), Text(std::string()));
    known_.push_back({kind, name, symbol});
    return symbol;
  }

 private:
  struct Known {
    int kind;
    std::string_view name;
    Agsym_t* symbol;
  };
  Agraph_t* graph_;
  std::vector<Known> known_;
};

// Calls set with Graphviz's string of the attribute's value: an HTML-like label is marked so.
template <class Set>
void WithValue(Agraph_t* graph, const DotAttribute& attribute, const Set& set) {
  if (attribute.form != DotAttribute::Form::Html) {
    set(Text(attribute.value));
    return;
  }
  char* html = agstrdup_html(graph, Text(attribute.value));
  set(html);
  agstrfree(graph, html);
}

// The graph as Graphviz's DOT reader would make it of its DotText: the same objects, attributes
// and values, made in the same order, so that its layout is the same to the byte.
Agraph_t* Build(const DotGraph& dot) {
  Agraph_t* graph = agopen(Text(dot.name), Agdirected, nullptr);
  if (graph == nullptr) return nullptr;
  for (const auto& [kind, defaults] :
       {std::pair{AGRAPH, &dot.graph}, std::pair{AGNODE, &dot.nodeDefaults},
        std::pair{AGEDGE, &dot.edgeDefaults}})
    for (const DotAttribute& attribute : *defaults)
      WithValue(graph, attribute,
                [&](char* value) { agattr(graph, kind, Text(attribute.name), value); });
  std::unordered_map<std::string_view, Agnode_t*> nodes;
  const auto node = [&](const std::string& name) {
    const auto [at, added] = nodes.try_emplace(name, nullptr);
    if (added) at->second = agnode(graph, Text(name), 1);
    return at->second;
  };
  Symbols known(graph);
  const std::string headPort = "headport";
  std::vector<Agsym_t*> symbols;
  for (const DotStatement& statement : dot.statements) {
    const bool isEdge = !statement.head.empty();
    const int kind = isEdge ? AGEDGE : AGNODE;
    Agnode_t* const first = node(statement.node);
    Agnode_t* const head = isEdge ? node(statement.head) : nullptr;
    symbols.clear();
    for (const DotAttribute& attribute : statement.attributes)
      symbols.push_back(known.Of(kind, attribute.name));
    void* object = first;
    if (isEdge) {
      Agedge_t* const edge = agedge(graph, first, head, nullptr, 1);
      if (edge != nullptr && !statement.headPort.empty())
        agxset(edge, known.Of(AGEDGE, headPort), Text(statement.headPort));
      object = edge;
    }
    if (object == nullptr) {
      agclose(graph);
      return nullptr;
    }
    for (std::size_t a = 0; a < symbols.size(); ++a)
      WithValue(graph, statement.attributes[a],
                [&](char* value) { agxset(object, symbols[a], value); });
  }
  return graph;
}

// Makes the graph with make, lays it out and renders it, all under the lock and with Graphviz's
// messages kept; its coordinates printed by the program where it prints them as this Graphviz
// does, unless asked for Graphviz's own printing.
SvgResult Draw(const std::function<Agraph_t*()>& make, bool graphvizNumbers = false) {
  const std::lock_guard<std::mutex> hold(graphvizLock);
  // Made once and kept to the process's end (see the header).
  static GVC_t* const context = gvContextPlugins(kPlugins, 0);
  static const bool reproduced =
      context != nullptr && std::string_view(gvcVersion(context)) == kGraphvizNumberVersion;
  programPrintsNumbers = reproduced && !graphvizNumbers;
  SvgResult result;
  graphvizErrors = &result.error;
  agseterrf(KeepError);
  agseterr(AGERR);
  Agraph_t* graph = make();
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

// Draws a graph given as DOT text, which Graphviz parses.
SvgResult DrawDotText(std::string_view dot, bool graphvizNumbers) {
  const std::string text(dot);
  return Draw([&text] { return agmemread(text.c_str()); }, graphvizNumbers);
}

}  // namespace

}  // namespace diagram

// Takes the place of Graphviz's own: its SVG output prints each coordinate through this
// function, which Graphviz writes with snprintf, a fifth of the time of a use case's diagram. The
// program's definition comes first where the plugins' calls are bound. It prints the same
// characters (see graphviz_number.h), or leaves the printing to Graphviz's own definition, the
// next one the loader finds.
void gvprintdouble(GVJ_t* job, double number) {
  using Print = void (*)(GVJ_t*, double);
  static const auto graphvizOwn = reinterpret_cast<Print>(dlsym(RTLD_NEXT, "gvprintdouble"));
  if (!diagram::programPrintsNumbers && graphvizOwn != nullptr) {
    graphvizOwn(job, number);
    return;
  }
  char text[diagram::kGraphvizNumberRoom];
  gvwrite(job, text, diagram::GraphvizNumber(number, text));
}

// Takes the place of Graphviz's own as well, which prints every text through vsnprintf: the SVG
// output prints so each point of an edge (as "%c"), each colour and each text's font. Where
// GraphvizFormat leaves a text, it is printed as Graphviz prints it, into a buffer of BUFSIZ
// bytes or, for a longer text, one of its length.
void gvprintf(GVJ_t* job, const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  std::va_list again;
  va_copy(again, args);
  char text[BUFSIZ];
  std::size_t length = diagram::kFormatLeft;
  if (diagram::programPrintsNumbers)
    length = diagram::GraphvizFormat(text, sizeof text, format, args);
  va_end(args);
  if (length == diagram::kFormatLeft) {
    std::va_list measured;
    va_copy(measured, again);
    const int wanted = std::vsnprintf(text, sizeof text, format, measured);
    va_end(measured);
    if (wanted < 0) {
      va_end(again);
      return;
    }
    length = static_cast<std::size_t>(wanted);
    if (length >= sizeof text) {
      std::string longer(length + 1, '\0');
      std::vsnprintf(longer.data(), longer.size(), format, again);
      va_end(again);
      gvwrite(job, longer.data(), length);
      return;
    }
  }
  va_end(again);
  gvwrite(job, text, length);
}

namespace diagram {

SvgResult LayOutAsSvg(const DotGraph& graph) {
  return Draw([&graph] { return Build(graph); });
}

SvgResult LayOutAsSvg(std::string_view dot) { return DrawDotText(dot, false); }

SvgResult LayOutAsSvgPrintedByGraphviz(std::string_view dot) { return DrawDotText(dot, true); }

std::string_view InlineSvg(std::string_view svgDocument) {
  const std::size_t start = svgDocument.find("<svg");
  return start == std::string_view::npos ? svgDocument : svgDocument.substr(start);
}

}  // namespace diagram
