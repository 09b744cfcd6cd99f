// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/window_main.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QList>
#include <QMetaObject>
#include <QUrl>
#include <cstdio>
#include <cstdlib>

#include "ui/main_window.h"
#include "ui/qt_dialogs.h"
#include "window/texts.h"

namespace qsomend {
namespace {

// Qt ends a program whose platform cannot start (a display that does not answer) with an
// abort, its warnings and a hint to reinstall it. The user is better told in one line what
// failed and that the command line needs no display: Qt's first warning names the failure.
// Warnings are held until the platform has started, then passed on.
struct HeldMessage {
  QtMsgType type;
  QString text;
};
QtMessageHandler startHandler = nullptr;
QList<HeldMessage>* heldMessages = nullptr;

void StartMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type != QtFatalMsg) {
    if (heldMessages != nullptr) {
      heldMessages->append({type, message});
    } else if (startHandler != nullptr) {
      startHandler(type, context, message);
    }
    return;
  }
  QString why = QStringLiteral("no window system could be started");
  if (heldMessages != nullptr) {
    for (const HeldMessage& held : *heldMessages) {
      if (held.type == QtWarningMsg || held.type == QtCriticalMsg) {
        why = held.text;
        break;
      }
    }
  }
  std::fprintf(stderr,
               "qsomend: cannot open the window: %s, or convert on the command line: qsomend "
               "convert --help\n",
               why.toLocal8Bit().constData());
  std::_Exit(1);
}

// The icon from the built-in PNGs: they need no SVG plugin, which a system may lack.
QIcon ApplicationIcon() {
  QIcon icon;
  for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    icon.addFile(QStringLiteral(":/qsomend/icons/qsomend-%1.png").arg(size));
  }
  return icon;
}

// The files named after the program, as a drop would bring them: absolute, as Browse gives.
QList<QUrl> StartFiles(int argc, char** argv) {
  QList<QUrl> urls;
  for (int i = 1; i < argc; ++i) {
    urls.append(QUrl::fromLocalFile(QFileInfo(QFile::decodeName(argv[i])).absoluteFilePath()));
  }
  return urls;
}

}  // namespace

int RunWindow(int argc, char** argv) {
  QList<HeldMessage> held;
  heldMessages = &held;
  startHandler = qInstallMessageHandler(StartMessages);
  QApplication application(argc, argv);
  heldMessages = nullptr;
  qInstallMessageHandler(startHandler);
  for (const HeldMessage& message : held) {
    if (startHandler != nullptr) startHandler(message.type, QMessageLogContext(), message.text);
  }

  QApplication::setApplicationName(QStringLiteral("qsomend"));
  QApplication::setApplicationDisplayName(QString::fromLatin1(kApplicationTitle));
  QApplication::setApplicationVersion(QString::fromLatin1(kVersion));
  QApplication::setDesktopFileName(QStringLiteral("qsomend"));
  QApplication::setWindowIcon(ApplicationIcon());

  QtDialogs dialogs;
  // Any error report from loading the settings shows before the window does.
  MainWindow window({dialogs, {}, RealFileSystem(), {}});
  window.show();
  // A file named on the command line (a file manager's "open with") is taken as a drop is,
  // once the window shows: one file becomes the source, several or a folder are explained.
  // QApplication has taken its own options out of argv by now.
  if (const QList<QUrl> files = StartFiles(argc, argv); !files.isEmpty()) {
    QMetaObject::invokeMethod(
        &window, [&window, files] { window.TakeDroppedFiles(files); }, Qt::QueuedConnection);
  }
  return QApplication::exec();
}

}  // namespace qsomend
