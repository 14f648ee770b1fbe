// Finding a use case or an operation by the name a person types: its label, Id, qualified name
// or plain name; and, when none has it, the names nearest to what was typed.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace cli {

// One thing that can be named, in each of its forms.
struct Nameable {
  std::string label;  // a use case's label as the list command prints it; "" if none
  std::string id;
  std::string qualifiedName;  // with the root
  std::string name;
};

class NameIndex {
 public:
  explicit NameIndex(std::vector<Nameable> items);
  // The index points into its own items.
  NameIndex(const NameIndex&) = delete;
  NameIndex& operator=(const NameIndex&) = delete;

  // The items that typed names: those whose label is typed, else those whose Id is, else whose
  // qualified name, else whose plain name. The first form that any item has decides, so a label
  // or an Id is never taken for another item's plain name. More than one is ambiguous.
  std::vector<std::size_t> Find(std::string_view typed) const;

  // The way to type item that names it alone: its plain name, else its qualified name, else its
  // label, else its Id, whichever first no other item has in that form.
  std::string Typable(std::size_t item) const;

  // At most `most` names within a likely typo of typed (see NearnessLimit), nearest first: for
  // each item the form nearest typed, or, when that form names others too, Typable.
  std::vector<std::string> Suggestions(std::string_view typed, std::size_t most) const;

  const Nameable& Item(std::size_t item) const { return items_[item]; }

 private:
  using Positions = std::unordered_map<std::string_view, std::vector<std::size_t>>;
  static std::vector<std::size_t> Look(const Positions& positions, std::string_view typed);
  bool Unique(const Positions& positions, std::string_view typed) const;

  std::vector<Nameable> items_;
  Positions labels_;
  Positions ids_;
  Positions qualifiedNames_;
  Positions names_;
};

}  // namespace cli
