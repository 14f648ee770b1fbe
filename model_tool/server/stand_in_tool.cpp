// The drivers' view of the stand-in tool, answered from the model its application opened last.
#include "model_tool/stand_in_tool.h"

#include <algorithm>

#include "model_tool/formats/calls_by_name.h"
#include "model_tool/formats/cvm/cvm_writer.h"
#include "model_tool/formats/xmi/load_notes.h"
#include "model_tool/server/opened_model.h"
#include "model_tool/server/tool_session.h"

namespace model_tool {

model_access::LauncherFactory StandInLauncherFactory(ToolOptions options) {
  // Each call of the factory makes a launcher, and so an application, of its own, from the options
  // copied in here.
  return [options] { return std::make_shared<ToolLauncher>(options); };
}

model_access::LauncherFactory StandInTool::LauncherFactory() {
  // Each launch replaces launcher_, so the answers below come from the newest launcher's
  // application. The factory holds this object by plain pointer and must not be called once it is
  // gone.
  return [this] {
    launcher_ = std::make_shared<ToolLauncher>(options_);
    return launcher_;
  };
}

const OpenedModel& StandInTool::Opened() const {
  std::shared_ptr<OpenedModel> model;
  if (launcher_) {
    // GetApplication makes the application if nobody has asked for it yet. It then has no models
    // and the call ends in the error below, as it also does once the last opened model has been
    // let go or the tool shut down.
    auto application = std::dynamic_pointer_cast<ToolApplication>(launcher_->GetApplication());
    if (application) model = application->LastOpenedModel();
  }
  if (!model) throw model_access::ToolError("no model is open in the tool");
  // Held here too, so that what the answers refer to lives as long as this object.
  model_ = std::move(model);
  // The reference is good until a later call finds another model and replaces the held one.
  return *model_;
}

const model_access::ModelDocument& StandInTool::Model() const { return Opened(); }

const std::string& StandInTool::ModelPath() const { return Opened().Path(); }

const std::vector<std::string>& StandInTool::ReferencedFiles() const {
  return Opened().Graph().SourceFiles();
}

const std::vector<LoadNote>& StandInTool::ReaderNotes() const { return Opened().Graph().Notes(); }

std::vector<std::string> StandInTool::OperationIdsNamed(std::string_view qualifiedName) const {
  std::vector<std::string> ids;
  // Several operations may share a qualified name; their ids come in element order. The list is a
  // temporary of this loop, so the ids can be moved out of it.
  for (NamedOperation& operation : Operations())
    if (operation.qualifiedName == qualifiedName) ids.push_back(std::move(operation.id));
  return ids;
}

std::vector<StandInTool::NamedOperation> StandInTool::Operations() const {
  const ModelGraph& graph = Opened().Graph();
  std::vector<bool> seen(graph.Size(), false);
  std::vector<ElementIndex> operations;
  // The written items only: an inherited list need not be joined to know what it holds.
  for (const ListRecord& list : graph.AllLists()) {
    if (list.kind != ListKind::Operations) continue;
    for (ElementIndex item : graph.WrittenItems(list)) {
      // An operation named by two lists is taken once: the first sets its flag, the second skips
      // it.
      if (seen[item]) continue;
      seen[item] = true;
      operations.push_back(item);
    }
  }
  // In the order of the model's elements, whatever the order of the lists that name them.
  std::sort(operations.begin(), operations.end());
  std::vector<NamedOperation> named;
  named.reserve(operations.size());
  for (ElementIndex index : operations)
    named.push_back({std::string(graph.Data(index).id.View()),
                     std::string(graph.Data(index).name.View()), graph.QualifiedName(index)});
  return named;
}

std::string StandInTool::ModelAsCvm() const { return WriteCvm(Opened().Graph()); }

std::vector<UnsignedMessage> StandInTool::UnsignedMessages() const {
  const ModelGraph& graph = Opened().Graph();
  std::vector<UnsignedMessage> messages;
  for (const UnsignedCall& call : graph.UnsignedCalls()) {
    UnsignedMessage& message = messages.emplace_back();
    message.messageId = graph.Data(call.message).id;
    message.actionId = graph.Data(call.action).id;
    message.messageName = graph.Data(call.message).name;
    // Without a receiver both receiver fields keep their initial values and the message is still
    // listed.
    if (const std::optional<ElementIndex> receiver = ReceiverOf(graph, call)) {
      message.receiverId = graph.Data(*receiver).id;
      message.receiverName = graph.Data(*receiver).name;
    }
    // The two lists grow together, so equal positions in them mean the same operation.
    for (ElementIndex operation : OperationsNamedLike(graph, call)) {
      message.sameNamedOperations.push_back(graph.QualifiedName(operation));
      message.sameNamedOperationIds.emplace_back(graph.Data(operation).id);
    }
    message.boundByName = call.boundByName;
  }
  return messages;
}

std::string StandInTool::NotesSummary() const { return SummarizeNotes(ReaderNotes()); }

// The qualifier is needed: inside the class the bare name finds this member, which takes no
// argument.
std::string StandInTool::NotesWarning() const { return model_tool::NotesWarning(ReaderNotes()); }

std::string StandInTool::NoteLine(const LoadNote& note) { return FormatNote(note); }

}  // namespace model_tool
