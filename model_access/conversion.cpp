#include "model_access/conversion.h"

#include "model_access/element.h"
#include "model_access/quote.h"

namespace model_access {

std::string DescribeObject(const ToolObject* object) {
  if (object == nullptr) return "an empty handle";
  const auto* element = dynamic_cast<const Element*>(object);
  if (element == nullptr) return "a tool object";
  // The description serves an error message already under way: a second failure while asking
  // for names must not hide the first.
  try {
    std::string description = element->Metaclass()->Name() + " " + Quote(element->Name());
    return description + " (Id " + Quote(element->Id()) + ")";
  } catch (const std::exception&) {
    return "an element";
  }
}

void ThrowConversionError(const ToolObject* object, std::string_view kindName) {
  const bool vowel =
      !kindName.empty() && std::string_view("AEIOU").find(kindName[0]) != std::string_view::npos;
  throw ConversionError(DescribeObject(object) + " cannot be taken as " + (vowel ? "an " : "a ") +
                        std::string(kindName));
}

}  // namespace model_access
