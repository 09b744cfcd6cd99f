// SPDX-License-Identifier: GPL-3.0-or-later
// The operator settings as the window keeps them, and the rules that edit them.
//
// Invariant kept by the editing rules: DefaultOperatorIndex is -1 when DefaultOperator is
// empty, else the position of DefaultOperator in the list. Only a settings file can break it
// (an index beyond the list); the index is then kept so that a save writes it back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/conversion.h"
#include "settings/operator_list.h"

namespace qsomend {

struct Settings {
  bool UseOperatorField = true;
  bool UseDefaultOperator = true;  // kept while hidden: only the operator-field switch hides it
  OperatorList Operators;
  std::string DefaultOperator;  // empty: none
  std::int32_t DefaultOperatorIndex = -1;
};

// A call as Add and the command line take it: upper-cased (a-z only), without the spaces at its
// ends, so that " qx7op " is matched and written as "QX7OP". "  " -> "".
[[nodiscard]] std::string CallAsAdded(std::string_view answer);

// Add: adds CallAsAdded(answer), also when an equal entry exists. An answer left empty adds
// nothing (nullopt). With a default operator set, its index follows it: list B, C with
// default C (1), adding A gives index 2.
std::optional<std::size_t> AddOperator(Settings& settings, std::string_view answer);

// Delete the entry at position (below the list's size). Deleting an entry byte-equal to the
// default operator clears the default, even when an equal entry remains.
void DeleteOperator(Settings& settings, std::size_t position);

// Use as default: the entry at position (below the list's size) becomes the default operator.
void UseAsDefault(Settings& settings, std::size_t position);

// What a conversion run reads.
[[nodiscard]] OperatorSettings ToOperatorSettings(const Settings& settings);

}  // namespace qsomend
