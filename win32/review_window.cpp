// SPDX-License-Identifier: GPL-3.0-or-later
#include "win32/review_window.h"

#include <algorithm>
#include <utility>

#include "win32/metrics.h"
#include "win32/wide.h"
#include "win32/window_class.h"

namespace qsomend {
namespace {

constexpr wchar_t kWindowClass[] = L"QsomendReviewWindow";

// Ids start past IDOK and IDCANCEL, which the keyboard's Enter and Escape send.
enum ControlId : int {
  kKindFilter = 100,
  kTextFilter,
  kCountLabel,
  kCopyButton,
  kSaveButton,
  kChangeTable,
  kSourceCaption,
  kSourceText,
  kWrittenCaption,
  kWrittenText,
};

// Sizes at 96 dpi.
constexpr int kMargin = 8;
constexpr int kGap = 6;
constexpr int kToolHeight = 23;
constexpr int kCaptionHeight = 16;
constexpr int kKindWidth = 150;
constexpr int kCountWidth = 230;
constexpr int kCopyWidth = 75;
constexpr int kSaveWidth = 100;
constexpr int kOpenWidth = 880;
constexpr int kOpenHeight = 620;
constexpr int kColumnWidths[ReviewBehaviour::kColumns] = {56, 80, 80, 72, 200, 320};

struct ReviewControl {
  ControlId id;
  const wchar_t* windowClass;
  const wchar_t* text;
  DWORD style;
  DWORD extendedStyle;
};

// Created in this order, which is the tab order.
constexpr DWORD kStop = WS_TABSTOP | WS_GROUP;
const ReviewControl kControls[] = {
    {kKindFilter, WC_COMBOBOXW, L"", CBS_DROPDOWNLIST | WS_VSCROLL | kStop, 0},
    {kTextFilter, WC_EDITW, L"", ES_AUTOHSCROLL | kStop, WS_EX_CLIENTEDGE},
    {kCountLabel, WC_STATICW, L"", SS_LEFT | SS_CENTERIMAGE | SS_NOPREFIX, 0},
    {kCopyButton, WC_BUTTONW, L"Copy", BS_PUSHBUTTON | kStop, 0},
    {kSaveButton, WC_BUTTONW, L"Save as CSV...", BS_PUSHBUTTON | kStop, 0},
    {kChangeTable, WC_LISTVIEWW, L"", LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS | kStop,
     WS_EX_CLIENTEDGE},
    {kSourceCaption, WC_STATICW, L"", SS_LEFT | SS_NOPREFIX | SS_ENDELLIPSIS, 0},
    {kSourceText, WC_EDITW, L"",
     ES_MULTILINE | ES_READONLY | ES_AUTOHSCROLL | ES_AUTOVSCROLL | WS_HSCROLL | WS_VSCROLL | kStop,
     WS_EX_CLIENTEDGE},
    {kWrittenCaption, WC_STATICW, L"", SS_LEFT | SS_NOPREFIX | SS_PATHELLIPSIS, 0},
    {kWrittenText, WC_EDITW, L"",
     ES_MULTILINE | ES_READONLY | ES_AUTOHSCROLL | ES_AUTOVSCROLL | WS_HSCROLL | WS_VSCROLL | kStop,
     WS_EX_CLIENTEDGE},
};

constexpr DWORD kWindowStyle = WS_OVERLAPPEDWINDOW;

// The list view's column of a review's column, and back: the list's first column stands empty.
int ListColumn(int column) {
  return column + 1;
}
int ReviewColumn(int listColumn) {
  return listColumn - 1;
}

void Place(HWND control, int left, int top, int width, int height) {
  ::SetWindowPos(control, nullptr, left, top, std::max(width, 0), std::max(height, 0),
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

ReviewWindow::ReviewWindow(Dialogs& dialogs, FileSystem& files, ReviewRun run, HWND owner,
                           std::function<void()> closed)
    : behaviour_(*this, dialogs, files, std::move(run)), closed_(std::move(closed)) {
  const HINSTANCE instance = ::GetModuleHandleW(nullptr);
  RegisterWindowClass(kWindowClass, Procedure);

  const int dpi = DpiOf(owner);
  RECT work{};
  ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  // Never larger than the screen.
  const int width = std::min<int>(Scaled(kOpenWidth, dpi), work.right - work.left);
  const int height = std::min<int>(Scaled(kOpenHeight, dpi), work.bottom - work.top);
  window_ = ::CreateWindowExW(0, kWindowClass, Wide(behaviour_.Title()).c_str(), kWindowStyle,
                              CW_USEDEFAULT, CW_USEDEFAULT, width, height, owner, nullptr, instance,
                              this);
  dpi_ = DpiOf(window_);
  CreateControls();
  ApplyDpi();
  behaviour_.Start();
}

ReviewWindow::~ReviewWindow() {
  if (window_ != nullptr) {
    closed_ = nullptr;  // closed by the program, not by its user
    ::DestroyWindow(window_);
  }
  if (font_ != nullptr) ::DeleteObject(font_);
  if (fixedFont_ != nullptr) ::DeleteObject(fixedFont_);
}

HWND ReviewWindow::Control(int id) const {
  return ::GetDlgItem(window_, id);
}

void ReviewWindow::CreateControls() {
  const HINSTANCE instance = ::GetModuleHandleW(nullptr);
  for (const ReviewControl& control : kControls) {
    ::CreateWindowExW(control.extendedStyle, control.windowClass, control.text,
                      control.style | WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, window_,
                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(control.id)), instance, nullptr);
  }
  const HWND kinds = Control(kKindFilter);
  for (const std::string& choice : ReviewBehaviour::KindChoices()) {
    ::SendMessageW(kinds, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(choice).c_str()));
  }
  ::SendMessageW(kinds, CB_SETCURSEL, 0, 0);
  ::SendMessageW(Control(kTextFilter), EM_SETCUEBANNER, TRUE,
                 reinterpret_cast<LPARAM>(L"Filter by text"));
  for (const int pane : {kSourceText, kWrittenText}) {
    ::SendMessageW(Control(pane), EM_SETLIMITTEXT, 0, 0);  // as large as the system allows
  }

  const HWND table = Control(kChangeTable);
  ListView_SetExtendedListViewStyle(table,
                                    LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER | LVS_EX_LABELTIP);
  // A list view's first column is always aligned left: the Line column, aligned right, comes
  // second, after an empty column of no width that cannot be widened.
  LVCOLUMNW standIn{};
  standIn.mask = LVCF_WIDTH;
  ListView_InsertColumn(table, 0, &standIn);
  for (int column = 0; column < ReviewBehaviour::kColumns; ++column) {
    const std::wstring title =
        Wide(ReviewBehaviour::ColumnTitle(static_cast<ReviewBehaviour::Column>(column)));
    LVCOLUMNW header{};
    header.mask = LVCF_TEXT | LVCF_FMT | LVCF_WIDTH | LVCF_SUBITEM;
    header.fmt = column == ReviewBehaviour::kLine ? LVCFMT_RIGHT : LVCFMT_LEFT;
    header.cx = kColumnWidths[column];
    header.pszText = const_cast<wchar_t*>(title.c_str());
    header.iSubItem = ListColumn(column);
    ListView_InsertColumn(table, ListColumn(column), &header);
  }
}

void ReviewWindow::ApplyDpi() {
  if (font_ != nullptr) ::DeleteObject(font_);
  if (fixedFont_ != nullptr) ::DeleteObject(fixedFont_);
  font_ = MakeFont(9, dpi_);
  fixedFont_ = MakeFixedFont(9, dpi_);
  SetFontOfChildren(window_, font_);
  for (const int pane : {kSourceText, kWrittenText}) {
    ::SendMessageW(Control(pane), WM_SETFONT, reinterpret_cast<WPARAM>(fixedFont_), TRUE);
  }
  const HWND table = Control(kChangeTable);
  for (int column = 0; column < ReviewBehaviour::kColumns; ++column) {
    ListView_SetColumnWidth(table, ListColumn(column), Scaled(kColumnWidths[column], dpi_));
  }
  PlaceControls();
}

void ReviewWindow::PlaceControls() {
  const HWND table = Control(kChangeTable);
  RECT client{};
  ::GetClientRect(window_, &client);
  const auto at = [this](int length) { return Scaled(length, dpi_); };
  const int right = client.right - at(kMargin);
  const int top = at(kMargin);
  const int toolHeight = at(kToolHeight);
  Place(Control(kKindFilter), at(kMargin), top, at(kKindWidth), at(200));
  const int saveLeft = right - at(kSaveWidth);
  Place(Control(kSaveButton), saveLeft, top, at(kSaveWidth), toolHeight);
  const int copyLeft = saveLeft - at(kGap) - at(kCopyWidth);
  Place(Control(kCopyButton), copyLeft, top, at(kCopyWidth), toolHeight);
  const int countLeft = copyLeft - at(2 * kGap) - at(kCountWidth);
  Place(Control(kCountLabel), countLeft, top, at(kCountWidth), toolHeight);
  const int filterLeft = at(kMargin + kKindWidth + kGap);
  Place(Control(kTextFilter), filterLeft, top, countLeft - at(kGap) - filterLeft, toolHeight);

  // The table takes three fifths of the height below the tools, the panes the rest.
  const int tableTop = top + toolHeight + at(kGap);
  const int below = client.bottom - at(kMargin) - tableTop;
  const int tableHeight = below * 3 / 5;
  Place(table, at(kMargin), tableTop, right - at(kMargin), tableHeight);
  // The last column takes what the others leave.
  ListView_SetColumnWidth(table, ListColumn(ReviewBehaviour::kColumns - 1),
                          LVSCW_AUTOSIZE_USEHEADER);
  const int captionTop = tableTop + tableHeight + at(kGap);
  const int paneTop = captionTop + at(kCaptionHeight);
  const int paneHeight = client.bottom - at(kMargin) - paneTop;
  const int middle = client.right / 2;
  const int leftWidth = middle - at(kGap) / 2 - at(kMargin);
  const int rightLeft = middle + at(kGap) / 2;
  Place(Control(kSourceCaption), at(kMargin), captionTop, leftWidth, at(kCaptionHeight));
  Place(Control(kSourceText), at(kMargin), paneTop, leftWidth, paneHeight);
  Place(Control(kWrittenCaption), rightLeft, captionTop, right - rightLeft, at(kCaptionHeight));
  Place(Control(kWrittenText), rightLeft, paneTop, right - rightLeft, paneHeight);
}

void ReviewWindow::Raise() {
  if (window_ == nullptr) return;
  if (!::IsWindowVisible(window_)) {
    ::ShowWindow(window_, SW_SHOWNORMAL);
    ::SetFocus(Control(kChangeTable));
  }
  if (::IsIconic(window_)) ::ShowWindow(window_, SW_RESTORE);
  ::SetForegroundWindow(window_);
}

LRESULT CALLBACK ReviewWindow::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  ReviewWindow* const self = ServedBy<ReviewWindow>(window, message, lParam);
  if (self == nullptr) return ::DefWindowProcW(window, message, wParam, lParam);
  if (message == WM_NCCREATE) self->window_ = window;
  return self->Handle(message, wParam, lParam);
}

LRESULT ReviewWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      OnCommand(LOWORD(wParam), HIWORD(wParam));
      return 0;
    case WM_NOTIFY:
      return OnNotify(*reinterpret_cast<const NMHDR*>(lParam));
    case WM_SIZE:
      if (::GetDlgItem(window_, kChangeTable) != nullptr) PlaceControls();
      return 0;
    case WM_DPICHANGED: {
      dpi_ = HIWORD(wParam);
      const RECT& suggested = *reinterpret_cast<const RECT*>(lParam);
      ::SetWindowPos(window_, nullptr, suggested.left, suggested.top,
                     suggested.right - suggested.left, suggested.bottom - suggested.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
      ApplyDpi();
      return 0;
    }
    case WM_CTLCOLORSTATIC: {
      // The record panes on the background of text, as a text to read; the rest as it is.
      const auto control = reinterpret_cast<HWND>(lParam);
      if (control != Control(kSourceText) && control != Control(kWrittenText)) {
        return ::DefWindowProcW(window_, message, wParam, lParam);
      }
      const auto dc = reinterpret_cast<HDC>(wParam);
      ::SetTextColor(dc, ::GetSysColor(COLOR_WINDOWTEXT));
      ::SetBkColor(dc, ::GetSysColor(COLOR_WINDOW));
      return reinterpret_cast<LRESULT>(::GetSysColorBrush(COLOR_WINDOW));
    }
    case WM_SETCURSOR:
      if (busy_) {
        ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
        return TRUE;
      }
      return ::DefWindowProcW(window_, message, wParam, lParam);
    case WM_NCDESTROY: {
      ForgetServed(window_);
      window_ = nullptr;
      if (closed_) closed_();
      return 0;
    }
    default:
      return ::DefWindowProcW(window_, message, wParam, lParam);
  }
}

bool ReviewWindow::PreTranslate(MSG& msg) {
  if (window_ == nullptr || (msg.hwnd != window_ && !::IsChild(window_, msg.hwnd))) return false;
  // Closed from the keyboard as a dialog is, by Escape (IsDialogMessage sends IDCANCEL), or by
  // the desktop's keys for closing a window, Ctrl+W and Ctrl+F4.
  if (msg.message == WM_KEYDOWN && (msg.wParam == 'W' || msg.wParam == VK_F4) &&
      (::GetKeyState(VK_CONTROL) & 0x8000) != 0) {
    ::PostMessageW(window_, WM_CLOSE, 0, 0);
    return true;
  }
  return ::IsDialogMessageW(window_, &msg) != FALSE;
}

void ReviewWindow::OnCommand(int id, int code) {
  switch (id) {
    case kKindFilter:
      if (code == CBN_SELCHANGE) ApplyFilter();
      break;
    case kTextFilter:
      if (code == EN_CHANGE && !quiet_) ApplyFilter();
      break;
    case kCopyButton:
      if (code == BN_CLICKED) behaviour_.Copy();
      break;
    case kSaveButton:
      if (code == BN_CLICKED) behaviour_.SaveAsCsv();
      break;
    case IDCANCEL:
      ::PostMessageW(window_, WM_CLOSE, 0, 0);
      break;
    default:
      break;
  }
}

LRESULT ReviewWindow::OnNotify(const NMHDR& header) {
  const HWND table = Control(kChangeTable);
  if (header.hwndFrom == ListView_GetHeader(table)) {
    // The empty first column keeps no width.
    const auto& item = reinterpret_cast<const NMHEADERW&>(header);
    const bool resizing = header.code == HDN_BEGINTRACKW || header.code == HDN_DIVIDERDBLCLICKW;
    return resizing && item.iItem == 0 ? TRUE : FALSE;
  }
  if (header.idFrom != kChangeTable) return 0;
  switch (header.code) {
    case LVN_GETDISPINFOW:
      OnCell(*reinterpret_cast<NMLVDISPINFOW*>(const_cast<NMHDR*>(&header)));
      return 0;
    case LVN_COLUMNCLICK:
      OnHeaderClick(ReviewColumn(reinterpret_cast<const NMLISTVIEW&>(header).iSubItem));
      return 0;
    case LVN_ITEMCHANGED: {
      const auto& change = reinterpret_cast<const NMLISTVIEW&>(header);
      // The current row is the list view's focused one.
      const bool nowCurrent =
          (change.uNewState & LVIS_FOCUSED) != 0 && (change.uOldState & LVIS_FOCUSED) == 0;
      if (!quiet_ && (change.uChanged & LVIF_STATE) != 0 && nowCurrent && change.iItem >= 0) {
        behaviour_.ShowRecordOf(static_cast<std::size_t>(change.iItem));
      }
      return 0;
    }
    case LVN_KEYDOWN:
      OnKey(reinterpret_cast<const NMLVKEYDOWN&>(header).wVKey);
      return 0;
    default:
      return 0;
  }
}

void ReviewWindow::OnCell(NMLVDISPINFOW& cell) {
  if ((cell.item.mask & LVIF_TEXT) == 0 || cell.item.pszText == nullptr ||
      cell.item.cchTextMax <= 0 || cell.item.iItem < 0) {
    return;
  }
  const int column = ReviewColumn(cell.item.iSubItem);
  if (column < 0) {
    cell.item.pszText[0] = L'\0';
    return;
  }
  const std::wstring text = Wide(behaviour_.Cell(static_cast<std::size_t>(cell.item.iItem),
                                                 static_cast<ReviewBehaviour::Column>(column)));
  ::lstrcpynW(cell.item.pszText, text.c_str(), cell.item.cchTextMax);
}

void ReviewWindow::OnHeaderClick(int column) {
  if (column < 0 || column >= ReviewBehaviour::kColumns) return;
  const auto clicked = static_cast<ReviewBehaviour::Column>(column);
  // A second click on the same header sorts the other way.
  const bool descending = behaviour_.SortColumn() == clicked && !behaviour_.SortDescending();
  behaviour_.Sort(clicked, descending);
  ShowSortMark();
}

void ReviewWindow::ShowSortMark() {
  const HWND header = ListView_GetHeader(Control(kChangeTable));
  for (int column = 0; column < ReviewBehaviour::kColumns; ++column) {
    HDITEMW item{};
    item.mask = HDI_FORMAT;
    Header_GetItem(header, ListColumn(column), &item);
    item.fmt &= ~(HDF_SORTUP | HDF_SORTDOWN);
    if (behaviour_.SortColumn() == column) {
      item.fmt |= behaviour_.SortDescending() ? HDF_SORTDOWN : HDF_SORTUP;
    }
    Header_SetItem(header, ListColumn(column), &item);
  }
}

void ReviewWindow::OnKey(WORD key) {
  if ((::GetKeyState(VK_CONTROL) & 0x8000) == 0) return;
  if (key == 'C') {
    behaviour_.Copy();
  } else if (key == 'A') {
    ListView_SetItemState(Control(kChangeTable), -1, LVIS_SELECTED, LVIS_SELECTED);
  }
}

void ReviewWindow::ApplyFilter() {
  const LRESULT kind = ::SendMessageW(Control(kKindFilter), CB_GETCURSEL, 0, 0);
  const HWND edit = Control(kTextFilter);
  std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(edit)) + 1, L'\0');
  text.resize(
      static_cast<std::size_t>(::GetWindowTextW(edit, text.data(), static_cast<int>(text.size()))));
  behaviour_.Filter(kind < 0 ? 0 : static_cast<std::size_t>(kind), Utf8(text));
}

void ReviewWindow::ShowRows() {
  const HWND table = Control(kChangeTable);
  quiet_ = true;
  // No row selected or current afterwards.
  ListView_DeleteAllItems(table);
  ListView_SetItemCountEx(table, static_cast<int>(behaviour_.ShownCount()), 0);
  quiet_ = false;
  ::InvalidateRect(table, nullptr, FALSE);
}

void ReviewWindow::ShowCount(const std::string& text) {
  ::SetWindowTextW(Control(kCountLabel), Wide(text).c_str());
}

void ReviewWindow::ShowRecord(const RecordPanes& panes) {
  ::SetWindowTextW(Control(kSourceCaption), Wide(panes.sourceCaption).c_str());
  ::SetWindowTextW(Control(kSourceText), WideLines(panes.sourceText).c_str());
  ::SetWindowTextW(Control(kWrittenCaption), Wide(panes.writtenCaption).c_str());
  ::SetWindowTextW(Control(kWrittenText), WideLines(panes.writtenText).c_str());
}

std::vector<RowRange> ReviewWindow::SelectedRows() const {
  const HWND table = Control(kChangeTable);
  const int count = ListView_GetItemCount(table);
  const UINT selected = ListView_GetSelectedCount(table);
  if (selected == 0 || count <= 0) return {};
  // Ctrl+A on millions of rows is one range, not millions of rows asked one by one.
  if (selected == static_cast<UINT>(count)) return {{0, static_cast<std::size_t>(count) - 1}};
  std::vector<RowRange> ranges;
  for (int row = ListView_GetNextItem(table, -1, LVNI_SELECTED); row >= 0;
       row = ListView_GetNextItem(table, row, LVNI_SELECTED)) {
    const auto at = static_cast<std::size_t>(row);
    if (!ranges.empty() && ranges.back().last + 1 == at) {
      ranges.back().last = at;
    } else {
      ranges.push_back({at, at});
    }
  }
  return ranges;
}

void ReviewWindow::CopyToClipboard(const std::string& text) {
  const std::wstring wide = Wide(text);
  if (!::OpenClipboard(window_)) return;
  ::EmptyClipboard();
  const std::size_t bytes = (wide.size() + 1) * sizeof(wchar_t);
  if (const HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, bytes)) {
    if (void* target = ::GlobalLock(memory)) {
      std::copy(wide.c_str(), wide.c_str() + wide.size() + 1, static_cast<wchar_t*>(target));
      ::GlobalUnlock(memory);
      if (::SetClipboardData(CF_UNICODETEXT, memory) == nullptr) ::GlobalFree(memory);
    } else {
      ::GlobalFree(memory);
    }
  }
  ::CloseClipboard();
}

void ReviewWindow::ShowBusy(bool busy) {
  busy_ = busy;
  // At once: the thread is busy until the work is done.
  ::SetCursor(::LoadCursorW(nullptr, busy ? IDC_WAIT : IDC_ARROW));
}

}  // namespace qsomend
