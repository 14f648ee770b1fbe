// A use case as a message: numbers in 8 bytes, each text after its length, each list after its
// size, fields in the order the structures declare them.
#include "site/use_case_message.h"

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <unordered_map>

namespace site {

namespace {

using analysis::CallSite;
using analysis::ElementSummary;
using analysis::OperationEntry;
using analysis::ParameterEntry;
using analysis::ParticipantEntry;

// Builds the message by appending to one string. No field carries a tag or a type, so Reader's
// methods must take the same fields in the same order; a text of two characters takes 8 + 2 = 10
// bytes.
class Writer {
 public:
  void Number(std::uint64_t value) {
    // The bytes go out in the machine's own order, which suits a message passed between processes
    // of one machine.
    message_.append(reinterpret_cast<const char*>(&value), sizeof value);
  }
  void Text(const std::string& text) {
    Number(text.size());
    message_ += text;
  }
  void Element(const ElementSummary& element) {
    for (const std::string* text :
         {&element.id, &element.name, &element.qualifiedName, &element.metaclass})
      Text(*text);
  }
  void Site(const CallSite& site) {
    Element(site.behaviour);
    Element(site.through);
    Text(site.boundBy);
  }
  std::string& Message() { return message_; }

 private:
  std::string message_;
};

// Walks once through a message from its start. Each read first checks that enough bytes are left,
// so a short message ends in an exception and not in a read past its end.
class Reader {
 public:
  // Keeps a reference and makes no copy, so the message must outlive the reader.
  explicit Reader(const std::string& message) : message_(message) {}
  std::uint64_t Number() {
    std::uint64_t value = 0;
    Need(sizeof value);
    std::memcpy(&value, message_.data() + at_, sizeof value);
    at_ += sizeof value;
    return value;
  }
  void Text(std::string& text) {
    const std::uint64_t size = Number();
    // assign alone would quietly take fewer characters than asked for at the end of the message,
    // and at_ would then pass the end.
    Need(size);
    text.assign(message_, at_, size);
    at_ += size;
  }
  void Element(ElementSummary& element) {
    for (std::string* text :
         {&element.id, &element.name, &element.qualifiedName, &element.metaclass})
      Text(*text);
  }
  void Site(CallSite& site) {
    Element(site.behaviour);
    Element(site.through);
    Text(site.boundBy);
  }
  // A list's size, no larger than the bytes left could hold.
  std::size_t Size() {
    const std::uint64_t size = Number();
    // Each item of a list takes at least one number, so a true count cannot exceed the bytes left.
    // Checking here keeps a damaged count from making the caller's resize ask for a huge amount of
    // memory: with 16 bytes left, a count of 17 fails at once.
    if (size > message_.size() - at_) Fail();
    return static_cast<std::size_t>(size);
  }

 private:
  void Need(std::uint64_t size) const {
    // at_ never passes the message's size, so the subtraction cannot wrap, whereas at_ + size
    // could for a very large size.
    if (message_.size() - at_ < size) Fail();
  }
  [[noreturn]] static void Fail() {
    throw std::runtime_error("a layout process was sent a page it cannot read");
  }
  const std::string& message_;
  std::size_t at_ = 0;
};

}  // namespace

// Writes the fields in the order in which UnpackedUseCase reads them; a change to one needs the
// same change in the other. numbers must match useCase in shape, since its entries are taken by
// the positions of participants and operations without a check.
std::string PackedUseCase(std::size_t u, std::size_t firstNew, std::size_t endNew,
                          const analysis::UseCaseEntry& useCase, const PageNumbers& numbers,
                          const diagram::CallOrder& order) {
  Writer writer;
  writer.Number(u);
  writer.Number(firstNew);
  writer.Number(endNew);
  writer.Text(useCase.label);
  writer.Text(useCase.id);
  writer.Text(useCase.qualifiedName);
  writer.Number(useCase.participants.size());
  for (std::size_t p = 0; p < useCase.participants.size(); ++p) {
    const ParticipantEntry& participant = useCase.participants[p];
    for (const std::string* text : {&participant.text, &participant.metaclass, &participant.id,
                                    &participant.name, &participant.qualifiedName})
      writer.Text(*text);
    writer.Site(participant.broughtInBy);
    writer.Number(numbers.participants[p]);
    writer.Number(participant.operations.size());
    for (std::size_t o = 0; o < participant.operations.size(); ++o) {
      const OperationEntry& operation = participant.operations[o];
      writer.Text(operation.id);
      writer.Text(operation.name);
      writer.Text(operation.qualifiedName);
      writer.Number(numbers.operations[p][o]);
      writer.Number(operation.parameters.size());
      for (const ParameterEntry& parameter : operation.parameters) {
        writer.Text(parameter.name);
        writer.Text(parameter.typeName);
        // Passing through 32 bits keeps a negative value from being widened with its sign: -1
        // travels as 4294967295, which the reader's casts turn back into -1.
        writer.Number(static_cast<std::uint32_t>(parameter.kind));
      }
      writer.Number(operation.calls.size());
      for (const CallSite& site : operation.calls) {
        writer.Site(site);
        const diagram::CallPlace* place = order.Find(site.behaviour.id, site.through.id);
        // A 1 or a 0 tells the reader whether the four fields of a place follow; a call without a
        // place ends here.
        writer.Number(place != nullptr);
        if (place == nullptr) continue;
        writer.Number(static_cast<std::uint32_t>(place->group));
        writer.Text(place->groupId);
        writer.Text(place->groupName);
        writer.Number(static_cast<std::uint32_t>(place->position));
      }
    }
  }
  writer.Number(useCase.linkedByName.size());
  for (const ElementSummary& linked : useCase.linkedByName) writer.Element(linked);
  return std::move(writer.Message());
}

// Mirrors PackedUseCase field by field. Each list is resized to the count read before it and then
// filled in place.
UseCaseMessage UnpackedUseCase(const std::string& message) {
  Reader reader(message);
  UseCaseMessage unpacked;
  unpacked.u = reader.Number();
  unpacked.firstNew = reader.Number();
  unpacked.endNew = reader.Number();
  analysis::UseCaseEntry& useCase = unpacked.useCase;
  // Places are gathered by the called behaviour's id, since calls of one behaviour may be spread
  // over several operations, while the order takes the places of a behaviour together.
  std::unordered_map<std::string, std::vector<diagram::CallOrder::HolderPlace>> places;
  reader.Text(useCase.label);
  reader.Text(useCase.id);
  reader.Text(useCase.qualifiedName);
  useCase.participants.resize(reader.Size());
  for (ParticipantEntry& participant : useCase.participants) {
    for (std::string* text : {&participant.text, &participant.metaclass, &participant.id,
                              &participant.name, &participant.qualifiedName})
      reader.Text(*text);
    reader.Site(participant.broughtInBy);
    unpacked.numbers.participants.push_back(reader.Number());
    // The reference holds while this participant's operations are read, because the outer vector
    // grows again only at the next participant.
    std::vector<std::size_t>& operationNumbers = unpacked.numbers.operations.emplace_back();
    participant.operations.resize(reader.Size());
    for (OperationEntry& operation : participant.operations) {
      reader.Text(operation.id);
      reader.Text(operation.name);
      reader.Text(operation.qualifiedName);
      operationNumbers.push_back(reader.Number());
      operation.parameters.resize(reader.Size());
      for (ParameterEntry& parameter : operation.parameters) {
        reader.Text(parameter.name);
        reader.Text(parameter.typeName);
        parameter.kind = static_cast<std::int32_t>(static_cast<std::uint32_t>(reader.Number()));
      }
      operation.calls.resize(reader.Size());
      for (CallSite& site : operation.calls) {
        reader.Site(site);
        // A 0 means that the sender found no place for this call, so the next bytes belong to the
        // next call site.
        if (reader.Number() == 0) continue;
        // The place is filled before the vector can grow again, so the reference into it stays
        // valid for as long as it is used.
        diagram::CallPlace& place =
            places[site.behaviour.id].emplace_back(site.through.id, diagram::CallPlace{}).second;
        place.group = static_cast<int>(static_cast<std::uint32_t>(reader.Number()));
        reader.Text(place.groupId);
        reader.Text(place.groupName);
        place.position = static_cast<int>(static_cast<std::uint32_t>(reader.Number()));
      }
    }
  }
  useCase.linkedByName.resize(reader.Size());
  for (ElementSummary& linked : useCase.linkedByName) reader.Element(linked);
  // This has to wait until the last call is read, when each behaviour's list is complete and can
  // be moved out.
  for (auto& [behaviourId, behaviourPlaces] : places)
    unpacked.order.AddBehaviour(behaviourId, std::move(behaviourPlaces));
  return unpacked;
}

}  // namespace site
