// SPDX-License-Identifier: GPL-3.0-or-later
#include "win32/win32_dialogs.h"

#include <optional>
#include <string>
#include <vector>

#include "win32/dialog_template.h"
#include "win32/message_dialog.h"
#include "win32/system.h"
#include "win32/wide.h"

namespace qsomend {
namespace {

// Ids of the input box's controls, past IDOK and IDCANCEL.
enum ControlId : int { kPromptId = 100, kAnswerId };

// Lives on InputBox's stack while the modal box runs: request goes in, and answer is filled only
// by OK.
struct InputState {
  const InputRequest* request;
  std::wstring answer;
};

INT_PTR CALLBACK InputBoxProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    // lParam is the InputState pointer given to DialogBoxIndirectParamW. Later messages do not
    // carry it, so it is kept in DWLP_USER for IDOK to find.
    case WM_INITDIALOG: {
      ::SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      const auto* state = reinterpret_cast<const InputState*>(lParam);
      ::SetDlgItemTextW(dialog, kPromptId, Wide(state->request->prompt).c_str());
      ::SendDlgItemMessageW(dialog, kAnswerId, EM_LIMITTEXT,
                            static_cast<WPARAM>(state->request->maxLength), 0);
      ::SetDlgItemTextW(dialog, kAnswerId, Wide(state->request->initialText).c_str());
      return TRUE;  // the focus to the first control that takes it: the answer
    }
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK: {
          auto* state = reinterpret_cast<InputState*>(::GetWindowLongPtrW(dialog, DWLP_USER));
          const HWND edit = ::GetDlgItem(dialog, kAnswerId);
          // The length excludes the terminating null but GetWindowTextW needs room for it: "SP9"
          // takes a buffer of 4, the call returns 3, and the resize drops the null.
          std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(edit)) + 1, L'\0');
          text.resize(static_cast<std::size_t>(
              ::GetWindowTextW(edit, text.data(), static_cast<int>(text.size()))));
          state->answer = std::move(text);
          ::EndDialog(dialog, IDOK);
          return TRUE;
        }
        // Escape and the frame's close button arrive here too; the answer stays untouched.
        case IDCANCEL:
          ::EndDialog(dialog, IDCANCEL);
          return TRUE;
        // The edit control's own notifications also come as WM_COMMAND and are left to the dialog
        // manager.
        default:
          return FALSE;
      }
    default:
      return FALSE;
  }
}

// "*.ADI", "*" as the file dialogs take them: "*.ADI", "*.*"; patterns separated by ";".
std::wstring DialogPatterns(const std::string& patterns) {
  std::wstring result;
  std::size_t start = 0;
  // For "*.ADI *" (7 characters) start goes 0, 6, 8 and the loop ends. With a trailing space start
  // equals the size once, where substr still gives an empty string.
  while (start <= patterns.size()) {
    std::size_t end = patterns.find(' ', start);
    if (end == std::string::npos) end = patterns.size();
    const std::string pattern = patterns.substr(start, end - start);
    // Leading, trailing and doubled spaces give empty pieces, which must not leave stray
    // semicolons.
    if (!pattern.empty()) {
      if (!result.empty()) result += L';';
      result += pattern == "*" ? L"*.*" : Wide(pattern);
    }
    start = end + 1;
  }
  return result;
}

// "Caption\0patterns\0...\0\0", as OPENFILENAME reads its filter.
std::wstring DialogFilter(const std::vector<FileFilter>& filters) {
  std::wstring filter;
  for (const FileFilter& f : filters) {
    filter += Wide(f.caption);
    // Added as a character: appending the literal L"\0" would add nothing, as a literal is read up
    // to its first null.
    filter += L'\0';
    filter += DialogPatterns(f.patterns);
    filter += L'\0';
  }
  // The extra null ends the list.
  filter += L'\0';
  return filter;
}

// Room for a long path.
constexpr std::size_t kNameRoom = 32768;

// The system's open or save dialog (run), resizable, on filters with the 0-based filterIndex
// selected and fileName shown; the file picked, nullopt after Cancel.
std::optional<std::string> PickFile(HWND owner, const std::vector<FileFilter>& filters,
                                    int filterIndex, const std::string& fileName,
                                    const std::wstring& caption, const std::wstring& suffix,
                                    DWORD flags, BOOL(WINAPI* run)(OPENFILENAMEW*)) {
  // The structure holds bare pointers into filter, name, caption and suffix, so these must stay
  // alive and unchanged in size until run returns.
  const std::wstring filter = DialogFilter(filters);
  std::wstring name = Wide(fileName);
  // The buffer is both input and output: the proposed name ends at the first padding null, and the
  // dialog writes the pick over it.
  name.resize(kNameRoom, L'\0');
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = owner;
  dialog.lpstrFilter = filter.c_str();
  dialog.nFilterIndex = static_cast<DWORD>(filterIndex + 1);  // counted from 1
  dialog.lpstrFile = name.data();
  dialog.nMaxFile = static_cast<DWORD>(name.size());
  // Null, unlike an empty string, has the system use its own title.
  dialog.lpstrTitle = caption.empty() ? nullptr : caption.c_str();
  dialog.lpstrDefExt = suffix.empty() ? nullptr : suffix.c_str();
  // OFN_NOCHANGEDIR asks for the current directory to be put back, as relative paths depend on it.
  dialog.Flags = flags | OFN_EXPLORER | OFN_ENABLESIZING | OFN_NOCHANGEDIR;
  // A zero return means Cancel or a dialog that failed; both give nullopt.
  if (!run(&dialog)) return std::nullopt;
  // Converting from c_str() stops at the first null and leaves out the rest of the 32768 units.
  return Utf8(name.c_str());
}

}  // namespace

HWND Win32Dialogs::Owner() const {
  if (const HWND active = ::GetActiveWindow()) return active;
  // The stored handle may outlive its window, hence IsWindow; a hidden window is passed over as
  // well.
  if (mainWindow_ != nullptr && ::IsWindow(mainWindow_) && ::IsWindowVisible(mainWindow_)) {
    return mainWindow_;
  }
  return nullptr;
}

bool Win32Dialogs::ShowMessage(const Message& message) {
  const HWND owner = Owner();
  // A plain message box has neither a details section nor a button with its own label, so either
  // one needs the other dialog. Without an owner, MB_TASKMODAL below blocks the thread's other
  // windows in the owner's place.
  if (!message.details.empty() || !message.action.empty()) {
    return ShowMessageDialog(owner, message);
  }
  ::MessageBoxW(owner, WideLines(message.text).c_str(), Wide(message.caption).c_str(),
                MB_OK | SystemIconOf(message.icon).messageBoxStyle | (owner ? 0 : MB_TASKMODAL));
  // This box has only OK, so no action can have closed it.
  return false;
}

std::string Win32Dialogs::InputBox(const InputRequest& request) {
  using Class = DialogTemplate::ControlClass;
  // Centred on the screen.
  DialogTemplate box(DS_CENTER, 200, 62, Wide(request.caption));
  // Sizes are in dialog units with a margin of 7: the text and edit end at 7 + 186 = 193, as
  // Cancel does at 143 + 50, in a width of 200. The prompt has no WS_TABSTOP, which leaves the
  // first focus to the edit control.
  box.AddControl(Class::kStatic, SS_LEFT | SS_NOPREFIX, 7, 7, 186, 10, kPromptId, L"");
  box.AddControl(Class::kEdit, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 7, 19, 186, 14, kAnswerId,
                 L"");
  // The ids IDOK and IDCANCEL let the dialog manager turn Enter and Escape into these buttons.
  box.AddControl(Class::kButton, BS_DEFPUSHBUTTON | WS_TABSTOP, 89, 41, 50, 14, IDOK, L"OK");
  box.AddControl(Class::kButton, BS_PUSHBUTTON | WS_TABSTOP, 143, 41, 50, 14, IDCANCEL, L"Cancel");
  // The box is modal, so this local outlives each use the procedure makes of it.
  InputState state{&request, {}};
  const INT_PTR result =
      ::DialogBoxIndirectParamW(::GetModuleHandleW(nullptr), box.Get(), Owner(), InputBoxProcedure,
                                reinterpret_cast<LPARAM>(&state));
  // This covers a box that could not be created as well as Cancel.
  if (result != IDOK) return request.initialText;
  return Utf8(state.answer);
}

std::optional<std::string> Win32Dialogs::OpenFile(const OpenFileRequest& request) {
  // One file, which need not exist; no read-only box.
  return PickFile(Owner(), request.filters, request.filterIndex, request.fileName, {}, {},
                  OFN_HIDEREADONLY, ::GetOpenFileNameW);
}

// Filter index 0 selects the first filter, since the request carries no choice of its own.
std::optional<std::string> Win32Dialogs::SaveFile(const SaveFileRequest& request) {
  return PickFile(Owner(), request.filters, 0, request.fileName, Wide(request.caption),
                  Wide(request.suffix), OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST,
                  ::GetSaveFileNameW);
}

}  // namespace qsomend
