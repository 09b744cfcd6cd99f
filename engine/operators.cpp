// SPDX-License-Identifier: GPL-3.0-or-later
// Operator fields: calls of the operator list found in the comment become operator fields;
// a record left without any operator field gets the default operator when asked for. A record
// that already names its operator is left alone.
#include "engine/text.h"
#include "engine/transforms.h"

namespace qsomend {
namespace {

void AddOperator(Conversion& conversion, std::string_view call, Change how) {
  conversion.RecordText.AppendField(FieldClass::kOperator, call);
  ++conversion.Counts.operators;
  conversion.Note(how, call);
}

}  // namespace

void AddOperatorFields(Conversion& conversion, const OperatorSettings& settings) {
  if (!settings.UseOperatorField) return;
  // A record that brought an operator keeps it alone: no call is taken from the comment and no
  // default is added.
  if (conversion.RecordText.Find(FieldClass::kOperator) != nullptr) return;
  std::string& comment = conversion.CommentText;

  if (comment.size() == 1 && comment[0] == ' ') {
    if (settings.UseDefaultOperator)
      AddOperator(conversion, settings.DefaultOperator, Change::kDefaultOperator);
    return;
  }

  for (const std::string& call : settings.Operators) {
    if (call.empty()) continue;
    const std::int64_t at = Search(call, comment);
    if (at == 0) continue;
    // The call ends at a space, "," or "|"; the comment's end is no such end.
    const auto after = static_cast<std::size_t>(at - 1) + call.size();
    if (after >= comment.size()) continue;
    if (const char next = comment[after]; next != ' ' && next != ',' && next != '|') continue;
    if (settings.UseDefaultOperator && call == settings.DefaultOperator) continue;
    Delete(comment, at, static_cast<std::int64_t>(call.size()));
    AddOperator(conversion, call, Change::kOperatorFromComment);
  }

  // Any field whose name begins so, as a record may bring one.
  if (conversion.RecordText.HasOperatorName()) return;
  if (settings.UseDefaultOperator)
    AddOperator(conversion, settings.DefaultOperator, Change::kDefaultOperator);
}

}  // namespace qsomend
