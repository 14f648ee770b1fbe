// The XMI reader's entry point: parse, map by flavour, keep the notes.
#include "model_tool/formats/xmi/xmi_reader.h"

#include <filesystem>
#include <utility>

#include "model_tool/formats/xmi/uml1_mapping.h"
#include "model_tool/formats/xmi/uml2_mapping.h"
#include "model_tool/formats/xmi/xmi_document.h"

namespace model_tool {

namespace {

// The graph of doc's model, with doc's notes and files; finished by the caller, once the
// document and the mapping's own records are freed: the graph's index is the largest thing it
// builds.
ModelGraph MapDocument(XmiDocument& doc) {
  ModelGraph graph = doc.Flavour() == XmiFlavour::Uml1 ? MapUml1(doc) : MapUml2(doc);
  for (const LoadNote& note : doc.Notes()) graph.AddNote(note);
  for (std::string& referenced : doc.ReferencedPaths()) graph.AddSourceFile(std::move(referenced));
  return graph;
}

ModelGraph Finished(ModelGraph graph) {
  graph.Finish();
  return graph;
}

}  // namespace

ModelGraph ReadXmi(std::string_view text, const std::string& path) {
  return Finished([&] {
    XmiDocument doc(text, path);
    return MapDocument(doc);
  }());
}

ModelGraph ReadXmi(std::string&& text, const std::string& path) {
  return Finished([&] {
    XmiDocument doc(text, path);
    // The document holds its own parsed copy: the bytes go before the mapping adds the graph.
    std::string().swap(text);
    return MapDocument(doc);
  }());
}

ModelGraph ReadXmi(std::string&& text, const std::string& path,
                   const std::function<std::string()>& readAgain) {
  return Finished([&] {
    XmiDocument doc(std::move(text), path, readAgain);
    // Bytes the document did not read where they lie were copied: they go before the mapping.
    std::string().swap(text);
    return MapDocument(doc);
  }());
}

std::string DocumentNameOf(const std::string& path) {
  const std::size_t bang = path.find('!');
  return std::filesystem::path(bang == std::string::npos ? path : path.substr(0, bang))
      .stem()
      .string();
}

}  // namespace model_tool
