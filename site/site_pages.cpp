// The frame of every page of the site.
#include "site/site_pages.h"

#include <string_view>

#include "diagram/diagram_text.h"

namespace site {

std::string Page(const std::string& title, const std::string& root, const std::string& body,
                 bool filter) {
  // Made in one buffer: a body holds its diagram, and each copy of it costs.
  const std::string head =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>" +
      diagram::HtmlText(title) + "</title>\n<link rel=\"stylesheet\" href=\"" + root +
      "site.css\">\n</head>\n<body>\n";
  const std::string script = filter ? "<script src=\"" + root + "filter.js\"></script>\n" : "";
  const std::string_view end = "</body>\n</html>\n";
  std::string page;
  page.reserve(head.size() + body.size() + script.size() + end.size());
  page.append(head).append(body).append(script).append(end);
  return page;
}

}  // namespace site
