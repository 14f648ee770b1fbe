/*
 * Walks the rows of both trees in step and returns at the first mismatch, with the row's number
 * and name. The row counts are compared first, which keeps the shared index inside both arrays.
 */
#include "xml_tree_difference.h"

#include <cstring>

namespace test_support {

namespace {

std::string Where(std::size_t row, const model_tool::XmlNode& node) {
  return "row " + std::to_string(row) + " ('" + node.name() + "')";
}

}  // namespace

std::string XmlTreeDifference(const model_tool::XmlTree& a, const model_tool::XmlTree& b) {
  if (a.RowCount() != b.RowCount())
    return std::to_string(a.RowCount()) + " rows against " + std::to_string(b.RowCount());
  if (a.DocumentElementOffset() != b.DocumentElementOffset())
    return "the document element at offset " + std::to_string(a.DocumentElementOffset()) +
           " against " + std::to_string(b.DocumentElementOffset());
  const model_tool::XmlRow* rowsA = a.Document().Row();
  const model_tool::XmlRow* rowsB = b.Document().Row();
  for (std::size_t i = 0; i < a.RowCount(); ++i) {
    const model_tool::XmlNode x(rowsA + i);
    const model_tool::XmlNode y(rowsB + i);
    const std::string where = Where(i, x);
    if (x.type() != y.type()) return where + ": another kind of node";
    if (std::strcmp(x.name(), y.name()) != 0)
      return where + ": named '" + x.name() + "' against '" + y.name() + "'";
    if (std::strcmp(x.value(), y.value()) != 0)
      return where + ": the text '" + x.value() + "' against '" + y.value() + "'";
    // Kind, name and text can agree while the nesting differs: <a><b/><c/></a> and
    // <a><b><c/></b></a> give the same names in the same order, and these fields tell them apart.
    if (rowsA[i].size != rowsB[i].size || rowsA[i].parentBack != rowsB[i].parentBack ||
        rowsA[i].previousBack != rowsB[i].previousBack)
      return where + ": in another place in the tree";
    model_tool::XmlAttribute p = x.first_attribute();
    model_tool::XmlAttribute q = y.first_attribute();
    // Attributes are paired in the order written, so the same ones in another order count as
    // different.
    for (; p && q; p = p.next_attribute(), q = q.next_attribute()) {
      if (std::strcmp(p.name(), q.name()) != 0 || std::strcmp(p.value(), q.value()) != 0)
        return where + ": the attribute " + p.name() + "='" + p.value() + "' against " + q.name() +
               "='" + q.value() + "'";
    }
    // The loop ends once either side runs out, so one still set here means that row has more
    // attributes.
    if (p || q) return where + ": another number of attributes";
  }
  return {};
}

}  // namespace test_support
