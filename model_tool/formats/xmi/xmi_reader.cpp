// The XMI reader's entry point: parse, map by flavour, keep the notes.
#include "model_tool/formats/xmi/xmi_reader.h"

#include <filesystem>
#include <memory>
#include <utility>

#include "model_tool/formats/in_parallel.h"
#include "model_tool/formats/xmi/uml1_mapping.h"
#include "model_tool/formats/xmi/uml2_mapping.h"
#include "model_tool/formats/xmi/xmi_document.h"

namespace model_tool {

namespace {

// The graph of doc's model, with doc's notes and files.
ModelGraph MapDocument(XmiDocument& doc) {
  ModelGraph graph = doc.Flavour() == XmiFlavour::Uml1 ? MapUml1(doc) : MapUml2(doc);
  for (const LoadNote& note : doc.Notes()) graph.AddNote(note);
  for (std::string& referenced : doc.ReferencedPaths()) graph.AddSourceFile(std::move(referenced));
  return graph;
}

// The graph of doc's model, finished; doc is freed on the way. A large document takes a while to
// free, and finishing a large graph too: the two are taken side by side, with the graph's two
// steps, as nothing in the graph refers to the document. The mapping's own records are freed
// by then, which leaves room for what finishing builds (the id index, the flat lists).
ModelGraph MappedAndFinished(std::unique_ptr<XmiDocument> doc) {
  ModelGraph graph = MapDocument(*doc);
  if (doc->NodeCount() < XmiDocument::ReadInPartsFrom()) {
    doc.reset();
    graph.Finish();
    return graph;
  }
  InParallel(3, [&](std::size_t part) {
    if (part == 0) graph.FinishLists();
    if (part == 1) graph.IndexIds();
    if (part == 2) doc.reset();
  });
  return graph;
}

}  // namespace

ModelGraph ReadXmi(std::string_view text, const std::string& path) {
  return MappedAndFinished(std::make_unique<XmiDocument>(text, path));
}

ModelGraph ReadXmi(std::string&& text, const std::string& path) {
  auto doc = std::make_unique<XmiDocument>(text, path);
  // The document holds its own parsed copy: the bytes go before the mapping adds the graph.
  std::string().swap(text);
  return MappedAndFinished(std::move(doc));
}

ModelGraph ReadXmi(std::string&& text, const std::string& path,
                   const std::function<std::string()>& readAgain) {
  auto doc = std::make_unique<XmiDocument>(std::move(text), path, readAgain);
  // Bytes the document did not read where they lie were copied: they go before the mapping.
  std::string().swap(text);
  return MappedAndFinished(std::move(doc));
}

std::string DocumentNameOf(const std::string& path) {
  const std::size_t bang = path.find('!');
  return std::filesystem::path(bang == std::string::npos ? path : path.substr(0, bang))
      .stem()
      .string();
}

}  // namespace model_tool
