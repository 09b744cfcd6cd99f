// The program opens its window from a module it loads only then: the module must load with
// every symbol resolved, and a program without it must say so rather than fail silently.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

int RunShell(const std::string& command) {
  const int raw = std::system(command.c_str());
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

TEST(WindowModule, LoadsWithEverySymbolAndHasTheEntryPoint) {
  void* module = ::dlopen(QSOMEND_WINDOW_MODULE, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(module, nullptr) << ::dlerror();
  EXPECT_NE(::dlsym(module, "qsomend_run_window"), nullptr);
  // Only the entry point is exported: the window's and the engine's own symbols stay inside.
  EXPECT_EQ(::dlsym(module, "_ZN7qsomend9RunWindowEiPPc"), nullptr);
  EXPECT_EQ(::dlsym(module, "_ZN7qsomend10FindEndTagESt17basic_string_viewIcSt11char_traitsIcEEm"),
            nullptr);
  // Left loaded, as the program leaves it: Qt is not made to be unloaded.
}

TEST(WindowModule, ProgramWithoutArgumentsKeepsTheWindowOpen) {
  // A settings folder of its own, so that the user's settings are never touched.
  const fs::path config = fs::temp_directory_path() / "qsomend-window-module-config";
  fs::remove_all(config);
  fs::create_directories(config);
  // Still running when the timeout ends it: the window came up and waits for the user.
  const int status =
      RunShell("QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR= XDG_CONFIG_HOME='" + config.string() +
               "' timeout 3 '" QSOMEND_BINARY "' </dev/null >/dev/null 2>&1");
  fs::remove_all(config);
  EXPECT_EQ(status, 124);
}

TEST(WindowModule, ProgramWithoutTheModuleSaysWhyTheWindowCannotOpen) {
  const fs::path folder = fs::temp_directory_path() / "qsomend-no-window-module";
  fs::remove_all(folder);
  fs::create_directories(folder);
  fs::copy_file(QSOMEND_BINARY, folder / "qsomend");
  const fs::path err = folder / "err.txt";
  const std::string program = "'" + (folder / "qsomend").string() + "'";
  const int status = RunShell(program + " </dev/null >/dev/null 2>'" + err.string() + "'");
  // The command line itself needs no module.
  const int version = RunShell(program + " --version >/dev/null");
  std::ifstream in(err);
  std::ostringstream text;
  text << in.rdbuf();
  fs::remove_all(folder);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(text.str().rfind("qsomend: cannot open the window: ", 0), 0U) << text.str();
  EXPECT_EQ(version, 0);
}

}  // namespace
