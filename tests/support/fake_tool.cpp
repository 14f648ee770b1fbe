/*
 * Implements the model_access interfaces over elements held in memory, so that tests can check the
 * calls made and make a chosen one fail. Control passes from the launcher to the application, the
 * document and its elements, then to lists and references, with a new wrapper made on each
 * request. The wrappers share one call log and hold plain pointers to the model or its log, so the
 * model must outlive them. A fake that logs does so before it acts, which means an injected
 * failure stops the call before it has any effect.
 */
#include "fake_tool.h"

#include <algorithm>

namespace fake {

using model_access::ObjectPtr;
using model_access::ToolError;

// The count goes up before the test, so failAt counts from 1: with 3, two calls succeed and the
// third throws. The failing call is counted but not added to calls. Later calls succeed again
// because only an equal count throws, and counting goes on while recording is off.
void CallLog::Record(std::string call) {
  ++count;
  if (failAt && count == *failAt)
    throw ToolError("injected failure at call " + std::to_string(count) + " (" + call + ")");
  if (recording) calls.push_back(std::move(call));
}

// Matches the whole entry, arguments included, so "Packages.Item(1)" is not found by
// "Packages.Item".
bool CallLog::Contains(const std::string& call) const {
  return std::find(calls.begin(), calls.end(), call) != calls.end();
}

namespace {

class FakeMetaclass final : public model_access::Metaclass {
 public:
  FakeMetaclass(CallLog* log, std::string name) : log_(log), name_(std::move(name)) {}
  std::string Name() const override {
    // The log is null for a BareElement's metaclass, whose calls therefore do not shift the count
    // that failAt is compared with.
    if (log_) log_->Record("Metaclass.Name");
    return name_;
  }

 private:
  CallLog* log_;
  std::string name_;
};

class FakeList final : public model_access::ElementList {
 public:
  // The list keeps its own copy of the items, so elements added to the owner later do not show in
  // a list already handed out.
  FakeList(CallLog* log, std::string name, FakeElement::Items items)
      : log_(log), name_(std::move(name)), items_(std::move(items)) {}
  std::int32_t Count() const override {
    log_->Record(name_ + ".Count");
    return static_cast<std::int32_t>(items_.size());
  }
  ObjectPtr Item(std::int32_t index) const override {
    log_->Record(name_ + ".Item(" + std::to_string(index) + ")");
    // Positions start at 1: with three items, 1 to 3 are valid and 0 or 4 throws. The entries do
    // not own their elements, so lock() gives null for one that has gone.
    if (index < 1 || static_cast<std::size_t>(index) > items_.size())
      throw ToolError("index out of range");
    return items_[static_cast<std::size_t>(index) - 1].lock();
  }

 private:
  CallLog* log_;
  std::string name_;
  FakeElement::Items items_;
};

class FakeElementRef final : public model_access::ElementRef {
 public:
  FakeElementRef(FakeModel* model, FakeRef ref) : model_(model), ref_(std::move(ref)) {}
  std::int32_t Kind() const override {
    model_->log.Record("ElementRef.Kind");
    return ref_.kind;
  }
  std::string Text() const override {
    model_->log.Record("ElementRef.Text");
    return ref_.text;
  }
  std::string TargetId() const override {
    model_->log.Record("ElementRef.TargetId");
    return ref_.targetId;
  }
  ObjectPtr Target() const override {
    model_->log.Record("ElementRef.Target");
    // The Id is looked up only here, so a reference to a missing element can still give its kind,
    // text and target Id, and fails only when followed.
    ObjectPtr target = model_->FindById(ref_.targetId);
    if (!target) throw ToolError("no element has the Id '" + ref_.targetId + "'");
    return target;
  }

 private:
  FakeModel* model_;
  FakeRef ref_;
};

class FakeClient final : public model_access::Client {
 public:
  explicit FakeClient(CallLog* log) : log_(log) {}
  void Configure(std::int32_t mode, const std::string& description, std::int32_t flags) override {
    log_->Record("Client.Configure(" + std::to_string(mode) + "," + description + "," +
                 std::to_string(flags) + ")");
  }
  void Finish() override { log_->Record("Client.Finish"); }
  void Close() override { log_->Record("Client.Close"); }

 private:
  CallLog* log_;
};

class FakeDocument final : public model_access::ModelDocument {
 public:
  explicit FakeDocument(FakeModel* model) : model_(model) {}
  std::string Name() const override {
    model_->log.Record("ModelDocument.Name");
    return model_->documentName;
  }
  ObjectPtr Root() const override {
    model_->log.Record("ModelDocument.Root");
    return model_->Root();
  }
  ObjectPtr FindElementById(const std::string& id) const override {
    model_->log.Record("ModelDocument.FindElementById(" + id + ")");
    ObjectPtr found = model_->FindById(id);
    if (!found) throw ToolError("no element has the Id '" + id + "'");
    return found;
  }

 private:
  FakeModel* model_;
};

class FakeApplication final : public model_access::Application {
 public:
  explicit FakeApplication(FakeModel* model) : model_(model) {}
  ObjectPtr OpenClient(const std::string& name, const std::string& description,
                       const std::string& mode, std::int32_t flags) override {
    model_->log.Record("Application.OpenClient(" + name + "," + description + "," + mode + "," +
                       std::to_string(flags) + ")");
    return std::make_shared<FakeClient>(&model_->log);
  }
  ObjectPtr OpenModel(const std::string& path) override {
    model_->log.Record("Application.OpenModel(" + path + ")");
    // The attempt is already logged when this throws, and openError stays set, so every further
    // open fails in the same way.
    if (model_->openError) throw *model_->openError;
    return std::make_shared<FakeDocument>(model_);
  }
  void Shutdown() override { model_->log.Record("Application.Shutdown"); }

 private:
  FakeModel* model_;
};

class FakeLauncher final : public model_access::Launcher {
 public:
  explicit FakeLauncher(FakeModel* model) : model_(model) {}
  ObjectPtr GetApplication() override {
    model_->log.Record("Launcher.GetApplication");
    return std::make_shared<FakeApplication>(model_);
  }

 private:
  FakeModel* model_;
};

}  // namespace

FakeElement::FakeElement(FakeModel* model, std::string metaclassName, std::string elementId,
                         std::string elementName, std::string qualified)
    : metaclass(std::move(metaclassName)),
      id(std::move(elementId)),
      name(std::move(elementName)),
      qualifiedName(std::move(qualified)),
      model_(model) {}

void FakeElement::Record(const char* call) const { model_->log.Record(call); }

std::string FakeElement::Name() const {
  Record("Element.Name");
  return name;
}
std::string FakeElement::Id() const {
  Record("Element.Id");
  return id;
}
// The flag changes only the log entry; the stored name is returned either way.
std::string FakeElement::QualifiedName(bool includeRoot) const {
  Record(includeRoot ? "Element.QualifiedName(true)" : "Element.QualifiedName(false)");
  return qualifiedName;
}
std::shared_ptr<model_access::Metaclass> FakeElement::Metaclass() const {
  Record("Element.Metaclass");
  return std::make_shared<FakeMetaclass>(&model_->log, metaclass);
}

// The list name serves twice: asking for packages logs "Element.Packages", and the list then logs
// entries such as "Packages.Count".
model_access::ListPtr FakeElement::List(const char* listName, const Items& items) const {
  model_->log.Record(std::string("Element.") + listName);
  return std::make_shared<FakeList>(&model_->log, listName, items);
}
model_access::ListPtr FakeElement::OwnedElements() const {
  return List("OwnedElements", ownedElements);
}
model_access::ListPtr FakeElement::Packages() const { return List("Packages", packages); }
model_access::ListPtr FakeElement::Behaviours() const { return List("Behaviours", behaviours); }
model_access::ListPtr FakeElement::Operations() const { return List("Operations", operations); }
model_access::ListPtr FakeElement::Roles() const { return List("Roles", roles); }
model_access::ListPtr FakeElement::Interactions() const {
  return List("Interactions", interactions);
}
model_access::ListPtr FakeElement::Lanes() const { return List("Lanes", lanes); }
model_access::ListPtr FakeElement::Nodes() const { return List("Nodes", nodes); }
model_access::ListPtr FakeElement::Steps() const { return List("Steps", steps); }
model_access::ListPtr FakeElement::Messages() const { return List("Messages", messages); }
model_access::ListPtr FakeElement::Parameters() const { return List("Parameters", parameters); }

model_access::RefPtr FakeElement::Ref(const char* refName,
                                      const std::optional<FakeRef>& ref) const {
  model_->log.Record(std::string("Element.") + refName);
  if (!ref) throw ToolError(std::string("the element has no ") + refName);
  return std::make_shared<FakeElementRef>(model_, *ref);
}
model_access::RefPtr FakeElement::Base() const { return Ref("Base", base); }
model_access::RefPtr FakeElement::Subject() const { return Ref("Subject", subject); }
// Logged as "Element.CallOperation", unlike the method name, which keeps it apart from the
// "Element.Operations" list.
model_access::RefPtr FakeElement::Operation() const { return Ref("CallOperation", call); }

ObjectPtr FakeElement::Action() const {
  Record("Element.Action");
  // The element does not own its action, so an action that was never set and one that has been
  // destroyed both end in the error below.
  ObjectPtr locked = action.lock();
  if (!locked) throw ToolError("the element has no action");
  return locked;
}
std::int32_t FakeElement::Kind() const {
  Record("Parameter.Kind");
  return kind;
}
std::string FakeElement::TypeName() const {
  Record("Parameter.TypeName");
  return typeName;
}

std::shared_ptr<model_access::Metaclass> BareElement::Metaclass() const {
  return std::make_shared<FakeMetaclass>(nullptr, metaclass_);
}

FakeModel::FakeModel(std::string name) : documentName(std::move(name)) {}

// The model owns the element, while lists and actions only point to it. The owner serves just to
// build the qualified name: "U" under "M" becomes "M::U". The caller must still put the element
// into one of the owner's lists.
FakeElement::Ptr FakeModel::Add(const std::string& metaclass, const std::string& id,
                                const std::string& name, const FakeElement::Ptr& owner) {
  std::string qualified = owner ? owner->qualifiedName + "::" + name : name;
  auto element = std::make_shared<FakeElement>(this, metaclass, id, name, qualified);
  elements_.push_back(element);
  return element;
}

// Parameter Ids derive from the operation's: "op" with two parameters gives "op.p1" and "op.p2".
// The owner must not be null here, since the operation is added to its list.
FakeElement::Ptr FakeModel::AddOperation(const FakeElement::Ptr& owner, const std::string& id,
                                         const std::string& name,
                                         const std::vector<Param>& params) {
  auto operation = Add("Operation", id, name, owner);
  int n = 0;
  for (const Param& p : params) {
    auto parameter = Add("Parameter", id + ".p" + std::to_string(++n), p.name, operation);
    parameter->kind = p.kind;
    parameter->typeName = p.type;
    operation->parameters.push_back(parameter);
  }
  owner->operations.push_back(operation);
  return operation;
}

// The operation Id is not checked, so a call to a missing operation can be built. The caller
// attaches the returned action to an element.
FakeElement::Ptr FakeModel::AddCall(const std::string& id, const std::string& operationId,
                                    std::int32_t kind) {
  auto action = Add("CallAction", id, "call");
  action->call = FakeRef{kind, "call", operationId};
  return action;
}

// Added elements come first, and the first match wins if an Id occurs twice. They are compared
// through the field because Id() would log a call and shift the count. Loose objects that are not
// elements fail the cast and are skipped.
ObjectPtr FakeModel::FindById(const std::string& id) const {
  for (const auto& element : elements_)
    if (element->id == id) return element;
  for (const auto& object : loose_)
    if (auto element = std::dynamic_pointer_cast<model_access::Element>(object);
        element && element->Id() == id)
      return object;
  return nullptr;
}

model_access::LauncherFactory FakeModel::Factory() {
  // The factory captures the model's address, so the model must stay in place for as long as the
  // factory is used.
  return [this] { return std::make_shared<FakeLauncher>(this); };
}

}  // namespace fake
