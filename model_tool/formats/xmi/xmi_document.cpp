#include "model_tool/formats/xmi/xmi_document.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <memory>
#include <unordered_set>

#include "model_access/quote.h"
#include "model_tool/formats/in_parallel.h"
#include "model_tool/formats/load_error.h"
#include "model_tool/formats/model_loader.h"
#include "model_tool/formats/xmi/nul_reference.h"
#include "model_tool/formats/xmi/text_hash.h"
#include "model_tool/formats/xmi/xmi_encoding.h"
#include "model_tool/formats/xmi/xmi_exporter.h"
#include "model_tool/formats/xmi/xmi_id_table.h"

namespace model_tool {

namespace fs = std::filesystem;
using model_access::Quote;

struct XmiDocument::File {
  std::string path;  // canonical
  std::string name;  // relative to the main file's directory: the prefix of its Ids
  bool main = false;
  bool javaEscapes = false;  // its exporter writes non-ASCII characters as "\u00e9"
  XmlTree tree;
  // Keyed by the ids in the parsed document, which stays as parsed while it lives.
  XmiIdTable ids;
  XmiIdTable uuids;
  // The ids carried by more than one element, or by a reference: a few, or none.
  TextSet sharedIds;
  // Elements without an id, in document order; an element's place here is its synthetic id.
  std::vector<XmlNode> idless;
  // The elements with an href, in document order: the passes that follow hrefs read these
  // instead of walking the whole file again.
  std::vector<XmlNode> withHref;
};

namespace {

// How many referenced files one model may pull in; a guard against runaway trees.
constexpr std::size_t kMaxFiles = 1000;

// A child index written in a path fragment: digits only and in range; false otherwise.
bool ParseIndex(std::string_view digits, std::size_t& index) {
  if (digits.empty()) return false;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
  return error == std::errc() && end == digits.data() + digits.size();
}

bool IsUml2Uri(std::string_view uri) {
  return uri.find("/uml2/") != std::string_view::npos ||
         uri.find("/spec/UML/") != std::string_view::npos ||
         uri.find("schema.omg.org/spec/UML") != std::string_view::npos;
}

bool IsXmiUri(std::string_view uri) { return uri.find("XMI") != std::string_view::npos; }

std::string_view Prefix(std::string_view qname) {
  const std::size_t colon = qname.find(':');
  return colon == std::string_view::npos ? std::string_view{} : qname.substr(0, colon);
}

// Whether a written name is word; the names compared are short, and a library call costs more
// than the comparison.
bool Is(const char* written, std::string_view word) {
  for (const char c : word)
    if (*written++ != c) return false;
  return *written == '\0';
}

// Asked of nearly every name read, and names are short: one plain loop beats a library search
// per colon.
std::string_view AfterColon(std::string_view qname) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < qname.size(); ++i)
    if (qname[i] == ':') start = i + 1;
  return qname.substr(start);
}

// The namespace URI bound to prefix at node (searching outwards); "" when unbound.
std::string NamespaceOf(XmlNode node, std::string_view prefix) {
  const std::string attr = prefix.empty() ? std::string("xmlns") : "xmlns:" + std::string(prefix);
  for (XmlNode n = node; n; n = n.parent()) {
    if (XmlAttribute a = n.attribute(attr.c_str())) return a.value();
  }
  return {};
}

bool EndsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

std::vector<std::string_view> SplitSpaces(std::string_view text) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    std::size_t j = i;
    while (j < text.size() && !std::isspace(static_cast<unsigned char>(text[j]))) ++j;
    if (j > i) out.push_back(text.substr(i, j - i));
    i = j;
  }
  return out;
}

bool HasSpace(std::string_view text) {
  return std::any_of(text.begin(), text.end(),
                     [](char c) { return std::isspace(static_cast<unsigned char>(c)); });
}

std::string PercentDecode(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() &&
        std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
      out.push_back(static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16)));
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

// Splits an href into its file part and fragment ('#', or MagicDraw's '|').
std::pair<std::string_view, std::string_view> SplitHref(std::string_view href) {
  std::size_t at = href.find('#');
  if (at == std::string_view::npos) at = href.find('|');
  if (at == std::string_view::npos) return {href, {}};
  return {href.substr(0, at), href.substr(at + 1)};
}

// True for the file part of an href into a primitive-type library whose fragments are the
// types' names (Eclipse's pathmap libraries, the OMG's PrimitiveTypes.xmi).
bool IsPrimitiveLibrary(std::string_view filePart) {
  if (StartsWith(filePart, "pathmap://UML_LIBRARIES/") &&
      EndsWith(filePart, "PrimitiveTypes.library.uml"))
    return true;
  return filePart.find("omg.org/spec/UML/") != std::string_view::npos &&
         EndsWith(filePart, "PrimitiveTypes.xmi");
}

// Eclipse's built-in resources (metamodels, profiles, libraries): known, never loaded.
bool IsBuiltInResource(std::string_view filePart) {
  return StartsWith(filePart, "pathmap://UML_") || IsPrimitiveLibrary(filePart);
}

// Whether node's href may name another file of the model: its file part is neither empty (a
// place in the same file) nor a built-in resource.
bool HrefMayNameAFile(XmlNode node) {
  const XmlAttribute href = node.attribute("href");
  if (!href) return false;
  const std::string_view filePart = SplitHref(href.value()).first;
  return !filePart.empty() && !IsBuiltInResource(filePart);
}

bool HasScheme(std::string_view filePart) {
  const std::size_t colon = filePart.find(':');
  if (colon == std::string_view::npos || colon < 2) return false;  // "C:" counts as a path
  return std::all_of(
      filePart.begin(), filePart.begin() + static_cast<std::ptrdiff_t>(colon), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
      });
}

// The parser would read the reference as a NUL and keep only what comes before it.
std::string NulReferenceMessage(const NulReference& nul) {
  const std::string stands = nul.zero ? "stands for U+0000, which XML does not allow"
                                      : "is past U+10FFFF, the last character, and would be read "
                                        "as U+0000";
  return "not well-formed XML: the character reference " + Quote(nul.text) + " " + stands +
         "; remove it";
}

void LineAndColumn(std::string_view text, std::ptrdiff_t offset, int& line, int& column) {
  line = 1;
  column = 1;
  const auto end = static_cast<std::size_t>(
      std::clamp<std::ptrdiff_t>(offset, 0, static_cast<std::ptrdiff_t>(text.size())));
  for (std::size_t i = 0; i < end; ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      ++column;
    }
  }
}

// Skips from at past the next occurrence of terminator, or to the end.
std::size_t SkipPast(std::string_view text, std::size_t at, std::string_view terminator) {
  const std::size_t found = text.find(terminator, at);
  return found == std::string_view::npos ? text.size() : found + terminator.size();
}

// The end of the tag that begins at at, past quoted attribute values that may hold '>'.
std::size_t SkipTag(std::string_view text, std::size_t at, bool& selfClosing) {
  char quote = 0;
  for (std::size_t i = at + 1; i < text.size(); ++i) {
    const char c = text[i];
    if (quote != 0) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '>') {
      selfClosing = text[i - 1] == '/';
      return i + 1;
    }
  }
  return text.size();
}

// Where the element that begins at start ends, in text that parsed as XML.
std::size_t EndOfElement(std::string_view text, std::size_t start) {
  int depth = 0;
  std::size_t at = start;
  while (at < text.size()) {
    at = text.find('<', at);
    if (at == std::string_view::npos) break;
    const std::string_view rest = text.substr(at);
    if (rest.starts_with("<!--")) {
      at = SkipPast(text, at, "-->");
    } else if (rest.starts_with("<![CDATA[")) {
      at = SkipPast(text, at, "]]>");
    } else if (rest.starts_with("<?")) {
      at = SkipPast(text, at, "?>");
    } else if (rest.starts_with("</")) {
      at = SkipPast(text, at, ">");
      if (--depth <= 0) return at;
    } else {
      bool selfClosing = false;
      at = SkipTag(text, at, selfClosing);
      if (!selfClosing) ++depth;
      if (depth == 0) return at;
    }
  }
  return text.size();
}

// What follows the root element, when it is more than white space, comments and processing
// instructions: its offset and what it is; npos when nothing does.
std::size_t FirstContentAfter(std::string_view text, std::size_t at, std::string& what) {
  while (at < text.size()) {
    const std::string_view rest = text.substr(at);
    if (rest[0] == ' ' || rest[0] == '\t' || rest[0] == '\r' || rest[0] == '\n') {
      ++at;
    } else if (rest.starts_with("<!--")) {
      at = SkipPast(text, at, "-->");
    } else if (rest.starts_with("<?")) {
      at = SkipPast(text, at, "?>");
    } else {
      std::size_t end = 1;
      while (end < rest.size() &&
             std::string_view(" \t\r\n/>").find(rest[end]) == std::string_view::npos)
        ++end;
      const bool element = rest[0] == '<' && end > 1 && rest[1] != '!' && rest[1] != '/';
      what = element ? "a second element " + Quote(std::string(rest.substr(1, end - 1))) : "text";
      return at;
    }
  }
  return std::string_view::npos;
}

// The usual end, told from the last bytes: the root's end tag, then white space. In text that
// parsed with nothing but the root at the top, that end tag can only be the root's own, since an
// end tag after it would be a second element's or a parse error.
bool EndsWithRootEndTag(const XmlTree& tree, std::string_view text) {
  const XmlNode root = tree.DocumentElement();
  for (XmlNode n = root.next_sibling(); n; n = n.next_sibling())
    if (n.type() == XmlKind::Element || n.type() == XmlKind::Text) return false;
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  std::size_t end = text.size();
  while (end > 0 && space(text[end - 1])) --end;
  if (end == 0 || text[end - 1] != '>') return false;
  --end;
  while (end > 0 && space(text[end - 1])) --end;
  const std::string_view tag = text.substr(0, end);
  const std::string_view name = root.name();
  return tag.ends_with(name) && tag.substr(0, tag.size() - name.size()).ends_with("</");
}

}  // namespace

XmiDocument::XmiDocument(std::string_view text, const std::string& path,
                         std::uint64_t maxModelBytes)
    : XmiDocument(text, nullptr, nullptr, path, maxModelBytes) {}

XmiDocument::XmiDocument(std::string&& text, const std::string& path,
                         const std::function<std::string()>& readAgain, std::uint64_t maxModelBytes)
    : XmiDocument(text, &text, &readAgain, path, maxModelBytes) {}

XmiDocument::XmiDocument(std::string_view text, std::string* owned,
                         const std::function<std::string()>* readAgain, const std::string& path,
                         std::uint64_t maxModelBytes)
    : path_(path), maxModelBytes_(maxModelBytes), bytesLoaded_(text.size()) {
  std::error_code error;
  fs::path canonical = fs::weakly_canonical(fs::absolute(path, error), error);
  if (error) canonical = fs::path(path).lexically_normal();
  rootDir_ = canonical.parent_path().string();
  File& main = files_.emplace_back();
  main.path = canonical.string();
  main.name = RelativeName(main.path);
  main.main = true;
  const TextPlace rootPlace = Parse(main, text, true, {owned, readAgain});
  AddToFileRows(0);
  fileByPath_[main.path] = 0;
  fileByName_[main.name] = 0;
  // A member of an archive has no identity of its own; a file on disk does, so that an href
  // through another of its names leads back to it.
  if (const std::optional<FileStatus> status = Examine(main.path))
    fileByIdentity_.emplace(status->identity, 0);

  const XmlNode root = main.tree.DocumentElement();
  const auto [line, column] = rootPlace;
  if (!root) throw LoadError(path_, 0, 0, "the file holds no XML element");
  const std::string_view qname = root.name();
  const std::string_view local = AfterColon(qname);
  const std::string ns = NamespaceOf(root, Prefix(qname));
  AddXmiPrefix("xmi");
  for (XmlAttribute a : root.attributes()) {
    const std::string_view name = a.name();
    if (StartsWith(name, "xmlns:") && IsXmiUri(a.value())) AddXmiPrefix(name.substr(6));
  }

  if (qname == "XMI" && root.attribute("xmi.version")) {
    flavour_ = XmiFlavour::Uml1;
  } else if (local == "XMI" && IsXmiUri(ns)) {
    bool uml = false;
    for (XmlAttribute a : root.attributes())
      if (StartsWith(a.name(), "xmlns") && IsUml2Uri(a.value())) uml = true;
    for (XmlNode child : root.children()) {
      if (child.type() == XmlKind::Element && IsUml2Uri(NamespaceOf(child, Prefix(child.name()))))
        uml = true;
    }
    if (!uml)
      throw LoadError(path_, line, column,
                      "this XMI file holds no UML model (no UML 2 namespace is declared)");
    flavour_ = XmiFlavour::Uml2;
  } else if ((local == "Model" || local == "Package" || local == "Profile") && IsUml2Uri(ns)) {
    flavour_ = XmiFlavour::Uml2;
  } else {
    throw LoadError(path_, line, column,
                    "not a UML model in XMI: the root element is " + Quote(std::string(qname)));
  }
  Index(main);
  LoadReferencedFiles();
  NumberNodes();
  allLoaded_ = true;
}

void XmiDocument::AddToFileRows(std::size_t index) {
  const std::pair<const XmlRow*, std::size_t> entry(files_[index].tree.Document().Row(), index);
  fileRows_.insert(std::upper_bound(fileRows_.begin(), fileRows_.end(), entry), entry);
}

const std::pair<const XmlRow*, std::size_t>& XmiDocument::FileRowsOf(const XmlRow* row) const {
  const auto after =
      std::upper_bound(fileRows_.begin(), fileRows_.end(), row,
                       [](const XmlRow* at, const std::pair<const XmlRow*, std::size_t>& file) {
                         return std::less<const XmlRow*>()(at, file.first);
                       });
  return after == fileRows_.begin() ? fileRows_.front() : *(after - 1);
}

void XmiDocument::NumberNodes() {
  for (const File& file : files_) {
    firstNodes_.push_back(nodeCount_);
    nodeCount_ += file.tree.RowCount();
  }
}

std::string_view XmiDocument::RememberLocalName(XmlNode node) {
  const std::string_view local = LocalName(node.name());
  const XmlRow* row = node.Row();
  if (!row || !row->name) return local;
  const auto at = static_cast<std::size_t>(local.data() - row->name);
  if (at < XmlRow::kUnknown && local.size() < XmlRow::kUnknown) {
    row->localNameAt = static_cast<std::uint16_t>(at);
    row->localNameLength = static_cast<std::uint16_t>(local.size());
  }
  return local;
}

std::size_t& XmiDocument::ReadInPartsFrom() {
  static std::size_t from = kReadInPartsFrom;
  return from;
}

void XmiDocument::TellEveryElement() const {
  ForElementsInParts([this](std::size_t, XmlNode node, std::size_t) {
    LocalName(node);
    IsReference(node);
    IsXmiStructure(node);
  });
}

void XmiDocument::ForElementsInParts(
    const std::function<void(std::size_t, XmlNode, std::size_t)>& visit) const {
  for (std::size_t index = 0; index < files_.size(); ++index) {
    const XmlRow* const first = files_[index].tree.Document().Row();
    const std::size_t firstNode = firstNodes_[index];
    InParallelRuns(files_[index].tree.RowCount(), kPartsRead,
                   [&](std::size_t part, std::size_t begin, std::size_t end) {
                     for (std::size_t row = begin; row < end; ++row) {
                       const XmlNode node(first + row);
                       if (node.type() == XmlKind::Element) visit(part, node, firstNode + row);
                     }
                   });
  }
}

XmiDocument::~XmiDocument() = default;

std::optional<XmiDocument::FileStatus> XmiDocument::Examine(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return std::nullopt;
  return FileStatus{
      {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)},
      static_cast<std::uint64_t>(status.st_size)};
}

XmiDocument::TextPlace XmiDocument::Parse(File& file, std::string_view bytes, bool main,
                                          OwnedBytes owned) {
  DecodedXml decoded = DecodeXmlBytes(bytes);
  if (!decoded.known) {
    const std::string detail = "the declared encoding " + Quote(decoded.encoding) +
                               " is not supported; the file is read as UTF-8";
    if (main)
      Note("encoding not supported", "", detail);
    else
      Note("encoding not supported", file.name, detail);
  }
  const std::string_view text = decoded.Text(bytes);
  if (!decoded.cut.empty()) Fail(file, main, text, text.size(), decoded.cut);
  auto finish = [&] {
    file.javaEscapes = WritesJavaEscapes(ExporterName(file.tree.DocumentElement()));
    anyJavaEscapes_ = anyJavaEscapes_ || file.javaEscapes;
    // Only what comes before the document element is read here, where no reading writes.
    TextPlace root;
    LineAndColumn(text, file.tree.DocumentElementOffset(), root.line, root.column);
    return root;
  };
  // UTF-8 bytes read in one pass where they lie, which writes over them. The one pass refuses
  // every reference to U+0000 or past U+10FFFF, reads nothing after the document element but
  // white space and comments, and stops at no NUL before the text's end: a text it reads holds
  // neither a NUL, nor a NUL reference, nor content after the root, and is not searched for them.
  if (owned.bytes && owned.readAgain && decoded.known && !decoded.isConverted &&
      decoded.markBytes == 0 && XmlTree::CanReadInPlace(*owned.bytes)) {
    if (file.tree.ReadInPlace(*owned.bytes)) return finish();
    // Left to pugixml, and written over: read as any text, from the file again.
    const std::string again = (*owned.readAgain)();
    bytesLoaded_ = bytesLoaded_ - bytes.size() + again.size();
    return Parse(file, again, main, {});
  }
  // The parser would take a NUL for the end of the text, and report what that cuts short.
  const std::size_t nul = text.find('\0');
  if (nul != std::string::npos)
    Fail(file, main, text, nul,
         "not well-formed XML: a NUL character (U+0000), which XML does not allow");
  const XmlLoadResult result = file.tree.Load(text);
  if (result) {
    if (!file.tree.ReadInOnePass()) {
      if (const std::optional<NulReference> nul = FindNulReference(text))
        Fail(file, main, text, nul->offset, NulReferenceMessage(*nul));
      CheckNothingAfterRoot(file, main, text);
    }
    return finish();
  }
  int line = 0;
  int column = 0;
  LineAndColumn(text, result.offset, line, column);
  throw LoadError(main ? path_ : file.path, line, column,
                  "not well-formed XML: " + result.description);
}

[[noreturn]] void XmiDocument::Fail(const File& file, bool main, std::string_view text,
                                    std::size_t offset, const std::string& message) const {
  int line = 0;
  int column = 0;
  LineAndColumn(text, static_cast<std::ptrdiff_t>(offset), line, column);
  throw LoadError(main ? path_ : file.path, line, column, message);
}

// XML allows one root element, and after it only white space, comments and processing
// instructions; the parser passes over the rest in silence.
void XmiDocument::CheckNothingAfterRoot(const File& file, bool main, std::string_view text) const {
  const XmlNode root = file.tree.DocumentElement();
  if (!root || file.tree.DocumentElementOffset() < 1) return;
  if (EndsWithRootEndTag(file.tree, text)) return;
  const std::size_t end =
      EndOfElement(text, static_cast<std::size_t>(file.tree.DocumentElementOffset() - 1));
  std::string what;
  const std::size_t after = FirstContentAfter(text, end, what);
  if (after == std::string_view::npos) return;
  Fail(file, main, text, after, "not well-formed XML: " + what + " after the root element");
}

void XmiDocument::Index(File& file) {
  file.ids = XmiIdTable(file.tree.Document().Row());
  file.uuids = XmiIdTable(file.tree.Document().Row());
  // A row for each element, and the few texts: the index is sized for them at once instead of
  // growing, and hashing every id again, a score of times.
  file.ids.Reserve(file.tree.RowCount());
  // A large file's elements are read side by side, and kept in order. A prefix newly bound to
  // XMI changes what the elements after it are, so a file that binds one is read in turn.
  if (file.tree.RowCount() < ReadInPartsFrom() || !IndexInParts(file)) IndexInTurn(file);
}

const char* XmiDocument::ReadForIndex(XmlNode node, IndexedElement& element, bool& hasHref) const {
  XmlAttribute idAttribute;
  element.uuid = XmlAttribute();
  element.reference = hasHref = false;
  for (XmlAttribute a = node.first_attribute(); a; a = a.next_attribute()) {
    const char* name = a.name();
    if (const char* local = XmiLocalPart(name)) {
      if (Is(local, "id")) {
        if (!idAttribute) idAttribute = a;
      } else if (Is(local, "idref")) {
        element.reference = true;
      } else if (Is(local, "uuid")) {
        if (!element.uuid) element.uuid = a;
      }
    } else if (name[0] == 'h' && Is(name, "href")) {
      hasHref = true;
    } else if (name[0] == 'x' && std::strncmp(name, "xmlns:", 6) == 0 && IsXmiUri(a.value()) &&
               !IsXmiPrefix(name + 6)) {
      return name + 6;
    }
  }
  element.node = node;
  element.reference = element.reference || hasHref;
  element.id = idAttribute ? idAttribute.value() : std::string_view{};
  element.idHash = !element.id.empty() && !element.reference ? XmiIdTable::Hash(element.id) : 0;
  return nullptr;
}

void XmiDocument::IndexInTurn(File& file) {
  // Each id lands in a random slot of a table far larger than the caches. So the elements are
  // kept a few behind their reading, and the slot of each is fetched as it is read: the wait for
  // memory overlaps the reading of the next ones. The elements read before a prefix newly bound
  // to XMI are kept before it is bound.
  constexpr std::size_t kBehind = 16;
  std::array<IndexedElement, kBehind> pending;
  std::size_t read = 0;
  std::size_t kept = 0;
  auto keepPending = [&] {
    for (; kept < read; ++kept) Keep(file, pending[kept % kBehind]);
  };
  // The rows are the document's nodes in document order: every element in turn.
  const XmlRow* const first = file.tree.Document().Row();
  for (std::size_t row = 1; row < file.tree.RowCount(); ++row) {
    const XmlNode node(first + row);
    if (node.type() != XmlKind::Element) continue;
    // One pass over the attributes finds what the index needs of an element. A namespace it
    // declares may bind another prefix to XMI, and then its attributes are read again.
    IndexedElement element;
    bool hasHref = false;
    while (const char* prefix = ReadForIndex(node, element, hasHref)) {
      keepPending();
      AddXmiPrefix(prefix);
    }
    if (hasHref) file.withHref.push_back(node);
    if (element.idHash != 0) file.ids.Prefetch(element.idHash);
    if (read - kept == kBehind) Keep(file, pending[kept++ % kBehind]);
    pending[read++ % kBehind] = element;
  }
  keepPending();
}

bool XmiDocument::IndexInParts(File& file) {
  // What each row's element was read as, by row, in one block of the file's size: the parts'
  // own growing lists would each leave their memory with their thread's heap.
  struct ReadElement {
    const char* id;
    std::uint64_t idHash;
    std::uint32_t idSize;
    std::uint32_t uuidAt;  // its attribute's place, plus one; 0 for none
    bool reference;
    bool hasHref;
  };
  const XmlRow* const first = file.tree.Document().Row();
  const std::size_t rows = file.tree.RowCount();
  const auto read = std::make_unique_for_overwrite<ReadElement[]>(rows);
  std::atomic<bool> bindsPrefix = false;
  // The rows of the ids each part reads, by the share of the id table they are placed in.
  const bool inShares = file.ids.CanEnterInShares(kPartsRead);
  std::vector<std::vector<std::vector<std::uint32_t>>> rowsByShare(
      kPartsRead, std::vector<std::vector<std::uint32_t>>(inShares ? kPartsRead : 0));
  InParallelRuns(rows, kPartsRead, [&](std::size_t part, std::size_t begin, std::size_t end) {
    for (std::size_t row = std::max<std::size_t>(1, begin); row < end; ++row) {
      const XmlNode node(first + row);
      if (node.type() != XmlKind::Element) continue;
      IndexedElement element;
      bool hasHref = false;
      if (ReadForIndex(node, element, hasHref) != nullptr) {
        bindsPrefix = true;
        return;
      }
      const XmlAttribute firstAttribute = node.first_attribute();
      std::uint32_t uuidAt = 0;
      for (XmlAttribute a = firstAttribute; element.uuid && a; a = a.next_attribute()) {
        ++uuidAt;
        if (a == element.uuid) break;
      }
      read[row] = {
          element.id.data(), element.idHash, static_cast<std::uint32_t>(element.id.size()), uuidAt,
          element.reference, hasHref};
      if (inShares && element.idHash != 0)
        rowsByShare[part][file.ids.ShareOf(element.idHash, kPartsRead)].push_back(
            static_cast<std::uint32_t>(row));
    }
  });
  if (bindsPrefix) return false;
  // The ids go into the table side by side, each part entering those placed in its share of it;
  // the others, repeats mostly, are entered as the elements are kept.
  std::vector<char> entered(rows, 0);
  if (inShares) {
    file.ids.EnterInShares(kPartsRead, [&](std::size_t share, const auto& enter) {
      for (const auto& byShare : rowsByShare)
        for (const std::uint32_t row : byShare[share])
          entered[row] =
              enter({{read[row].id, read[row].idSize}, read[row].idHash, XmlNode(first + row)});
    });
  }
  // Kept in document order, the slot of each id still to enter fetched a few rows ahead.
  constexpr std::size_t kAhead = 16;
  for (std::size_t row = 1; row < rows; ++row) {
    const XmlNode node(first + row);
    if (row + kAhead < rows && first[row + kAhead].name != nullptr &&
        read[row + kAhead].idHash != 0 && !entered[row + kAhead])
      file.ids.Prefetch(read[row + kAhead].idHash);
    if (node.type() != XmlKind::Element) continue;
    const ReadElement& was = read[row];
    if (was.hasHref) file.withHref.push_back(node);
    IndexedElement element{
        node, std::string_view(was.id, was.idSize), {}, was.reference, was.idHash};
    if (was.uuidAt != 0) {
      XmlAttribute uuid = node.first_attribute();
      for (std::uint32_t at = 1; at < was.uuidAt; ++at) uuid = uuid.next_attribute();
      element.uuid = uuid;
    }
    Keep(file, element, entered[row] != 0);
  }
  return true;
}

void XmiDocument::Keep(File& file, const IndexedElement& read, bool idEntered) {
  const auto& [node, id, uuidAttribute, reference, idHash] = read;
  if (id.empty()) file.idless.push_back(node);
  if (reference) {
    if (!id.empty()) file.sharedIds.insert(id);
    return;
  }
  if (!id.empty() && !idEntered) {
    // The id is an attribute's value, and so is followed by a NUL.
    const XmiIdTable::Entered entered = file.ids.Enter(id, node, idHash);
    if (!entered.inserted) {
      file.sharedIds.insert(id);
      // A definition outside the extensions outranks one inside them (VP and EA repeat
      // elements there); between two real definitions the first wins.
      const bool oldExt = InExtension(entered.node);
      const bool newExt = InExtension(node);
      if (oldExt && !newExt) {
        file.ids.Replace(id, node);
      } else if (oldExt == newExt && !newExt) {
        Note("id duplicated", file.main ? std::string(id) : file.name + "#" + std::string(id),
             "the id " + Quote(std::string(id)) +
                 " is defined more than once; the first definition is used");
      }
    }
  }
  if (uuidAttribute) file.uuids.Enter(uuidAttribute.value(), node);
}

void XmiDocument::LoadReferencedFiles() {
  std::unordered_set<std::string> refused;
  // Files refused under one name are refused under all of them, once.
  std::set<FileIdentity> refusedFiles;
  for (std::size_t f = 0; f < files_.size(); ++f) {
    // The href alone tells most, and a large file has tens of thousands, spread over its rows:
    // they are told in parts side by side.
    const std::size_t parts = files_[f].tree.RowCount() < ReadInPartsFrom() ? 1 : kPartsRead;
    for (const XmlNode node : KeptInParts(files_[f].withHref, parts, HrefMayNameAFile)) {
      const XmlAttribute href = node.attribute("href");
      const std::string_view filePart = SplitHref(href.value()).first;
      // The header names the metamodel (href="UML.xml"), never a part of the model. Asked after
      // the href's own tests, which settle most hrefs (into this file or a built-in library)
      // without the walk to the document's top.
      if (InHeader(node)) continue;
      std::string reason;
      const std::string target = LocalTarget(files_[f], filePart, reason);
      if (!target.empty() && fileByPath_.count(target)) continue;
      const std::string key = target.empty() ? std::string(filePart) : target;
      if (refused.count(key)) continue;
      const XmlNode owner = OwnerOf(node) ? OwnerOf(node) : node;
      if (target.empty()) {
        refused.insert(key);
        Note("href not followed", GraphId(owner),
             "the href " + Quote(href.value()) + " is not followed: " + reason);
        continue;
      }
      // Another name of a loaded file (a hard link) leads to that copy: it is read once.
      const std::optional<FileStatus> status = Examine(target);
      if (IsLoadedUnderAnotherName(target, status)) continue;
      if (status && refusedFiles.count(status->identity)) {
        refused.insert(key);
        continue;
      }
      if (files_.size() >= kMaxFiles) {
        refused.insert(key);
        Note("href not followed", GraphId(owner),
             "the href " + Quote(href.value()) + " is not followed: more than " +
                 std::to_string(kMaxFiles) + " files are referenced");
        continue;
      }
      if (LoadFile(target, owner, status)) continue;
      refused.insert(key);
      if (status) refusedFiles.insert(status->identity);
    }
  }
}

bool XmiDocument::IsLoadedUnderAnotherName(const std::string& canonicalPath,
                                           const std::optional<FileStatus>& status) {
  if (!status) return false;
  const auto it = fileByIdentity_.find(status->identity);
  if (it == fileByIdentity_.end()) return false;
  fileByPath_.emplace(canonicalPath, it->second);
  return true;
}

XmiDocument::File* XmiDocument::LoadFile(const std::string& canonicalPath, XmlNode from,
                                         const std::optional<FileStatus>& status) {
  auto refuse = [&](const std::string& why) -> File* {
    Note("href not followed", GraphId(from),
         "the referenced file " + Quote(RelativeName(canonicalPath)) + " is not loaded: " + why);
    return nullptr;
  };
  // The model's files share one bound. A file too large for any model is refused by the reader,
  // which says so; one that merely does not fit in what is left is refused here, unread.
  const std::uint64_t room = bytesLoaded_ < maxModelBytes_ ? maxModelBytes_ - bytesLoaded_ : 0;
  const bool tooLargeForAny = status && status->size > kMaxModelFileBytes;
  if (status && !tooLargeForAny && status->size > room)
    return refuse("it is " + std::to_string(status->size) +
                  " bytes long, and the files read for this model would then hold more than " +
                  std::to_string(maxModelBytes_) +
                  " bytes, the limit for one model with every file it refers to; open that "
                  "file as a model of its own, or make the model refer to fewer or smaller files");
  // Read like the model file itself: bounded in size, never blocking on a FIFO. The bound of what
  // is left holds a file that grows after it was examined to the model's limit too.
  const std::uint64_t limit = tooLargeForAny ? kMaxModelFileBytes : room;
  std::string content;
  try {
    content = ReadModelFileBytes(canonicalPath, limit);
  } catch (const LoadError& e) {
    return refuse(e.Message());
  }
  bytesLoaded_ += content.size();

  File& file = files_.emplace_back();
  file.path = canonicalPath;
  file.name = RelativeName(canonicalPath);
  try {
    const std::function<std::string()> readAgain = [&] {
      return ReadModelFileBytes(canonicalPath, limit);
    };
    Parse(file, content, false, {&content, &readAgain});
  } catch (const LoadError& e) {
    files_.pop_back();
    return refuse(std::to_string(e.Line()) + ":" + std::to_string(e.Column()) + ": " + e.Message());
  }
  const std::size_t index = files_.size() - 1;
  AddToFileRows(index);
  fileByPath_[file.path] = index;
  fileByName_[file.name] = index;
  if (status) fileByIdentity_.emplace(status->identity, index);
  Index(file);
  return &file;
}

std::string XmiDocument::LocalTarget(const File& from, std::string_view filePart,
                                     std::string& reason) const {
  // Asked once per href: the answer for a file part seen before from the same file is kept,
  // since resolving it asks the file system.
  std::string key = from.path;
  key.append(1, '\0').append(filePart);
  const std::lock_guard<std::mutex> lock(localTargetsMutex_);
  if (auto it = localTargets_.find(key); it != localTargets_.end()) {
    reason = it->second.second;
    return it->second.first;
  }
  std::string target = FindLocalTarget(from, filePart, reason);
  localTargets_.emplace(std::move(key), std::make_pair(target, reason));
  return target;
}

std::string XmiDocument::FindLocalTarget(const File& from, std::string_view filePart,
                                         std::string& reason) const {
  if (HasScheme(filePart) && !StartsWith(filePart, "file:")) {
    reason = "only local files are read, nothing is fetched";
    return {};
  }
  const std::string decoded = PercentDecode(filePart);
  const fs::path relative(decoded);
  if (StartsWith(filePart, "file:") || relative.is_absolute()) {
    reason = "absolute paths are not followed";
    return {};
  }
  std::error_code error;
  const fs::path candidate =
      fs::weakly_canonical(fs::path(from.path).parent_path() / relative, error);
  if (error) {
    reason = "the path cannot be resolved";
    return {};
  }
  const fs::path inside = candidate.lexically_relative(rootDir_);
  if (inside.empty() || *inside.begin() == "..") {
    reason = "it leaves the model's directory";
    return {};
  }
  return candidate.string();
}

bool XmiDocument::InHeader(XmlNode node) {
  for (XmlNode n = node; n && n.type() == XmlKind::Element; n = n.parent())
    if (std::strcmp(n.name(), "XMI.header") == 0) return true;
  return false;
}

const std::vector<XmlNode>& XmiDocument::ElementsWithHref(XmlNode root) const {
  static const std::vector<XmlNode> kNone;
  const File* file = FileOf(root);
  return file ? file->withHref : kNone;
}

XmlNode XmiDocument::DocumentElement() const { return files_.front().tree.DocumentElement(); }

std::vector<XmlNode> XmiDocument::FileRoots() const {
  std::vector<XmlNode> roots;
  for (const File& file : files_) roots.push_back(file.tree.DocumentElement());
  return roots;
}

// What is kept of an XMI 1.0 long name is always where it ends (the last metaclass segment and
// the property segments after it), so the name is a view of the written one, never built.
// Asked of nearly every element, often of all the children of one. Most names have neither a
// prefix nor dots, which one library scan tells along with their length; the others are read in
// one pass that finds the last colon and whether a dot follows it.
std::string_view XmiDocument::LocalName(const char* name) {
  const std::size_t plain = std::strcspn(name, ":.");
  if (name[plain] == '\0') return {name, plain};
  const char* afterColon = name;
  bool dotted = false;
  const char* end = name;
  for (; *end != '\0'; ++end) {
    if (*end == ':') {
      afterColon = end + 1;
      dotted = false;
    } else if (*end == '.') {
      dotted = true;
    }
  }
  const std::string_view local(afterColon, static_cast<std::size_t>(end - afterColon));
  if (!dotted) return local;
  const std::size_t lastDot = local.rfind('.');
  auto upper = [](std::string_view segment) {
    return !segment.empty() && std::isupper(static_cast<unsigned char>(segment[0]));
  };
  std::size_t start = lastDot + 1;
  if (upper(local.substr(start))) return local.substr(start);
  // A property: keep from the metaclass segment before it ("ModelElement.name").
  while (start > 0) {
    const std::size_t dot = start - 1;
    const std::size_t before = dot == 0 ? std::string_view::npos : local.rfind('.', dot - 1);
    const std::size_t segment = before == std::string_view::npos ? 0 : before + 1;
    if (upper(local.substr(segment, dot - segment))) return local.substr(segment);
    start = segment;
  }
  return local;
}

bool XmiDocument::IsXmiPrefix(std::string_view prefix) const {
  return std::find(xmiPrefixes_.begin(), xmiPrefixes_.end(), prefix) != xmiPrefixes_.end();
}

bool XmiDocument::AddXmiPrefix(std::string_view prefix) {
  if (IsXmiPrefix(prefix)) return false;
  xmiPrefixes_.emplace_back(prefix);
  if (!prefix.empty() && prefix.find(':') == std::string_view::npos)
    structurePrefixes_.push_back(std::string(prefix) + ":");
  return true;
}

const char* XmiDocument::OtherXmiLocalPart(const char* name) const {
  const char* colon = std::strchr(name, ':');
  if (colon == nullptr) return nullptr;
  return IsXmiPrefix(std::string_view(name, static_cast<std::size_t>(colon - name))) ? colon + 1
                                                                                     : nullptr;
}

bool XmiDocument::IsXmiAttribute(const XmlAttribute& attribute, std::string_view local) const {
  const char* written = XmiLocalPart(attribute.name());
  return written != nullptr && Is(written, local);
}

XmlAttribute XmiDocument::XmiAttribute(XmlNode node, std::string_view local) const {
  for (XmlAttribute a = node.first_attribute(); a; a = a.next_attribute())
    if (IsXmiAttribute(a, local)) return a;
  return {};
}

// Asked of nearly every element, often more than once: one pass over the attributes finds
// xmi:type, and xsi:type for when it is absent.
std::string_view XmiDocument::TypeName(XmlNode node) const {
  const char* xsiType = nullptr;
  for (XmlAttribute a = node.first_attribute(); a; a = a.next_attribute()) {
    const char* name = a.name();
    if (const char* local = XmiLocalPart(name)) {
      if (std::strcmp(local, "type") == 0) return AfterColon(a.value());
    } else if (xsiType == nullptr && std::strcmp(name, "xsi:type") == 0) {
      xsiType = a.value();
    }
  }
  return xsiType == nullptr ? std::string_view{} : AfterColon(xsiType);
}

XmiElementFacts XmiDocument::Facts(XmlNode node) const {
  XmiElementFacts facts;
  const char* id = nullptr;
  const char* xmiType = nullptr;
  const char* xsiType = nullptr;
  for (XmlAttribute a = node.first_attribute(); a; a = a.next_attribute()) {
    const char* name = a.name();
    if (const char* local = XmiLocalPart(name)) {
      if (xmiType == nullptr && Is(local, "type"))
        xmiType = a.value();
      else if (id == nullptr && Is(local, "id"))
        id = a.value();
    } else if (!facts.nameAttribute && Is(name, "name")) {
      facts.nameAttribute = a;
    } else if (xsiType == nullptr && Is(name, "xsi:type")) {
      xsiType = a.value();
    }
  }
  if (id != nullptr) facts.rawId = id;
  if (xmiType != nullptr)
    facts.typeName = AfterColon(xmiType);
  else if (xsiType != nullptr)
    facts.typeName = AfterColon(xsiType);
  return facts;
}

bool XmiDocument::ReadIsReference(XmlNode node) const {
  for (XmlAttribute a = node.first_attribute(); a; a = a.next_attribute()) {
    const char* name = a.name();
    if (const char* local = XmiLocalPart(name)) {
      if (Is(local, "idref")) return true;
    } else if (Is(name, "href")) {
      return true;
    }
  }
  return false;
}

// Asked of nearly every element, so the name is read in place, without measuring it first.
bool XmiDocument::IsXmiStructure(const char* name) const {
  if (name[0] == 'X' && name[1] == 'M' && name[2] == 'I' && (name[3] == '\0' || name[3] == '.'))
    return true;
  for (const std::string& prefix : structurePrefixes_)
    if (name[0] == prefix[0] && std::strncmp(name, prefix.data(), prefix.size()) == 0) return true;
  return false;
}

bool XmiDocument::InExtension(XmlNode node) const {
  for (XmlNode n = node; n && n.type() == XmlKind::Element; n = n.parent()) {
    const std::string_view name = n.name();
    if (name == "XMI.extension" || name == "XMI.extensions") return true;
    if (IsXmiStructure(n) && AfterColon(name) == "Extension") return true;
  }
  return false;
}

std::string_view XmiDocument::RawId(XmlNode node) const {
  if (XmlAttribute id = XmiAttribute(node, "id")) return id.value();
  return {};
}

const XmiDocument::File* XmiDocument::FileOf(XmlNode node) const {
  if (!node) return nullptr;
  if (files_.size() == 1)  // the usual model of one file, asked of nearly every reference
    return files_.front().tree.Holds(node) ? &files_.front() : nullptr;
  const File& file = files_[FileRowsOf(node.Row()).second];
  return file.tree.Holds(node) ? &file : nullptr;
}

bool XmiDocument::IdCarriedOnce(std::string_view id) const {
  const File& main = files_.front();
  return main.sharedIds.empty() || !main.sharedIds.contains(id);
}

bool XmiDocument::InMainFile(XmlNode node) const {
  const File* file = FileOf(node);
  return file && file->main;
}

const std::string& XmiDocument::FileName(XmlNode node) const {
  const File* file = FileOf(node);
  return file ? file->name : files_.front().name;
}

std::string XmiDocument::RelativeName(const std::string& canonicalPath) const {
  // Every file read lies in the main file's directory tree (LocalTarget sees to it).
  const fs::path relative = fs::path(canonicalPath).lexically_relative(rootDir_);
  return relative.empty() ? canonicalPath : relative.generic_string();
}

void XmiDocument::Adopt(XmlNode element, XmlNode owner) {
  adoptedOwner_.emplace(element.internal_object(), owner);
}

std::string XmiDocument::GraphId(XmlNode node) const {
  std::string storage;
  const std::string_view id = GraphIdIn(node, storage);
  return id.data() == storage.data() ? std::move(storage) : std::string(id);
}

std::string_view XmiDocument::GraphIdIn(XmlNode node, std::string_view raw,
                                        std::string& storage) const {
  const File* file = FileOf(node);
  if (!raw.empty() && (!file || file->main)) return raw;
  std::string local(raw);
  if (raw.empty()) {
    // "~<n>": the element is the n-th without an id in its file, in document order.
    local = "~";
    if (file) {
      // In document order, and so in the order of the rows.
      const auto at = std::lower_bound(file->idless.begin(), file->idless.end(), node,
                                       [](XmlNode a, XmlNode b) { return a.Row() < b.Row(); });
      if (at != file->idless.end() && *at == node)
        local += std::to_string(at - file->idless.begin());
    }
  }
  storage = !file || file->main ? std::move(local) : file->name + "#" + local;
  return storage;
}

std::string XmiDocument::FacadeId(XmlNode owner, std::string_view role) const {
  return GraphId(owner) + "#" + std::string(role);
}

namespace {

// The element a synthetic id "~<n>" names in file, or empty.
XmlNode FindSynthetic(const std::vector<XmlNode>& idless, std::string_view id) {
  if (!StartsWith(id, "~")) return {};
  std::size_t index = 0;
  if (!ParseIndex(id.substr(1), index) || index >= idless.size()) return {};
  return idless[index];
}

}  // namespace

XmlNode XmiDocument::FindById(std::string_view id) const {
  const File& main = files_.front();
  if (XmlNode node = main.ids.Find(id)) return node;
  if (XmlNode node = main.uuids.Find(id)) return node;
  if (XmlNode node = FindSynthetic(main.idless, id)) return node;
  for (std::size_t at = id.find('#'); at != std::string_view::npos; at = id.find('#', at + 1)) {
    auto file = fileByName_.find(std::string(id.substr(0, at)));
    if (file == fileByName_.end()) continue;
    const File& other = files_[file->second];
    const std::string local(id.substr(at + 1));
    if (XmlNode node = other.ids.Find(local)) return node;
    if (XmlNode node = other.uuids.Find(local)) return node;
    return FindSynthetic(other.idless, local);
  }
  return {};
}

XmlNode XmiDocument::FindInFileOf(XmlNode context, std::string_view id) const {
  const File* file = FileOf(context);
  if (!file) file = &files_.front();
  return ResolveId(*file, id).target;
}

XmiRef XmiDocument::ResolveId(const File& file, std::string_view id) const {
  XmiRef ref;
  ref.raw = id;
  ref.target = file.ids.Find(ref.raw);
  if (!ref.target) ref.target = file.uuids.Find(ref.raw);
  return ref;
}

namespace {

// Follows an EMF path fragment ("//@packagedElement.3/@ownedOperation.0", "/0") from the
// document's top model element; empty when it names nothing.
XmlNode FollowEmfPath(XmlNode documentElement, bool xmiWrapper, std::string_view fragment) {
  XmlNode node;
  std::string_view rest;
  if (StartsWith(fragment, "//")) {
    node = documentElement;
    if (xmiWrapper) {
      node = {};
      for (XmlNode c : documentElement.children())
        if (c.type() == XmlKind::Element && Prefix(c.name()) != "xmi") {
          node = c;
          break;
        }
    }
    rest = fragment.substr(2);
  } else if (StartsWith(fragment, "/")) {
    // "/N" or "/N/@feature.M": the N-th top-level object.
    const std::size_t slash = std::min(fragment.find('/', 1), fragment.size());
    const std::string_view digits = fragment.substr(1, slash - 1);
    std::size_t index = 0;
    if (!ParseIndex(digits, index)) return {};
    if (!xmiWrapper) {
      if (index != 0) return {};
      node = documentElement;
    } else {
      for (XmlNode c : documentElement.children()) {
        if (c.type() != XmlKind::Element || Prefix(c.name()) == "xmi") continue;
        if (index-- == 0) {
          node = c;
          break;
        }
      }
    }
    rest = slash < fragment.size() ? fragment.substr(slash + 1) : std::string_view{};
  } else {
    return {};
  }
  while (node && !rest.empty()) {
    const std::size_t slash = std::min(rest.find('/'), rest.size());
    std::string_view segment = rest.substr(0, slash);
    rest = slash < rest.size() ? rest.substr(slash + 1) : std::string_view{};
    if (!StartsWith(segment, "@")) return {};
    segment.remove_prefix(1);
    std::size_t index = 0;
    const std::size_t dot = segment.rfind('.');
    if (dot != std::string_view::npos) {
      const std::string_view digits = segment.substr(dot + 1);
      if (!ParseIndex(digits, index)) return {};
      segment = segment.substr(0, dot);
    }
    XmlNode found;
    for (XmlNode c : node.children()) {
      if (c.type() != XmlKind::Element || std::string_view(c.name()) != segment) continue;
      if (index-- == 0) {
        found = c;
        break;
      }
    }
    node = found;
  }
  return node;
}

}  // namespace

XmiRef XmiDocument::ResolveHref(const File& file, std::string_view href) const {
  const auto [filePart, fragment] = SplitHref(href);
  XmiRef ref;
  ref.raw = href;
  if (!filePart.empty() && IsPrimitiveLibrary(filePart)) {
    ref.libraryType = fragment;
    return ref;
  }
  const File* target = &file;
  if (!filePart.empty()) {
    if (IsBuiltInResource(filePart)) return ref;
    std::string reason;
    const std::string path = LocalTarget(file, filePart, reason);
    auto it = fileByPath_.find(path);
    if (path.empty() || it == fileByPath_.end()) return ref;
    target = &files_[it->second];
  }
  const std::string local(fragment);
  if (XmlNode node = target->ids.Find(local)) {
    ref.target = node;
  } else if (XmlNode uuid = target->uuids.Find(local)) {
    ref.target = uuid;
  } else {
    const XmlNode top = target->tree.DocumentElement();
    ref.target = FollowEmfPath(top, IsXmiStructure(top), fragment);
  }
  return ref;
}

XmiRef XmiDocument::Resolve(XmlNode context, std::string_view raw) const {
  const File* file = FileOf(context);
  if (!file) file = &files_.front();
  XmiRef ref = ResolveId(*file, raw);
  if (ref.Resolved()) return ref;
  if (raw.find('#') != std::string_view::npos || raw.find('|') != std::string_view::npos)
    return ResolveHref(*file, raw);
  return ref;
}

void XmiDocument::AppendChildValues(XmlNode child, std::vector<XmiRef>& out) const {
  if (XmlAttribute idref = XmiAttribute(child, "idref")) {
    out.push_back(Resolve(child, idref.value()));
    return;
  }
  if (XmlAttribute href = child.attribute("href")) {
    const File* file = FileOf(child);
    out.push_back(ResolveHref(file ? *file : files_.front(), href.value()));
    return;
  }
  if (IsXmiStructure(child)) return;
  XmiRef ref;
  ref.target = child;
  ref.contained = true;
  out.push_back(std::move(ref));
}

std::vector<XmiRef> XmiDocument::Values(XmlNode owner, std::string_view property) const {
  std::vector<XmiRef> all;
  if (!owner) return all;
  const std::string name(property);
  if (XmlAttribute attribute = owner.attribute(name.c_str())) {
    const std::string_view value = attribute.value();
    XmiRef whole = Resolve(owner, value);
    if (whole.Resolved() || !HasSpace(value)) {
      if (!value.empty()) all.push_back(std::move(whole));
    } else {
      for (std::string_view token : SplitSpaces(value)) all.push_back(Resolve(owner, token));
    }
  }
  const std::string wrapperSuffix = "." + name;
  for (XmlNode child : owner.children()) {
    if (child.type() != XmlKind::Element) continue;
    const std::string_view local = LocalName(child);
    if (local == name) {
      AppendChildValues(child, all);
    } else if (EndsWith(local, wrapperSuffix)) {
      for (XmlNode value : child.children())
        if (value.type() == XmlKind::Element) AppendChildValues(value, all);
    }
  }
  return WithoutRepeats(std::move(all));
}

// Resolved values are told apart by target, unresolved ones by what is written. Most
// properties hold a value or a few, which are compared one by one.
std::vector<XmiRef> XmiDocument::WithoutRepeats(std::vector<XmiRef> all) {
  constexpr std::size_t kFew = 16;
  std::vector<XmiRef> out;
  if (all.size() <= 1) return all;
  if (all.size() <= kFew) {
    for (XmiRef& ref : all) {
      const bool repeated = std::any_of(out.begin(), out.end(), [&ref](const XmiRef& kept) {
        return ref.Resolved() ? kept.Resolved() && kept.target == ref.target
                              : !kept.Resolved() && kept.raw == ref.raw;
      });
      if (!repeated) out.push_back(std::move(ref));
    }
    return out;
  }
  std::unordered_set<const void*> seenTargets;
  std::unordered_set<std::string_view> seenRaw;
  for (XmiRef& ref : all) {
    if (ref.Resolved() ? !seenTargets.insert(ref.target.internal_object()).second
                       : !seenRaw.insert(ref.raw).second)
      continue;
    out.push_back(std::move(ref));
  }
  return out;
}

XmiRef XmiDocument::Value(XmlNode owner, std::string_view property) const {
  if (!owner) return {};
  const std::string name(property);
  if (XmlAttribute attribute = owner.attribute(name.c_str())) {
    const std::string_view value = attribute.value();
    XmiRef ref = Resolve(owner, value);
    if (ref.Resolved() || !HasSpace(value)) return ref;
    const auto tokens = SplitSpaces(value);
    if (!tokens.empty()) {
      XmiRef first = Resolve(owner, tokens.front());
      if (first.Resolved()) return first;
    }
    return ref;
  }
  std::vector<XmiRef> values = Values(owner, property);
  if (values.empty()) return {};
  return std::move(values.front());
}

std::string XmiDocument::Name(XmlNode node) const {
  std::string storage;
  const std::string_view name = NameIn(node, storage);
  return name.data() == storage.data() ? std::move(storage) : std::string(name);
}

std::string_view XmiDocument::NameIn(XmlNode node, XmlAttribute nameAttribute,
                                     std::string& storage) const {
  if (!anyJavaEscapes_) return WrittenName(node, nameAttribute);
  const File* file = FileOf(node);
  if (!file || !file->javaEscapes) return WrittenName(node, nameAttribute);
  storage = DecodeJavaEscapes(WrittenName(node, nameAttribute));
  return storage;
}

std::string_view XmiDocument::WrittenName(XmlNode node, XmlAttribute nameAttribute) const {
  if (nameAttribute) return nameAttribute.value();
  for (XmlNode child : node.children()) {
    if (child.type() != XmlKind::Element) continue;
    const std::string_view local = LocalName(child);
    if (local == "name" || EndsWith(local, ".name")) return child.child_value();
  }
  return {};
}

std::string XmiDocument::Scalar(XmlNode node, std::string_view property) const {
  const std::string name(property);
  if (XmlAttribute attribute = node.attribute(name.c_str())) return attribute.value();
  const std::string wrapperSuffix = "." + name;
  for (XmlNode child : node.children()) {
    if (child.type() != XmlKind::Element) continue;
    const std::string_view local = LocalName(child);
    if (local != name && !EndsWith(local, wrapperSuffix)) continue;
    if (XmlAttribute value = XmiAttribute(child, "value")) return value.value();
    return child.child_value();
  }
  return {};
}

XmlNode XmiDocument::OwnerOf(XmlNode node) const {
  if (!adoptedOwner_.empty())
    if (auto it = adoptedOwner_.find(node.internal_object()); it != adoptedOwner_.end())
      return it->second;
  for (XmlNode n = node.parent(); n && n.type() == XmlKind::Element; n = n.parent()) {
    if (IsXmiStructure(n)) continue;
    if (LocalName(n).find('.') != std::string::npos) continue;  // a UML 1.x property wrapper
    return n;
  }
  return {};
}

std::string XmiDocument::QualifiedName(XmlNode node) const {
  std::vector<std::string> names;
  for (XmlNode n = node; n; n = OwnerOf(n)) {
    std::string name = Name(n);
    names.push_back(name.empty() ? "(unnamed)" : std::move(name));
  }
  std::string out;
  for (auto it = names.rbegin(); it != names.rend(); ++it) {
    if (!out.empty()) out += "::";
    out += *it;
  }
  return out;
}

void XmiDocument::Note(std::string category, std::string id, std::string detail) {
  if (!noted_.emplace(category, id, detail).second) return;
  notes_.push_back(LoadNote{std::move(category), std::move(id), std::move(detail)});
}

std::vector<std::string> XmiDocument::ReferencedPaths() const {
  std::vector<std::string> paths;
  for (const File& file : files_)
    if (!file.main) paths.push_back(file.path);
  return paths;
}

}  // namespace model_tool
