#include "ui/window_main.h"

#include <QApplication>
#include <QIcon>

#include "ui/main_window.h"
#include "ui/qt_dialogs.h"
#include "ui/texts.h"

namespace qsomend {

int RunWindow(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("qsomend"));
  QApplication::setApplicationDisplayName(QString::fromLatin1(kApplicationTitle));
  QApplication::setApplicationVersion(QString::fromLatin1(kVersion));
  QApplication::setDesktopFileName(QStringLiteral("qsomend"));
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/qsomend/qsomend.svg")));

  QtDialogs dialogs;
  // Any error report from loading the settings shows before the window does.
  MainWindow window({dialogs, {}, RealFileSystem(), {}});
  window.show();
  return QApplication::exec();
}

}  // namespace qsomend
