// A note of a model reader: something it passed over or could not resolve.
#pragma once

#include <string>

namespace model_tool {

// Something a reader passed over or could not resolve, kept so that nothing is dropped silently.
struct LoadNote {
  std::string category;  // a short, stable word group, such as "reference unresolved"
  std::string id;        // the Id of the element concerned, or empty
  std::string detail;    // a sentence for a person
};

}  // namespace model_tool
