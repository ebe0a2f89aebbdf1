// The mode and sub-mode controls: the Word and Excel rows with their
// sub-mode buttons and Bates prefix entries, and what each mode and sub-mode
// shows, hides and retitles.
#include <QBoxLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "ui/info_texts.h"
#include "ui/layout_helpers.h"
#include "ui/parvello_app.h"
#include "ui/theme.h"
#include "ui/toggle_switch.h"

namespace parvello {

namespace {

QFont helvetica(int size, bool bold = false) { return theme_font(QStringLiteral("Helvetica"), size, bold); }

// Shows or hides a widget that may not be built yet: the mode logic first
// runs while the window is still being built.
void set_shown(QWidget* widget, bool shown) {
  if (widget) widget->setVisible(shown);
}

}  // namespace

// Builds one hidden row under dynamic_controls_frame, which must already exist and have a layout.
// The two out parameters receive the prefix row and its entry, so the caller can show or hide them
// later, while the returned frame is the whole row. The handler is a member pointer, which lets
// the Word and Excel rows share this code and differ only in what a click runs.
QWidget* ParvelloApp::create_mode_row(const QString& caption, StringVar& submode, void (ParvelloApp::*handler)(),
                                      QWidget** bates_frame, QLineEdit** bates_entry) {
  auto* frame = new QWidget(dynamic_controls_frame);
  auto* layout = make_stack(frame, 0, 5, 0, 0);

  auto* radio_row = new QWidget(frame);
  auto* radios = make_row(radio_row);
  radios->addWidget(make_label(radio_row, caption, helvetica(10, true)));
  radios->addSpacing(15);
  const struct {
    const char* text;
    const char* value;
  } submodes[] = {{"Exhibit Links", "exhibit"}, {"Bates Links", "bates"}, {"Record Links", "record"}};
  for (const auto& choice : submodes) {
    // Spacers count as layout items, so the caption and its spacing already make two. The first
    // radio finds a count of 2 and gets no extra gap; the second finds 3 and the third 5, so each
    // of them is set off by 20.
    if (radios->count() > 2) radios->addSpacing(20);
    auto* radio = new QRadioButton(QString::fromUtf8(choice.text), radio_row);
    set_style(radio, QStringLiteral("info"));
    bind_radio(radio, submode, QString::fromUtf8(choice.value));
    // Qt emits clicked for a user's press but not for setChecked(), so setting a radio from code
    // does not run the handler. The lambda copies the member pointer because the parameter is gone
    // by the time of a click.
    QObject::connect(radio, &QRadioButton::clicked, radio,
                     [this, handler] { run_guarded("sub-mode change", [this, handler] { (this->*handler)(); }); });
    radios->addWidget(radio);
  }
  radios->addStretch(1);
  layout->addWidget(radio_row);

  // The 10 below the sub-mode row belong to the prefix row, so they go when
  // it hides.
  *bates_frame = new QWidget(frame);
  auto* prefix_row = make_row(*bates_frame, 0, 10 + 5, 0, 0);
  prefix_row->addWidget(make_label(*bates_frame, QStringLiteral("Bates Prefix:"), helvetica(10, true)));
  prefix_row->addSpacing(10);
  *bates_entry = new QLineEdit(*bates_frame);
  // The maximum is then pinned to the minimum, so the entry keeps its width and the stretch at the
  // end of the row takes the spare space.
  set_width_in_chars(*bates_entry, 20);
  (*bates_entry)->setMaximumWidth((*bates_entry)->minimumWidth());
  // Both modes' entries are bound to the same variable, so there is one Bates prefix for Word and
  // Excel, not one each.
  bind_entry(*bates_entry, bates_prefix_var);
  prefix_row->addWidget(*bates_entry);
  prefix_row->addSpacing(10);
  prefix_row->addWidget(make_label(*bates_frame, QStringLiteral("(e.g., VORNA_, DOC_) *CASE SENSITIVE*"), helvetica(9),
                                   QStringLiteral("secondary")));
  prefix_row->addStretch(1);
  (*bates_frame)->hide();
  layout->addWidget(*bates_frame);

  // A child hidden explicitly stays hidden when its parent is shown, so the row waits for
  // on_mode_changed() to show it.
  frame->hide();
  dynamic_controls_frame->layout()->addWidget(frame);
  return frame;
}

void ParvelloApp::create_word_controls() {
  word_controls_frame = create_mode_row(QStringLiteral("Word Mode:"), word_submode_var,
                                        &ParvelloApp::on_word_submode_changed, &word_bates_frame, &word_bates_entry);
}

void ParvelloApp::create_excel_controls() {
  excel_controls_frame = create_mode_row(QStringLiteral("Excel Mode:"), excel_submode_var,
                                         &ParvelloApp::on_excel_submode_changed, &excel_bates_frame, &excel_bates_entry);
}

// Any mode other than "word" yields the Excel sub-mode, even an unknown or empty one.
QString ParvelloApp::current_submode() const {
  return processing_mode.get() == QLatin1String("word") ? word_submode_var.get() : excel_submode_var.get();
}

void ParvelloApp::show_column_area(bool shown) {
  set_shown(excel_separator_frame, shown);
  set_shown(excel_column_frame, shown);
}

// Needs both rows built, since it uses their pointers without the null check that set_shown()
// makes. Hiding both first means that at most one is visible afterwards; an unknown mode leaves
// both hidden and the titles as they were.
void ParvelloApp::on_mode_changed() {
  word_controls_frame->hide();
  excel_controls_frame->hide();
  const QString mode = processing_mode.get();
  if (mode == QLatin1String("word")) {
    step1_frame->setTitle(QStringLiteral("Step 1: Select Word Document"));
    doc_label_text->setText(QStringLiteral("Selected Document:"));
    browse_doc_button->setText(QStringLiteral("Browse Word Docs"));
    word_controls_frame->show();
    show_column_area(false);
    // Showing a row emits no click, so the handler is called directly to bring the shared frames
    // into line with this mode's remembered sub-mode. It must come after processing_mode has
    // changed, or its own guard would return early.
    on_word_submode_changed();
    status_text.set(QStringLiteral("Ready to process Word document"));
  } else if (mode == QLatin1String("excel")) {
    // "&&" shows one ampersand; a single one would mark a shortcut key.
    step1_frame->setTitle(QStringLiteral("Step 1: Select Excel File && Column"));
    doc_label_text->setText(QStringLiteral("Selected Excel File:"));
    browse_doc_button->setText(QStringLiteral("Browse Excel File"));
    excel_controls_frame->show();
    show_column_area(true);
    on_excel_submode_changed();
    status_text.set(QStringLiteral("Ready to process Excel file"));
  }
  update_info_text();
  // The chosen document is dropped on every run of this method, even if the mode is the same as
  // before, so a file picked for one mode is never carried into the other.
  doc_path.set(QStringLiteral("No document selected"));
  set_window_document(QString());
}

namespace {

// What a sub-mode shows: the Bates prefix row in Bates sub-mode, the
// record's folder and styles in Record sub-mode, the page automation switch
// and its fields otherwise. A hidden switch keeps its value.
void show_submode(const QString& submode, QWidget* bates_frame, QWidget* record_frame, QWidget* page_switch,
                  QWidget* page_fields) {
  // For example, "record" shows the record frame, the page switch and its fields, and hides the
  // prefix row; "bates" shows the prefix row alone; "exhibit" shows just the switch and its
  // fields.
  const bool bates = submode == QLatin1String("bates");
  set_shown(bates_frame, bates);
  set_shown(record_frame, submode == QLatin1String("record"));
  set_shown(page_switch, !bates);
  set_shown(page_fields, !bates);
}

}  // namespace

// The record and page automation frames serve both modes, so a change to the Word sub-mode while
// Excel is active must not touch them. The guard leaves the new value stored, and
// on_mode_changed() applies it when Word is next selected.
void ParvelloApp::on_word_submode_changed() {
  if (processing_mode.get() != QLatin1String("word")) return;
  show_submode(word_submode_var.get(), word_bates_frame, record_frame, page_auto_check, page_automation_frame);
  update_info_text();
}

void ParvelloApp::on_excel_submode_changed() {
  if (processing_mode.get() != QLatin1String("excel")) return;
  show_submode(excel_submode_var.get(), excel_bates_frame, record_frame, page_auto_check, page_automation_frame);
  update_info_text();
}

// Disabling the entries keeps their text, so switching automation off and on again loses nothing
// typed.
void ParvelloApp::on_page_automation_toggled() {
  const bool on = page_automation_var.get();
  citation_entry->setEnabled(on);
  page_entry->setEnabled(on);
  status_text.set(on ? QStringLiteral("Page automation enabled - pages in the common forms are linked; an example "
                                      "citation and its page (optional) teach another form")
                     : QStringLiteral("Page automation disabled"));
}

// Reads the mode and both sub-modes from their variables, so callers must have updated those
// first.
void ParvelloApp::update_info_text() {
  info_text_var.set(info_text(processing_mode.get(), word_submode_var.get(), excel_submode_var.get()));
}

}  // namespace parvello
