// The reader's notes on the model the tool opened last, in the form the window takes them.
#pragma once

#include "main_window/reader_notes.h"
#include "model_tool/stand_in_tool.h"

main_window::ReaderNotes ToolNotes(const model_tool::StandInTool& tool);
