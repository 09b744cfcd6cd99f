// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/window_main.h"

#include <QApplication>
#include <QIcon>

#include "ui/qt_dialogs.h"
#include "ui/texts.h"
#include "ui/tform1.h"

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
  TForm1 form1({dialogs, {}, RealFileSystem(), {}});
  form1.show();
  return QApplication::exec();
}

}  // namespace qsomend
