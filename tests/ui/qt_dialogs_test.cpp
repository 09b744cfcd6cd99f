// SPDX-License-Identifier: GPL-3.0-or-later
// The Qt dialogs opened for real on the offscreen platform, answered by a timer.
#include "ui/qt_dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

using namespace qsomend;

namespace {

// Runs answer on the modal dialog of type T as soon as it shows.
template <typename T>
void WhenShown(std::function<void(T*)> answer) {
  auto* timer = new QTimer(qApp);
  QObject::connect(timer, &QTimer::timeout, [timer, answer] {
    if (auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget())) {
      timer->stop();
      timer->deleteLater();
      answer(dialog);
    }
  });
  timer->start(10);
}

}  // namespace

class TestQtDialogs : public QObject {
  Q_OBJECT

 private slots:
  void messageBoxShowsCaptionIconTextAndDetails() {
    QString title, text, details;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    Qt::TextFormat format = Qt::AutoText;
    WhenShown<QMessageBox>([&](QMessageBox* box) {
      title = box->windowTitle();
      text = box->text();
      details = box->detailedText();
      icon = box->icon();
      format = box->textFormat();
      box->accept();
    });
    QtDialogs().ShowMessage(
        nullptr, {QStringLiteral("Komunikat"), MessageIcon::Information,
                  QStringLiteral("End of Conversion!"), QStringLiteral("Records written: 3")});
    QCOMPARE(title, QStringLiteral("Komunikat"));
    QCOMPARE(text, QStringLiteral("End of Conversion!"));
    QCOMPARE(details, QStringLiteral("Records written: 3"));
    QCOMPARE(icon, QMessageBox::Information);
    QCOMPARE(format, Qt::PlainText);
  }

  void messageIconsMapToQt_data() {
    QTest::addColumn<MessageIcon>("icon");
    QTest::addColumn<QMessageBox::Icon>("qt");
    QTest::newRow("information") << MessageIcon::Information << QMessageBox::Information;
    QTest::newRow("exclamation") << MessageIcon::Exclamation << QMessageBox::Warning;
    QTest::newRow("error") << MessageIcon::Error << QMessageBox::Critical;
  }
  void messageIconsMapToQt() {
    QFETCH(MessageIcon, icon);
    QFETCH(QMessageBox::Icon, qt);
    QMessageBox::Icon shown = QMessageBox::NoIcon;
    WhenShown<QMessageBox>([&](QMessageBox* box) {
      shown = box->icon();
      box->accept();
    });
    QtDialogs().ShowMessage(nullptr, {QStringLiteral("x"), icon, QStringLiteral("y"), {}});
    QCOMPARE(shown, qt);
  }

  void inputBoxLimitsTheLengthAndGivesTheInitialTextOnCancel() {
    int maxLength = 0;
    WhenShown<QInputDialog>([&](QInputDialog* dialog) {
      auto* edit = dialog->findChild<QLineEdit*>();
      maxLength = edit->maxLength();
      QTest::keyClicks(edit, QStringLiteral("qx1ab"));
      dialog->accept();
    });
    const InputRequest request{QStringLiteral("Add Operator"), QStringLiteral("Enter Call"),
                               QString(), 255};
    QCOMPARE(QtDialogs().InputBox(nullptr, request), QStringLiteral("qx1ab"));
    QCOMPARE(maxLength, 255);

    WhenShown<QInputDialog>([](QInputDialog* dialog) {
      QTest::keyClicks(dialog->findChild<QLineEdit*>(), QStringLiteral("typed"));
      dialog->reject();
    });
    QCOMPARE(QtDialogs().InputBox(nullptr, request), QString());
  }

  void openFileStartsOnTheFirstFilterWithTheLastFile() {
    QTemporaryDir dir;
    const QString last = dir.filePath(QStringLiteral("old.adi"));
    const QString typed = dir.filePath(QStringLiteral("new-name.adi"));
    QString filter, shownFile;
    WhenShown<QFileDialog>([&](QFileDialog* dialog) {
      filter = dialog->selectedNameFilter();
      const QStringList selected = dialog->selectedFiles();
      shownFile = selected.isEmpty() ? QString() : selected.front();
      dialog->selectFile(typed);
      static_cast<QDialog*>(dialog)->accept();  // QFileDialog's own accept is protected
    });
    const OpenFileRequest request{
        {QStringLiteral("ADIF files (*.ADI)"), QStringLiteral("All files (*)")}, 0, last};
    // A file that does not exist is accepted.
    QCOMPARE(QtDialogs().OpenFile(nullptr, request), std::optional<QString>(typed));
    QCOMPARE(filter, QStringLiteral("ADIF files (*.ADI)"));
    QCOMPARE(shownFile, last);

    WhenShown<QFileDialog>([](QFileDialog* dialog) { static_cast<QDialog*>(dialog)->reject(); });
    QCOMPARE(QtDialogs().OpenFile(nullptr, request), std::nullopt);
  }
};

QTEST_MAIN(TestQtDialogs)
#include "qt_dialogs_test.moc"
