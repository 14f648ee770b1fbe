// The kinds that describe how a use case is carried out: collaborations with their roles and
// interactions, other behaviours with their lanes and nodes, and the actions their steps run.
#pragma once

#include "model_access/element.h"

namespace model_access {

class Collaboration : public virtual ToolObject {
 public:
  virtual ListPtr Roles() const = 0;
  virtual ListPtr Interactions() const = 0;
};

class Behaviour : public virtual ToolObject {
 public:
  virtual ListPtr Lanes() const = 0;
  virtual ListPtr Nodes() const = 0;
};

class Interaction : public virtual ToolObject {
 public:
  virtual ListPtr Messages() const = 0;
};

class Node : public virtual ToolObject {
 public:
  virtual ListPtr Steps() const = 0;
};

class Role : public virtual ToolObject {
 public:
  // The element that plays the role; throws ToolError when the role has none.
  virtual RefPtr Base() const = 0;
};

class Lane : public virtual ToolObject {
 public:
  // The element the lane stands for; throws ToolError when the lane has none.
  virtual RefPtr Subject() const = 0;
};

class Message : public virtual ToolObject {
 public:
  // The action the message runs; throws ToolError when it has none.
  virtual ObjectPtr Action() const = 0;
};

class Step : public virtual ToolObject {
 public:
  // The action the step runs; throws ToolError when it has none.
  virtual ObjectPtr Action() const = 0;
};

class CallAction : public virtual ToolObject {
 public:
  // The called operation; throws ToolError when the action names none.
  virtual RefPtr Operation() const = 0;
};

}  // namespace model_access
