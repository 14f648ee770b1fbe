// The generic XMI layer: a model's main XMI file and the local files its hrefs name, parsed,
// with every id indexed, and the helpers that read ids, names and references in every form the
// tools write. The UML 2 and UML 1.x mappings are built on it; neither parses XML itself.
//
// How a mapping uses it: ReadXmi constructs the XmiDocument from the main file's text (that
// parses it, tells the flavour from the root element, indexes every id and loads the local files
// that hrefs name) and hands it to the mapping of that flavour. The mapping walks DocumentElement()
// as an XmlTree (xml_tree.h), asks TypeName()/LocalName() what an element is, reads reference
// properties with Values()/Value() (attribute, IDREFS, child xmi:idref, UML 1.x wrapper with
// xmi.idref, href — merged and resolved to definitions, in any loaded file), presents elements
// under GraphId(), synthetic elements under FacadeId(), names them with Name()/QualifiedName(), and
// records whatever it skips or cannot resolve with Note(). ReadXmi copies the notes into the graph.
#pragma once

#include <absl/container/flat_hash_map.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "model_tool/formats/model_loader.h"
#include "model_tool/formats/xmi/xmi_encoding.h"
#include "model_tool/formats/xmi/xml_tree.h"
#include "model_tool/graph/model_graph.h"

namespace model_tool {

enum class XmiFlavour { Uml1, Uml2 };

// One value of a reference property, as read and resolved. Its texts are views of the
// document's, valid while it lives.
struct XmiRef {
  XmlNode target;                // the definition it names; empty when unresolved
  std::string_view raw;          // the id or href as written ("" for a nested definition)
  std::string_view libraryType;  // for an href into a known primitive-type library: the type's name
  bool contained = false;  // the value is a definition nested in the property, not a reference
  bool Resolved() const { return static_cast<bool>(target); }
};

// What an element says of itself in its attributes, read in one pass.
struct XmiElementFacts {
  std::string_view rawId;      // as RawId gives it
  std::string_view typeName;   // as TypeName gives it
  XmlAttribute nameAttribute;  // its name attribute, when it has one
};

class XmiDocument {
 public:
  // Parses text (any declared encoding), detects the flavour and loads referenced local files.
  // path names the file in messages and anchors the directory tree hrefs may reach. The text and
  // the files loaded besides it hold at most maxModelBytes together; a referenced file that would
  // pass it is not loaded (with a note). Throws LoadError (with line and column) for text that is
  // not XML, not XMI or not UML.
  XmiDocument(std::string_view text, const std::string& path,
              std::uint64_t maxModelBytes = kMaxModelBytes);
  // The same for the bytes of the file at path, which the document takes, and which it may read
  // where they lie instead of copying them; readAgain gives them anew, should that reading leave
  // them to pugixml after writing over them.
  XmiDocument(std::string&& text, const std::string& path,
              const std::function<std::string()>& readAgain,
              std::uint64_t maxModelBytes = kMaxModelBytes);
  XmiDocument(const XmiDocument&) = delete;
  XmiDocument& operator=(const XmiDocument&) = delete;
  ~XmiDocument();

  XmiFlavour Flavour() const { return flavour_; }
  const std::string& Path() const { return path_; }
  // The root element of the main file (xmi:XMI, XMI, or a uml:Model written without it).
  XmlNode DocumentElement() const;
  // The root elements of every loaded file, the main file first, in the order they were loaded.
  std::vector<XmlNode> FileRoots() const;

  // The elements of node's file that carry an href, in document order.
  const std::vector<XmlNode>& ElementsWithHref(XmlNode node) const;

  // --- What an element is -----------------------------------------------------------------
  // The name without its namespace prefix ("uml:Model" -> "Model", "UML:Class" -> "Class"); for
  // XMI 1.0 long names the last segment that names a metaclass or a property
  // ("Behavioral_Elements.Use_Cases.UseCase" -> "UseCase",
  // "Foundation.Core.ModelElement.name" -> "ModelElement.name").
  // A view of the written name, valid while the document lives.
  static std::string_view LocalName(XmlNode node) {
    const XmlRow* row = node.Row();
    if (row && row->localNameAt != XmlRow::kUnknown)
      return {row->name + row->localNameAt, row->localNameLength};
    return RememberLocalName(node);
  }
  static std::string_view LocalName(const char* name);
  // The local name of xmi:type (else xsi:type): "uml:Interaction" -> "Interaction"; "" if absent.
  std::string_view TypeName(XmlNode node) const;
  // The id, the type and the name attribute, in one pass over the attributes.
  XmiElementFacts Facts(XmlNode node) const;
  // True for an element that names another one (xmi:idref, xmi.idref or href).
  bool IsReference(XmlNode node) const {
    const XmlRow* row = node.Row();
    if (row && (row->marks & kReferenceKnown)) return row->marks & kReferenceMark;
    return Remember(node, ReadIsReference(node), kReferenceKnown, kReferenceMark);
  }
  // True for xmi:Extension, XMI.extension(s), xmi:Documentation, XMI.header and the like.
  bool IsXmiStructure(XmlNode node) const {
    const XmlRow* row = node.Row();
    if (row && (row->marks & kXmiStructureKnown)) return row->marks & kXmiStructureMark;
    return Remember(node, IsXmiStructure(node.name()), kXmiStructureKnown, kXmiStructureMark);
  }
  // The same, told from an element's name.
  bool IsXmiStructure(const char* name) const;
  // True when node lies inside an extension subtree (which is never listed as model content).
  bool InExtension(XmlNode node) const;

  // --- Identity -----------------------------------------------------------------------------
  // The id as written (xmi:id in any XMI namespace, or xmi.id); "" when the element has none.
  std::string_view RawId(XmlNode node) const;
  // The Id under which the element is presented: the raw id in the main file, "<file>#<id>" in
  // another loaded file (its path relative to the main file's directory, so that Ids do not
  // change when the model's folder moves), "~<n>" (prefixed likewise) for an element without an id,
  // the n-th such element of its file in document order. Stable across loads of the same files.
  std::string GraphId(XmlNode node) const;
  // The same, as a view of the document, or of storage when it is built.
  std::string_view GraphIdIn(XmlNode node, std::string& storage) const {
    return GraphIdIn(node, RawId(node), storage);
  }
  // The same for an element whose RawId is rawId.
  std::string_view GraphIdIn(XmlNode node, std::string_view rawId, std::string& storage) const;
  // The Id of a synthetic element that stands for one role of owner ("<owner Id>#<role>").
  std::string FacadeId(XmlNode owner, std::string_view role) const;
  // The definition with this id (or uuid) in the main file, or with this "<file>#<id>";
  // empty when none.
  XmlNode FindById(std::string_view id) const;
  // The definition with this id (or uuid) in the same file as context; empty when none.
  XmlNode FindInFileOf(XmlNode context, std::string_view id) const;
  bool InMainFile(XmlNode node) const;
  // True when one element of the main file alone carries this id (as written), a definition.
  bool IdCarriedOnce(std::string_view id) const;
  // The node's number among the nodes of every loaded file, below NodeCount(), so that a mapping
  // can keep what it learns of nodes in vectors instead of maps.
  std::size_t NodeNumber(XmlNode node) const {
    if (fileRows_.size() == 1) return static_cast<std::size_t>(node.Row() - fileRows_[0].first);
    const auto& [first, file] = FileRowsOf(node.Row());
    return firstNodes_[file] + static_cast<std::size_t>(node.Row() - first);
  }
  std::size_t NodeCount() const { return nodeCount_; }
  // A file of this many rows or more (about 5 MB) has its elements read in kPartsRead parts side
  // by side, by the index and by the mappings, which map them in runs side by side: below it, the
  // threads cost more than they save.
  static constexpr std::size_t kReadInPartsFrom = std::size_t{1} << 15;
  // The threshold the reader applies, kReadInPartsFrom but where a test reads a file both ways.
  static std::size_t& ReadInPartsFrom();
  static constexpr std::size_t kPartsRead = 8;
  // Tells what each element of every loaded file is (its local name, whether it is a reference,
  // whether XMI structure), side by side, and keeps it with the element: after it, reading an
  // element writes nothing, and readers on several threads may read the document at once. Once
  // every file is loaded.
  void TellEveryElement() const;
  // Visits every element of every loaded file with its node number, in kPartsRead parts side by
  // side: visit(part, node, number), each part's elements in document order.
  void ForElementsInParts(
      const std::function<void(std::size_t, XmlNode, std::size_t)>& visit) const;
  // The node's file as its Ids name it: its path relative to the main file's directory
  // ("parts/Units.uml"); the main file's too.
  const std::string& FileName(XmlNode node) const;
  // Makes owner the owner of a definition at the top of another file (the element a containment
  // proxy stands for), so that OwnerOf and QualifiedName run through owner.
  void Adopt(XmlNode element, XmlNode owner);

  // --- Names ------------------------------------------------------------------------------
  // Attribute name, else the text of a child <name>, <UML:ModelElement.name> or
  // <Foundation.Core.ModelElement.name>; "" when none. Java escapes ("\u00e9") are decoded in
  // the files of exporters that write them.
  std::string Name(XmlNode node) const;
  // The same, as a view of the document, or of storage when it is decoded.
  std::string_view NameIn(XmlNode node, std::string& storage) const {
    return NameIn(node, node.attribute("name"), storage);
  }
  // The same for an element whose name attribute is nameAttribute (empty when it has none).
  std::string_view NameIn(XmlNode node, XmlAttribute nameAttribute, std::string& storage) const;
  // The names of the enclosing definitions from the top of the node's file down to the node,
  // joined by "::"; unnamed ones are "(unnamed)". Wrappers and XMI elements are transparent.
  std::string QualifiedName(XmlNode node) const;
  // The nearest enclosing definition (skipping wrappers), or the owner an adopted element was
  // given; empty at the top of a file.
  XmlNode OwnerOf(XmlNode node) const;
  // Text of a scalar written as attribute or as child (<p>text</p>, <X.p xmi.value="v"/>, or
  // <X.p>text</X.p>); "" when absent.
  std::string Scalar(XmlNode node, std::string_view property) const;

  // --- References ---------------------------------------------------------------------------
  // Every value of a reference property in all written forms, merged in document order of
  // first occurrence and de-duplicated by target: the attribute property (IDREFS split on white
  // space), children named property carrying xmi:idref/href or being definitions themselves,
  // and UML 1.x wrappers <X.property> holding such children. Unresolved values are kept (with
  // their raw text) so that a mapping can show and record them.
  std::vector<XmiRef> Values(XmlNode owner, std::string_view property) const;
  // The first value of a single-valued property (the attribute is not split, so ids with
  // spaces survive); an empty XmiRef when the property is absent.
  XmiRef Value(XmlNode owner, std::string_view property) const;
  // Resolves an id or an href ("file#fragment", "file|fragment", "#fragment") as written in
  // context's file. Hrefs to known primitive-type libraries fill libraryType.
  XmiRef Resolve(XmlNode context, std::string_view raw) const;

  // --- What was skipped ---------------------------------------------------------------------
  // Records one note; the same note twice is kept once.
  void Note(std::string category, std::string id, std::string detail);
  const std::vector<LoadNote>& Notes() const { return notes_; }
  // The paths of the files read besides the main one (the files its hrefs and units name), each
  // file once, under the first path it was reached by.
  std::vector<std::string> ReferencedPaths() const;
  // The bytes read for the model: the main file's text and every referenced file loaded.
  std::uint64_t BytesLoaded() const { return bytesLoaded_; }

 private:
  struct File;
  // A file as the file system knows it (device and inode), whatever path names it.
  using FileIdentity = std::pair<std::uint64_t, std::uint64_t>;
  struct FileStatus {
    FileIdentity identity;
    std::uint64_t size = 0;
  };
  // The file at path after its symbolic links; none when it cannot be examined (reading it then
  // says why).
  static std::optional<FileStatus> Examine(const std::string& path);
  XmiDocument(std::string_view text, std::string* owned,
              const std::function<std::string()>* readAgain, const std::string& path,
              std::uint64_t maxModelBytes);
  // A file's bytes, given up by the caller: the one pass may read them where they lie, and
  // readAgain gives them anew.
  struct OwnedBytes {
    std::string* bytes = nullptr;
    const std::function<std::string()>* readAgain = nullptr;
  };
  // Where the document element begins, as a person counts.
  struct TextPlace {
    int line = 0;
    int column = 0;
  };
  // Parses bytes into file.tree, and tells where its document element begins.
  TextPlace Parse(File& file, std::string_view bytes, bool main, OwnedBytes owned);
  // Throws LoadError for the file at offset of its decoded text.
  [[noreturn]] void Fail(const File& file, bool main, std::string_view text, std::size_t offset,
                         const std::string& message) const;
  void CheckNothingAfterRoot(const File& file, bool main, std::string_view text) const;
  void Index(File& file);
  // What the index keeps of an element, read from its attributes.
  struct IndexedElement {
    XmlNode node;
    std::string_view id;  // "" when it has none
    XmlAttribute uuid;
    bool reference = false;
    std::uint64_t idHash = 0;  // XmiIdTable::Hash(id), for a definition with an id
  };
  // Keeps what the index needs of an element; its id is entered in the table unless idEntered.
  void Keep(File& file, const IndexedElement& element, bool idEntered = false);
  // Reads what the index needs of node in one pass over its attributes; or, when node binds a
  // prefix to XMI that is not bound yet, stops and gives that prefix.
  const char* ReadForIndex(XmlNode node, IndexedElement& element, bool& hasHref) const;
  void IndexInTurn(File& file);
  // The elements read in parts side by side, then kept in order; false, with nothing kept, when
  // the file binds a prefix to XMI below its top.
  bool IndexInParts(File& file);
  // True inside XMI.header, which names the metamodel and never a part of the model.
  static bool InHeader(XmlNode node);
  void LoadReferencedFiles();
  // True when the file at canonicalPath is one loaded already under another name (a hard link);
  // that path then resolves to it.
  bool IsLoadedUnderAnotherName(const std::string& canonicalPath,
                                const std::optional<FileStatus>& status);
  File* LoadFile(const std::string& canonicalPath, XmlNode from,
                 const std::optional<FileStatus>& status);
  // A loaded file's path relative to the main file's directory.
  std::string RelativeName(const std::string& canonicalPath) const;
  const File* FileOf(XmlNode node) const;
  // Enters a parsed file, the index-th, among those FileOf finds.
  void AddToFileRows(std::size_t index);
  // The loaded file that row may lie in, the last whose rows begin at or before it: its first row
  // and its index.
  const std::pair<const XmlRow*, std::size_t>& FileRowsOf(const XmlRow* row) const;
  // Numbers the nodes of every loaded file, file after file.
  void NumberNodes();
  // What an element is, kept with it when first told: the local name, whether it is a reference
  // and whether XMI structure. The last two hang on the prefixes bound to XMI, so they are kept
  // only once every file is loaded and every prefix known.
  static std::string_view RememberLocalName(XmlNode node);
  bool Remember(XmlNode node, bool answer, std::uint8_t known, std::uint8_t mark) const {
    if (node && allLoaded_) node.Row()->marks |= known | (answer ? mark : 0);
    return answer;
  }
  static constexpr std::uint8_t kReferenceKnown = 1;
  static constexpr std::uint8_t kReferenceMark = 2;
  static constexpr std::uint8_t kXmiStructureKnown = 4;
  static constexpr std::uint8_t kXmiStructureMark = 8;
  bool ReadIsReference(XmlNode node) const;
  XmiRef ResolveId(const File& file, std::string_view id) const;
  XmiRef ResolveHref(const File& file, std::string_view href) const;
  // The canonical path an href's file part names when it may be followed; "" otherwise, with
  // why in reason.
  std::string LocalTarget(const File& from, std::string_view filePart, std::string& reason) const;
  std::string FindLocalTarget(const File& from, std::string_view filePart,
                              std::string& reason) const;
  bool IsXmiPrefix(std::string_view prefix) const;
  // Binds prefix to XMI; false when it was bound already.
  bool AddXmiPrefix(std::string_view prefix);
  // The local part of an XMI attribute's name ("xmi:id", "xmi.id" -> "id"); nullptr for others.
  // Asked of every attribute of every element, so the usual "xmi:" and "xmi." are told at once,
  // without measuring the name.
  const char* XmiLocalPart(const char* name) const {
    if (name[0] == 'x' && name[1] == 'm' && name[2] == 'i' && (name[3] == '.' || name[3] == ':'))
      return name + 4;
    return xmiPrefixes_.size() == 1 ? nullptr : OtherXmiLocalPart(name);  // "xmi" alone is bound
  }
  // The same for a name under another prefix bound to XMI.
  const char* OtherXmiLocalPart(const char* name) const;
  bool IsXmiAttribute(const XmlAttribute& attribute, std::string_view local) const;
  XmlAttribute XmiAttribute(XmlNode node, std::string_view local) const;
  void AppendChildValues(XmlNode child, std::vector<XmiRef>& out) const;
  static std::vector<XmiRef> WithoutRepeats(std::vector<XmiRef> all);
  std::string_view WrittenName(XmlNode node, XmlAttribute nameAttribute) const;

  std::string path_;
  std::string rootDir_;  // the directory tree that referenced files must lie in
  XmiFlavour flavour_ = XmiFlavour::Uml2;
  bool anyJavaEscapes_ = false;  // some loaded file's exporter writes Java escapes
  std::uint64_t maxModelBytes_;  // the bound of bytesLoaded_
  std::uint64_t bytesLoaded_ = 0;
  std::deque<File> files_;
  // Every path a loaded file was reached by, and every loaded file by its identity.
  std::unordered_map<std::string, std::size_t> fileByPath_;
  std::map<FileIdentity, std::size_t> fileByIdentity_;
  std::unordered_map<std::string, std::size_t> fileByName_;
  absl::flat_hash_map<const void*, XmlNode> adoptedOwner_;
  std::vector<std::string> xmiPrefixes_;  // prefixes bound to an XMI namespace ("xmi"): a few
  // Those an element's name may start with, each with its colon ("xmi:").
  std::vector<std::string> structurePrefixes_;
  // Each loaded file's first row and the file's index, by the rows' address.
  std::vector<std::pair<const XmlRow*, std::size_t>> fileRows_;
  std::vector<std::size_t> firstNodes_;  // by file index: the number of its document node
  std::size_t nodeCount_ = 0;
  bool allLoaded_ = false;
  std::vector<LoadNote> notes_;
  std::set<std::tuple<std::string, std::string, std::string>> noted_;
  // LocalTarget's answers by referencing file and file part: the path, or "" and why not.
  mutable std::unordered_map<std::string, std::pair<std::string, std::string>> localTargets_;
  mutable std::mutex localTargetsMutex_;  // readers on several threads may ask at once
};

}  // namespace model_tool
