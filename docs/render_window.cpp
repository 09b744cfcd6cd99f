// SPDX-License-Identifier: GPL-3.0-or-later
// Renders the main window as a user sees it after picking a log, for the README.
// Usage: qsomend-render-window OUTPUT.png SETTINGS.ini
#include <QApplication>
#include <QIcon>
#include <QListWidget>
#include <QScreen>
#include <QTimer>
#include <cstdio>

#include "ui/dialogs.h"
#include "ui/tform1.h"

namespace {

// Picks a fixed log for Browse; shows nothing else.
class ScriptedDialogs final : public qsomend::Dialogs {
 public:
  void ShowMessage(QWidget*, const qsomend::Message& message) override {
    std::fprintf(stderr, "message: %s\n", qPrintable(message.text));
  }
  QString InputBox(QWidget*, const qsomend::InputRequest&) override { return {}; }
  std::optional<QString> OpenFile(QWidget*, const qsomend::OpenFileRequest&) override {
    return QStringLiteral("/home/op/logs/dx4win-2004.adi");
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s OUTPUT.png SETTINGS.ini\n", argv[0]);
    return 2;
  }
  QApplication application(argc, argv);
  QApplication::setApplicationDisplayName(QStringLiteral("QSOMEND"));
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/qsomend/qsomend.svg")));
  ScriptedDialogs dialogs;
  qsomend::TForm1 form({dialogs, argv[2], qsomend::RealFileSystem(), [] {}});
  form.Button1Click();
  form.show();
  form.findChild<QListWidget*>(QStringLiteral("ListBox1"))->setCurrentRow(1);

  const QString output = QString::fromLocal8Bit(argv[1]);
  int status = 1;
  QTimer::singleShot(500, [&] {
    const QPixmap shot = form.screen()->grabWindow(form.winId());
    status = shot.save(output) ? 0 : 1;
    QApplication::quit();
  });
  QApplication::exec();
  return status;
}
