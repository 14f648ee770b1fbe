// The index page of the site and the script files that carry the rest of a long list.
#include "site/site_index.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "diagram/diagram_text.h"
#include "site/site_pages.h"

namespace site {

namespace {

using diagram::HtmlText;

std::string PackageOf(const IndexedUseCase& useCase) {
  const std::size_t at = useCase.qualifiedName.rfind("::");
  return at == std::string::npos ? std::string() : useCase.qualifiedName.substr(0, at);
}

struct Listed {
  std::size_t package;
  std::size_t useCase;
};

// The use cases as the index lists them: by package, packages in the order their first use case
// is listed, and in list order within each.
struct PackageList {
  std::vector<std::string> names;
  std::vector<std::size_t> sizes;
  std::vector<Listed> listed;

  explicit PackageList(const std::vector<IndexedUseCase>& useCases) {
    std::unordered_map<std::string, std::size_t> numbers;
    std::vector<std::vector<std::size_t>> members;
    for (std::size_t u = 0; u < useCases.size(); ++u) {
      const auto [at, added] = numbers.try_emplace(PackageOf(useCases[u]), names.size());
      if (added) {
        names.push_back(at->first);
        members.emplace_back();
      }
      members[at->second].push_back(u);
    }
    for (std::size_t p = 0; p < members.size(); ++p) {
      sizes.push_back(members[p].size());
      for (const std::size_t u : members[p]) listed.push_back({p, u});
    }
  }
};

// The sections of listed[from, to): a package's heading comes with its first use case; a
// section that goes on from an earlier part of the list bears no heading, and the script puts
// its use cases under that part's.
std::string Sections(const std::vector<IndexedUseCase>& useCases, const PackageList& packages,
                     std::size_t from, std::size_t to) {
  std::string html;
  for (std::size_t i = from; i < to;) {
    const std::size_t package = packages.listed[i].package;
    html += "<section class=\"package\" data-package=\"" + std::to_string(package + 1) + "\">\n";
    if (i == 0 || packages.listed[i - 1].package != package) {
      const std::string& name = packages.names[package];
      html += "<h2>" + (name.empty() ? std::string("(no package)") : HtmlText(name)) + " <small>" +
              std::to_string(packages.sizes[package]) +
              (packages.sizes[package] == 1 ? " use case" : " use cases") + "</small></h2>\n";
    }
    html += "<ul>\n";
    for (; i < to && packages.listed[i].package == package; ++i) {
      const std::size_t u = packages.listed[i].useCase;
      const IndexedUseCase& useCase = useCases[u];
      html += "<li><a href=\"" + UseCasePath(u) + "\">" + HtmlText(useCase.label) + "</a> <small>" +
              std::to_string(useCase.participants) + "</small></li>\n";
    }
    html += "</ul>\n</section>\n";
  }
  return html;
}

// markup as a JavaScript string literal. It is HtmlText's output and our own tags, so well-formed
// UTF-8 whose only characters to escape are these.
std::string ScriptString(std::string_view markup) {
  std::string literal = "\"";
  literal.reserve(markup.size() + markup.size() / 16 + 2);
  for (std::size_t i = 0; i < markup.size(); ++i) {
    const char c = markup[i];
    if (c == '"' || c == '\\') {
      literal += '\\';
      literal += c;
    } else if (c == '\n') {
      literal += "\\n";
    } else if (c == '\r') {
      literal += "\\r";
    } else if (c == '\xE2' && i + 2 < markup.size() && markup[i + 1] == '\x80' &&
               (markup[i + 2] == '\xA8' || markup[i + 2] == '\xA9')) {
      // U+2028 and U+2029 ended a string literal before ES2019.
      literal += markup[i + 2] == '\xA8' ? "\\u2028" : "\\u2029";
      i += 2;
    } else {
      literal += c;
    }
  }
  return literal + "\"";
}

}  // namespace

IndexedUseCase Indexed(const analysis::UseCaseEntry& useCase) {
  return {useCase.label, useCase.qualifiedName, useCase.participants.size()};
}

void WriteIndex(const std::string& modelName, const std::vector<IndexedUseCase>& useCases,
                const std::string& counts, const SiteSink& sink, IndexSizes sizes) {
  const PackageList packages(useCases);
  const std::size_t total = packages.listed.size();
  const std::size_t onPage = std::min(total, std::max<std::size_t>(sizes.onPage, 1));
  const std::size_t perPiece = std::max<std::size_t>(sizes.perPiece, 1);
  const std::size_t pieces = (total - onPage + perPiece - 1) / perPiece;
  std::string body = "<header>\n<h1>" + HtmlText(modelName) + "</h1>\n<p class=\"counts\">" +
                     counts + "</p>\n</header>\n<main>\n<p><input id=\"filter\" type=\"search\" " +
                     "placeholder=\"Filter use cases\" aria-label=\"Filter use cases\" " +
                     "autocomplete=\"off\"> <span id=\"shown\"></span></p>\n";
  if (pieces > 0)
    body += "<p id=\"pending\" class=\"quiet\">The first " + std::to_string(onPage) + " of " +
            std::to_string(total) + " use cases; the others are on their way.</p>\n";
  body += "<div id=\"use-cases\" data-pieces=\"" + std::to_string(pieces) + "\">\n" +
          Sections(useCases, packages, 0, onPage) + "</div>\n";
  if (useCases.empty()) body += "<p>The model lists no use case.</p>\n";
  body += "</main>\n";
  sink("index.html", Page(modelName, "", body, true));
  for (std::size_t piece = 0; piece < pieces; ++piece) {
    const std::size_t from = onPage + piece * perPiece;
    sink("index/" + std::to_string(piece + 1) + ".js",
         "ucpIndexPiece(" +
             ScriptString(Sections(useCases, packages, from, std::min(total, from + perPiece))) +
             ");\n");
  }
}

void WriteIndex(const analysis::StructuredReport& report, const std::string& counts,
                const SiteSink& sink, IndexSizes sizes) {
  std::vector<IndexedUseCase> useCases;
  useCases.reserve(report.useCases.size());
  for (const analysis::UseCaseEntry& useCase : report.useCases)
    useCases.push_back(Indexed(useCase));
  WriteIndex(report.modelName, useCases, counts, sink, sizes);
}

}  // namespace site
