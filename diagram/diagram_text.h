// Model texts made safe for each diagram syntax. A model may name anything anything: quotes,
// brackets, line breaks and bytes that are no UTF-8 must never break a diagram.
#pragma once

#include <string>
#include <string_view>

namespace diagram {

// The text with every byte that does not start a well-formed UTF-8 sequence replaced by U+FFFD.
std::string ValidUtf8(std::string_view text);

// A label as Graphviz holds it: backslash escaped, a line break as \n, other control characters
// as blanks, and & as &amp; (Graphviz reads entities in labels).
std::string GraphvizLabel(std::string_view text);

// Text for a Mermaid label or message: everything but letters, digits, blanks and plain
// punctuation written as a numeric entity (#35;), so no text reads as Mermaid syntax.
std::string MermaidText(std::string_view text);

// Text for HTML content and quoted attribute values: & < > " ' as references.
std::string HtmlText(std::string_view text);

}  // namespace diagram
