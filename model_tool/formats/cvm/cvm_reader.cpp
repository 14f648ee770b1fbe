// The choice of the .cvm reader: the one-pass reader first, as it is the faster and takes the
// files of the usual shape, and the reader with the document tree for whatever it declines.
#include "model_tool/formats/cvm/cvm_reader.h"

#include <optional>
#include <utility>

#include "model_tool/formats/cvm/cvm_tree_reader.h"

namespace model_tool {

namespace {

// onePass is what the one-pass reader made of the text; wholeText is asked only when it declined.
template <class WholeText>
ModelGraph OnePassOrTree(std::optional<ModelGraph> onePass, const WholeText& wholeText,
                         const std::string& fileName) {
  if (onePass) return std::move(*onePass);
  return ReadCvmWithDocumentTree(wholeText(), fileName);
}

}  // namespace

ModelGraph ReadCvm(std::string_view text, const std::string& fileName) {
  return OnePassOrTree(
      TryReadCvmInOnePass(text, fileName), [text] { return text; }, fileName);
}

ModelGraph ReadCvm(const TextPieces& pieces, std::size_t windowBytes,
                   const std::function<std::string()>& wholeText, const std::string& fileName) {
  return OnePassOrTree(TryReadCvmInOnePass(pieces, fileName, windowBytes), wholeText, fileName);
}

}  // namespace model_tool
