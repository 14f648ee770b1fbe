// Operations and their parameters, as listed under a participant.
#pragma once

#include <cstdint>
#include <string>

#include "model_access/element.h"

namespace model_access {

class Operation : public virtual ToolObject {
 public:
  // The parameters in declaration order; the return value is one of them (kind 3).
  virtual ListPtr Parameters() const = 0;
};

class Parameter : public virtual ToolObject {
 public:
  static constexpr std::int32_t kReturnKind = 3;
  virtual std::int32_t Kind() const = 0;
  virtual std::string TypeName() const = 0;
};

}  // namespace model_access
