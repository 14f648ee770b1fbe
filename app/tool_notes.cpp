/*
 * Copies the tool's summary, load notes and unsigned messages into the note types the window
 * takes.
 */
#include "tool_notes.h"

main_window::ReaderNotes ToolNotes(const model_tool::StandInTool& tool) {
  main_window::ReaderNotes notes;
  notes.summary = tool.NotesSummary();
  for (const model_tool::LoadNote& note : tool.ReaderNotes()) {
    // Each note adds one entry to both lists, so lines[i] is the text of notes[i].
    notes.lines.push_back(model_tool::StandInTool::NoteLine(note));
    notes.notes.push_back({note.category, note.id, note.detail});
  }
  for (const model_tool::UnsignedMessage& message : tool.UnsignedMessages())
    notes.unsignedMessages.push_back({message.messageId, message.actionId, message.messageName,
                                      message.receiverName, message.sameNamedOperations,
                                      message.sameNamedOperationIds, message.boundByName});
  return notes;
}
