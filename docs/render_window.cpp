// SPDX-License-Identifier: GPL-3.0-or-later
// Renders the main window as a user sees it after picking a log, for the README; with
// --review, the review of a conversion of LOG instead.
// Usage: qsomend-render-window OUTPUT.png SETTINGS.ini
//        qsomend-render-window --review OUTPUT.png SETTINGS.ini LOG
#include <QApplication>
#include <QIcon>
#include <QListWidget>
#include <QScreen>
#include <QTableView>
#include <QTimer>
#include <cstdio>
#include <cstring>

#include "ui/main_window.h"
#include "window/dialogs.h"

namespace {

// Picks a fixed log for Browse and presses a message's action button; shows nothing else.
class ScriptedDialogs final : public qsomend::Dialogs {
 public:
  explicit ScriptedDialogs(std::string log) : log_(std::move(log)) {}
  bool ShowMessage(const qsomend::Message& message) override {
    std::fprintf(stderr, "message: %s\n", message.text.c_str());
    return !message.action.empty();
  }
  std::string InputBox(const qsomend::InputRequest&) override { return {}; }
  std::optional<std::string> OpenFile(const qsomend::OpenFileRequest&) override { return log_; }
  std::optional<std::string> SaveFile(const qsomend::SaveFileRequest&) override {
    return std::nullopt;
  }

 private:
  std::string log_;
};

}  // namespace

int main(int argc, char** argv) {
  const bool review = argc == 5 && std::strcmp(argv[1], "--review") == 0;
  if (argc != 3 && !review) {
    std::fprintf(stderr,
                 "usage: %s OUTPUT.png SETTINGS.ini\n       %s --review OUTPUT.png "
                 "SETTINGS.ini LOG\n",
                 argv[0], argv[0]);
    return 2;
  }
  char** args = review ? argv + 1 : argv;
  QApplication application(argc, argv);
  QApplication::setApplicationDisplayName(QStringLiteral("QSOMEND"));
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/qsomend/qsomend.svg")));
  ScriptedDialogs dialogs(review ? args[3] : "/home/op/logs/dx4win-2004.adi");
  qsomend::MainWindow window({dialogs, args[2], qsomend::RealFileSystem(), [] {}});
  window.Behaviour().Browse();
  window.show();
  QWidget* shown = &window;
  if (review) {
    window.Behaviour().Convert();
    shown = window.findChild<QWidget*>(QStringLiteral("reviewWindow"));
    if (shown == nullptr) return 1;
    shown->resize(980, 560);
    // The record of the README, whose every kind of field changed.
    auto* table = shown->findChild<QTableView*>(QStringLiteral("changeTable"));
    table->selectRow(0);
  } else {
    window.findChild<QListWidget*>(QStringLiteral("operatorList"))->setCurrentRow(1);
  }

  const QString output = QString::fromLocal8Bit(args[1]);
  int status = 1;
  QTimer::singleShot(500, [&] {
    const QPixmap shot = shown->screen()->grabWindow(shown->winId());
    status = shot.save(output) ? 0 : 1;
    QApplication::quit();
  });
  QApplication::exec();
  return status;
}
