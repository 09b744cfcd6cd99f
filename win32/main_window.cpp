// SPDX-License-Identifier: GPL-3.0-or-later
#include "win32/main_window.h"

#include <algorithm>
#include <utility>

#include "win32/metrics.h"
#include "win32/review_window.h"
#include "win32/system.h"
#include "win32/wide.h"
#include "win32/window_class.h"
#include "window/texts.h"

namespace qsomend {
namespace {

constexpr wchar_t kWindowClass[] = L"QsomendMainWindow";

// Ids start past IDOK and IDCANCEL, which the keyboard's Enter and Escape send.
enum ControlId : int {
  kBrowseButton = 100,
  kGoButton,
  kInfoButton,
  kExitButton,
  kSourceEdit,
  kUseOperatorFieldBox,
  kUseDefaultOperatorBox,
  kOperatorList,
  kDefaultOperatorEdit,
  kAddButton,
  kDeleteButton,
  kUseAsDefaultButton,
  kSourceLabel,
  kOperatorListLabel,
  kDefaultLabel,
  kOperatorLabel,
  kProgressBar,
};

// Posted to the window: the files named at start, once it shows; a review closed by its user.
constexpr UINT kTakeStartFiles = WM_APP + 1;
constexpr UINT kReviewClosed = WM_APP + 2;

// Places and sizes at 96 dpi, in the window's client area; the panel's controls lie in it.
constexpr int kClientWidth = 371;
constexpr int kClientHeight = 212;
constexpr int kPanelLeft = 16;
constexpr int kPanelTop = 48;
constexpr RECT kPanel{kPanelLeft, kPanelTop, kPanelLeft + 220, kPanelTop + 145};
constexpr int kProgressBarHeight = 16;
// A typeface much wider than the design's would need a window too large to be useful.
constexpr double kMaxFitFactor = 1.5;

enum class Kind { kButton, kCheckBox, kEdit, kList, kLabel, kProgress };

struct ControlPlace {
  ControlId id;
  Kind kind;
  const char* caption;
  int left, top, width, height;  // labels: width and height of their text
};

constexpr ControlPlace InPanel(ControlId id, Kind kind, const char* caption, int left, int top,
                               int width, int height) {
  return {id, kind, caption, kPanelLeft + left, kPanelTop + top, width, height};
}

// Created in this order, which is the tab order: Browse, Go!, Info, Exit, the source box, then
// the panel's controls. The focus starts on Browse.
constexpr ControlPlace kPlaces[] = {
    {kBrowseButton, Kind::kButton, "Browse", 248, 48, 105, 25},
    {kGoButton, Kind::kButton, "Go!", 248, 80, 105, 49},
    {kInfoButton, Kind::kButton, "Info", 248, 136, 105, 25},
    {kExitButton, Kind::kButton, "Exit", 248, 168, 105, 25},
    {kSourceEdit, Kind::kEdit, "", 16, 16, 337, 21},
    InPanel(kUseOperatorFieldBox, Kind::kCheckBox, "Use Operator Field", 8, 8, 113, 17),
    InPanel(kUseDefaultOperatorBox, Kind::kCheckBox, "Use Default Operator", 8, 24, 121, 17),
    InPanel(kOperatorList, Kind::kList, "", 8, 56, 121, 49),
    InPanel(kDefaultOperatorEdit, Kind::kEdit, "", 8, 112, 121, 21),
    InPanel(kAddButton, Kind::kButton, "Add", 136, 16, 75, 25),
    InPanel(kDeleteButton, Kind::kButton, "Delete", 136, 48, 75, 25),
    InPanel(kUseAsDefaultButton, Kind::kButton, "Use as default", 136, 80, 75, 25),
    {kSourceLabel, Kind::kLabel, "Source file", 16, 0, 0, 0},
    InPanel(kOperatorListLabel, Kind::kLabel, "Operators", 8, 42, 0, 0),
    InPanel(kDefaultLabel, Kind::kLabel, "Default", 136, 112, 0, 0),
    InPanel(kOperatorLabel, Kind::kLabel, "Operator", 136, 123, 0, 0),
    {kProgressBar, Kind::kProgress, "", 0, kClientHeight - kProgressBarHeight, kClientWidth,
     kProgressBarHeight},
};

constexpr DWORD kWindowStyle = WS_OVERLAPPEDWINDOW;

struct ControlClass {
  const wchar_t* name;
  DWORD style;
  DWORD extendedStyle;
};

ControlClass ClassOf(Kind kind) {
  // Every control its own group: the arrow keys stay inside the list.
  constexpr DWORD kStop = WS_TABSTOP | WS_GROUP;
  switch (kind) {
    case Kind::kButton:
      return {WC_BUTTONW, BS_PUSHBUTTON | kStop, 0};
    case Kind::kCheckBox:
      return {WC_BUTTONW, BS_AUTOCHECKBOX | kStop, 0};
    case Kind::kEdit:
      return {WC_EDITW, ES_READONLY | ES_AUTOHSCROLL | kStop, WS_EX_CLIENTEDGE};
    case Kind::kList:
      return {WC_LISTBOXW, LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | kStop,
              WS_EX_CLIENTEDGE};
    case Kind::kLabel:
      return {WC_STATICW, SS_LEFT | SS_NOPREFIX, 0};
    case Kind::kProgress:
      return {PROGRESS_CLASSW, 0, 0};
  }
  return {WC_STATICW, 0, 0};
}

// Width a control needs at 96 dpi to show its caption whole, 0 when it has none to show.
int CaptionWidth(const ControlPlace& place, HFONT font) {
  if (place.kind != Kind::kButton && place.kind != Kind::kCheckBox) return 0;
  const int text = TextSize(font, Wide(place.caption).c_str()).cx;
  constexpr int kButtonPadding = 12;
  constexpr int kCheckMark = 13 + 6;  // the box and the gap after it
  return text + (place.kind == Kind::kButton ? kButtonPadding : kCheckMark);
}

}  // namespace

MainWindow::MainWindow(Environment environment)
    : env_(std::move(environment)),
      behaviour_(*this, {env_.dialogs, env_.settingsPath, env_.files}) {
  const HINSTANCE instance = ::GetModuleHandleW(nullptr);
  RegisterWindowClass(kWindowClass, Procedure);

  // Placed where it was designed to open, not centred.
  const int dpi = DpiOf(nullptr);
  window_ = ::CreateWindowExW(WS_EX_ACCEPTFILES, kWindowClass, Wide(kWindowCaption).c_str(),
                              kWindowStyle, Scaled(279, dpi), Scaled(197, dpi), CW_USEDEFAULT,
                              CW_USEDEFAULT, nullptr, nullptr, instance, this);
  dpi_ = DpiOf(window_);
  CreateControls();
  PlaceControls();
  lastFocus_ = Control(kBrowseButton);
  behaviour_.Start();
}

MainWindow::~MainWindow() {
  review_.reset();
  if (window_ != nullptr) ::DestroyWindow(window_);
  if (font_ != nullptr) ::DeleteObject(font_);
}

void MainWindow::Show(int showCommand, std::vector<std::string> startFiles) {
  ::ShowWindow(window_, showCommand);
  ::UpdateWindow(window_);
  ::SetFocus(lastFocus_);
  if (!startFiles.empty()) {
    startFiles_ = std::move(startFiles);
    ::PostMessageW(window_, kTakeStartFiles, 0, 0);
  }
}

HWND MainWindow::Control(int id) const {
  return ::GetDlgItem(window_, id);
}

HWND MainWindow::Review() const {
  return review_ ? review_->Handle() : nullptr;
}

void MainWindow::CreateControls() {
  const HINSTANCE instance = ::GetModuleHandleW(nullptr);
  for (const ControlPlace& place : kPlaces) {
    const ControlClass control = ClassOf(place.kind);
    ::CreateWindowExW(control.extendedStyle, control.name, Wide(place.caption).c_str(),
                      control.style | WS_CHILD | (place.kind == Kind::kProgress ? 0 : WS_VISIBLE),
                      0, 0, 0, 0, window_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(place.id)),
                      instance, nullptr);
  }
  for (const int id : {kUseOperatorFieldBox, kUseDefaultOperatorBox}) {
    ::SendMessageW(Control(id), BM_SETCHECK, BST_CHECKED, 0);
  }
  ::SendMessageW(Control(kProgressBar), PBM_SETRANGE32, 0, 100);
  ::SetWindowSubclass(Control(kDefaultOperatorEdit), DefaultOperatorBoxProcedure, 1,
                      reinterpret_cast<DWORD_PTR>(this));
}

RECT MainWindow::PlaceOf(int left, int top, int width, int height) const {
  const double factor = fitFactor_;
  return {Scaled(left * factor, dpi_), Scaled(top * factor, dpi_),
          Scaled((left + width) * factor, dpi_), Scaled((top + height) * factor, dpi_)};
}

void MainWindow::PlaceControls() {
  if (font_ != nullptr) ::DeleteObject(font_);
  // The design's typeface: 8 points, 11 pixels high at 96 dpi.
  font_ = MakeFont(8, dpi_);
  // The design was made for a narrow typeface; with a wider one the whole window grows in
  // proportion until every caption fits, so nothing moves relative to anything else. Measured
  // at 96 dpi, so that the factor is the same on every screen.
  const HFONT designFont = MakeFont(8, kDesignDpi);
  double factor = 1.0;
  for (const ControlPlace& place : kPlaces) {
    const int needed = CaptionWidth(place, designFont);
    if (needed > 0) factor = std::max(factor, static_cast<double>(needed) / place.width);
  }
  ::DeleteObject(designFont);
  fitFactor_ = std::min(factor, kMaxFitFactor);

  SetFontOfChildren(window_, font_);
  for (const ControlPlace& place : kPlaces) {
    RECT rect = PlaceOf(place.left, place.top, place.width, place.height);
    if (place.kind == Kind::kLabel) {
      const SIZE text = TextSize(font_, Wide(place.caption).c_str());
      rect.right = rect.left + text.cx;
      rect.bottom = rect.top + text.cy;
    }
    ::SetWindowPos(Control(place.id), nullptr, rect.left, rect.top, rect.right - rect.left,
                   rect.bottom - rect.top, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  const RECT client = PlaceOf(0, 0, kClientWidth, kClientHeight);
  const SIZE outer = OuterSize(client.right, client.bottom, kWindowStyle, WS_EX_ACCEPTFILES, dpi_);
  ::SetWindowPos(window_, nullptr, 0, 0, outer.cx, outer.cy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  PlaceProgressBar();
  ::InvalidateRect(window_, nullptr, TRUE);
}

void MainWindow::PlaceProgressBar() {
  RECT client{};
  ::GetClientRect(window_, &client);
  const int height = Scaled(kProgressBarHeight * fitFactor_, dpi_);
  ::SetWindowPos(Control(kProgressBar), nullptr, 0, client.bottom - height, client.right, height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT CALLBACK MainWindow::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  MainWindow* const self = ServedBy<MainWindow>(window, message, lParam);
  if (self == nullptr) return ::DefWindowProcW(window, message, wParam, lParam);
  if (message == WM_NCCREATE) self->window_ = window;
  return self->Handle(message, wParam, lParam);
}

LRESULT MainWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      OnCommand(LOWORD(wParam), HIWORD(wParam));
      return 0;
    case WM_CLOSE:
      OnClose();
      return 0;
    case WM_QUERYENDSESSION:
      // The system ends the session: the settings are saved as at a close.
      return behaviour_.MayClose() ? TRUE : FALSE;
    case WM_DESTROY:
      ::PostQuitMessage(0);
      return 0;
    case WM_NCDESTROY:
      ForgetServed(window_);
      window_ = nullptr;
      return 0;
    case WM_SIZE:
      PlaceProgressBar();
      return 0;
    case WM_GETMINMAXINFO:
      OnMinMaxInfo(*reinterpret_cast<MINMAXINFO*>(lParam));
      return 0;
    case WM_DPICHANGED:
      OnDpiChanged(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
      return 0;
    case WM_PAINT:
      OnPaint();
      return 0;
    case WM_DROPFILES:
      OnDropFiles(reinterpret_cast<HDROP>(wParam));
      return 0;
    case WM_ACTIVATE:
      OnActivate(LOWORD(wParam) != WA_INACTIVE);
      return 0;
    case kTakeStartFiles:
      behaviour_.TakeFiles(std::exchange(startFiles_, {}));
      return 0;
    case kReviewClosed:
      if (review_ && review_->Handle() == nullptr) review_.reset();
      return 0;
    default:
      return ::DefWindowProcW(window_, message, wParam, lParam);
  }
}

void MainWindow::OnCommand(int id, int code) {
  if (code != BN_CLICKED) return;
  switch (id) {
    case kBrowseButton:
      behaviour_.Browse();
      break;
    case kGoButton:
      behaviour_.Convert();
      break;
    case kInfoButton:
      behaviour_.ShowInfo();
      break;
    case kExitButton:
      behaviour_.Exit();
      break;
    case kAddButton:
      behaviour_.AddOperator();
      break;
    case kDeleteButton:
      behaviour_.DeleteOperator();
      break;
    case kUseAsDefaultButton:
      behaviour_.UseAsDefault();
      break;
    case kUseOperatorFieldBox:
    case kUseDefaultOperatorBox: {
      // BN_CLICKED comes for a tick by mouse and by keyboard alike.
      const bool on = ::SendMessageW(Control(id), BM_GETCHECK, 0, 0) == BST_CHECKED;
      if (id == kUseOperatorFieldBox) {
        behaviour_.SetUseOperatorField(on);
      } else {
        behaviour_.SetUseDefaultOperator(on);
      }
      break;
    }
    default:
      break;
  }
}

void MainWindow::OnClose() {
  if (behaviour_.MayClose()) ::DestroyWindow(window_);
}

void MainWindow::OnDpiChanged(int dpi, const RECT& suggested) {
  dpi_ = dpi;
  PlaceControls();
  ::SetWindowPos(window_, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

void MainWindow::OnMinMaxInfo(MINMAXINFO& info) const {
  // Controls keep their places: a smaller window would cut Go!, Info and Exit off.
  const RECT client = PlaceOf(0, 0, kClientWidth, kClientHeight);
  const SIZE outer = OuterSize(client.right, client.bottom, kWindowStyle, WS_EX_ACCEPTFILES, dpi_);
  info.ptMinTrackSize = {outer.cx, outer.cy};
}

void MainWindow::OnPaint() {
  PAINTSTRUCT paint;
  const HDC dc = ::BeginPaint(window_, &paint);
  // The operator panel is a raised frame around its controls.
  RECT panel =
      PlaceOf(kPanel.left, kPanel.top, kPanel.right - kPanel.left, kPanel.bottom - kPanel.top);
  ::DrawEdge(dc, &panel, BDR_RAISEDINNER, BF_RECT);
  ::EndPaint(window_, &paint);
}

void MainWindow::OnDropFiles(HDROP drop) {
  // The shell hands the files over as a copy: the user's log stays where it is.
  std::vector<std::string> paths;
  const UINT count = ::DragQueryFileW(drop, 0xffffffff, nullptr, 0);
  for (UINT i = 0; i < count; ++i) {
    std::wstring name(::DragQueryFileW(drop, i, nullptr, 0) + 1, L'\0');
    name.resize(::DragQueryFileW(drop, i, name.data(), static_cast<UINT>(name.size())));
    paths.push_back(Utf8(name));
  }
  ::DragFinish(drop);
  behaviour_.TakeFiles(paths);
}

void MainWindow::OnActivate(bool active) {
  // As a dialog does: the focus comes back to the control that had it.
  if (!active) {
    const HWND focus = ::GetFocus();
    if (focus != nullptr && ::IsChild(window_, focus)) lastFocus_ = focus;
  } else if (lastFocus_ != nullptr) {
    ::SetFocus(lastFocus_);
  }
}

LRESULT CALLBACK MainWindow::DefaultOperatorBoxProcedure(HWND box, UINT message, WPARAM wParam,
                                                         LPARAM lParam, UINT_PTR, DWORD_PTR self) {
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
    case WM_XBUTTONDOWN:
    case WM_XBUTTONDBLCLK:
      // Any mouse button pressed over the box shows the hint; the box itself does nothing.
      reinterpret_cast<MainWindow*>(self)->behaviour_.ShowDefaultOperatorHint();
      return 0;
    case WM_CONTEXTMENU:
      return 0;
    default:
      return ::DefSubclassProc(box, message, wParam, lParam);
  }
}

bool MainWindow::PreTranslate(MSG& msg) {
  if (review_ && review_->PreTranslate(msg)) return true;
  return window_ != nullptr && ::IsDialogMessageW(window_, &msg);
}

void MainWindow::ShowSource(const std::string& path) {
  ::SetWindowTextW(Control(kSourceEdit), Wide(path).c_str());
}

void MainWindow::ShowOperators(const std::vector<std::string>& calls) {
  const HWND list = Control(kOperatorList);
  ::SendMessageW(list, WM_SETREDRAW, FALSE, 0);
  ::SendMessageW(list, LB_RESETCONTENT, 0, 0);
  for (const std::string& call : calls) {
    ::SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(call).c_str()));
  }
  ::SendMessageW(list, WM_SETREDRAW, TRUE, 0);
  ::InvalidateRect(list, nullptr, TRUE);
}

std::optional<std::size_t> MainWindow::SelectedOperator() const {
  const LRESULT selected = ::SendMessageW(Control(kOperatorList), LB_GETCURSEL, 0, 0);
  if (selected == LB_ERR) return std::nullopt;
  return static_cast<std::size_t>(selected);
}

void MainWindow::ShowDefaultOperator(const std::string& call) {
  ::SetWindowTextW(Control(kDefaultOperatorEdit), Wide(call).c_str());
}

void MainWindow::ShowSwitches(bool useOperatorField, bool useDefaultOperator,
                              bool defaultSwitchShown) {
  // BM_SETCHECK sends no BN_CLICKED: the behaviour hears nothing of it.
  ::SendMessageW(Control(kUseOperatorFieldBox), BM_SETCHECK,
                 useOperatorField ? BST_CHECKED : BST_UNCHECKED, 0);
  const HWND defaultBox = Control(kUseDefaultOperatorBox);
  ::SendMessageW(defaultBox, BM_SETCHECK, useDefaultOperator ? BST_CHECKED : BST_UNCHECKED, 0);
  ::ShowWindow(defaultBox, defaultSwitchShown ? SW_SHOWNA : SW_HIDE);
}

void MainWindow::ShowProgress(bool visible, int maximum, int position) {
  const HWND bar = Control(kProgressBar);
  ::SendMessageW(bar, PBM_SETRANGE32, 0, maximum);
  ::SendMessageW(bar, PBM_SETPOS, static_cast<WPARAM>(position), 0);
  ::ShowWindow(bar, visible ? SW_SHOWNA : SW_HIDE);
  if (::IsWindowVisible(window_)) RepaintDuringRun();
}

bool MainWindow::DroppedDuringRun(const MSG& msg) const {
  if (msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST) {
    return msg.hwnd != Control(kExitButton);
  }
  if (msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST) {
    // Alt+F4 asks the window to close, as its frame's close button does.
    return !(msg.message == WM_SYSKEYDOWN && msg.wParam == VK_F4);
  }
  return msg.message == WM_DROPFILES;
}

void MainWindow::RepaintDuringRun() {
  MSG msg;
  while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      // For the message loop, once the run is over.
      ::PostQuitMessage(static_cast<int>(msg.wParam));
      return;
    }
    if (DroppedDuringRun(msg)) {
      if (msg.message == WM_DROPFILES) ::DragFinish(reinterpret_cast<HDROP>(msg.wParam));
      continue;
    }
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
}

void MainWindow::FocusGo() {
  ::SetForegroundWindow(window_);
  lastFocus_ = Control(kGoButton);
  ::SetFocus(lastFocus_);
}

void MainWindow::Close() {
  ::SendMessageW(window_, WM_CLOSE, 0, 0);
}

void MainWindow::EndProgram() {
  ::PostQuitMessage(0);
}

void MainWindow::OpenReview(const ReviewRun& run) {
  if (!review_) {
    review_ = std::make_unique<ReviewWindow>(env_.dialogs, env_.files, run, window_, [this] {
      ::PostMessageW(window_, kReviewClosed, 0, 0);
    });
  }
  review_->Raise();
}

void MainWindow::CloseReview() {
  review_.reset();
}

}  // namespace qsomend
