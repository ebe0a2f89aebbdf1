/*
 * Supplies the text for a mode and its sub-mode. info_text picks one of the builder functions, and
 * each builder passes its entries through lines(), which indents them and joins them into one
 * string. Nothing is kept between calls. The main window also measures the texts of both modes
 * with all three sub-modes to size its Information panel, so a longer text here makes that panel
 * ask for more height.
 */
#include "ui/info_texts.h"

#include <QStringList>

namespace parvello {

namespace {

// The first line is the heading; every later non-empty line is indented by
// four blanks.
QString lines(const QStringList& text) {
  QStringList out;
  for (int i = 0; i < text.size(); ++i) {
    // Empty entries get no blanks, so they stay truly empty lines: {"Head", "", "a"} becomes
    // "Head", an empty line and "    a".
    out << ((i == 0 || text[i].isEmpty()) ? text[i] : QStringLiteral("    ") + text[i]);
  }
  // No newline follows the last entry, so a measured text does not include a blank line at its
  // end.
  return out.join(QLatin1Char('\n'));
}

// The bullets lie outside ASCII, so this source has to be stored and compiled as UTF-8. Each
// QString() entry becomes a blank line.
QString word_exhibit() {
  return lines({
      QStringLiteral("Word/Exhibit Mode: Converts exhibit references to clickable hyperlinks in Word documents."),
      QString(),
      QStringLiteral("Features:"),
      QStringLiteral("• Finds references like 'Ex. 1', 'Exhibit A' in your Word document"),
      QStringLiteral("• Links to files named 'Ex. 1.pdf', 'Exhibit A.docx', etc."),
      QStringLiteral("• Exports Word doc + PDF with relative links that work on any computer"),
      QStringLiteral("• Original Word document remains unchanged"),
      QStringLiteral("• Page links: 'at p. 7', 'pp. 7-9', 'page 7' are read; an example citation (optional) teaches "
                     "another form"),
      QStringLiteral("• Optional filing PDF: the brief and every cited exhibit in one file"),
      QString(),
      QStringLiteral("Links are made relative to where you save the files."),
  });
}

// The example in the text counts from the number in the file name: 012 - 011 + 1 gives page 2, and
// five pages cover 011 to 015.
QString word_bates() {
  return lines({
      QStringLiteral("Word/Bates Mode: Links Bates numbers to specific pages in PDF files."),
      QString(),
      QStringLiteral("Features:"),
      QStringLiteral("• Enter Bates prefixes (muse use underscores like 'VORNA_') to match cites"),
      QStringLiteral("• Documents must be consecutively paginated across range"),
      QStringLiteral("• Exports to Word and PDF with page-specific links (Chrome opens to exact page, Acrobat to first "
                     "page of the relevant PDF)"),
      QStringLiteral("• If VORNA_011 is 5 pages, the script knows that a cite to VORNA_012 is to the 2nd page of "
                     "VORNA_011.pdf"),
      QStringLiteral("• Optional filing PDF: the brief and the cited Bates PDFs in one file"),
  });
}

// A bullet split over two source lines is still one entry, because the compiler joins adjacent
// literals. It is indented once, and further wrapping is left to the label.
QString excel_exhibit() {
  return lines({
      QStringLiteral("Excel/Exhibit Mode: Adds hyperlinks to exhibit references in Excel columns."),
      QString(),
      QStringLiteral("Features:"),
      QStringLiteral("• Select column containing exhibit references"),
      QStringLiteral("• Converts numbers and letters (whether preceded by Ex./Exhibit or not) to links to 'Ex. A.pdf', "
                     "'Ex. 1.docx'"),
      QStringLiteral("• Citations to Bates numbers bring you to operative PDF (even if Bates number is mid-PDF)"),
      QStringLiteral("• Exports Excel and PDF files with working links "),
      QStringLiteral("• Links in PDF work when files are moved together "),
      QStringLiteral("• Optional filing PDF: the sheet's PDF and every cited exhibit in one file"),
  });
}

QString excel_bates() {
  return lines({
      QStringLiteral("Excel/Bates Mode: Links Bates numbers in Excel to specific documents."),
      QString(),
      QStringLiteral("Features:"),
      QStringLiteral("• Enter Bates prefix to match your PDFs (must use underscores like 'VORNA_')"),
      QStringLiteral("• Select column with Bates numbers"),
      QStringLiteral("• Exports Excel + PDF with working links"),
      QStringLiteral("• Exports to PDF with page-specific links (Chrome opens to exact page, Acrobat to first page of "
                     "the relevant PDF)"),
      QStringLiteral("• Optional filing PDF: the sheet's PDF and the cited Bates PDFs in one file"),
      QString(),
      QStringLiteral("Requirement: Bates PDFs must be numbered sequentially"),
  });
}

// Serves both modes, with `input` replacing %1 in the heading: "Word" gives "Word/Record Mode:
// ...". Only that one string goes through arg(), so a percent sign in another entry would stay as
// written.
QString record(const QString& input) {
  return lines({
      QStringLiteral("%1/Record Mode: Links citations of the record and of transcripts to their pages.").arg(input),
      QString(),
      QStringLiteral("Features:"),
      QStringLiteral("• Tick the styles the document uses, e.g. 'ROA.123' (ROA) or 'Smith Dep. 23:14' (Tr)"),
      QStringLiteral("• The record's PDFs lie in the Step 2 folder unless you choose another record folder"),
      QStringLiteral("• Exhibit citations are linked as well, to the Step 2 folder"),
      QStringLiteral("• A styles file (JSON) adds your own styles or changes the built-in ones"),
      QStringLiteral("• Pages that the record does not hold are listed for review"),
  });
}

}  // namespace

// The sub-mode of the mode not in use is ignored, so callers can pass both as they stand: ("word",
// "bates", "record") gives the Word/Bates text. The comparisons are exact, including letter case.
QString info_text(const QString& mode, const QString& word_submode, const QString& excel_submode) {
  if (mode == QLatin1String("word")) {
    // Record has to be tested first, because the choice after it knows only two outcomes and would
    // give the Bates text for it.
    if (word_submode == QLatin1String("record")) return record(QStringLiteral("Word"));
    return word_submode == QLatin1String("exhibit") ? word_exhibit() : word_bates();
  }
  if (excel_submode == QLatin1String("record")) return record(QStringLiteral("Excel"));
  return excel_submode == QLatin1String("exhibit") ? excel_exhibit() : excel_bates();
}

}  // namespace parvello
