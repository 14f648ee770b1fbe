// The report engine: connects to the modeling tool, opens one model, lists its use cases and
// writes the participants report of a use case into a ReportWindow. It knows the tool only
// through model_access and the window only through ReportWindow.
//
// Every failure comes out as a ReportError that says what failed; the engine then stays usable:
// a failed open or listing leaves it not connected (whatever it had opened is closed again),
// and text already written to the window is never taken back.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model_access/model_access.h"
#include "report/behaviour_walk.h"
#include "report/ordered_dictionary.h"
#include "report/report_observer.h"
#include "report/report_window.h"

namespace report {

class PrintModelReportModule {
 public:
  explicit PrintModelReportModule(model_access::LauncherFactory launcherFactory);

  // Keeps window, connects to the tool, opens the model at path (passed to the tool unchanged),
  // writes "Opening Model File: " and the model's name, and fetches the root. window must
  // outlive the engine's use of it.
  void OpenModelFile(const std::string& path, ReportWindow& window);

  // Walks the opened model and adds one label per use case to the window's use-case list, in
  // walk order, after the walk is complete. Returns a warning for every use case left out
  // because another use case already has its label (empty when none was).
  std::vector<std::string> LoadUseCaseList();

  // Appends the participants report of the use case whose label is given. Returns false, writing
  // nothing, when no listed use case has that label.
  bool ReportUseCase(std::string_view label);

  // The same report written to another window and heard by another observer, for an analysis
  // that must leave the report area as it is; the engine's own window and observer are back in
  // place afterwards, whatever happened.
  bool ReportUseCaseTo(std::string_view label, ReportWindow& window, ReportObserver* observer);

  // Finishes and closes the client and shuts the application down, if a model was opened.
  void CloseModelFile();

  // Appends one report line: CR, LF and the line.
  void AddReportLine(const std::string& line);

  // Connected from a successful OpenModelFile until CloseModelFile or a failed listing.
  // observer (or nullptr) hears every report from now on; it must outlive its use.
  void SetObserver(ReportObserver* observer) { Observer = observer; }

  bool IsConnected() const { return ToolClient && ToolLauncher; }
  // The opened model as the engine sees it, for analyses over the same walk; nullptr when the
  // engine is not connected.
  const model_access::ModelDocument* OpenedModel() const {
    return IsConnected() ? ModelDoc.get() : nullptr;
  }
  // The labels in list order, as given to the window.
  const std::vector<std::string_view>& UseCaseLabelList() const { return UseCaseLabels.Items(); }
  bool HasUseCase(std::string_view label) const { return UseCaseIds.Exists(label); }
  // The Id of the listed use case with that label, or "" when none has it.
  std::string UseCaseIdOf(std::string_view label) const {
    const OrderedDictionary::Lookup listed = UseCaseIds.Look(label);
    return listed.Found() ? std::string(listed.Item()) : std::string();
  }

 private:
  void CollectUseCases(const model_access::ObjectPtr& element);
  void AddOwnedUseCases(const model_access::ListPtr& ownedElements);
  // A use case's behaviours as the search for called operations reads them: each behaviour with
  // its messages or steps and the operation each one calls, read from the tool the first time an
  // operation is searched for and kept for the rest of the use case's report, so that each
  // further operation of each participant costs a look at what was read, not a walk of the tool.
  struct CallHolder {
    model_access::ObjectPtr holder;
    bool callsSomething = false;  // a call action whose operation reference counts
    std::string calledId;
    std::size_t calledHash = 0;  // of calledId: most holders call another operation
  };
  struct ReadBehaviour {
    model_access::ObjectPtr behaviour;
    std::vector<CallHolder> holders;
  };
  struct UseCaseCalls {
    model_access::ListPtr list;  // the use case's behaviours, once asked
    std::int32_t count = 0;
    std::vector<ReadBehaviour> behaviours;  // the first ones of list, read so far
  };
  void ReportCalledOperations(const std::shared_ptr<model_access::Classifier>& participant,
                              const std::shared_ptr<model_access::Classifier>& useCase,
                              UseCaseCalls& calls);
  // Reads the next behaviour of the use case and its calls into calls, as a search asks them.
  static void ReadNextBehaviour(UseCaseCalls& calls);
  // The operation being searched for: its handle (for the observer) and its Id.
  struct SearchedOperation {
    const model_access::ObjectPtr& handle;
    const std::string& id;
    std::size_t hash;
  };
  // Whether the behaviour calls the operation; every message or step is looked at, not only up
  // to the first match, so that the observer hears every place that calls.
  bool IsCalledIn(const SearchedOperation& operation, const ReadBehaviour& behaviour);
  // Closes whatever a failed open or listing had opened and forgets it; never throws.
  void Disconnect() noexcept;

  model_access::LauncherFactory MakeLauncher;

  // Module state: set by OpenModelFile; CloseModelFile empties ToolLauncher alone.
  ReportWindow* ReportForm = nullptr;
  std::shared_ptr<model_access::Launcher> ToolLauncher;
  std::shared_ptr<model_access::Application> ToolApp;
  std::shared_ptr<model_access::Client> ToolClient;
  std::shared_ptr<model_access::ModelDocument> ModelDoc;
  std::shared_ptr<model_access::Model> RootElement;
  std::string ModelPath;  // for messages

  // The use-case index, replaced by LoadUseCaseList: Id to label, and label to Id.
  OrderedDictionary UseCaseLabels;
  OrderedDictionary UseCaseIds;
  std::vector<std::string> Warnings;  // of the walk under way
  ReportObserver* Observer = nullptr;
};

}  // namespace report
