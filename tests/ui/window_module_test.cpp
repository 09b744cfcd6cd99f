// SPDX-License-Identifier: GPL-3.0-or-later
// The program opens its window from a module it loads only then: the module must load with
// every symbol resolved, the window must come up and leave by Exit as a user leaves it, and a
// program without the module must say so rather than fail silently.
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/ui/ask_to_close.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A folder of the test's own, removed at the end.
class TestFolder {
 public:
  TestFolder() {
    std::string pattern = (fs::temp_directory_path() / "qsomend-window-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~TestFolder() {
    std::error_code ignored;
    if (!path_.empty()) fs::remove_all(path_, ignored);
  }
  TestFolder(const TestFolder&) = delete;
  TestFolder& operator=(const TestFolder&) = delete;
  [[nodiscard]] const fs::path& Path() const { return path_; }

 private:
  fs::path path_;
};

bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::istringstream folders(path == nullptr ? "" : path);
  for (std::string folder; std::getline(folders, folder, ':');) {
    if (!folder.empty() && ::access((fs::path(folder) / program).c_str(), X_OK) == 0) return true;
  }
  return false;
}

// Starts a program with the environment given added to this one's; its standard output goes
// to outputFd and its descriptor 3 to fd3 when those are not -1, its standard error to
// errorPath.
pid_t Start(const std::vector<std::string>& arguments, const std::vector<std::string>& settings,
            int outputFd, const fs::path& errorPath, int fd3 = -1) {
  std::vector<std::string> environment = settings;
  for (char** entry = environ; *entry != nullptr; ++entry) environment.emplace_back(*entry);
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (const std::string& entry : environment) envp.push_back(const_cast<char*>(entry.c_str()));
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (outputFd != -1) posix_spawn_file_actions_adddup2(&actions, outputFd, 1);
  if (fd3 != -1) posix_spawn_file_actions_adddup2(&actions, fd3, 3);
  posix_spawn_file_actions_addopen(&actions, 2, errorPath.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                   0644);
  pid_t pid = -1;
  const int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  return failed == 0 ? pid : -1;
}

// Waits for the program to end; its exit status, or -1 when a signal ended it.
int WaitFor(pid_t pid) {
  int raw = 0;
  while (::waitpid(pid, &raw, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

// A program the test started: ended and waited for if the test leaves before it ends.
class Child {
 public:
  explicit Child(pid_t pid) : pid_(pid) {}
  ~Child() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      (void)WaitFor(pid_);
    }
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  [[nodiscard]] pid_t Pid() const { return pid_; }
  // Its exit status once it ended by itself (or by signal); it is then no longer ours.
  int Ended(int raw) {
    pid_ = -1;
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  }
  int Wait() { return Ended(WaitRaw()); }
  // Its exit status once it ended by itself within the time given; -2 when it did not.
  int WaitAtMost(std::chrono::seconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    int raw = 0;
    while (std::chrono::steady_clock::now() < until) {
      if (::waitpid(pid_, &raw, WNOHANG) == pid_) return Ended(raw);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -2;
  }

 private:
  int WaitRaw() const {
    int raw = 0;
    while (::waitpid(pid_, &raw, 0) < 0 && errno == EINTR) {
    }
    return raw;
  }
  pid_t pid_;
};

// Runs a command to its end; what it printed, and its exit status.
std::string Capture(const std::vector<std::string>& arguments,
                    const std::vector<std::string>& settings, const fs::path& errorPath,
                    int& status) {
  int pipeFds[2];
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) return {};
  const pid_t pid = Start(arguments, settings, pipeFds[1], errorPath);
  ::close(pipeFds[1]);
  std::string output;
  char buffer[256];
  for (ssize_t got; (got = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;) {
    output.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(pipeFds[0]);
  status = pid < 0 ? -1 : WaitFor(pid);
  return output;
}

TEST(WindowModule, LoadsWithEverySymbolAndExportsOnlyTheEntryPoint) {
  void* module = ::dlopen(QSOMEND_WINDOW_MODULE, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(module, nullptr) << ::dlerror();
  EXPECT_NE(::dlsym(module, "qsomend_run_window"), nullptr);
  // The window's and the engine's own symbols stay inside: none of the module's defined
  // dynamic symbols is of the program's namespace.
  int status = -1;
  TestFolder folder;
  const std::string symbols = Capture({"nm", "-D", "--defined-only", QSOMEND_WINDOW_MODULE}, {},
                                      folder.Path() / "err", status);
  ASSERT_EQ(status, 0) << ReadFile(folder.Path() / "err");
  EXPECT_NE(symbols.find(" qsomend_run_window"), std::string::npos) << symbols;
  EXPECT_EQ(symbols.find("7qsomend"), std::string::npos) << symbols;
  // Left loaded, as the program leaves it: Qt is not made to be unloaded.
}

// An X server of the test's own (Xvfb), and the program's window on it.
class XSession {
 public:
  explicit XSession(const fs::path& folder) : folder_(folder) {
    // Xvfb tells the display it chose on the pipe once it accepts connections. It listens on
    // the abstract socket alone, so it leaves no socket file in /tmp/.X11-unix when it is
    // killed. It does not reset when its last client leaves, as an X server does by default:
    // a client that connects meanwhile (the next program, xdotool) would be dropped.
    int displayPipe[2];
    if (::pipe2(displayPipe, O_CLOEXEC) != 0) return;
    const std::vector<std::string> server = {"Xvfb",    "-displayfd", "3",         "-nolisten",
                                             "tcp",     "-nolisten",  "unix",      "-noreset",
                                             "-screen", "0",          "800x600x24"};
    server_ = std::make_unique<Child>(Start(server, {}, -1, folder / "xvfb.log", displayPipe[1]));
    ::close(displayPipe[1]);
    std::string display;
    char c = 0;
    while (server_->Pid() > 0 && ::read(displayPipe[0], &c, 1) == 1 && c != '\n') display += c;
    ::close(displayPipe[0]);
    if (!display.empty()) {
      display_ = ":" + display;
      environment_ = {"DISPLAY=" + display_, "QT_QPA_PLATFORM=xcb"};
    }
  }
  [[nodiscard]] bool Started() const { return !environment_.empty(); }
  [[nodiscard]] const std::vector<std::string>& Environment() const { return environment_; }

  // Waits for a visible window whose title matches the pattern, or for the program's end if
  // that comes first; the window's id, or empty with why in failure.
  std::string WaitForWindow(const std::string& pattern, Child& program, std::string& failure) {
    int found[2];
    if (::pipe2(found, O_CLOEXEC) != 0) return {};
    Child search(Start({"xdotool", "search", "--sync", "--onlyvisible", "--name", pattern},
                       environment_, found[1], folder_ / "xdotool.log"));
    ::close(found[1]);
    int raw = 0;
    pid_t first = -1;
    while ((first = ::waitpid(-1, &raw, 0)) < 0 && errno == EINTR) {
    }
    std::string window;
    if (first == program.Pid()) {
      (void)program.Ended(raw);
      failure = "the program ended before the window " + pattern + " came up";
    } else if (first != search.Pid()) {
      failure = "the X server ended: " + ReadFile(folder_ / "xvfb.log");
    } else if (search.Ended(raw) != 0) {
      failure = ReadFile(folder_ / "xdotool.log");
    } else {
      char byte = 0;
      while (::read(found[0], &byte, 1) == 1 && byte != '\n') window += byte;
    }
    ::close(found[0]);
    return window;
  }

  // Asks a window to close as a window manager's close button does.
  bool AskToClose(const std::string& window) {
    return qsomend::testing::AskToClose(display_, std::stoul(window));
  }

  // Sends keys to a window; the status of xdotool.
  int Keys(const std::string& window, const std::vector<std::string>& keys) {
    std::vector<std::string> arguments = {"xdotool", "windowfocus", "--sync", window, "key"};
    arguments.insert(arguments.end(), keys.begin(), keys.end());
    int status = -1;
    (void)Capture(arguments, environment_, folder_ / "xdotool.log", status);
    return status;
  }

 private:
  fs::path folder_;
  std::unique_ptr<Child> server_;
  std::string display_;
  std::vector<std::string> environment_;
};

// A settings home in folder whose settings file holds settings.
fs::path SettingsHome(const TestFolder& folder, const std::string& settings) {
  const fs::path config = folder.Path() / "config";
  fs::create_directories(config / "qsomend");
  std::ofstream(config / "qsomend" / "qsomend.ini", std::ios::binary) << settings;
  return config;
}

// The program's environment on the session: its settings home, a home folder beside it for
// what Qt keeps (caches, the runtime folder), and what a sanitized build needs there.
std::vector<std::string> ProgramEnvironment(const XSession& session, const fs::path& config) {
  std::vector<std::string> environment = session.Environment();
  environment.push_back("XDG_CONFIG_HOME=" + config.string());
  const fs::path home = config.parent_path() / "home";
  fs::create_directories(home / "runtime");
  fs::permissions(home / "runtime", fs::perms::owner_all, fs::perm_options::replace);
  environment.push_back("HOME=" + home.string());
  environment.push_back("XDG_CACHE_HOME=" + (home / ".cache").string());
  environment.push_back("XDG_DATA_HOME=" + (home / ".local" / "share").string());
  environment.push_back("XDG_STATE_HOME=" + (home / ".local" / "state").string());
  environment.push_back("XDG_RUNTIME_DIR=" + (home / "runtime").string());
  if (const char* asan = std::getenv("ASAN_OPTIONS")) {
    // The X keyboard library copies its names with strndup, which the strict string check
    // of a sanitized build takes for reading too far.
    environment.push_back(std::string("ASAN_OPTIONS=") + asan + ":strict_string_checks=0");
  }
  return environment;
}

// The window as a user meets it: on a real X server, it comes up, Tab moves to Exit, and
// Exit saves the settings and ends the program.
TEST(WindowModule, WindowComesUpAndExitSavesTheSettings) {
  if (!OnPath("Xvfb") || !OnPath("xdotool")) {
    GTEST_SKIP() << "needs Xvfb and xdotool (./test installs them)";
  }
  TestFolder folder;
  ASSERT_FALSE(folder.Path().empty());
  // Read as: operator field on, default operator off, no default; the save writes it back in
  // the program's own form, which shows that it was written.
  const fs::path config = SettingsHome(folder, "true\r\nfalse\r\n-1\r\nQX9OP\r\n");
  XSession session(folder.Path());
  ASSERT_TRUE(session.Started()) << ReadFile(folder.Path() / "xvfb.log");

  Child program(Start({QSOMEND_BINARY}, ProgramEnvironment(session, config), -1,
                      folder.Path() / "program.log"));
  ASSERT_GT(program.Pid(), 0);
  std::string failure;
  const std::string window = session.WaitForWindow("^QSOMEND Conversion$", program, failure);
  ASSERT_FALSE(window.empty()) << failure << ReadFile(folder.Path() / "program.log");

  // Browse has the focus at start; Exit is third after it in the tab order.
  const int status = session.Keys(window, {"Tab", "Tab", "Tab", "space"});
  EXPECT_EQ(status, 0) << ReadFile(folder.Path() / "xdotool.log");
  if (status == 0) {
    EXPECT_EQ(program.Wait(), 0) << ReadFile(folder.Path() / "program.log");
  }
  EXPECT_EQ(ReadFile(config / "qsomend" / "qsomend.ini"), "TRUE\r\nFALSE\r\n-1\r\nQX9OP\r\n");
}

// "qsomend FILE", as a file manager opens a log: the window comes up with FILE as its source
// and Go! focused, so Space converts it. Several files, or a folder, are explained as a drop
// is, in a box captioned "Error".
TEST(WindowModule, OpensWithTheFilesItIsGiven) {
  if (!OnPath("Xvfb") || !OnPath("xdotool")) {
    GTEST_SKIP() << "needs Xvfb and xdotool (./test installs them)";
  }
  TestFolder folder;
  ASSERT_FALSE(folder.Path().empty());
  // Operator field off: Go! needs no operator.
  const fs::path config = SettingsHome(folder, "FALSE\r\nFALSE\r\n-1\r\n");
  const fs::path log = folder.Path() / "log.adi";
  std::ofstream(log, std::ios::binary) << "ADIF export\r\n<eoh>\r\n<call:5>QX1AA <eor>\r\n";
  fs::create_directory(folder.Path() / "logs");
  XSession session(folder.Path());
  ASSERT_TRUE(session.Started()) << ReadFile(folder.Path() / "xvfb.log");
  const std::vector<std::string> environment = ProgramEnvironment(session, config);

  {
    SCOPED_TRACE("one file: Space converts it");
    Child program(
        Start({QSOMEND_BINARY, log.string()}, environment, -1, folder.Path() / "program.log"));
    ASSERT_GT(program.Pid(), 0);
    std::string failure;
    const std::string window = session.WaitForWindow("^QSOMEND Conversion$", program, failure);
    ASSERT_FALSE(window.empty()) << failure << ReadFile(folder.Path() / "program.log");
    ASSERT_EQ(session.Keys(window, {"space"}), 0) << ReadFile(folder.Path() / "xdotool.log");
    // The closing message says the conversion has ended.
    const std::string done = session.WaitForWindow("^Komunikat", program, failure);
    ASSERT_FALSE(done.empty()) << failure << ReadFile(folder.Path() / "program.log");
    EXPECT_EQ(
        ReadFile(folder.Path() / "log_new.adi").rfind("ADIF export\r\n\r\nConverted by QSOMEND", 0),
        0U)
        << ReadFile(folder.Path() / "log_new.adi");
  }
  struct Row {
    const char* name;
    std::vector<std::string> files;
  } rows[] = {
      {"several files", {log.string(), log.string()}},
      {"a folder", {(folder.Path() / "logs").string()}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<std::string> arguments = {QSOMEND_BINARY};
    arguments.insert(arguments.end(), row.files.begin(), row.files.end());
    Child program(Start(arguments, environment, -1, folder.Path() / "program.log"));
    ASSERT_GT(program.Pid(), 0);
    std::string failure;
    EXPECT_FALSE(session.WaitForWindow("^Error", program, failure).empty())
        << failure << ReadFile(folder.Path() / "program.log");
  }
  EXPECT_FALSE(fs::exists(folder.Path() / "logs_new.adi"));
}

// A close from the window's frame while Go! runs: the window stays until the run ends, the
// closing box tells how it ended, and the window then closes, saving the settings once. The log
// comes through a FIFO, so that the run lasts as long as the test writes.
TEST(WindowModule, ACloseDuringARunIsCarriedOutOnceTheRunEnds) {
  if (!OnPath("Xvfb") || !OnPath("xdotool")) {
    GTEST_SKIP() << "needs Xvfb and xdotool (./test installs them)";
  }
  TestFolder folder;
  ASSERT_FALSE(folder.Path().empty());
  const fs::path config = SettingsHome(folder, "false\r\nfalse\r\n-1\r\nQX9OP\r\n");
  const fs::path log = folder.Path() / "log.adi";
  ASSERT_EQ(::mkfifo(log.c_str(), 0600), 0);
  XSession session(folder.Path());
  ASSERT_TRUE(session.Started()) << ReadFile(folder.Path() / "xvfb.log");
  Child program(Start({QSOMEND_BINARY, log.string()}, ProgramEnvironment(session, config), -1,
                      folder.Path() / "program.log"));
  ASSERT_GT(program.Pid(), 0);
  std::string failure;
  const std::string window = session.WaitForWindow("^QSOMEND Conversion$", program, failure);
  ASSERT_FALSE(window.empty()) << failure << ReadFile(folder.Path() / "program.log");
  ASSERT_EQ(session.Keys(window, {"space"}), 0) << ReadFile(folder.Path() / "xdotool.log");

  // The FIFO opens once Go!'s run opens it: the run is on.
  const int fifo = ::open(log.c_str(), O_WRONLY);
  ASSERT_GE(fifo, 0);
  const auto write = [fifo](const std::string& bytes) {
    return ::write(fifo, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  };
  ASSERT_TRUE(write("<eoh>\r\n"));
  ASSERT_TRUE(session.AskToClose(window));
  // A second of records, so that the run repaints many times after the close was asked.
  for (int i = 0; i < 50; ++i) {
    ASSERT_TRUE(write("<call:5>QX1AA <mode:3>PSK <eor>\r\n"));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(::waitpid(program.Pid(), nullptr, WNOHANG), 0) << "closed during the run";
  EXPECT_EQ(ReadFile(config / "qsomend" / "qsomend.ini"), "false\r\nfalse\r\n-1\r\nQX9OP\r\n");
  ::close(fifo);

  const std::string done = session.WaitForWindow("^Komunikat", program, failure);
  ASSERT_FALSE(done.empty()) << failure << ReadFile(folder.Path() / "program.log");
  ASSERT_EQ(session.Keys(done, {"Return"}), 0) << ReadFile(folder.Path() / "xdotool.log");
  EXPECT_EQ(program.WaitAtMost(std::chrono::seconds(20)), 0)
      << "the close was not carried out: " << ReadFile(folder.Path() / "program.log");
  EXPECT_EQ(ReadFile(config / "qsomend" / "qsomend.ini"), "FALSE\r\nFALSE\r\n-1\r\nQX9OP\r\n");
  // Every record the test wrote was converted.
  const std::string output = ReadFile(folder.Path() / "log_new.adi");
  std::size_t records = 0;
  for (auto at = output.find("<mode:5>PSK31"); at != std::string::npos;
       at = output.find("<mode:5>PSK31", at + 1)) {
    ++records;
  }
  EXPECT_EQ(records, 50u) << output;
}

TEST(WindowModule, ProgramWithoutTheModuleSaysWhyTheWindowCannotOpen) {
  TestFolder folder;
  ASSERT_FALSE(folder.Path().empty());
  fs::copy_file(QSOMEND_BINARY, folder.Path() / "qsomend");
  const std::string program = (folder.Path() / "qsomend").string();
  const int status = WaitFor(Start({program}, {}, -1, folder.Path() / "err.txt"));
  // The command line itself needs no module.
  int version = -1;
  const std::string printed =
      Capture({program, "--version"}, {}, folder.Path() / "version.txt", version);
  EXPECT_EQ(status, 1);
  const std::string err = ReadFile(folder.Path() / "err.txt");
  EXPECT_EQ(err.rfind("qsomend: cannot open the window: ", 0), 0U) << err;
  EXPECT_EQ(version, 0);
  EXPECT_EQ(printed.rfind("qsomend ", 0), 0U) << printed;
}

}  // namespace
