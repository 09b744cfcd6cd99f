// SPDX-License-Identifier: GPL-3.0-or-later
// The Win32 window's own mapping, in the window itself: messages as the system sends them (a
// drop from the shell, a click, a tick, a mouse button over the default operator box) reach the
// behaviour, and what it shows reaches the controls. The rules are the behaviour's and tested
// there (tests/window). Runs under Wine on an X server of its own (with_x_server.sh).
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/memory_file_system.h"
#include "tests/window/fakes.h"
#include "win32/main_window.h"
#include "win32/system.h"
#include "win32/wide.h"

// The shell's DROPFILES.
#include <shlobj.h>

namespace qsomend {
namespace {

constexpr char kSettings[] = "/home/op/qsomend.ini";
constexpr char kLog[] = "<eoh>\r\n<call:3>QX1 <eor>\r\n";

// A drop of files as the shell hands it to a window: the memory is the receiver's to free.
HDROP DropOf(const std::vector<std::string>& paths) {
  std::wstring names;
  for (const std::string& path : paths) names += Wide(path) + L'\0';
  names += L'\0';
  const std::size_t bytes = sizeof(DROPFILES) + names.size() * sizeof(wchar_t);
  const HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
  auto* drop = static_cast<DROPFILES*>(::GlobalLock(memory));
  drop->pFiles = sizeof(DROPFILES);
  drop->fWide = TRUE;
  std::memcpy(reinterpret_cast<char*>(drop) + sizeof(DROPFILES), names.data(),
              names.size() * sizeof(wchar_t));
  ::GlobalUnlock(memory);
  return static_cast<HDROP>(memory);
}

class Win32FaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    files_.AddFolder("/home/op");
    files_.AddFile("/home/op/log.adi", kLog);
    files_.AddFile(kSettings, "TRUE\r\nTRUE\r\n0\r\nQX7OP\r\n");
    window_ = std::make_unique<MainWindow>(MainWindow::Environment{dialogs_, kSettings, files_});
    window_->Show(SW_SHOWNORMAL, {});
  }

  // The control showing caption, of the class given.
  [[nodiscard]] HWND Control(const wchar_t* windowClass, const wchar_t* caption) const {
    return ::FindWindowExW(window_->Handle(), nullptr, windowClass, caption);
  }
  [[nodiscard]] static std::string Text(HWND control) {
    std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(control)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        ::GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
    return Utf8(text);
  }
  // The read-only boxes, in the order made: the source, then the default operator.
  [[nodiscard]] HWND Box(int which) const {
    HWND box = nullptr;
    for (int i = 0; i <= which; ++i)
      box = ::FindWindowExW(window_->Handle(), box, L"Edit", nullptr);
    return box;
  }
  void Click(const wchar_t* caption) {
    ::SendMessageW(Control(L"Button", caption), BM_CLICK, 0, 0);
  }

  testing::MemoryFileSystem files_;
  testing::FakeDialogs dialogs_;
  std::unique_ptr<MainWindow> window_;
};

TEST_F(Win32FaceTest, ShowsTheSettingsInTheControls) {
  EXPECT_EQ(::SendMessageW(Control(L"Button", L"Use Operator Field"), BM_GETCHECK, 0, 0),
            BST_CHECKED);
  const HWND list = ::FindWindowExW(window_->Handle(), nullptr, L"ListBox", nullptr);
  ASSERT_EQ(::SendMessageW(list, LB_GETCOUNT, 0, 0), 1);
  wchar_t entry[16] = {};
  ::SendMessageW(list, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(entry));
  EXPECT_EQ(Utf8(entry), "QX7OP");
  EXPECT_EQ(Text(Box(1)), "QX7OP");
  EXPECT_EQ(::GetFocus(), Control(L"Button", L"Browse"));
}

TEST_F(Win32FaceTest, ADroppedLogIsTheSourceWithGoFocused) {
  ::SendMessageW(window_->Handle(), WM_DROPFILES,
                 reinterpret_cast<WPARAM>(DropOf({"/home/op/log.adi"})), 0);
  EXPECT_EQ(Text(Box(0)), "/home/op/log.adi");
  EXPECT_EQ(::GetFocus(), Control(L"Button", L"Go!"));
  EXPECT_TRUE(dialogs_.messages.empty());

  ::SendMessageW(window_->Handle(), WM_DROPFILES,
                 reinterpret_cast<WPARAM>(DropOf({"/home/op/a.adi", "/home/op/b.adi"})), 0);
  ASSERT_EQ(dialogs_.messages.size(), 1u);
  EXPECT_EQ(dialogs_.messages[0].caption, "Error");
  EXPECT_EQ(Text(Box(0)), "/home/op/log.adi");
}

TEST_F(Win32FaceTest, ClicksAndTicksReachTheBehaviour) {
  dialogs_.inputAnswers = {"qx2ab/p"};
  Click(L"Add");
  ASSERT_EQ(dialogs_.inputs.size(), 1u);
  EXPECT_EQ(dialogs_.inputs[0].caption, "Add Operator");
  const HWND list = ::FindWindowExW(window_->Handle(), nullptr, L"ListBox", nullptr);
  EXPECT_EQ(::SendMessageW(list, LB_GETCOUNT, 0, 0), 2);

  // A tick by the user switches the other box off the screen; it keeps its own tick.
  Click(L"Use Operator Field");
  EXPECT_FALSE(window_->Behaviour().CurrentSettings().UseOperatorField);
  EXPECT_FALSE(::IsWindowVisible(Control(L"Button", L"Use Default Operator")));
  EXPECT_TRUE(window_->Behaviour().CurrentSettings().UseDefaultOperator);

  // Any mouse button pressed over the default operator box shows the hint.
  ::SendMessageW(Box(1), WM_LBUTTONDOWN, 0, 0);
  ::SendMessageW(Box(1), WM_RBUTTONDOWN, 0, 0);
  ASSERT_EQ(dialogs_.messages.size(), 2u);
  EXPECT_EQ(dialogs_.messages[1].caption, "Information");
  EXPECT_EQ(dialogs_.messages[1].icon, MessageIcon::Exclamation);
}

TEST_F(Win32FaceTest, GoRunsAndExitSavesAndEndsTheLoop) {
  ::SendMessageW(window_->Handle(), WM_DROPFILES,
                 reinterpret_cast<WPARAM>(DropOf({"/home/op/log.adi"})), 0);
  Click(L"Go!");
  ASSERT_EQ(dialogs_.messages.size(), 1u);
  EXPECT_EQ(dialogs_.messages[0].text, "End of Conversion!");
  EXPECT_NE(files_.Contents("/home/op/log_new.adi").value_or("").find("<call:3>QX1"),
            std::string::npos);
  // The progress bar is hidden again after the run.
  EXPECT_FALSE(
      ::IsWindowVisible(::FindWindowExW(window_->Handle(), nullptr, PROGRESS_CLASSW, nullptr)));

  files_.AddFile(kSettings, "");
  Click(L"Exit");
  EXPECT_EQ(files_.Contents(kSettings), "TRUE\r\nTRUE\r\n0\r\nQX7OP\r\n");
  MSG msg;
  bool quit = false;
  // The message loop would end: Exit asked it to.
  while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      quit = true;
      break;
    }
    ::DispatchMessageW(&msg);
  }
  EXPECT_TRUE(quit);
  EXPECT_TRUE(::IsWindow(window_->Handle())) << "Exit ends the program without closing the window";
}

}  // namespace
}  // namespace qsomend
