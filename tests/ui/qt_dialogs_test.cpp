// SPDX-License-Identifier: GPL-3.0-or-later
// The Qt dialogs opened for real on the offscreen platform, answered by a timer.
#include "ui/qt_dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <QTimer>
#include <functional>

#include "window/texts.h"

using namespace qsomend;

namespace {

// Runs answer on the modal dialog of type T once it shows and is the active window: only then
// does the widget a user would type into have the keyboard focus.
template <typename T>
void WhenShown(std::function<void(T*)> answer) {
  // The timer outlives this function, which returns before any dialog exists. The caller arms it
  // first and then makes the blocking call; the dialog's own event loop fires the timer, so an
  // answer armed after that call would come too late.
  auto* timer = new QTimer(qApp);
  QObject::connect(timer, &QTimer::timeout, [timer, answer] {
    // The active modal widget may be null or of another type. The cast gives null in both cases,
    // so that tick does nothing and the next one, 10 ms later, looks again.
    auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
    if (dialog != nullptr && dialog->isActiveWindow()) {
      // Stopped before answering, because an answer may run the event loop itself and another tick
      // would then answer the same dialog twice. Deletion is deferred because the timer is still
      // emitting the signal that runs this lambda.
      timer->stop();
      timer->deleteLater();
      answer(dialog);
    }
  });
  timer->start(10);
}

// Types name over the text of the focused line edit, as a user answers a file dialog.
// QFileDialog::selectFile() would not do: it leaves the name field alone while that has the
// focus.
void TypeOverFocusedName(const QString& name) {
  // With no line edit in focus nothing is typed and the dialog keeps the name it proposed, which
  // the callers' comparison with the typed path then shows.
  if (auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget())) {
    edit->selectAll();
    QTest::keyClicks(edit, name);
  }
}

}  // namespace

// Each test arms WhenShown, then makes a QtDialogs call that blocks until the lambda closes the
// dialog. The lambda only copies what it sees into locals captured by reference; the comparisons
// follow once the call has returned.
class TestQtDialogs : public QObject {
  Q_OBJECT

 private slots:
  void messageBoxShowsCaptionIconTextAndDetails() {
    QString title, text, details;
    // The icon and the format start at values other than the expected ones, so defaults left
    // untouched cannot pass the comparisons.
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
        {"Komunikat", MessageIcon::Information, "End of Conversion!", "Records written: 3", {}});
    QCOMPARE(title, QStringLiteral("Komunikat"));
    QCOMPARE(text, QStringLiteral("End of Conversion!"));
    QCOMPARE(details, QStringLiteral("Records written: 3"));
    QCOMPARE(icon, QMessageBox::Information);
    // Plain text keeps Qt from guessing at rich text, so markup characters in a message appear as
    // they are.
    QCOMPARE(format, Qt::PlainText);
  }

  // The closing box's details show a path of 60 characters on one line and every count
  // without scrolling.
  void detailsFitAPathOf60CharactersAndTheCounts() {
    RunResult result;
    result.outputPath = "/home/operator/logs/dx4win/2004/contest-cq-ww-ssb-04_new.adi";
    // Guards the fixture: an edit to the path that changes its length would quietly change what
    // the layout checks below prove.
    QCOMPARE(result.outputPath.size(), 60u);
    result.counts.records = 1'177'665;
    result.counts.frequency = 1'000'000;
    result.counts.unusableLengths = 7;
    result.counts.unusablePlaces = {"line 1234567: comment length '5:S'", "line 2: mode length 'x'",
                                    "line 3: notes length '-2'", "line 4: band length ''",
                                    "line 5: comment length '-5'"};
    const std::string details = ConversionDetails(result);
    // The scroll maxima start at -1 because 0 is the passing value, so only a real measurement can
    // satisfy the checks.
    int lines = 0, unwrapped = 0, verticalScroll = -1, horizontalScroll = -1;
    bool inside = false;
    WhenShown<QMessageBox>([&](QMessageBox* box) {
      for (QAbstractButton* button : box->buttons()) {
        // The details pane stays hidden until this button is clicked. Matching the prefix leaves
        // out whatever follows the words in the caption.
        if (button->text().startsWith(QStringLiteral("Show Details"))) button->click();
      }
      // Lets pending layout and resize events run, so the measurements below see the expanded box.
      QCoreApplication::processEvents();
      auto* edit = box->findChild<QTextEdit*>();
      QTextDocument* document = edit->document();
      // A block is one line of the details text, while its layout's lineCount() is the number of
      // rows it takes on screen. A count of 1 therefore means the line did not wrap.
      for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        ++lines;
        if (block.layout()->lineCount() == 1) ++unwrapped;
      }
      // A scroll bar's maximum is 0 when the whole content fits the viewport.
      verticalScroll = edit->verticalScrollBar()->maximum();
      horizontalScroll = edit->horizontalScrollBar()->maximum();
      // Scroll ranges alone would not reveal a pane cut off by the box, so its rectangle is mapped
      // to box coordinates and must lie wholly within.
      inside = edit->isVisible() &&
               box->rect().contains(QRect(edit->mapTo(box, QPoint(0, 0)), edit->size()));
      box->accept();
    });
    QtDialogs().ShowMessage(
        {"Komunikat", MessageIcon::Information, "End of Conversion!", details, {}});
    QCOMPARE(lines, 11);
    // All but the list of fields left as they stood, which may wrap.
    QVERIFY2(unwrapped >= 10, qPrintable(QString::number(unwrapped)));
    QCOMPARE(verticalScroll, 0);
    QCOMPARE(horizontalScroll, 0);
    QVERIFY(inside);
  }

  // The action button sits beside OK, which stays the default: Enter and Escape still close the
  // box without it.
  void messageActionButtonTellsWhetherItWasPressed_data() {
    QTest::addColumn<bool>("pressAction");
    QTest::newRow("action") << true;
    QTest::newRow("OK") << false;
  }
  void messageActionButtonTellsWhetherItWasPressed() {
    QFETCH(bool, pressAction);
    QStringList captions;
    QString defaultCaption;
    WhenShown<QMessageBox>([&](QMessageBox* box) {
      // Captions and the default button are gathered before the click below, which closes the box.
      for (QAbstractButton* button : box->buttons()) captions << button->text();
      defaultCaption = box->defaultButton()->text();
      for (QAbstractButton* button : box->buttons()) {
        // Clicks the button whose match with the action caption equals pressAction: for true the
        // action button, for false the first button with another caption, here OK. The return
        // leaves the loop once the box has been answered.
        if ((button->text() == QStringLiteral("Review changes...")) == pressAction) {
          button->click();
          return;
        }
      }
    });
    const bool answer =
        QtDialogs().ShowMessage({"Komunikat", MessageIcon::Information, "End of Conversion!",
                                 "Records written: 3", "Review changes..."});
    QCOMPARE(answer, pressAction);
    QVERIFY(captions.contains(QStringLiteral("Review changes...")));
    QVERIFY(captions.contains(QStringLiteral("OK")));
    QCOMPARE(defaultCaption, QStringLiteral("OK"));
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
    // No row expects NoIcon, so it cannot pass for a mapped icon.
    QMessageBox::Icon shown = QMessageBox::NoIcon;
    WhenShown<QMessageBox>([&](QMessageBox* box) {
      shown = box->icon();
      box->accept();
    });
    QtDialogs().ShowMessage({"x", icon, "y", {}, {}});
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
    const InputRequest request{"Add Operator", "Enter Call", "", 255};
    QCOMPARE(QString::fromStdString(QtDialogs().InputBox(request)), QStringLiteral("qx1ab"));
    QCOMPARE(maxLength, 255);

    // Each WhenShown answers one dialog, so the second call needs its own. Typing before rejecting
    // proves that Cancel drops the typed text.
    WhenShown<QInputDialog>([](QInputDialog* dialog) {
      QTest::keyClicks(dialog->findChild<QLineEdit*>(), QStringLiteral("typed"));
      dialog->reject();
    });
    QCOMPARE(QString::fromStdString(QtDialogs().InputBox(request)), QString());
  }

  void openFileStartsOnTheFirstFilterWithTheLastFile() {
    // Supplies only a folder that exists and is removed at the end of the test; neither file is
    // created in it.
    QTemporaryDir dir;
    const QString last = dir.filePath(QStringLiteral("old.adi"));
    const QString typed = dir.filePath(QStringLiteral("new-name.adi"));
    QString filter, shownFile;
    QStringList filters;
    WhenShown<QFileDialog>([&](QFileDialog* dialog) {
      // The initial state is read before typing, which would change the selected file.
      filter = dialog->selectedNameFilter();
      filters = dialog->nameFilters();
      const QStringList selected = dialog->selectedFiles();
      shownFile = selected.isEmpty() ? QString() : selected.front();
      // Only the bare file name is typed, yet the full path is expected back, so the dialog must
      // have opened in the folder of the last file.
      TypeOverFocusedName(QFileInfo(typed).fileName());
      static_cast<QDialog*>(dialog)->accept();  // QFileDialog's own accept is protected
    });
    const OpenFileRequest request{
        {{"ADIF files (*.ADI)", "*.ADI"}, {"All files", "*"}}, 0, last.toStdString()};
    // A file that does not exist is accepted.
    QCOMPARE(QtDialogs().OpenFile(request), std::optional<std::string>(typed.toStdString()));
    QCOMPARE(filter, QStringLiteral("ADIF files (*.ADI)"));
    // A label that already shows its pattern is kept as it is, while "All files" gains its pattern
    // and becomes "All files (*)".
    QCOMPARE(filters, (QStringList{"ADIF files (*.ADI)", "All files (*)"}));
    QCOMPARE(shownFile, last);

    WhenShown<QFileDialog>([](QFileDialog* dialog) { static_cast<QDialog*>(dialog)->reject(); });
    QCOMPARE(QtDialogs().OpenFile(request), std::nullopt);
  }

  void saveFileProposesANameAndGivesThePickedOne() {
    QTemporaryDir dir;
    const QString proposed = dir.filePath(QStringLiteral("log_new_changes.csv"));
    const QString typed = dir.filePath(QStringLiteral("mine.csv"));
    QString shownFile, filter;
    // Starts as the opposite mode, so AcceptSave can only have come from the dialog.
    QFileDialog::AcceptMode mode = QFileDialog::AcceptOpen;
    WhenShown<QFileDialog>([&](QFileDialog* dialog) {
      mode = dialog->acceptMode();
      filter = dialog->selectedNameFilter();
      const QStringList selected = dialog->selectedFiles();
      shownFile = selected.isEmpty() ? QString() : selected.front();
      TypeOverFocusedName(QFileInfo(typed).fileName());
      static_cast<QDialog*>(dialog)->accept();
    });
    const SaveFileRequest request{"Save as CSV",
                                  {{"CSV files (*.csv)", "*.csv"}, {"All files", "*"}},
                                  proposed.toStdString(),
                                  "csv"};
    // The typed name replaces the proposed one, and the folder again comes from the proposed path.
    QCOMPARE(QtDialogs().SaveFile(request), std::optional<std::string>(typed.toStdString()));
    QCOMPARE(mode, QFileDialog::AcceptSave);
    QCOMPARE(filter, QStringLiteral("CSV files (*.csv)"));
    QCOMPARE(shownFile, proposed);

    WhenShown<QFileDialog>([](QFileDialog* dialog) { static_cast<QDialog*>(dialog)->reject(); });
    QCOMPARE(QtDialogs().SaveFile(request), std::nullopt);
  }
};

// Generates a main() that creates the QApplication which WhenShown relies on through qApp, then
// runs the private slots as tests. The moc include below is needed because the Q_OBJECT class is
// defined in a source file.
QTEST_MAIN(TestQtDialogs)
#include "qt_dialogs_test.moc"
