// The help window, the column chooser, the progress window, the banners and
// the theme's font stand-ins.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QFontInfo>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTextBlock>
#include <QTextEdit>

#include "tests/ui/app_fixture.h"
#include "ui/banner.h"
#include "ui/column_dialog.h"
#include "ui/help_window.h"
#include "ui/progress_dialog.h"
#include "ui/striped_progress_bar.h"
#include "ui/theme.h"

namespace parvello::testing {
namespace {

// Looks the window up by object name among the root's children, so it gives null when no help
// window exists.
QDialog* help_window(ParvelloApp& app) { return app.root->findChild<QDialog*>("helpWindow"); }

// The runs of text drawn in bold, in text order.
QStringList bold_runs(const QTextDocument* document) {
  QStringList runs;
  for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      // A fragment is a stretch of text in one character format, so each bold heading comes out as
      // a single entry.
      if (it.fragment().charFormat().fontWeight() >= QFont::Bold) runs << it.fragment().text();
    }
  }
  return runs;
}

TEST(HelpWindow, OpensCentredAndModalWithTheTableAndText) {
  AppUnderTest t(QSize(800, 600));
  t.app.show_help_popup();
  QDialog* window = help_window(t.app);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->windowTitle(), "Help - Export Information");
  // The window is 790 by 650 on an 800 by 600 screen. Centring gives x = (800 - 790) / 2 = 5,
  // while y would be (600 - 650) / 2 = -25 and is held at 0 so the title bar stays reachable.
  EXPECT_EQ(window->geometry(), QRect(5, 0, 790, 650));
  EXPECT_EQ(window->windowModality(), Qt::ApplicationModal);

  QStringList cells;
  for (QLabel* label : window->findChildren<QLabel*>()) {
    // Filtering on the parent's name keeps labels outside the table out of the list, which then
    // reads as three rows of four cells.
    if (label->parentWidget()->objectName() == "helpCell") cells << label->text();
  }
  EXPECT_EQ(cells, QStringList({"Input", "Word", "Excel", "PDF", "Word", "Relative Links", "N/A", "Relative Links",
                                "Excel", "N/A", "Relative Links", "Relative Links"}));

  auto* text = window->findChild<QTextEdit*>("helpText");
  ASSERT_NE(text, nullptr);
  EXPECT_TRUE(text->isReadOnly());
  EXPECT_EQ(text->toPlainText(), help_text());
  // Five blank lines split the text into six sections, one for each of the six bold headings
  // checked next.
  EXPECT_EQ(help_text().count("\n\n"), 5);
  EXPECT_EQ(bold_runs(text->document()), QStringList({"Relative Hyperlinks:", "Page Citations:", "Filenames:", "Word:",
                                                      "File Linking:", "Filing PDF:"}));
  EXPECT_TRUE(help_text().contains("\"Also save one filing PDF (brief + exhibits)\""));

  // Close destroys the window.
  QPointer<QDialog> guard(window);
  AppUnderTest::button(window, "Close")->click();
  // A deferred deletion waits for an event loop, and none runs here, so the event is delivered by
  // hand. The QPointer turns null only when the window is really destroyed.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(guard.isNull());
}

TEST(ColumnDialog, SelectTakesTheSelectedRow) {
  const QStringList rows{"Column A: Exhibit", "Column B: (Empty)", "Column C: Notes"};
  // Armed first because choose_column blocks until the dialog closes; the lambda runs inside that
  // call.
  when_modal([](QWidget* dialog) {
    EXPECT_EQ(dialog->windowTitle(), "Select Column");
    EXPECT_EQ(dialog->size(), QSize(400, 300));
    auto* list = dialog->findChild<QListWidget*>();
    EXPECT_EQ(list->currentRow(), 0);
    list->setCurrentRow(2);
    AppUnderTest::button(dialog, "Select")->click();
  });
  // The result is the zero-based row in the list, so 2 stands for Column C.
  EXPECT_EQ(choose_column(nullptr, rows, std::nullopt, {1920, 1080}), 2);

  // Pressing Select straight away takes row 0, which is preselected.
  when_modal([](QWidget* dialog) { AppUnderTest::button(dialog, "Select")->click(); });
  EXPECT_EQ(choose_column(nullptr, rows, std::nullopt, {1920, 1080}), 0);
}

TEST(ColumnDialog, SelectWithoutARowWaitsAndCancelChoosesNothing) {
  when_modal([](QWidget* dialog) {
    // clearSelection leaves the current row as it was, so this also shows that Select goes by the
    // selection and not by the current row.
    dialog->findChild<QListWidget*>()->clearSelection();
    AppUnderTest::button(dialog, "Select")->click();
    EXPECT_TRUE(dialog->isVisible());
    // Select has left the dialog open, so without this click choose_column would never return.
    AppUnderTest::button(dialog, "Cancel")->click();
  });
  EXPECT_EQ(choose_column(nullptr, {"Column A: Exhibit"}, std::nullopt, {1920, 1080}), std::nullopt);

  // Closing the window without a button counts as Cancel.
  when_modal([](QWidget* dialog) { dialog->close(); });
  EXPECT_EQ(choose_column(nullptr, {"Column A: Exhibit"}, std::nullopt, {1920, 1080}), std::nullopt);
}

TEST(ProgressWindow, ShowsProgressAndIgnoresTheCloseRequest) {
  AppUnderTest t;
  t.app.show();
  auto progress = t.app.create_progress_dialog("Processing Word Document");
  QDialog* window = progress->dialog;
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->windowTitle(), "Processing Word Document");
  EXPECT_EQ(window->size(), QSize(500, 150));
  EXPECT_EQ(window->windowModality(), Qt::ApplicationModal);
  EXPECT_TRUE(window->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_EQ(progress->status_label->text(), "Initializing...");
  EXPECT_EQ(progress->percent_label->text(), "0%");

  progress->update_progress(40, "Processing footnotes...");
  EXPECT_EQ(progress->progress_bar->value(), 40);
  EXPECT_EQ(progress->status_label->text(), "Processing footnotes...");
  EXPECT_EQ(progress->percent_label->text(), "40%");

  // The PDF export cannot say how far it is: a busy bar, no percentage.
  progress->show_busy("Exporting PDF…");
  // A QProgressBar whose minimum and maximum are both 0 shows a busy indicator; the next
  // update_progress must put the maximum back to 100 or its value would mean nothing.
  EXPECT_EQ(progress->progress_bar->maximum(), 0);
  EXPECT_TRUE(progress->progress_bar->running());
  EXPECT_EQ(progress->status_label->text(), "Exporting PDF…");
  EXPECT_EQ(progress->percent_label->text(), "");
  progress->update_progress(100, "Save complete!");
  EXPECT_EQ(progress->progress_bar->maximum(), 100);
  EXPECT_FALSE(progress->progress_bar->running());
  EXPECT_EQ(progress->percent_label->text(), "100%");

  // A user's close request must not take the window away during a run; hiding it and ending it go
  // through the progress object.
  window->close();
  EXPECT_TRUE(window->isVisible());
  progress->hide_temporarily();
  EXPECT_FALSE(window->isVisible());
  progress->show_again();
  EXPECT_TRUE(window->isVisible());

  // From here on the checks go through progress, because window is a plain copy of the pointer
  // that close has just reset.
  progress->close();
  EXPECT_EQ(progress->dialog, nullptr);
  // Every operation is safe once the window is gone.
  progress->update_progress(100, "Save complete!");
  progress->show_again();
  t.app.root->close();
}

TEST(Banners, BlockLettersAreSixAlignedRows) {
  for (const char* text : {"PARVELLO", "JOB COMPLETE!"}) {
    const std::vector<std::string> rows = block_letters(text);
    ASSERT_EQ(rows.size(), 6u);
    // Widths are counted in code points. Byte counts would differ between aligned rows that mix
    // spaces with multi-byte characters.
    const qsizetype width = QString::fromStdString(rows[0]).toUcs4().size();
    // Keeps six empty rows, which are all equally wide, from passing.
    EXPECT_GT(width, 0);
    for (const std::string& row : rows) EXPECT_EQ(QString::fromStdString(row).toUcs4().size(), width) << text;
  }
}

TEST(Theme, FontsFallBackToTheirKind) {
  // QFontInfo describes the font the system actually matched, whereas QFont would only repeat what
  // was asked for. That makes the check hold on machines without Consolas or Helvetica.
  EXPECT_TRUE(QFontInfo(theme_font("Consolas", 9)).fixedPitch());
  EXPECT_FALSE(QFontInfo(theme_font("Helvetica", 9)).fixedPitch());
  EXPECT_TRUE(QFontInfo(theme_font("Helvetica", 10, true)).bold());
  // The colour follows the first word of the style name; the three cases carry different endings.
  EXPECT_EQ(style_color("info-round-toggle"), QColor(cosmo::info));
  EXPECT_EQ(style_color("warning-outline"), QColor(cosmo::warning));
  EXPECT_EQ(style_color("success-striped"), QColor(cosmo::success));
}

}  // namespace
}  // namespace parvello::testing
