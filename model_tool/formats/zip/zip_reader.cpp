// Reads zipped models: ArgoUML's .zargo archives and zipped XMI. The archive is opened from
// memory with libzip; the model member is chosen, inflated within a size bound and read as XMI.
#include "model_tool/formats/zip/zip_reader.h"

#include <zip.h>

#include <algorithm>
#include <cctype>
#include <iterator>
#include <memory>
#include <optional>
#include <pugixml.hpp>
#include <utility>
#include <vector>

#include "model_access/quote.h"
#include "model_tool/formats/load_error.h"
#include "model_tool/formats/root_sniffer.h"
#include "model_tool/formats/xmi/xmi_reader.h"

namespace model_tool {

namespace {

// No member may inflate to more than this, whatever its header declares.
constexpr zip_uint64_t kMaxMemberSize = zip_uint64_t{512} * 1024 * 1024;
// How much of a member is read to tell whether it is an XMI document.
constexpr std::size_t kSniffSize = 64 * 1024;
// The member of a .mdzip project that holds the model; its profile snapshots are XMI too.
constexpr std::string_view kMdzipModelMember = "com.nomagic.magicdraw.uml_model.model";
// How many members are inflated, at most, to find the model by its root element. Real archives
// without a named model member hold a few dozen members at most; without a bound, an archive of
// a million small members would be inflated whole, one member at a time.
constexpr std::size_t kMaxSniffedMembers = 64;
// Names that say a member may hold a model; such members are tried before the others.
constexpr std::string_view kModelLikeSuffixes[] = {".uml", ".xml", ".model"};

struct ArchiveCloser {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct MemberCloser {
  void operator()(zip_file_t* file) const { zip_fclose(file); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;
using Member = std::unique_ptr<zip_file_t, MemberCloser>;

bool EndsWithNoCase(std::string_view text, std::string_view suffix) {
  if (text.size() < suffix.size()) return false;
  return std::equal(suffix.begin(), suffix.end(),
                    text.end() - static_cast<std::ptrdiff_t>(suffix.size()), [](char a, char b) {
                      return std::tolower(static_cast<unsigned char>(a)) ==
                             std::tolower(static_cast<unsigned char>(b));
                    });
}

bool IsXmiRoot(std::string_view root) {
  return root == "XMI" || root.ends_with(":XMI") || root == "uml:Model" || root == "uml:Package";
}

// An XMI 2 wrapper holds a UML model only when it declares a UML namespace; MagicDraw's shared
// model snapshots are xmi:XMI documents without one. XMI 1.x and bare UML roots always do.
bool HoldsUmlModel(std::string_view root, std::string_view head) {
  if (!root.ends_with(":XMI")) return true;
  return head.find("/uml2/") != std::string_view::npos ||
         head.find("/spec/UML/") != std::string_view::npos ||
         head.find("schema.omg.org/spec/UML") != std::string_view::npos;
}

bool HasModelLikeName(std::string_view name) {
  return std::any_of(std::begin(kModelLikeSuffixes), std::end(kModelLikeSuffixes),
                     [name](std::string_view suffix) { return EndsWithNoCase(name, suffix); });
}

// Why an archive did not open, in words for the user rather than libzip's.
std::string OpenFailure(zip_error_t& error) {
  switch (zip_error_code_zip(&error)) {
    case ZIP_ER_NOZIP:
      return "no zip directory was found, so the file is cut short or is no zip archive at all; "
             "save or download the project again";
    case ZIP_ER_INCONS:
      return "its directory does not match its members, so it is damaged; save or download the "
             "project again";
    case ZIP_ER_MULTIDISK: return "it is split over several files; join them into one archive";
    case ZIP_ER_COMPNOTSUPP:
    case ZIP_ER_ENCRNOTSUPP:
      return "it uses a compression or encryption that cannot be read; save it again as a plain "
             "zip archive";
    default: return zip_error_strerror(&error);
  }
}

struct Entry {
  zip_uint64_t index = 0;
  std::string name;
};

class ZippedModel {
 public:
  ZippedModel(std::string_view bytes, const std::string& path) : path_(path) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    if (source == nullptr)
      Fail("cannot read the zip archive: " + std::string(zip_error_strerror(&error)));
    zip_t* archive = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (archive == nullptr) {
      zip_source_free(source);
      const std::string reason = OpenFailure(error);
      zip_error_fini(&error);
      Fail("not a readable zip archive: " + reason);
    }
    zip_error_fini(&error);
    archive_.reset(archive);
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
      const char* name = zip_get_name(archive, static_cast<zip_uint64_t>(i), 0);
      if (name != nullptr) entries_.push_back({static_cast<zip_uint64_t>(i), name});
    }
  }

  // The member that holds the model: the one the .argo descriptor names, else the .mdzip
  // model member, else the first .xmi member, else the first XMI document that holds a UML
  // model, else the first XMI document (whose reading then says what it lacks). Documents are
  // looked for among the first kMaxSniffedMembers members tried, those whose names say they may
  // hold a model first.
  const Entry& ModelMember() {
    if (const Entry* named = MemberNamedByDescriptor()) return *named;
    if (const Entry* model = FindEntry(kMdzipModelMember)) return *model;
    for (const Entry& entry : entries_)
      if (EndsWithNoCase(entry.name, ".xmi")) return entry;
    std::vector<const Entry*> candidates;
    for (const Entry& entry : entries_)
      if (!IsCompanionFile(entry.name) && !entry.name.ends_with('/')) candidates.push_back(&entry);
    std::stable_partition(candidates.begin(), candidates.end(),
                          [](const Entry* entry) { return HasModelLikeName(entry->name); });
    const Entry* firstXmi = nullptr;
    const std::size_t tried = std::min(candidates.size(), kMaxSniffedMembers);
    for (std::size_t i = 0; i < tried; ++i) {
      const Entry& entry = *candidates[i];
      ++ZipMembersSniffed();
      const std::string head = Read(entry, kSniffSize);
      const RootName root = SniffRootElement(head);
      if (!IsXmiRoot(root.name)) continue;
      if (HoldsUmlModel(root.name, head)) return entry;
      if (firstXmi == nullptr) firstXmi = &entry;
    }
    if (firstXmi != nullptr) return *firstXmi;
    if (tried < candidates.size())
      Fail("no model found in the archive: it has no .xmi member, and none of the first " +
           std::to_string(tried) + " members tried (of " + std::to_string(candidates.size()) +
           ") is an XMI document; name the model member *.xmi (members named *.uml, *.xml or "
           "*.model are tried first)");
    Fail("the archive holds no model: no .xmi member and no member that is an XMI document");
  }

  // The member's content; with a limit, only up to that many bytes (enough to tell its root).
  std::string Read(const Entry& entry, std::optional<std::size_t> limit = std::nullopt) {
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive_.get(), entry.index, 0, &stat) != 0)
      Fail(MemberText(entry) + " cannot be read: " + zip_strerror(archive_.get()));
    if ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE)
      Fail(MemberText(entry) + " is encrypted");
    if ((stat.valid & ZIP_STAT_SIZE) && stat.size > kMaxMemberSize)
      Fail(MemberText(entry) + " declares " + std::to_string(stat.size) +
           " bytes, more than the limit of " + std::to_string(kMaxMemberSize));
    Member file(zip_fopen_index(archive_.get(), entry.index, 0));
    if (!file) Fail(MemberText(entry) + " cannot be opened: " + zip_strerror(archive_.get()));

    std::string content;
    // With room past its end, where a reader may end the text with NULs without moving it.
    if (stat.valid & ZIP_STAT_SIZE) content.reserve(static_cast<std::size_t>(stat.size) + 64);
    char buffer[64 * 1024];
    for (;;) {
      const zip_int64_t got = zip_fread(file.get(), buffer, sizeof buffer);
      if (got < 0) Fail(MemberText(entry) + " is damaged: " + zip_file_strerror(file.get()));
      if (got == 0) break;
      content.append(buffer, static_cast<std::size_t>(got));
      if (limit && content.size() >= *limit) return content;
      // A member that inflates past the size it declares is lying; it is stopped there, not
      // at the limit, so that a small archive cannot make the program inflate half a gigabyte.
      if ((stat.valid & ZIP_STAT_SIZE) && content.size() > stat.size)
        Fail(MemberText(entry) + " inflates to more than the " + std::to_string(stat.size) +
             " bytes it declares");
      if (content.size() > kMaxMemberSize)
        Fail(MemberText(entry) + " inflates to more than the limit of " +
             std::to_string(kMaxMemberSize) + " bytes");
    }
    if ((stat.valid & ZIP_STAT_SIZE) && content.size() != stat.size)
      Fail(MemberText(entry) + " inflates to " + std::to_string(content.size()) +
           " bytes, but declares " + std::to_string(stat.size));
    return content;
  }

  [[noreturn]] void Fail(const std::string& message) const {
    throw LoadError(path_, 0, 0, message);
  }

 private:
  static bool IsCompanionFile(std::string_view name) {
    return EndsWithNoCase(name, ".argo") || EndsWithNoCase(name, ".pgml") ||
           EndsWithNoCase(name, ".todo");
  }

  std::string MemberText(const Entry& entry) const {
    return "member " + model_access::Quote(entry.name);
  }

  const Entry* FindEntry(std::string_view name) const {
    for (const Entry& entry : entries_)
      if (entry.name == name) return &entry;
    return nullptr;
  }

  // ArgoUML's descriptor lists its members as <member type="xmi" name="x.xmi"/>; older
  // versions leave the name out, and then the archive's .xmi member is meant.
  const Entry* MemberNamedByDescriptor() {
    for (const Entry& entry : entries_) {
      if (!EndsWithNoCase(entry.name, ".argo")) continue;
      const std::string text = Read(entry);
      pugi::xml_document descriptor;
      if (!descriptor.load_buffer(text.data(), text.size(), pugi::parse_default,
                                  pugi::encoding_auto))
        return nullptr;
      for (pugi::xml_node member : descriptor.document_element().children("member")) {
        if (std::string_view(member.attribute("type").value()) != "xmi") continue;
        const std::string_view name = member.attribute("name").value();
        if (name.empty()) continue;
        if (const Entry* found = FindEntry(name)) return found;
        Fail("the descriptor " + model_access::Quote(entry.name) + " names the model member " +
             model_access::Quote(std::string(name)) + ", which the archive does not hold");
      }
      return nullptr;
    }
    return nullptr;
  }

  std::string path_;
  Archive archive_;
  std::vector<Entry> entries_;
};

}  // namespace

bool LooksZipped(std::string_view bytes) { return bytes.starts_with("PK\x03\x04"); }

std::size_t& ZipMembersSniffed() {
  thread_local std::size_t sniffed = 0;
  return sniffed;
}

ModelGraph ReadZippedModel(std::string_view bytes, const std::string& path) {
  ZippedModel archive(bytes, path);
  const Entry& member = archive.ModelMember();
  std::string text = archive.Read(member);
  // The member is named after the archive so that messages point into it; its directory part
  // is dropped so that references to sibling files resolve next to the archive.
  const std::size_t slash = member.name.find_last_of('/');
  const std::string memberName =
      slash == std::string::npos ? member.name : member.name.substr(slash + 1);
  return ReadXmi(std::move(text), path + "!" + memberName,
                 [&archive, &member] { return archive.Read(member); });
}

}  // namespace model_tool
