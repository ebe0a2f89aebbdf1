// The window behaves like a desktop program: documents and folders dropped
// on it are chosen, what it was set to is there again at the next start, its
// title names the document, and a document another program holds open is
// said to be so.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QDropEvent>
#include <QGroupBox>
#include <QMimeData>
#include <QUrl>

#include "tests/support/temp_folder.h"
#include "tests/ui/app_fixture.h"
#include "tests/word/docx_brief.h"
#include "ui/toggle_switch.h"

namespace parvello::testing {
namespace {

const nlohmann::json kBrief = {{"paragraphs", nlohmann::json::array({"See Ex. 5."})}};

// Drags local paths onto the main window and drops them at `position`
// (window coordinates), as a file manager does; whether the window took them.
bool drop(AppUnderTest& t, const QStringList& paths, QPoint position) {
  QMimeData data;
  QList<QUrl> urls;
  for (const QString& path : paths) urls << QUrl::fromLocalFile(path);
  data.setUrls(urls);
  QDragEnterEvent enter(position, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(t.app.root.get(), &enter);
  if (!enter.isAccepted()) return false;
  QDropEvent event(QPointF(position), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(t.app.root.get(), &event);
  return event.isAccepted();
}

QPoint centre_of_step2(AppUnderTest& t) {
  return t.app.step2_frame->mapTo(t.app.root.get(), t.app.step2_frame->rect().center());
}

TEST(Drops, ADocumentAnywhereAndAFolderOnStep2AreChosen) {
  TempFolder folder{{"Ex. 5.pdf"}};
  folder.mkdir("Exhibits");
  folder.touch("Exhibits/Ex. 6.pdf");
  folder.touch("notes.txt");
  const std::string brief = make_docx(folder.file("Brief.docx"), kBrief);
  AppUnderTest t;
  t.app.show();

  ASSERT_TRUE(drop(t, {QString::fromStdString(brief)}, QPoint(5, 5)));
  ASSERT_TRUE(t.app.word_choice.document) << t.last_message();
  EXPECT_EQ(t.app.word_choice.document->chosen_path(), brief);
  EXPECT_EQ(t.app.root->windowTitle().toStdString(), "Brief.docx — Parvello");
  EXPECT_EQ(t.app.word_choice.folder, folder.str());

  // A folder counts only where the exhibit folder is chosen.
  EXPECT_FALSE(drop(t, {QString::fromStdString(folder.file("Exhibits"))}, QPoint(1, 1)));
  EXPECT_EQ(t.app.word_choice.folder, folder.str());
  ASSERT_TRUE(drop(t, {QString::fromStdString(folder.file("Exhibits"))}, centre_of_step2(t)));
  EXPECT_EQ(t.app.word_choice.folder, folder.file("Exhibits"));
  EXPECT_EQ(t.app.folder_path.get().toStdString(), folder.file("Exhibits"));

  // Anything else is refused with the reason, and the choice stands.
  EXPECT_FALSE(drop(t, {QString::fromStdString(folder.file("notes.txt"))}, QPoint(5, 5)));
  EXPECT_EQ(t.last_message(), "Error: Not a Word document or Excel workbook: notes.txt");
  EXPECT_EQ(t.app.word_choice.document->chosen_path(), brief);
  t.app.root->close();
}

TEST(Settings, TheOptionsAndTheLastFolderAreThereAtTheNextStart) {
  TempFolder folder{{"Ex. 5.pdf"}};
  const std::string brief = make_docx(folder.file("Brief.docx"), kBrief);
  {
    AppUnderTest first;
    first.prompts.open_file_answers.push_back(brief);
    first.app.browse_document();
    first.app.bates_prefix_var.set(QStringLiteral("VORNA_"));
    first.app.filing_pdf_var.set(true);
    first.app.slip_sheets_var.set(true);
    first.app.exhibit_order_var.set(QStringLiteral("cited"));
    first.app.court_box->setCurrentIndex(first.app.court_box->findData(QStringLiteral("ca9-er")));
    first.app.pdfa_switch->click();
    first.app.exemplary_citation_var.set(QStringLiteral("Ex. 5 at p. 3"));
    first.app.root->close();
  }
  AppUnderTest second(kLargeScreen, Remembered::kept);
  EXPECT_EQ(second.app.bates_prefix_var.get().toStdString(), "VORNA_");
  EXPECT_TRUE(second.app.filing_pdf_var.get());
  EXPECT_TRUE(second.app.slip_sheets_var.get());
  EXPECT_EQ(second.app.exhibit_order_var.get().toStdString(), "cited");
  EXPECT_EQ(second.app.court_box->currentData().toString().toStdString(), "ca9-er");
  EXPECT_TRUE(second.app.pdfa_var.get());
  EXPECT_FALSE(second.app.ocr_var.get());
  EXPECT_EQ(second.app.exemplary_citation_var.get().toStdString(), "Ex. 5 at p. 3");
  // The Open dialog starts where the last document was.
  second.prompts.open_file_answers.push_back(std::nullopt);
  second.app.browse_document();
  ASSERT_FALSE(second.prompts.questions.empty());
  EXPECT_EQ(second.prompts.questions.back().initial_dir, folder.str());

  // A fresh start remembers nothing.
  AppUnderTest fresh;
  EXPECT_FALSE(fresh.app.filing_pdf_var.get());
  EXPECT_EQ(fresh.app.bates_prefix_var.get().toStdString(), "");
}

TEST(OpenElsewhere, ALockFileBesideTheDocumentIsSaid) {
  struct Case {
    const char* lock;  // "" for none
    bool warned;
  };
  for (const Case& c : {Case{"", false}, Case{"~$Brief Final.docx", true}, Case{"~$ief Final.docx", true},
                        Case{".~lock.Brief Final.docx#", true}}) {
    TempFolder folder;
    const std::string brief = make_docx(folder.file("Brief Final.docx"), kBrief);
    if (*c.lock) folder.touch(c.lock);
    AppUnderTest t;
    t.prompts.open_file_answers.push_back(brief);
    t.app.browse_document();
    ASSERT_TRUE(t.app.word_choice.document) << c.lock;
    const bool warned = t.last_message().rfind("Document Open Elsewhere: Brief Final.docx is open in another program", 0) == 0;
    EXPECT_EQ(warned, c.warned) << c.lock << ": " << t.last_message();
  }
}

}  // namespace
}  // namespace parvello::testing
