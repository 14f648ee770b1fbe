// The element kinds that hold other elements: packages (and the model, a package at the root),
// subsystems, classifiers and use cases.
#pragma once

#include "model_access/element.h"

namespace model_access {

class Package : public virtual ToolObject {
 public:
  virtual ListPtr OwnedElements() const = 0;
  // The nested packages; a tool may list subsystems here too.
  virtual ListPtr Packages() const = 0;
};

class Model : public virtual ToolObject {};

class Classifier : public virtual ToolObject {
 public:
  virtual ListPtr OwnedElements() const = 0;
  // The behaviours that describe this classifier (collaborations and others).
  virtual ListPtr Behaviours() const = 0;
  virtual ListPtr Operations() const = 0;
};

class Subsystem : public virtual ToolObject {
 public:
  virtual ListPtr Packages() const = 0;
};

class UseCase : public virtual ToolObject {};

}  // namespace model_access
