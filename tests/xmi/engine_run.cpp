// The model files and load notes of engine_run.h.
#include "engine_run.h"

#include "model_tool/formats/model_loader.h"
#include "real_models.h"

namespace xmi_test {

std::vector<model_tool::LoadNote> NotesOf(const std::string& path) {
  return model_tool::LoadModelFile(path).Notes();
}

std::string Fixture(const std::string& name) { return std::string(XMI_FIXTURE_DIR) + "/" + name; }
std::string SharedModel(const std::string& name) { return real_models::Path(name); }

}  // namespace xmi_test
