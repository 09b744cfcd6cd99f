// SPDX-License-Identifier: GPL-3.0-or-later
// qsomend-review-bench: times the review window on a large log as a user meets it (Qt's offscreen
// platform, every step painted): the run that gathers the change rows, opening the review, sorts,
// a text filter, a row selected, Ctrl+A Ctrl+C, a copy of 100,000 rows and Save as CSV; then a
// log whose one record holds a call of 20 MB. Figures go to bench/RESULTS.md.
//
// Usage: qsomend-review-bench LOG FOLDER   (the output and the CSV go to FOLDER)
#include <sys/resource.h>

#include <QApplication>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QTableView>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "engine/run.h"
#include "tests/window/fakes.h"
#include "ui/review_window.h"

namespace {

using qsomend::ReviewBehaviour;

// Times the steps of a review session and prints each with the memory peak so far. main has
// Convert run the conversion and gather its change rows, then hands the resulting ReviewRun to
// Review, which drives a real ReviewWindow through its table, filter and behaviour object. The
// steps run in order on one window, so each starts from the sorting, filter and selection left by
// the one before. The peak belongs to the whole process and never falls, so a step's figure
// includes the steps before it, and the second log's figures include the first.
double PeakMegabytes() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void Time(const char* what, const std::function<void()>& step) {
  const auto start = std::chrono::steady_clock::now();
  step();
  // The clock is read before anything is printed, so the output does not count towards the step.
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  std::printf("%-44s %8.2f s   peak %6.0f MB\n", what, took.count(), PeakMegabytes());
  // Flushed at once, so finished figures can be read while a long step runs, even through a pipe.
  std::fflush(stdout);
}

qsomend::ReviewRun Convert(const std::string& source, const std::string& output) {
  qsomend::OperatorSettings settings;
  settings.Operators = {"QX7OP", "QX9OP"};
  settings.DefaultOperator = "QX7OP";
  auto rows = std::make_shared<qsomend::ChangeRows>();
  qsomend::RunRequest request{source, output};
  // The request holds a plain pointer, so rows has to live until RunConversion returns; only then
  // is it moved into the result.
  request.changes = rows.get();
  qsomend::Conversion conversion;
  qsomend::NoProgress progress;
  const qsomend::RunResult result = qsomend::RunConversion(conversion, request, settings, progress);
  // A refusal is printed but does not end the program; the caller still gets a ReviewRun with the
  // rows gathered so far.
  if (!result.refusal.empty()) std::fprintf(stderr, "refused: %s\n", result.refusal.c_str());
  // The output is identified after the run, once the conversion has finished with it.
  return {std::move(rows), source, output, qsomend::RealFileSystem().IdentifyOutput(output)};
}

// Every step of a user's look at one review.
void Review(qsomend::ReviewRun run, const std::string& csv, bool everyStep) {
  // Declared before the window, which uses it by reference, so that it is destroyed after the
  // window on either way out.
  qsomend::testing::FakeDialogs dialogs;
  dialogs.saveAnswer = csv;
  std::unique_ptr<qsomend::ReviewWindow> review;
  // Null until the first timed step finds the table, so paint and select may be called only after
  // that.
  QTableView* table = nullptr;
  const auto paint = [&] {
    // repaint draws at once, where update would only queue the drawing, so its cost falls inside
    // the timed step.
    table->viewport()->repaint();
    QCoreApplication::processEvents();
  };
  Time("open the review", [&] {
    review = std::make_unique<qsomend::ReviewWindow>(dialogs, qsomend::RealFileSystem(), run);
    review->resize(1000, 600);
    review->show();
    table = review->findChild<QTableView*>(QStringLiteral("changeTable"));
    paint();
  });
  const auto select = [&](int row) {
    table->setCurrentIndex(table->model()->index(row, 0));
    paint();
  };
  Time("select the first row", [&] { select(0); });
  // The log with the huge call stops here, after opening and one selection; the steps below need
  // many rows.
  if (!everyStep) return;
  Time("select a row in the middle", [&] { select(table->model()->rowCount() / 2); });
  for (const auto& [what, column, order] :
       {std::tuple{"sort by Value", ReviewBehaviour::kValue, Qt::AscendingOrder},
        std::tuple{"sort by Value, the other way", ReviewBehaviour::kValue, Qt::DescendingOrder},
        std::tuple{"sort by CALL", ReviewBehaviour::kCall, Qt::AscendingOrder},
        std::tuple{"sort by Change", ReviewBehaviour::kChange, Qt::AscendingOrder},
        std::tuple{"sort by Line, last first", ReviewBehaviour::kLine, Qt::DescendingOrder}}) {
    // The copies are spelled out because C++17 does not let a lambda capture structured bindings
    // by name alone.
    Time(what, [&, column = column, order = order] {
      table->sortByColumn(column, order);
      paint();
    });
  }
  // Row 1000 is counted in the table's present order, not in the order of the log.
  Time("select a row after the sort", [&] { select(1000); });
  auto* filter = review->findChild<QLineEdit*>(QStringLiteral("textFilter"));
  Time("filter by the text qx7op", [&] {
    filter->setText(QStringLiteral("qx7op"));
    paint();
  });
  Time("clear the filter", [&] {
    filter->clear();
    paint();
  });
  Time("Ctrl+A, Ctrl+C (offers Save as CSV)", [&] {
    table->selectAll();
    review->Behaviour().Copy();
  });
  Time("copy 100,000 rows", [&] {
    // The range names column 0 only; the Rows flag widens it to whole rows, and ClearAndSelect
    // drops the selection of everything made in the step before. The log has to give at least
    // 100,000 change rows for the label to hold.
    table->selectionModel()->select(
        QItemSelection(table->model()->index(0, 0), table->model()->index(99'999, 0)),
        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    review->Behaviour().Copy();
  });
  Time("save every row as CSV", [&] { review->Behaviour().SaveAsCsv(); });
  // Destroying the window is timed too; table and filter point to nothing valid afterwards.
  Time("close the review", [&] { review.reset(); });
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s LOG FOLDER\n", argv[0]);
    return 2;
  }
  // Set before QApplication is constructed, because that is when Qt picks its platform plugin.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  const std::string folder = argv[2];
  qsomend::ReviewRun run;
  Time("convert, gathering the change rows",
       [&] { run = Convert(argv[1], folder + "/log_new.adi"); });
  // Read before the next statement moves run away.
  std::printf("%zu change rows\n", run.rows->Rows().size());
  Review(std::move(run), folder + "/changes.csv", true);

  // One record whose call is 20 MB long.
  const std::string huge = folder + "/huge-call.adi";
  // The unnamed stream is closed at the end of this statement, so the file is complete before
  // Convert opens it. The declared 20971520 is 20 << 20, the number of Q characters written; the
  // two have to change together.
  std::ofstream(huge, std::ios::binary)
      << "<eoh>\r\n<call:20971520>" << std::string(20 << 20, 'Q')
      << " <mode:3>PSK <comment:9>14 070kHz <band:3>20M <eor>\r\n";
  std::printf("a record with a call of 20 MB\n");
  Review(Convert(huge, folder + "/huge-call_new.adi"), folder + "/huge.csv", false);
  return 0;
}
