// Checked conversion of a tool object to another kind. A failed conversion throws
// ConversionError naming the object (its metaclass, name and Id when it is an Element).
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "model_access/tool_object.h"

namespace model_access {

// A short description of an object for error messages, such as "Package 'Orders' (Id 'p3')".
// Never throws; model texts are quoted with control characters escaped.
std::string DescribeObject(const ToolObject* object);

[[noreturn]] void ThrowConversionError(const ToolObject* object, std::string_view kindName);

template <class Kind>
struct KindName;

// Takes object as Kind; throws ConversionError if it is empty or does not support Kind.
template <class Kind>
std::shared_ptr<Kind> As(const std::shared_ptr<ToolObject>& object) {
  if (object) {
    if (void* fast = object->CastToKind(KindName<Kind>::id))
      return std::shared_ptr<Kind>(object, static_cast<Kind*>(fast));
  }
  std::shared_ptr<Kind> converted = std::dynamic_pointer_cast<Kind>(object);
  if (!converted) ThrowConversionError(object.get(), KindName<Kind>::value);
  return converted;
}

// Takes object as Kind for a call on it, without a handle of its own: the reference is valid
// while object is held. Throws ConversionError as As does.
template <class Kind>
Kind& AsRef(const std::shared_ptr<ToolObject>& object) {
  if (object) {
    if (void* fast = object->CastToKind(KindName<Kind>::id)) return *static_cast<Kind*>(fast);
  }
  Kind* converted = dynamic_cast<Kind*>(object.get());
  if (!converted) ThrowConversionError(object.get(), KindName<Kind>::value);
  return *converted;
}

// Same, from a handle of any kind. The fast path shares object's ownership directly, without
// an intermediate handle.
template <class Kind, class From>
std::shared_ptr<Kind> As(const std::shared_ptr<From>& object) {
  if (ToolObject* base = object.get()) {
    if (void* fast = base->CastToKind(KindName<Kind>::id))
      return std::shared_ptr<Kind>(object, static_cast<Kind*>(fast));
  }
  return As<Kind>(std::static_pointer_cast<ToolObject>(object));
}

}  // namespace model_access
