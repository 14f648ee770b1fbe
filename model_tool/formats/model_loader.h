// Reading a model file of any format the stand-in tool knows into a finished ModelGraph.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "model_tool/graph/model_graph.h"

namespace model_tool {

// The largest model file read (the zip reader bounds an inflated member alike): far beyond any
// real model, small enough that parsing it stays within a desktop's memory.
inline constexpr std::uint64_t kMaxModelFileBytes = std::uint64_t{512} * 1024 * 1024;
// The most bytes read for one model: its file and every file it refers to, together. A model
// split over files needs no more memory than the same model written whole, so the bound for one
// file serves for them all; without it, a tree of references (or many names of one file) could
// load far more than any single file may hold.
inline constexpr std::uint64_t kMaxModelBytes = kMaxModelFileBytes;

// The bytes of the regular file at path, read to its end but never beyond limit (which is at
// most kMaxModelFileBytes). Never blocks on a FIFO or device. Throws LoadError naming the file
// when it cannot.
std::string ReadModelFileBytes(const std::string& path, std::uint64_t limit = kMaxModelFileBytes);

// Reads the file at path, tells its format from its content (never from its name) and loads it.
// Throws LoadError naming the file (and line and column where the content is at fault).
ModelGraph LoadModelFile(const std::string& path);

// Loads model text already in memory; fileName is used in messages and for the default name.
ModelGraph LoadModelText(std::string_view text, const std::string& fileName);
// The same for a text the caller gives up: an XMI text is freed once parsed, before it is mapped.
ModelGraph LoadModelText(std::string&& text, const std::string& fileName);

}  // namespace model_tool
