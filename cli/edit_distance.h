// How far apart two words are, for the "did you mean" of a mistyped name.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

// The edit distance between a and b (insertions, deletions, substitutions of bytes and swaps of
// two neighbours, as typing slips make them), or limit + 1 when it is more than limit; bounded,
// so that a long list of names stays cheap.
std::size_t EditDistance(std::string_view a, std::string_view b, std::size_t limit);

// The largest distance at which a name still counts as a likely typo of typed: a third of the
// length of its last part (after the last "::"), and at least 1.
std::size_t NearnessLimit(std::string_view typed);

// The words within NearnessLimit(typed) of typed, nearest first (ties in the order given), each
// once, at most `most` of them.
std::vector<std::string> NearestWords(const std::vector<std::string>& words, std::string_view typed,
                                      std::size_t most);

// "'a'", "'a' or 'b'", "'a', 'b' or 'c'": words quoted as model texts are.
std::string QuotedAlternatives(const std::vector<std::string>& words);

}  // namespace cli
