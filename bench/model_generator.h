// Writes a synthetic .cvm model of a requested size with the shape of a real one: packages nested
// three or four deep, some of them subsystems; classes with operations and typed parameters; use
// cases (about two percent of all elements) with collaborations and activities whose roles and
// lanes name classes and whose messages and steps call their operations.
#pragma once

#include <cstdint>
#include <ostream>
#include <string_view>

namespace bench {

struct GeneratedModel {
  std::uint64_t elements = 0;
  std::uint64_t useCases = 0;
};

// Writes a model of about elementCount elements to out; the same arguments give the same bytes.
GeneratedModel WriteModel(std::ostream& out, std::uint64_t elementCount, std::uint32_t seed = 1);

// The same model in the format a file extension names: "cvm", "uml" (UML 2 XMI) or "xmi" (UML 1.4
// XMI); elements counts the XML elements of the XMI forms. Any other format writes nothing.
bool IsModelFormat(std::string_view format);
GeneratedModel WriteModelAs(std::ostream& out, std::string_view format, std::uint64_t elementCount,
                            std::uint32_t seed = 1);

}  // namespace bench
