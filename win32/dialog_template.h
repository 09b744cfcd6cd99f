// SPDX-License-Identifier: GPL-3.0-or-later
// A dialog template built in memory, for the face's own small dialogs: they need no resource
// file. Places and sizes are dialog units (about a quarter of a character's width, an eighth of
// its height, in the dialog's font), which the system scales with the screen.
#pragma once

#include <string_view>
#include <vector>

#include "win32/system.h"

namespace qsomend {

class DialogTemplate {
 public:
  enum class ControlClass : WORD { kButton = 0x0080, kEdit = 0x0081, kStatic = 0x0082 };

  // A modal dialog in the shell's dialog font, 8 points.
  DialogTemplate(DWORD style, short width, short height, std::wstring_view caption);

  void AddControl(ControlClass controlClass, DWORD style, short x, short y, short width,
                  short height, int id, std::wstring_view text);

  [[nodiscard]] const DLGTEMPLATE* Get() const {
    return reinterpret_cast<const DLGTEMPLATE*>(words_.data());
  }

 private:
  void Add16(WORD value) { words_.push_back(value); }
  void Add32(DWORD value);
  void AddText(std::wstring_view text);

  std::vector<WORD> words_;
  std::size_t countAt_ = 0;  // where the number of controls stands
};

}  // namespace qsomend
