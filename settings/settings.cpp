// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/settings.h"

#include <cassert>

#include "engine/text.h"

namespace qsomend {

// Keeps the operator list and the default operator in step while a user edits them. Calls are
// trimmed and upper-cased before they enter the list. An insertion or deletion can shift
// positions, so both look the default's index up again from its text. The last function copies the
// result for a conversion run, without the index.
std::string CallAsAdded(std::string_view answer) {
  return UpperCase(TrimSpaces(answer));
}

std::optional<std::size_t> AddOperator(Settings& settings, std::string_view answer) {
  std::string call = CallAsAdded(answer);
  if (call.empty()) return std::nullopt;
  const std::size_t position = settings.Operators.Add(std::move(call));
  // With no default set, the index stays untouched, even one a settings file left beyond the list.
  if (!settings.DefaultOperator.empty()) {
    settings.DefaultOperatorIndex = settings.Operators.Find(settings.DefaultOperator);
  }
  return position;
}

void DeleteOperator(Settings& settings, std::size_t position) {
  assert(position < settings.Operators.Size());
  // Compared before the deletion, since afterwards this position names the next entry or none.
  if (settings.Operators.At(position) == settings.DefaultOperator) settings.DefaultOperator.clear();
  settings.Operators.DeleteAt(position);
  if (settings.Operators.Empty()) settings.DefaultOperator.clear();
  settings.DefaultOperatorIndex =
      settings.DefaultOperator.empty() ? -1 : settings.Operators.Find(settings.DefaultOperator);
}

void UseAsDefault(Settings& settings, std::size_t position) {
  settings.DefaultOperator = settings.Operators.At(position);
  settings.DefaultOperatorIndex = static_cast<std::int32_t>(position);
}

OperatorSettings ToOperatorSettings(const Settings& settings) {
  OperatorSettings result;
  result.UseOperatorField = settings.UseOperatorField;
  result.UseDefaultOperator = settings.UseDefaultOperator;
  result.Operators = settings.Operators.Entries();
  result.DefaultOperator = settings.DefaultOperator;
  return result;
}

}  // namespace qsomend
