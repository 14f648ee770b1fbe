// Hears the participants report as the engine writes it, with the tool objects behind each line,
// so that other forms of the report (JSON, CSV, ...) come from the very same walk as the text.
// Every callback has an empty default; the engine asks the tool nothing more for an observer.
#pragma once

#include <cstdint>
#include <string>

#include "model_access/tool_object.h"

namespace report {

class ReportObserver {
 public:
  virtual ~ReportObserver() = default;

  // After the opening line, with the model's name as that line shows it.
  virtual void ModelOpened(const std::string& /*name*/) {}
  // After the heading of a use case's report.
  virtual void UseCaseStarted(const std::string& /*label*/, const std::string& /*id*/,
                              const std::string& /*qualifiedName*/,
                              const model_access::ObjectPtr& /*useCase*/) {}
  // After a participant's line. holder is the role or lane whose reference brought it in,
  // behaviour the behaviour that holds it; text and metaclass make the line.
  virtual void ParticipantReported(const model_access::ObjectPtr& /*participant*/,
                                   const std::string& /*id*/, const std::string& /*text*/,
                                   const std::string& /*metaclass*/,
                                   const model_access::ObjectPtr& /*behaviour*/,
                                   const model_access::ObjectPtr& /*holder*/) {}
  // After an operation's line under the current participant.
  virtual void OperationListed(const model_access::ObjectPtr& /*operation*/,
                               const std::string& /*id*/, const std::string& /*name*/) {}
  // After a parameter's or return value's line under the current operation.
  virtual void ParameterListed(const model_access::ObjectPtr& /*parameter*/,
                               const std::string& /*name*/, std::int32_t /*kind*/,
                               const std::string& /*typeName*/) {}
  // For every message or step of a use case's behaviour that calls the operation being examined
  // for the current participant, whether or not the operation has been listed yet. Comes
  // before OperationListed for the first calling behaviour.
  virtual void CallFound(const model_access::ObjectPtr& /*operation*/,
                         const model_access::ObjectPtr& /*behaviour*/,
                         const model_access::ObjectPtr& /*messageOrStep*/) {}
  // After the last line of a use case's report.
  virtual void UseCaseFinished() {}
};

}  // namespace report
