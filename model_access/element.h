// The basic model object kinds: Element, its Metaclass, NamedElement, the 1-based ElementList
// and the ElementRef that points from one element to another.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "model_access/tool_object.h"

namespace model_access {

class Metaclass : public virtual ToolObject {
 public:
  // The metaclass name ("Package", "UseCase", ...), compared exactly by its users.
  virtual std::string Name() const = 0;
};

class Element : public virtual ToolObject {
 public:
  virtual std::string Name() const = 0;
  // Unique model-wide and stable for the life of the opened model.
  virtual std::string Id() const = 0;
  // With includeRoot true, the path from the model's root down to this element, "::"-separated.
  virtual std::string QualifiedName(bool includeRoot) const = 0;
  virtual std::shared_ptr<model_access::Metaclass> Metaclass() const = 0;
};

class NamedElement : public virtual ToolObject {
 public:
  virtual std::string Name() const = 0;
};

// An ordered list of tool objects, indexed from 1 to Count(). Fetched again, it holds the same
// items in the same order. Item throws ToolError for an index outside 1..Count().
class ElementList : public virtual ToolObject {
 public:
  virtual std::int32_t Count() const = 0;
  virtual ObjectPtr Item(std::int32_t index) const = 0;
};

// A reference from one element to another. Only kinds 1 and 3 are followed by the report.
class ElementRef : public virtual ToolObject {
 public:
  virtual std::int32_t Kind() const = 0;
  // The display text written with the reference.
  virtual std::string Text() const = 0;
  // The Id of the referenced element.
  virtual std::string TargetId() const = 0;
  // The referenced element; throws ToolError when no element has TargetId().
  virtual ObjectPtr Target() const = 0;
};

using ListPtr = std::shared_ptr<ElementList>;
using RefPtr = std::shared_ptr<ElementRef>;

}  // namespace model_access
