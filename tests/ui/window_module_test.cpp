// SPDX-License-Identifier: GPL-3.0-or-later
// The program opens its window from a module it loads only then: the module must load with
// every symbol resolved, the window must come up and leave by Exit as a user leaves it, and a
// program without the module must say so rather than fail silently.
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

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

// The window as a user meets it: on a real X server, it comes up, Tab moves to Exit, and
// Exit saves the settings and ends the program.
TEST(WindowModule, WindowComesUpAndExitSavesTheSettings) {
  if (!OnPath("Xvfb") || !OnPath("xdotool")) {
    GTEST_SKIP() << "needs Xvfb and xdotool (./test installs them)";
  }
  TestFolder folder;
  ASSERT_FALSE(folder.Path().empty());
  const fs::path config = folder.Path() / "config";
  fs::create_directories(config / "qsomend");
  // Read as: operator field on, default operator off, no default; the save writes it back in
  // the program's own form, which shows that it was written.
  std::ofstream(config / "qsomend" / "qsomend.ini", std::ios::binary)
      << "true\r\nfalse\r\n-1\r\nQX9OP\r\n";

  // Xvfb tells the display it chose on the pipe once it accepts connections.
  int displayPipe[2];
  ASSERT_EQ(::pipe2(displayPipe, O_CLOEXEC), 0);
  Child server(Start({"Xvfb", "-displayfd", "3", "-nolisten", "tcp", "-screen", "0", "800x600x24"},
                     {}, -1, folder.Path() / "xvfb.log", displayPipe[1]));
  ::close(displayPipe[1]);
  ASSERT_GT(server.Pid(), 0);
  std::string display;
  char c = 0;
  while (::read(displayPipe[0], &c, 1) == 1 && c != '\n') display += c;
  ::close(displayPipe[0]);
  ASSERT_FALSE(display.empty()) << ReadFile(folder.Path() / "xvfb.log");
  const std::vector<std::string> session = {"DISPLAY=:" + display, "QT_QPA_PLATFORM=xcb",
                                            "XDG_CONFIG_HOME=" + config.string()};

  std::vector<std::string> programSession = session;
  if (const char* asan = std::getenv("ASAN_OPTIONS")) {
    // The X keyboard library copies its names with strndup, which the strict string check
    // of a sanitized build takes for reading too far.
    programSession.push_back(std::string("ASAN_OPTIONS=") + asan + ":strict_string_checks=0");
  }
  Child program(Start({QSOMEND_BINARY}, programSession, -1, folder.Path() / "program.log"));
  ASSERT_GT(program.Pid(), 0);

  // The window's coming up, or the program's end if it never does: whichever comes first.
  int found[2];
  ASSERT_EQ(::pipe2(found, O_CLOEXEC), 0);
  Child search(
      Start({"xdotool", "search", "--sync", "--onlyvisible", "--name", "^QSOMEND Conversion$"},
            session, found[1], folder.Path() / "xdotool.log"));
  ::close(found[1]);
  int raw = 0;
  pid_t first = -1;
  while ((first = ::waitpid(-1, &raw, 0)) < 0 && errno == EINTR) {
  }
  if (first == program.Pid()) {
    ::close(found[0]);
    FAIL() << "the program ended before its window came up: "
           << ReadFile(folder.Path() / "program.log");
  }
  ASSERT_EQ(first, search.Pid()) << "the X server ended: " << ReadFile(folder.Path() / "xvfb.log");
  ASSERT_EQ(search.Ended(raw), 0) << ReadFile(folder.Path() / "xdotool.log");
  std::string window;
  char byte = 0;
  while (::read(found[0], &byte, 1) == 1 && byte != '\n') window += byte;
  ::close(found[0]);

  // Browse has the focus at start; Exit is third after it in the tab order.
  int status = -1;
  (void)Capture({"xdotool", "windowfocus", "--sync", window, "key", "Tab", "Tab", "Tab", "space"},
                session, folder.Path() / "xdotool.log", status);
  EXPECT_EQ(status, 0) << ReadFile(folder.Path() / "xdotool.log");
  if (status == 0) {
    EXPECT_EQ(program.Wait(), 0) << ReadFile(folder.Path() / "program.log");
  }
  EXPECT_EQ(ReadFile(config / "qsomend" / "qsomend.ini"), "TRUE\r\nFALSE\r\n-1\r\nQX9OP\r\n");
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
