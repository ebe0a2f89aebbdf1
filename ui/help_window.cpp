/*
 * Builds the modal help dialog from fixed strings: a title, a table of what each input can be
 * turned into, and a read-only text with bold paragraph headings. show_help_popup lays these out
 * from top to bottom, and create_table_cell puts each cell into the grid that the table must
 * already have as its layout. The bold marking runs last, because format_bold_term searches the
 * finished document for its terms. The headings stand both in help_text and in help_bold_terms,
 * and the two must agree letter for letter. The dialog frees itself when it is closed.
 */
#include "ui/help_window.h"

#include <QBoxLayout>
#include <QDialog>
#include <QFrame>
#include <QGridLayout>
#include <QIcon>
#include <QImageReader>
#include <QLabel>
#include <QPushButton>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include "core/trace.h"
#include "ui/layout_helpers.h"
#include "ui/parvello_app.h"
#include "ui/sizing.h"
#include "ui/theme.h"

namespace parvello {

namespace {

// Both the centring and the returned size use these, so the dialog opens at the same size on every
// screen and only its position adapts.
const int kWidth = 790;
const int kHeight = 650;

QFont helvetica(int size, bool bold = false) { return theme_font(QStringLiteral("Helvetica"), size, bold); }

// One cell of the link-type table: a bordered frame holding a centred label.
QFrame* create_table_cell(QWidget* parent, const QString& text, int row, int col, bool is_header = false,
                          int wraplength = 200) {
  auto* cell = new QFrame(parent);
  cell->setObjectName(QStringLiteral("helpCell"));
  // The object name keeps the border to this frame. A plain QFrame selector would also match the
  // label inside, since QLabel derives from QFrame, and would draw a second border.
  cell->setStyleSheet(QStringLiteral("QFrame#helpCell { border: 1px solid %1; }").arg(cosmo::border));
  if (is_header) set_style(cell, QStringLiteral("info.TFrame"));
  auto* layout = make_stack(cell, 1, 1, 1, 1);

  auto* label = new QLabel(text, cell);
  label->setAlignment(Qt::AlignCenter);
  label->setContentsMargins(8, 6, 8, 6);
  if (is_header) {
    label->setFont(helvetica(10, true));
    label->setStyleSheet(QStringLiteral("background-color: #e8f4fd;"));
  } else {
    // Only body cells wrap, so wraplength has no effect on a header cell.
    label->setFont(helvetica(9));
    label->setWordWrap(true);
    // The extra 16 makes up for the label's left and right margins of 8 each: a wraplength of 200
    // gives a label of at most 216, with 200 left for the text.
    label->setMaximumWidth(wraplength + 16);
  }
  layout->addWidget(label);

  // The cast holds only because the caller gives the table a QGridLayout before it makes the first
  // cell. A parent without a layout would give a null pointer here.
  auto* grid = static_cast<QGridLayout*>(parent->layout());
  grid->addWidget(cell, row, col);
  return cell;
}

// Marks every occurrence of `term` (letter case significant) with the bold
// header format.
void format_bold_term(QTextDocument* document, const QString& term, const QTextCharFormat& bold_header) {
  // Each search continues behind the previous match, so the loop moves forward and ends with a
  // null cursor when no match is left. Formatting does not change the text, so the positions stay
  // valid.
  QTextCursor found = document->find(term, 0, QTextDocument::FindCaseSensitively);
  while (!found.isNull()) {
    // Merging changes only the properties that the bold format sets and leaves the others of the
    // matched text as they are.
    found.mergeCharFormat(bold_header);
    found = document->find(term, found, QTextDocument::FindCaseSensitively);
  }
}

}  // namespace

QRect help_window_geometry(QSize screen) {
  return {centred_on_screen(screen, {kWidth, kHeight}), QSize(kWidth, kHeight)};
}

// Each paragraph begins with a heading that help_bold_terms repeats. A heading changed here alone
// would lose its bold type without any error.
QString help_text() {
  const QStringList paragraphs = {
      QStringLiteral(
          "Relative Hyperlinks: These hyperlinks will work if the file is brought to another location/PC so long as the "
          "PDF and linked files are in the same relative orientation. E.g., if your PDF with hyperlinks is in a folder "
          "called \"Memo\" and the exhibits are in the \"Exhibits\" subfolder thereof, so long as that basic "
          "orientation is retained, the linking should remain. As such, these hyperlinks are ideal if you are sending "
          "your files along to another individual."),
      QStringLiteral(
          "Page Citations: This script can create citations to page numbers (be it via the Page Citation or Bates "
          "stamp functions) in output PDF and Excel files.  The links will bring you to the correct page if opened via "
          "Chrome or most other browsers.  Acrobat, however, is incompatible with page linking so a specific page "
          "hyperlink opened via Acrobat will simply bring you to page 1 of the operative exhibit.  Note also that page "
          "citation mode only works with convention page numbers (e.g., page 1 or p. 55) and not alphaneumeric "
          "descriptors like TAVO_005."),
      QStringLiteral(
          "Filenames:  If you are linking to files in the same  folder as the \"parent\" document, you should process "
          "the filenames which will replace periods/spaces with underscores.  This ensures compatability with browser "
          "PDF viewers which can misinterpret hyperlinks otherwise.  If the exhibits are in a subfolder, however, "
          "there should be no need to process the filenames."),
      QStringLiteral(
          "Word:  The PDF output by this script will work out of the box.  However, if you add links to your Word "
          "document and wish to make further modifications and then save your Word document as a PDF, you should use "
          "Word's Save As feature and save as PDF.  Do not use Save as Adobe PDF or Print to PDF as they can strip "
          "away hyperlink functionality. "),
      QStringLiteral(
          "File Linking:  Linking is done by searching for specific terms in the document. For example, if you have a "
          "Word document with references like 'Ex. 1', 'Exhibit A', or Bates numbers like 'VORNA_011', the script "
          "will automatically convert these into clickable hyperlinks that point to the corresponding files in the "
          "same folder.  For exhibits, this can include longer file names, so, e.g., a cite to Ex. 55 would link to "
          "both Ex. 55.pdf and Ex. 55 Letter to the Court.pdf"),
      QStringLiteral(
          "Filing PDF:  Courts and e-filing systems want one PDF that links to nothing outside itself.  With \"Also "
          "save one filing PDF (brief + exhibits)\" switched on in Step 3, a run also saves the document's PDF "
          "followed by every exhibit it cites, in one file whose links lead to the exhibit pages inside it, with a "
          "bookmark for each exhibit.  You choose where it goes after the PDF."),
  };
  return paragraphs.join(QStringLiteral("\n\n"));
}

QStringList help_bold_terms() {
  // The colon belongs to each term: every occurrence is marked, and without it "Word:" would also
  // turn "Word" bold in the middle of sentences such as those about a Word document.
  return {QStringLiteral("Relative Hyperlinks:"), QStringLiteral("Page Citations:"), QStringLiteral("File Linking:"),
          QStringLiteral("Filenames:"), QStringLiteral("Word:"), QStringLiteral("Filing PDF:")};
}

// Makes a new dialog on each call and returns at once, since show() does not wait. The application
// modality is what keeps the user out of the other windows until the dialog is closed.
void ParvelloApp::show_help_popup() {
  auto* window = new QDialog(root.get());
  window->setObjectName(QStringLiteral("helpWindow"));
  // Closing then deletes the dialog with its children. Without this, each opening would leave one
  // more hidden dialog under the root window.
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->setWindowTitle(QStringLiteral("Help - Export Information"));
  // The reader is asked first because QIcon reports no error for an image it cannot decode. On
  // failure the dialog still opens, and only a trace line is written.
  if (icon_path) {
    QImageReader reader(*icon_path);
    if (reader.canRead()) {
      window->setWindowIcon(QIcon(*icon_path));
    } else {
      trace("Could not set help dialog icon: " + reader.errorString().toStdString());
    }
  }
  window->setWindowModality(Qt::ApplicationModal);
  window->setSizeGripEnabled(true);
  window->setGeometry(help_window_geometry(screen_size));

  auto* layout = make_stack(window, 20, 20, 20, 20);
  layout->addWidget(make_label(window, QStringLiteral("Export Information & Hyperlink Types"), helvetica(14, true)));
  layout->addSpacing(20);

  auto* table = new QFrame(window);
  table->setObjectName(QStringLiteral("helpTable"));
  table->setStyleSheet(QStringLiteral("QFrame#helpTable { border: 1px solid %1; }").arg(cosmo::border));
  auto* grid = new QGridLayout(table);
  grid->setContentsMargins(1, 1, 1, 1);
  grid->setSpacing(0);
  // The loops below expect three rows of four entries, so a new row or column means changing their
  // bounds as well.
  const QStringList rows[] = {
      {QStringLiteral("Input"), QStringLiteral("Word"), QStringLiteral("Excel"), QStringLiteral("PDF")},
      {QStringLiteral("Word"), QStringLiteral("Relative Links"), QStringLiteral("N/A"), QStringLiteral("Relative Links")},
      {QStringLiteral("Excel"), QStringLiteral("N/A"), QStringLiteral("Relative Links"), QStringLiteral("Relative Links")},
  };
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 4; ++col) {
      create_table_cell(table, rows[row][col], row, col, row == 0, col == 3 ? 300 : 200);
    }
    grid->setRowStretch(row, 1);
  }
  for (int col = 0; col < 4; ++col) grid->setColumnStretch(col, 1);
  layout->addWidget(table);
  layout->addSpacing(20);

  layout->addSpacing(10);
  auto* separator = new QFrame(window);
  separator->setFrameShape(QFrame::HLine);
  separator->setStyleSheet(QStringLiteral("color: %1;").arg(cosmo::border));
  layout->addWidget(separator);
  layout->addSpacing(20);

  auto* text = new QTextEdit(window);
  text->setObjectName(QStringLiteral("helpText"));
  text->setFont(helvetica(10));
  text->setStyleSheet(QStringLiteral("QTextEdit { background-color: #f8f9fa; color: #2c3e50; border: none; }"));
  text->setFrameShape(QFrame::NoFrame);
  text->setLineWrapMode(QTextEdit::WidgetWidth);
  text->setWordWrapMode(QTextOption::WordWrap);
  text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  text->document()->setDocumentMargin(15);
  // Eight lines plus 30 for the document margins of 15 above and below, so about eight lines stay
  // visible however far the dialog is shrunk.
  text->setMinimumHeight(QFontMetrics(text->font()).lineSpacing() * 8 + 30);
  // The text must be set before the bold terms are marked, because setPlainText replaces the whole
  // content together with its formats.
  text->setPlainText(help_text());
  QTextCharFormat bold_header;
  bold_header.setFont(helvetica(10, true));
  for (const QString& term : help_bold_terms()) format_bold_term(text->document(), term, bold_header);
  text->setReadOnly(true);
  layout->addWidget(text, 1);

  layout->addSpacing(15);
  // The button is a child of the dialog, so the captured pointer is valid for as long as the
  // button can be clicked.
  QPushButton* close =
      make_button(window, QStringLiteral("Close"), QStringLiteral("primary"), 15, [window] { window->close(); });
  // Buttons in a QDialog are auto-default, so Enter could otherwise press Close.
  close->setAutoDefault(false);
  layout->addWidget(close, 0, Qt::AlignHCenter);

  window->show();
}

}  // namespace parvello
