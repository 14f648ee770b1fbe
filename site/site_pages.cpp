// The frame of every page of the site.
#include "site/site_pages.h"

#include "diagram/diagram_text.h"

namespace site {

std::string Page(const std::string& title, const std::string& root, const std::string& body,
                 bool filter) {
  return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>" +
         diagram::HtmlText(title) + "</title>\n<link rel=\"stylesheet\" href=\"" + root +
         "site.css\">\n</head>\n<body>\n" + body +
         (filter ? "<script src=\"" + root + "filter.js\"></script>\n" : "") + "</body>\n</html>\n";
}

}  // namespace site
