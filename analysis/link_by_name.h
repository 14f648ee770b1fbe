// Linking by name, asked for with --link-by-name: a behaviour that no use case owns or reaches is
// read as a behaviour of the one listed use case whose name matches it (NameKey), for this run
// only. The tool's model stays as it is; the engine sees it through a thin layer of model-access
// objects in which such a use case's behaviours end with the behaviours linked to it.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "analysis/structured_report.h"
#include "analysis/unowned_behaviours.h"
#include "model_access/model_access.h"
#include "report/print_model_report_module.h"

namespace analysis {

// The links of one run, shared by the launchers that LinkingLauncherFactory makes and the driver.
class NameLinks {
 public:
  // Links every behaviour of unowned that has exactly one namesake to that use case; one with
  // several namesakes is linked to none of them.
  void LinkUnowned(const std::vector<UnownedBehaviour>& unowned,
                   const report::PrintModelReportModule& engine);
  // The behaviours linked to the use case with that Id, in the order of the model walk.
  const std::vector<model_access::ObjectPtr>& LinkedTo(const std::string& useCaseId) const;
  // The label of the use case a behaviour is linked to, or "" when it is linked to none.
  std::string LabelLinkedTo(const std::string& behaviourId) const;
  // The model as the engine sees it, links and all, once a launcher of the factory opened one
  // and while the engine holds it.
  std::shared_ptr<const model_access::ModelDocument> Document() const { return document_.lock(); }
  void SetDocument(const std::shared_ptr<model_access::ModelDocument>& document) {
    document_ = document;
  }

 private:
  std::map<std::string, std::vector<model_access::ObjectPtr>> byUseCase_;
  std::map<std::string, std::string> labelOfBehaviour_;
  std::weak_ptr<model_access::ModelDocument> document_;  // the document holds the links
};

// Launchers whose applications open models through inner's, seen with links.
model_access::LauncherFactory LinkingLauncherFactory(model_access::LauncherFactory inner,
                                                     std::shared_ptr<NameLinks> links);

// Adds to a reported use case the behaviours linked to it by name.
void AddLinkedBehaviours(UseCaseEntry& useCase, const NameLinks& links);

}  // namespace analysis
