// The stand-in modeling tool as its drivers see it: launchers for the engine and, of the model the
// engine opened through them, what the model-access interface does not tell: the reader's notes,
// the operations that have a qualified name, and the model written as a .cvm file.
// Nothing else of the tool's inner classes is meant for use outside model_tool.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model_access/model_access.h"
#include "model_tool/graph/load_note.h"

namespace model_tool {

class OpenedModel;

// How the tool reads a model, beyond what the model-access interface can ask.
struct ToolOptions {
  // A message with no signature and no event's operation calls the one operation of its
  // receiver's classifier (own or inherited) named as the message is, up to any '(', when there
  // is exactly one.
  bool matchCallsByName = false;
};

// A factory of new launchers of the stand-in tool, for the engine.
model_access::LauncherFactory StandInLauncherFactory(ToolOptions options = {});

// A message that calls without naming its operation, as a driver reports it.
struct UnsignedMessage {
  std::string messageId;
  std::string actionId;  // its CallAction, which a behaviour's steps may list in its place
  std::string messageName;
  std::string receiverId;  // the classifier its receiving lifeline stands for; empty if none
  std::string receiverName;
  std::vector<std::string> sameNamedOperations;    // the receiver's, as qualified names (with root)
  std::vector<std::string> sameNamedOperationIds;  // and their Ids, in the same order
  bool boundByName = false;                        // read as a call of the one such operation
};

// One driver's use of the tool: it hands the engine launchers and then answers for the model most
// recently opened through them. Every question about the model throws ToolError when none is open.
class StandInTool {
 public:
  explicit StandInTool(ToolOptions options = {}) : options_(options) {}

  // Launchers for the engine; each one made replaces the one before as the one asked.
  model_access::LauncherFactory LauncherFactory();

  // The opened model as the engine sees it.
  const model_access::ModelDocument& Model() const;
  // The file it was read from, as the engine named it.
  const std::string& ModelPath() const;
  // The other files read for it (those its references and units name), in the order read.
  const std::vector<std::string>& ReferencedFiles() const;
  // What the reader passed over or could not resolve, in the order it was noted.
  const std::vector<LoadNote>& ReaderNotes() const;
  // "12 references unresolved, 3 hrefs not followed": counts by category, in order of first
  // occurrence; "" when there are no notes.
  std::string NotesSummary() const;
  // The warning a driver prints after opening: "warning: <summary>; see --verbose"; "" when none.
  std::string NotesWarning() const;
  // One note as a line for a person: "<category>: <id>: <detail>", model texts quoted.
  static std::string NoteLine(const LoadNote& note);
  // The Ids of the elements listed as some classifier's operation whose qualified name (with the
  // root) is qualifiedName, each once, in the order of the elements.
  std::vector<std::string> OperationIdsNamed(std::string_view qualifiedName) const;
  // An operation as a person may name it.
  struct NamedOperation {
    std::string id;
    std::string name;
    std::string qualifiedName;  // with the root
  };
  // Every element listed as some classifier's operation, each once, in the order of the model's
  // elements.
  std::vector<NamedOperation> Operations() const;
  // The model as the text of a .cvm file.
  std::string ModelAsCvm() const;
  // The messages whose call names no operation (before any matching by name), in model order.
  std::vector<UnsignedMessage> UnsignedMessages() const;

 private:
  ToolOptions options_;
  const OpenedModel& Opened() const;
  std::shared_ptr<model_access::Launcher> launcher_;
  mutable std::shared_ptr<const OpenedModel> model_;
};

}  // namespace model_tool
