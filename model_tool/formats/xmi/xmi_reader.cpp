#include "model_tool/formats/xmi/xmi_reader.h"

#include "model_tool/formats/xmi/uml1_mapping.h"
#include "model_tool/formats/xmi/uml2_mapping.h"
#include "model_tool/formats/xmi/xmi_document.h"

namespace model_tool {

ModelGraph ReadXmi(std::string_view text, const std::string& path) {
  XmiDocument doc(text, path);
  ModelGraph graph = doc.Flavour() == XmiFlavour::Uml1 ? MapUml1(doc) : MapUml2(doc);
  for (const LoadNote& note : doc.Notes()) graph.AddNote(note);
  return graph;
}

}  // namespace model_tool
