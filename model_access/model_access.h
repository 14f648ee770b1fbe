// Every kind of the modeling tool's object interface, and the names their conversions report.
#pragma once

#include "model_access/behaviours.h"
#include "model_access/containers.h"
#include "model_access/conversion.h"
#include "model_access/element.h"
#include "model_access/operations.h"
#include "model_access/session.h"

namespace model_access {

// Each expansion specialises KindName for one kind. The stringised name ends up in the
// ConversionError text, and the id is what As and AsRef pass to CastToKind.
// MODEL_ACCESS_KIND_NAME(Package), for instance, gives value "Package" and id KindId::Package. One
// token serves as class, text and enumerator, so the class and its KindId entry must be spelled
// alike.
#define MODEL_ACCESS_KIND_NAME(Kind)                 \
  template <>                                        \
  struct KindName<Kind> {                            \
    static constexpr std::string_view value = #Kind; \
    static constexpr KindId id = KindId::Kind;       \
  };
// KindName has no general definition, so As or AsRef for a kind without a line here does not
// compile.
MODEL_ACCESS_KIND_NAME(Launcher)
MODEL_ACCESS_KIND_NAME(Application)
MODEL_ACCESS_KIND_NAME(Client)
MODEL_ACCESS_KIND_NAME(ModelDocument)
MODEL_ACCESS_KIND_NAME(Element)
MODEL_ACCESS_KIND_NAME(Metaclass)
MODEL_ACCESS_KIND_NAME(NamedElement)
MODEL_ACCESS_KIND_NAME(ElementList)
MODEL_ACCESS_KIND_NAME(ElementRef)
MODEL_ACCESS_KIND_NAME(Package)
MODEL_ACCESS_KIND_NAME(Model)
MODEL_ACCESS_KIND_NAME(Subsystem)
MODEL_ACCESS_KIND_NAME(Classifier)
MODEL_ACCESS_KIND_NAME(UseCase)
MODEL_ACCESS_KIND_NAME(Collaboration)
MODEL_ACCESS_KIND_NAME(Behaviour)
MODEL_ACCESS_KIND_NAME(Interaction)
MODEL_ACCESS_KIND_NAME(Node)
MODEL_ACCESS_KIND_NAME(Step)
MODEL_ACCESS_KIND_NAME(Message)
MODEL_ACCESS_KIND_NAME(Role)
MODEL_ACCESS_KIND_NAME(Lane)
MODEL_ACCESS_KIND_NAME(CallAction)
MODEL_ACCESS_KIND_NAME(Operation)
MODEL_ACCESS_KIND_NAME(Parameter)
#undef MODEL_ACCESS_KIND_NAME

}  // namespace model_access
