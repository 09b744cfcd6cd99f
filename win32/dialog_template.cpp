// SPDX-License-Identifier: GPL-3.0-or-later
#include "win32/dialog_template.h"

namespace qsomend {

DialogTemplate::DialogTemplate(DWORD style, short width, short height, std::wstring_view caption) {
  Add32(style | DS_SETFONT | DS_SHELLFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU);
  Add32(0);  // extended style
  countAt_ = words_.size();
  Add16(0);  // controls, counted as they are added
  for (const short value : {short{0}, short{0}, width, height}) Add16(static_cast<WORD>(value));
  Add16(0);  // no menu
  Add16(0);  // the dialog class
  AddText(caption);
  Add16(8);  // the font's size in points, then its name
  AddText(L"MS Shell Dlg");
}

void DialogTemplate::AddControl(ControlClass controlClass, DWORD style, short x, short y,
                                short width, short height, int id, std::wstring_view text) {
  if (words_.size() % 2 != 0) Add16(0);  // each control starts on a DWORD
  Add32(style | WS_CHILD | WS_VISIBLE);
  Add32(0);
  for (const short value : {x, y, width, height}) Add16(static_cast<WORD>(value));
  Add16(static_cast<WORD>(id));
  Add16(0xffff);
  Add16(static_cast<WORD>(controlClass));
  AddText(text);
  Add16(0);  // no creation data
  ++words_[countAt_];
}

void DialogTemplate::Add32(DWORD value) {
  Add16(LOWORD(value));
  Add16(HIWORD(value));
}

void DialogTemplate::AddText(std::wstring_view text) {
  for (const wchar_t c : text) Add16(static_cast<WORD>(c));
  Add16(0);
}

}  // namespace qsomend
