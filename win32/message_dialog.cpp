// SPDX-License-Identifier: GPL-3.0-or-later
#include "win32/message_dialog.h"

#include <algorithm>
#include <string>

#include "win32/dialog_template.h"
#include "win32/wide.h"

namespace qsomend {
namespace {

// Ids past IDOK and IDCANCEL.
enum ControlId : int { kIconId = 100, kTextId, kActionId, kDetailsButtonId, kDetailsId };

// The caption swaps between these two in place, while Layout keeps the button at a fixed 70 dialog
// units and does not measure either.
constexpr wchar_t kShowDetails[] = L"Show Details...";
constexpr wchar_t kHideDetails[] = L"Hide Details...";
// Details are shown as wide as their longest line, up to this many characters; a longer line
// wraps.
constexpr int kDetailsColumns = 90;

// Lives on the stack of ShowMessageDialog while the modal box runs; the dialog holds only its
// address. The message is borrowed, and the two wide texts are what gets both shown and measured.
struct BoxState {
  const Message* message;
  std::wstring text;
  std::wstring details;
  bool detailsShown = false;
};

// Dialog units to pixels in dialog's font.
RECT Units(HWND dialog, int left, int top, int right, int bottom) {
  // With left and top at 0, right and bottom come back as a width and a height in pixels, which is
  // how Layout uses them.
  RECT rect{left, top, right, bottom};
  ::MapDialogRect(dialog, &rect);
  return rect;
}

// How large text is in the dialog's font when wrapped at width pixels.
SIZE Measure(HWND dialog, const std::wstring& text, int width) {
  const HDC dc = ::GetDC(dialog);
  // A fresh device context carries the system font, so the dialog's own must be selected or the
  // size would be wrong. The old one goes back before the release.
  const HGDIOBJ old =
      ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageW(dialog, WM_GETFONT, 0, 0)));
  // DT_CALCRECT draws nothing: it sets the bottom to the wrapped height and fits the right edge to
  // the widest line, so a short text yields less than width.
  RECT rect{0, 0, width, 0};
  ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &rect,
              DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS | DT_EDITCONTROL);
  ::SelectObject(dc, old);
  ::ReleaseDC(dialog, dc);
  return {rect.right - rect.left, rect.bottom - rect.top};
}

// The width of the longest line of text, at most columns average characters.
int LongestLine(HWND dialog, const std::wstring& text, int columns) {
  const HDC dc = ::GetDC(dialog);
  const HGDIOBJ old =
      ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageW(dialog, WM_GETFONT, 0, 0)));
  TEXTMETRICW metrics{};
  ::GetTextMetricsW(dc, &metrics);
  int longest = 0;
  std::size_t start = 0;
  // For "ab\ncd" the passes measure "ab" from 0 and "cd" from 3, then start is 6, past the size of
  // 5. Since a missing break sets end to the size, the loop ends for an empty text too, after one
  // pass.
  while (start <= text.size()) {
    std::size_t end = text.find(L'\n', start);
    if (end == std::wstring::npos) end = text.size();
    const std::wstring line = text.substr(start, end - start);
    SIZE size{};
    ::GetTextExtentPoint32W(dc, line.c_str(), static_cast<int>(line.size()), &size);
    longest = std::max(longest, static_cast<int>(size.cx));
    start = end + 1;
  }
  ::SelectObject(dc, old);
  ::ReleaseDC(dialog, dc);
  // One average character is added as slack before the cap applies. With an average of 5 pixels
  // and 90 columns, a 300 pixel line gives 305 and a 700 pixel line gives 450.
  return std::min(longest + metrics.tmAveCharWidth, columns * metrics.tmAveCharWidth);
}

void PlaceControl(HWND dialog, int id, int left, int top, int width, int height) {
  ::SetWindowPos(::GetDlgItem(dialog, id), nullptr, left, top, width, height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

// Places the controls, the details shown or not, and sizes the box around them.
void Layout(HWND dialog, const BoxState& state) {
  const RECT margin = Units(dialog, 7, 7, 0, 0);
  const RECT button = Units(dialog, 0, 0, 50, 14);
  const RECT wideButton = Units(dialog, 0, 0, 70, 14);
  const RECT wrapAt = Units(dialog, 0, 0, 260, 0);
  const int gap = margin.left;
  const int iconSize = ::GetSystemMetrics(SM_CXICON);

  const SIZE text = Measure(dialog, state.text, wrapAt.right);
  const int textLeft = gap + iconSize + gap;
  // A text lower than the icon is centred beside it: 13 pixels against 32 moves it down by 9. A
  // taller text starts level with the icon's top.
  const int textTop = gap + std::max(0, (iconSize - static_cast<int>(text.cy)) / 2);
  const int buttonsTop = std::max(gap + iconSize, textTop + static_cast<int>(text.cy)) + gap;

  const bool hasAction = !state.message->action.empty();
  const bool hasDetails = !state.details.empty();
  const int okWidth = button.right;
  // The action's caption varies, so its button grows beyond 70 units when the text and a gap on
  // either side need it.
  const int actionWidth =
      hasAction ? std::max<int>(wideButton.right,
                                Measure(dialog, Wide(state.message->action), 1000).cx + gap * 2)
                : 0;
  const int detailsButtonWidth = hasDetails ? wideButton.right : 0;
  // The details' button stands at the left edge, so three gaps keep it apart from the buttons on
  // the right.
  const int buttonsWidth = okWidth + (hasAction ? gap + actionWidth : 0) +
                           (hasDetails ? gap * 3 + detailsButtonWidth : 0);

  int width = std::max(textLeft + static_cast<int>(text.cx), gap + buttonsWidth) + gap;
  int detailsWidth = 0;
  int detailsHeight = 0;
  if (hasDetails && state.detailsShown) {
    const int scrollBar = ::GetSystemMetrics(SM_CXVSCROLL);
    const int border = 2 * ::GetSystemMetrics(SM_CXEDGE) + 4;
    const RECT work = [] {
      RECT area{};
      ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
      return area;
    }();
    detailsWidth =
        std::min(LongestLine(dialog, state.details, kDetailsColumns) + scrollBar + border,
                 static_cast<int>(work.right - work.left) - 4 * gap);
    width = std::max(width, detailsWidth + 2 * gap);
    // The details fill the box between its margins, even when the box was already wider. With a
    // gap of 10, a 400 pixel box and details needing 300, they become 380.
    detailsWidth = width - 2 * gap;
    // Room for the scroll bar is taken off whether or not it will show, so the bar's appearance
    // cannot narrow the text further and make it higher than measured.
    const int needed =
        static_cast<int>(Measure(dialog, state.details, detailsWidth - scrollBar - border).cy) +
        border;
    // Details take at most two thirds of the work area's height, 693 of 1040 pixels for instance;
    // beyond that they scroll.
    const int room = static_cast<int>(work.bottom - work.top) * 2 / 3;
    detailsHeight = std::min(needed, room);
    // A scroll bar only where the details do not fit.
    const HWND details = ::GetDlgItem(dialog, kDetailsId);
    // The style is set or cleared on each layout with the details shown. The edit keeps its old
    // frame until SWP_FRAMECHANGED makes it recalculate.
    const LONG_PTR style = ::GetWindowLongPtrW(details, GWL_STYLE);
    ::SetWindowLongPtrW(details, GWL_STYLE,
                        needed > room ? style | WS_VSCROLL : style & ~LONG_PTR{WS_VSCROLL});
    ::SetWindowPos(details, nullptr, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  }

  PlaceControl(dialog, kIconId, gap, gap, iconSize, iconSize);
  PlaceControl(dialog, kTextId, textLeft, textTop, text.cx, text.cy);
  // Buttons are laid from the right edge inwards. At width 400, gap 10 and an OK of 75, OK spans
  // 315 to 390 and the action button ends at 305.
  int right = width - gap;
  PlaceControl(dialog, IDOK, right - okWidth, buttonsTop, okWidth, button.bottom);
  right -= okWidth + gap;
  if (hasAction)
    PlaceControl(dialog, kActionId, right - actionWidth, buttonsTop, actionWidth, button.bottom);
  if (hasDetails) {
    PlaceControl(dialog, kDetailsButtonId, gap, buttonsTop, detailsButtonWidth, button.bottom);
  }
  int height = buttonsTop + button.bottom + gap;
  const HWND details = ::GetDlgItem(dialog, kDetailsId);
  if (hasDetails && state.detailsShown) {
    PlaceControl(dialog, kDetailsId, gap, height, detailsWidth, detailsHeight);
    height += detailsHeight + gap;
  }
  ::ShowWindow(details, hasDetails && state.detailsShown ? SW_SHOWNA : SW_HIDE);
  ::ShowWindow(::GetDlgItem(dialog, kActionId), hasAction ? SW_SHOWNA : SW_HIDE);
  ::ShowWindow(::GetDlgItem(dialog, kDetailsButtonId), hasDetails ? SW_SHOWNA : SW_HIDE);

  // The size so far is the client area's. Adjusting moves left and top below 0 for the frame and
  // caption, hence the differences rather than right and bottom.
  RECT outer{0, 0, width, height};
  ::AdjustWindowRectEx(&outer, static_cast<DWORD>(::GetWindowLongPtrW(dialog, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(::GetWindowLongPtrW(dialog, GWL_EXSTYLE)));
  ::SetWindowPos(dialog, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Centred on the owner, or on the screen without one.
void Centre(HWND dialog) {
  RECT around{};
  const HWND owner = ::GetWindow(dialog, GW_OWNER);
  // A hidden or minimised owner has no useful place on screen, so the work area stands in for it.
  if (owner != nullptr && ::IsWindowVisible(owner) && !::IsIconic(owner)) {
    ::GetWindowRect(owner, &around);
  } else {
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &around, 0);
  }
  RECT box{};
  ::GetWindowRect(dialog, &box);
  const int width = box.right - box.left;
  // A box higher than its owner could start above the screen: an owner at 100 with height 200 and
  // a box of 500 gives -50, which is raised to 0 to keep the caption in reach.
  const int height = box.bottom - box.top;
  ::SetWindowPos(dialog, nullptr, around.left + (around.right - around.left - width) / 2,
                 std::max(0L, around.top + (around.bottom - around.top - height) / 2), 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

INT_PTR CALLBACK BoxProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      ::SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      // Only this message brings the state in lParam, so it is stored in DWLP_USER for the
      // commands that follow. Messages arriving earlier fall to the default case and never touch
      // it.
      const auto& state = *reinterpret_cast<const BoxState*>(lParam);
      ::SendDlgItemMessageW(dialog, kIconId, STM_SETICON,
                            reinterpret_cast<WPARAM>(
                                ::LoadIconW(nullptr, SystemIconOf(state.message->icon).resource)),
                            0);
      ::SetDlgItemTextW(dialog, kTextId, state.text.c_str());
      ::SetDlgItemTextW(dialog, kActionId, Wide(state.message->action).c_str());
      ::SetDlgItemTextW(dialog, kDetailsId, state.details.c_str());
      // Layout must come first, because Centre reads the size it gives the box.
      Layout(dialog, state);
      Centre(dialog);
      ::SetFocus(::GetDlgItem(dialog, IDOK));
      return FALSE;  // the focus is set
    }
    case WM_COMMAND: {
      auto& state = *reinterpret_cast<BoxState*>(::GetWindowLongPtrW(dialog, DWLP_USER));
      switch (LOWORD(wParam)) {
        case IDOK:
        // Escape and the caption's close button send IDCANCEL although no control has that id;
        // both count as OK.
        case IDCANCEL:
          ::EndDialog(dialog, 0);
          return TRUE;
        case kActionId:
          ::EndDialog(dialog, 1);
          return TRUE;
        case kDetailsButtonId:
          // The flag flips before Layout reads it. The box is not centred again: its top left
          // corner stays and it grows or shrinks to the right and downwards.
          state.detailsShown = !state.detailsShown;
          ::SetDlgItemTextW(dialog, kDetailsButtonId,
                            state.detailsShown ? kHideDetails : kShowDetails);
          Layout(dialog, state);
          return TRUE;
        default:
          return FALSE;
      }
    }
    default:
      return FALSE;
  }
}

}  // namespace

// Pairs the flag a system message box takes with the icon resource to load; this dialog uses only
// the resource.
SystemIcon SystemIconOf(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::Information:
      return {MB_ICONINFORMATION, IDI_INFORMATION};
    case MessageIcon::Exclamation:
      return {MB_ICONEXCLAMATION, IDI_EXCLAMATION};
    case MessageIcon::Error:
      return {MB_ICONERROR, IDI_ERROR};
  }
  // Reached only by a value outside the enumerators.
  return {MB_ICONINFORMATION, IDI_INFORMATION};
}

// True only when the action button closed the box. OK, Escape and a dialog that could not be
// created all give false, as their results are 0 or -1.
bool ShowMessageDialog(HWND owner, const Message& message) {
  using Class = DialogTemplate::ControlClass;
  // Placed and sized when it opens, to fit its texts.
  DialogTemplate box(0, 200, 60, Wide(message.caption));
  box.AddControl(Class::kStatic, SS_ICON, 0, 0, 0, 0, kIconId, L"");
  box.AddControl(Class::kStatic, SS_LEFT | SS_NOPREFIX | SS_EDITCONTROL, 0, 0, 0, 0, kTextId, L"");
  // Tab order: OK, the second button, the details' button, the details.
  box.AddControl(Class::kButton, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 0, 0, 0, 0, IDOK, L"OK");
  // Created even when the message has no action; Layout then hides it, as it does the details and
  // their button.
  box.AddControl(Class::kButton, BS_PUSHBUTTON | WS_TABSTOP | WS_GROUP, 0, 0, 0, 0, kActionId, L"");
  box.AddControl(Class::kButton, BS_PUSHBUTTON | WS_TABSTOP | WS_GROUP, 0, 0, 0, 0,
                 kDetailsButtonId, kShowDetails);
  box.AddControl(Class::kEdit,
                 ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_BORDER | WS_TABSTOP | WS_GROUP, 0,
                 0, 0, 0, kDetailsId, L"");
  // The call below returns only once the box has ended, so the state and the caller's message
  // outlive each use of their addresses.
  BoxState state{&message, WideLines(message.text), WideLines(message.details)};
  return ::DialogBoxIndirectParamW(::GetModuleHandleW(nullptr), box.Get(), owner, BoxProcedure,
                                   reinterpret_cast<LPARAM>(&state)) == 1;
}

}  // namespace qsomend
