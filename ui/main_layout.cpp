// The widget tree of the main window, top to bottom: header band, accent
// bars, mode group, Steps 1 and 2 side by side, Step 3, Information and the
// help button. Sizes go through the sizing rules (F, P, W), so small screens
// get smaller fonts and paddings; the compact layout stacks what the wide
// layout sets side by side.
#include <algorithm>

#include <QBoxLayout>
#include <QComboBox>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>

#include "core/trace.h"
#include "filing/court_profile.h"
#include "ui/fit_scroll_area.h"
#include "ui/info_texts.h"
#include "ui/layout_helpers.h"
#include "ui/parvello_app.h"
#include "ui/striped_progress_bar.h"
#include "ui/theme.h"
#include "ui/toggle_switch.h"

namespace parvello {

namespace {

QFont helvetica(int size, bool bold = false) { return theme_font(QStringLiteral("Helvetica"), size, bold); }

QFrame* make_frame(QWidget* parent, const QString& style) {
  auto* frame = new QFrame(parent);
  set_style(frame, style);
  return frame;
}

QGroupBox* make_group(QWidget* parent, const QString& title) {
  auto* group = new QGroupBox(title, parent);
  return group;
}

// The Information panel never shows fewer lines than this, however short
// the window: enough for a mode's heading and its first features.
constexpr int kInformationMinimumLines = 6;

// A scroll area that asks for the height of its whole text; it shrinks to
// its minimum, and then scrolls, only where the window has no room.
class TextFitScrollArea : public QScrollArea {
 public:
  TextFitScrollArea(int text_height, QWidget* parent) : QScrollArea(parent), text_height_(text_height) {}
  // QScrollArea caps its own size hint, which would ask for too little height for a long text, so
  // only the width is taken from it.
  QSize sizeHint() const override { return {QScrollArea::sizeHint().width(), text_height_}; }

 private:
  // Set once at construction, with the margins already included. Changing the shown text later
  // does not alter it.
  int text_height_;
};

// The header labels: white on the header blue.
void header_colours(QLabel* label) {
  label->setStyleSheet(QStringLiteral("color: #FFFFFF; background-color: #0099FF;"));
}

}  // namespace

// Builds the window once, from top to bottom. Each create function returns a widget for the caller
// to place and stores in members the ones that other code needs later. The order matters: the mode
// group comes before the steps row, which calls on_mode_changed while it is being built.
void ParvelloApp::create_widgets() {
  // Everything scrolls when the window is made smaller than its content.
  auto* scroll = new FitScrollArea(root.get());
  auto* outer = make_stack(root.get());
  outer->addWidget(scroll);

  // Made without a parent, because the scroll area receives it through setWidget once its layout
  // is in place.
  auto* main_frame = new QWidget;
  const int pad = get_responsive_padding(20);
  auto* stack = make_stack(main_frame, pad, pad, pad, pad);
  scroll->setWidget(main_frame);

  stack->addWidget(create_header(main_frame));
  stack->addSpacing(8);

  stack->addWidget(make_frame(main_frame, QStringLiteral("AccentTop.TFrame")));
  // The frame went straight into the stack, so it is fetched back as the last item. This has to
  // happen before the next addSpacing, whose spacer item holds no widget.
  stack->itemAt(stack->count() - 1)->widget()->setFixedHeight(3);
  stack->addWidget(make_frame(main_frame, QStringLiteral("AccentBottom.TFrame")));
  stack->itemAt(stack->count() - 1)->widget()->setFixedHeight(2);
  stack->addSpacing(8);

  stack->addWidget(create_mode_group(main_frame));
  stack->addSpacing(15);

  stack->addWidget(create_steps_row(main_frame));
  stack->addSpacing(15);

  // Step 3, its options and the Information panel side by side: the panel's text fits
  // beside the controls, so a short screen keeps every control in view and
  // a tall one shows no empty panel. Height left over goes below them.
  auto* run_row = new QWidget(main_frame);
  auto* run_layout = make_row(run_row);
  // On a wide screen Step 3 and Information share the spare width equally. On a small one Step 3
  // keeps its natural width and Information takes the rest. The options between them have no
  // stretch in either case.
  run_layout->addWidget(create_step3(run_row), is_small_screen ? 0 : 1);
  run_layout->addSpacing(10);
  run_layout->addWidget(create_options(run_row), 0);
  run_layout->addSpacing(10);
  run_layout->addWidget(create_information(run_row), 1);
  stack->addWidget(run_row);
  stack->addSpacing(12);
  stack->addStretch(1);

  // The help button sits at the bottom right, 5 from each edge.
  auto* help_row = new QWidget(main_frame);
  auto* help_layout = make_row(help_row, 0, 0, 5, 5);
  help_layout->addStretch(1);
  // The click handlers of this layout go through run_guarded. It holds a HandlerScope while they
  // run, and that is what lets run_when_idle put off work such as closing the window.
  help_button = make_button(help_row, QStringLiteral("?"), QStringLiteral("info"), 3,
                            [this] { run_guarded("show_help_popup", [this] { show_help_popup(); }); });
  help_layout->addWidget(help_button, 0, Qt::AlignRight | Qt::AlignBottom);
  stack->addWidget(help_row);
}

// The band is three nested frames. The margins of each frame's layout leave a strip of its own
// colour around the next one, which gives the borders; both margins shrink with the responsive
// padding.
QWidget* ParvelloApp::create_header(QWidget* parent) {
  auto* band = new QWidget(parent);
  auto* band_layout = make_stack(band, 0, 1, 0, 1);

  QFrame* outer = make_frame(band, QStringLiteral("HeaderOuter.TFrame"));
  outer->setFrameShape(QFrame::NoFrame);
  band_layout->addWidget(outer);
  const int middle_margin = get_responsive_padding(2);
  auto* outer_layout = make_stack(outer, middle_margin, middle_margin, middle_margin, middle_margin);

  QFrame* middle = make_frame(outer, QStringLiteral("HeaderMiddle.TFrame"));
  outer_layout->addWidget(middle);
  const int inner_margin = get_responsive_padding(15);
  auto* middle_layout = make_stack(middle, inner_margin, inner_margin, inner_margin, inner_margin);

  QFrame* inner = make_frame(middle, QStringLiteral("HeaderInner.TFrame"));
  middle_layout->addWidget(inner);
  auto* inner_layout = make_row(inner);

  auto* symbol = make_label(inner, QStringLiteral("🔗"),
                            theme_font(QStringLiteral("Segoe UI Emoji"), is_small_screen ? 22 : 24));
  header_colours(symbol);
  inner_layout->addWidget(symbol, 0, Qt::AlignVCenter);
  inner_layout->addSpacing(is_small_screen ? 8 : 10);

  QFrame* titles = make_frame(inner, QStringLiteral("HeaderInner.TFrame"));
  auto* titles_layout = make_stack(titles);
  auto* title = make_label(titles, QStringLiteral("Parvello "),
                           theme_font(QStringLiteral("Segoe UI"), get_responsive_font_size(20), true));
  header_colours(title);
  titles_layout->addWidget(title);
  titles_layout->addSpacing(1);
  auto* subtitle = make_label(titles, QStringLiteral("Word + Excel Hyperlink Automation  "),
                              theme_font(QStringLiteral("Segoe UI"), get_responsive_font_size(9)));
  header_colours(subtitle);
  titles_layout->addWidget(subtitle);
  inner_layout->addWidget(titles, 0, Qt::AlignVCenter);
  // The stretch takes up the spare width, which keeps the symbol and the titles together at the
  // left.
  inner_layout->addStretch(1);
  return band;
}

QWidget* ParvelloApp::create_mode_group(QWidget* parent) {
  QGroupBox* group = make_group(parent, QStringLiteral("Processing Mode (Exit Word/Excel First)"));
  const int pad = get_responsive_padding(15);
  auto* layout = make_stack(group, pad, pad, pad, pad);

  auto* radio_row = new QWidget(group);
  auto* radios = make_row(radio_row);
  // Each entry pairs a caption with the value kept in processing_mode. info_text compares that
  // value exactly with "word" and treats anything else as Excel, so a caption can change freely
  // but a value cannot.
  const struct {
    const char* text;
    const char* value;
  } modes[] = {{"Word Document", "word"}, {"Excel File", "excel"}};
  for (const auto& mode : modes) {
    // The gap goes before each radio button except the first, so none is left over at either end.
    if (radios->count() > 0) radios->addSpacing(is_small_screen ? 30 : 50);
    auto* radio = new QRadioButton(QString::fromUtf8(mode.text), radio_row);
    set_style(radio, QStringLiteral("primary"));
    bind_radio(radio, processing_mode, QString::fromUtf8(mode.value));
    // clicked comes only from the button the user presses. toggled would also come from the one
    // being switched off, and whenever code sets the mode, so on_mode_changed would run more often
    // than needed.
    QObject::connect(radio, &QRadioButton::clicked, radio,
                     [this] { run_guarded("on_mode_changed", [this] { on_mode_changed(); }); });
    radios->addWidget(radio);
  }
  radios->addStretch(1);
  layout->addWidget(radio_row);
  layout->addSpacing(10);

  dynamic_controls_frame = new QWidget(group);
  make_stack(dynamic_controls_frame);
  layout->addWidget(dynamic_controls_frame);
  create_word_controls();
  create_excel_controls();
  create_record_controls();
  return group;
}

QWidget* ParvelloApp::create_steps_row(QWidget* parent) {
  auto* steps = new QWidget(parent);
  auto* grid = new QGridLayout(steps);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(10);
  // The spare width is divided one to two, as far as the minimum widths allow: of 900 pixels, Step
  // 1 gets about 300 and Step 2 about 600.
  grid->setColumnStretch(0, 1);
  grid->setColumnStretch(1, 2);
  // on_mode_changed runs between the two steps. It can use what create_step1 has stored, but it
  // must cope with members assigned later, such as step2_frame, process_button and info_label.
  grid->addWidget(create_step1(steps), 0, 0);
  // The mode logic retitles Step 1 and sets the first status and
  // information texts before the rest of the window exists.
  on_mode_changed();
  grid->addWidget(create_step2(steps), 0, 1);
  return steps;
}

// Builds the caption, the line with the chosen column and the button, and stores the button in
// select_column_button. Margins and the stretch below are left to the caller.
QWidget* ParvelloApp::create_column_area(QWidget* parent, int caption_size, int line_size, int wrap) {
  auto* area = new QWidget(parent);
  auto* layout = make_stack(area);
  layout->addWidget(make_label(area, QStringLiteral("Selected Column:"), helvetica(caption_size, true)));
  layout->addSpacing(2);
  QLabel* column_line = make_label(area, QString(), helvetica(line_size), QStringLiteral("secondary"));
  set_wraplength(column_line, wrap);
  bind_label(column_line, selected_column_var);
  layout->addWidget(column_line);
  layout->addSpacing(8);
  select_column_button =
      make_button(area, QStringLiteral("Select Column"), QStringLiteral("info-outline"), 15,
                  [this] { run_guarded("select_excel_column", [this] { select_excel_column(); }); });
  // There is nothing to pick a column from until a workbook is chosen, so the button starts
  // disabled and other code has to enable it.
  select_column_button->setEnabled(false);
  layout->addWidget(select_column_button, 0, Qt::AlignLeft);
  return area;
}

// Lays out three grid columns: the document lines, a vertical line and the Excel column area. The
// last two are created hidden but stored in members, so a change of mode can show them without
// building anything again.
QWidget* ParvelloApp::create_step1(QWidget* parent) {
  step1_frame = make_group(parent, QStringLiteral("Step 1: Select Document"));
  const int pad = get_responsive_padding(15);
  auto* layout = make_stack(step1_frame, pad, pad, pad, pad);

  auto* document_area = new QWidget(step1_frame);
  layout->addWidget(document_area);
  layout->addSpacing(10);
  // When Step 2 is the taller of the two, the extra height goes here and the content stays at the
  // top.
  layout->addStretch(1);

  // Also assigns doc_label_text and browse_doc_button. A second call would leave both members
  // pointing at the newer widgets only.
  auto add_document_widgets = [this](QWidget* area, QVBoxLayout* column, int caption_size, int line_size,
                                     int wrap) {
    doc_label_text = make_label(area, QStringLiteral("Selected Document:"), helvetica(caption_size, true));
    column->addWidget(doc_label_text);
    column->addSpacing(2);
    QLabel* document_line = make_label(area, QString(), helvetica(line_size), QStringLiteral("info"));
    set_wraplength(document_line, wrap);
    bind_label(document_line, doc_path);
    column->addWidget(document_line);
    column->addSpacing(8);
    browse_doc_button = make_button(area, QStringLiteral("Browse Document"), QStringLiteral("primary-outline"), 20,
                                    [this] { run_guarded("browse_document", [this] { browse_document(); }); });
    column->addWidget(browse_doc_button, 0, Qt::AlignLeft);
  };

  // Both layouts set the column area beside the document lines: stacked, it
  // would push Step 3 out of a short screen.
  trace(is_small_screen ? "Using small-screen vertical layout" : "Using large-screen grid layout");
  // The small layout passes its font sizes and wrap lengths through the responsive rules, while
  // the wide one uses them as written.
  const int caption_size = is_small_screen ? get_responsive_font_size(10) : 10;
  const int line_size = is_small_screen ? get_responsive_font_size(9) : 9;
  auto* grid = new QGridLayout(document_area);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(0);
  grid->setColumnStretch(0, 1);
  grid->setColumnStretch(1, 0);
  grid->setColumnStretch(2, 1);
  // The columns fill their cells (wrapped lines need the cell's width) and
  // keep their content at the top left.
  auto* document_column = new QWidget(document_area);
  // The grid has no spacing, so the gaps come from margins: 10 at the right of this column and 10
  // at the left of the line make 20, and the other side of the line is built the same way. Hidden
  // widgets take their share of the gap with them.
  QVBoxLayout* document_stack = make_stack(document_column, 0, 0, 10, 0);
  add_document_widgets(document_column, document_stack, caption_size, line_size,
                       is_small_screen ? get_responsive_wraplength(400) : 400);
  document_stack->addStretch(1);
  grid->addWidget(document_column, 0, 0);

  excel_separator_frame = new QWidget(document_area);
  auto* separator_layout = make_stack(excel_separator_frame, 10, 0, 10, 0);
  auto* separator = new QFrame(excel_separator_frame);
  separator->setFrameShape(QFrame::VLine);
  separator->setStyleSheet(QStringLiteral("color: %1;").arg(cosmo::border));
  separator_layout->addWidget(separator);
  excel_separator_frame->hide();
  grid->addWidget(excel_separator_frame, 0, 1);

  excel_column_frame = create_column_area(document_area, caption_size, line_size,
                                          is_small_screen ? get_responsive_wraplength(250) : 250);
  excel_column_frame->layout()->setContentsMargins(10, 0, 0, 0);
  // The cast is valid because create_column_area lays out its widget with make_stack, which makes
  // a QVBoxLayout. A different layout there would have to be matched here.
  static_cast<QVBoxLayout*>(excel_column_frame->layout())->addStretch(1);
  excel_column_frame->hide();
  grid->addWidget(excel_column_frame, 0, 2);
  return step1_frame;
}

QWidget* ParvelloApp::create_step2(QWidget* parent) {
  // The group is also kept in step2_frame, so code outside this function can reach it.
  QGroupBox* group = step2_frame = make_group(parent, QStringLiteral("Step 2: Select Linked Files Folder"));
  const int pad = get_responsive_padding(15);
  auto* layout = make_stack(group, pad, pad, pad, pad);

  layout->addWidget(
      make_label(group, QStringLiteral("Linked Files Folder:"), helvetica(get_responsive_font_size(10), true)));
  layout->addSpacing(2);
  QLabel* folder_line = make_label(group, QString(), helvetica(get_responsive_font_size(9)), QStringLiteral("secondary"));
  set_wraplength(folder_line, get_responsive_wraplength(700));
  bind_label(folder_line, folder_path);
  layout->addWidget(folder_line);
  layout->addSpacing(10);

  auto* buttons = new QWidget(group);
  auto* row = make_row(buttons);
  // Button widths are given in characters. The third button gets two more than the others: 22 on a
  // wide screen and 21 on a small one.
  const int width = is_small_screen ? 19 : 20;
  const int gap = is_small_screen ? 8 : 10;
  row->addWidget(make_button(buttons, QStringLiteral("Browse Files Folder"), QStringLiteral("secondary-outline"), width,
                             [this] { run_guarded("browse_folder", [this] { browse_folder(); }); }));
  row->addSpacing(gap);
  row->addWidget(make_button(buttons, QStringLiteral("Use Step 1 Folder"), QStringLiteral("info-outline"), width,
                             [this] { run_guarded("use_document_folder", [this] { use_document_folder(); }); }));
  row->addSpacing(gap);
  row->addWidget(make_button(buttons, QStringLiteral("Process Filenames"), QStringLiteral("warning-outline"), width + 2,
                             [this] { run_guarded("show_file_renamer_dialog", [this] { show_file_renamer_dialog(); }); }));
  row->addStretch(1);
  layout->addWidget(buttons);
  layout->addStretch(1);
  return group;
}

// The Process and Review buttons, the two switches above the page-citation
// fields, and the filing PDF switch under them.
QWidget* ParvelloApp::create_run_controls(QWidget* parent) {
  // The widgets that other code has to show, hide or change are stored in members. The rest are
  // reached only through the variables bound to them.
  auto* controls = new QWidget(parent);
  auto* column = make_stack(controls);
  auto* buttons = new QWidget(controls);
  auto* button_row = make_row(buttons);
  process_button = make_button(buttons, QStringLiteral("Process Document"), QStringLiteral("success"),
                               is_small_screen ? 20 : 25,
                               [this] { run_guarded("process_document", [this] { process_document(); }); });
  button_row->addWidget(process_button);
  // Shown while the last run's result is kept.
  review_button = make_button(buttons, QStringLiteral("Review Links"), QStringLiteral("primary-outline"), 14,
                              [this] { run_guarded("show_review_window", [this] { show_review_window(); }); });
  review_button->hide();
  button_row->addSpacing(10);
  button_row->addWidget(review_button);
  // In the small layout the status area lies below these controls, and the buttons are centred; in
  // the wide layout they line up with the switches at the left.
  column->addWidget(buttons, 0, is_small_screen ? Qt::AlignHCenter : Qt::AlignLeft);
  column->addSpacing(5);

  column->addSpacing(2);
  // No member is needed for this switch, because its state is read through use_black_hyperlinks.
  auto* black_links = new ToggleSwitch(QStringLiteral("Hidden Hyperlinks (Black/No Underline)"),
                                       QStringLiteral("info-round-toggle"), controls);
  bind_check(black_links, use_black_hyperlinks);
  column->addWidget(black_links, 0, Qt::AlignLeft);

  column->addSpacing(2);
  page_auto_check = new ToggleSwitch(QStringLiteral("Automate Page Number Links"),
                                     QStringLiteral("warning-round-toggle"), controls);
  bind_check(page_auto_check, page_automation_var);
  QObject::connect(page_auto_check, &ToggleSwitch::clicked, page_auto_check, [this] {
    run_guarded("on_page_automation_toggled", [this] { on_page_automation_toggled(); });
  });
  column->addWidget(page_auto_check, 0, Qt::AlignLeft);

  // The fields lie directly under their switch, so showing or hiding them moves only the filing
  // PDF switch below.
  column->addWidget(create_page_fields(controls));

  column->addSpacing(2);
  filing_pdf_switch = new ToggleSwitch(QStringLiteral("Also save one filing PDF (brief + exhibits)"),
                                       QStringLiteral("success-round-toggle"), controls);
  bind_check(filing_pdf_switch, filing_pdf_var);
  column->addWidget(filing_pdf_switch, 0, Qt::AlignLeft);
  column->addStretch(1);
  return controls;
}

// The example citation and its page, shown while page automation is on.
QWidget* ParvelloApp::create_page_fields(QWidget* parent) {
  // Both entries and their captions live in this one frame, so hiding it hides them together. It
  // is left visible here because create_step3 takes its minimum width from the size hint, and a
  // hidden frame would not count in it.
  page_automation_frame = new QWidget(parent);
  auto* fields = make_stack(page_automation_frame, 0, 5, 0, 0);
  fields->addSpacing(5);
  citation_entry = new QLineEdit(page_automation_frame);
  citation_entry->setFont(helvetica(8));
  set_width_in_chars(citation_entry, is_small_screen ? 25 : 30);
  bind_entry(citation_entry, exemplary_citation_var);
  citation_entry->setPlaceholderText(QStringLiteral("optional"));
  auto* citation_caption = make_label(page_automation_frame, QStringLiteral("Example Citation:"), helvetica(9, true));
  if (is_small_screen) {
    // Caption and entry share a line, which a short screen needs.
    auto* citation_row = new QWidget(page_automation_frame);
    auto* citation_layout = make_row(citation_row);
    // Caption and entry were made as children of the frame. They move to the row widget, whose
    // layout places them.
    citation_caption->setParent(citation_row);
    citation_entry->setParent(citation_row);
    citation_layout->addWidget(citation_caption);
    citation_layout->addSpacing(5);
    citation_layout->addWidget(citation_entry, 1);
    fields->addWidget(citation_row);
  } else {
    fields->addWidget(citation_caption);
    fields->addSpacing(2);
    fields->addWidget(citation_entry);
  }
  fields->addSpacing(2);

  fields->addSpacing(2);
  auto* page_row = new QWidget(page_automation_frame);
  auto* page_layout = make_row(page_row);
  page_layout->addWidget(make_label(page_row, QStringLiteral("Page Number:"), helvetica(9, true)));
  page_layout->addSpacing(5);
  page_entry = new QLineEdit(page_row);
  page_entry->setFont(helvetica(8));
  set_width_in_chars(page_entry, 8);
  // With the maximum set to the minimum, the entry keeps one width and the hint follows right
  // after it. This has to come after set_width_in_chars, since it copies the width set there.
  page_entry->setMaximumWidth(page_entry->minimumWidth());
  bind_entry(page_entry, exemplary_page_var);
  page_layout->addWidget(page_entry);
  page_layout->addSpacing(10);
  // Pages in the common forms ("at p. 25", "pp. 7-9") are read without an
  // example; one teaches a form of the document's own.
  auto* hint = make_label(page_row, QStringLiteral("(optional, e.g., 'Ex. 5 [25]' and '25')"), helvetica(8),
                          QStringLiteral("secondary"));
  hint->setToolTip(QStringLiteral("Pages written 'at p. 25', 'at 25', 'pp. 7-9' or 'page 7' are linked without an "
                                  "example. An example citation and the page it cites teach one more form."));
  page_layout->addWidget(hint);
  page_layout->addStretch(1);
  fields->addWidget(page_row);
  return page_automation_frame;
}

// The options of the filing PDF, beside Step 3, usable while its switch is
// on: slip sheets, exhibit order, the court whose rules it keeps to, OCR
// and PDF/A. The group is as tall as Step 3 and has room for them.
QWidget* ParvelloApp::create_options(QWidget* parent) {
  // Kept in a member as well as returned, so that the group can be reached after the window is
  // built.
  options_frame = make_group(parent, QStringLiteral("Filing PDF Options"));
  const int pad = get_responsive_padding(15);
  auto* layout = make_stack(options_frame, pad, pad, pad, pad);
  slip_sheets_switch = new ToggleSwitch(QStringLiteral("Slip sheet before each exhibit"),
                                        QStringLiteral("success-round-toggle"), options_frame);
  slip_sheets_switch->setToolTip(QStringLiteral("A page \"EXHIBIT 5\" before each exhibit of the filing PDF"));
  bind_check(slip_sheets_switch, slip_sheets_var);
  layout->addWidget(slip_sheets_switch, 0, Qt::AlignLeft);
  layout->addSpacing(8);

  auto* order_row = new QWidget(options_frame);
  auto* order_layout = make_row(order_row);
  order_layout->addWidget(make_label(order_row, QStringLiteral("Exhibit order:"), helvetica(9, true)));
  order_layout->addSpacing(8);
  exhibit_order_box = new QComboBox(order_row);
  // The second argument is the item's data, a key that is separate from the caption. The items are
  // added before bind_choice, so that the value already in exhibit_order_var has an entry to
  // match.
  exhibit_order_box->addItem(QStringLiteral("By exhibit number"), QStringLiteral("number"));
  exhibit_order_box->addItem(QStringLiteral("As first cited"), QStringLiteral("cited"));
  bind_choice(exhibit_order_box, exhibit_order_var);
  order_layout->addWidget(exhibit_order_box);
  order_layout->addStretch(1);
  layout->addWidget(order_row);
  layout->addSpacing(8);
  layout->addWidget(create_court_row(options_frame));
  layout->addSpacing(8);
  ocr_switch = new ToggleSwitch(QStringLiteral("Searchable text for scanned exhibits (OCR)"),
                                QStringLiteral("success-round-toggle"), options_frame);
  ocr_switch->setToolTip(QStringLiteral("Exhibit pages that show an image but hold no text are read with OCRmyPDF "
                                        "and Tesseract before they go in"));
  bind_check(ocr_switch, ocr_var);
  layout->addWidget(ocr_switch, 0, Qt::AlignLeft);
  layout->addSpacing(8);
  pdfa_switch = new ToggleSwitch(QStringLiteral("PDF/A-2b"), QStringLiteral("success-round-toggle"), options_frame);
  pdfa_switch->setToolTip(QStringLiteral("The filing PDF written as PDF/A-2b, as some courts require"));
  bind_check(pdfa_switch, pdfa_var);
  layout->addWidget(pdfa_switch, 0, Qt::AlignLeft);
  layout->addStretch(1);

  // Only the inputs are switched; the captions beside them stay as they are. Disabling does not
  // change a value, so the choices are still there when the filing PDF is switched on again.
  const auto follow_switch = [this](bool filing) {
    // The element type has to be written out, because the list mixes ToggleSwitch and QComboBox
    // pointers and the compiler could not deduce a common type.
    for (QWidget* option : std::initializer_list<QWidget*>{slip_sheets_switch, exhibit_order_box, court_box,
                                                           ocr_switch, pdfa_switch}) {
      option->setEnabled(filing);
    }
  };
  // The lambda captures only `this`, so it stays usable after this function returns. It reads the
  // option members when it is called, which means they must exist before filing_pdf_var next
  // changes.
  filing_pdf_var.on_change(follow_switch);
  // Called once by hand to set the starting state: with the switch off, all five inputs begin
  // disabled.
  follow_switch(filing_pdf_var.get());
  return options_frame;
}

// "Court rules:" and the court profiles, "None" first; each says its rules
// in its tooltip.
QWidget* ParvelloApp::create_court_row(QWidget* parent) {
  auto* court_row = new QWidget(parent);
  auto* court_layout = make_row(court_row);
  court_layout->addWidget(make_label(court_row, QStringLiteral("Court rules:"), helvetica(9, true)));
  court_layout->addSpacing(8);
  court_box = new QComboBox(court_row);
  // This has to be the first item added, because the next line sets the tooltip of index 0.
  court_box->addItem(QStringLiteral("None"), QString());
  court_box->setItemData(0, QStringLiteral("One filing PDF, whatever its size"), Qt::ToolTipRole);
  // When the profiles cannot be loaded, the box offers "None" alone and the window is still built.
  Result<std::vector<filing::CourtProfile>> profiles = filing::court_profiles();
  if (profiles.ok()) {
    for (const filing::CourtProfile& profile : *profiles) {
      // The profile's name serves as both caption and data, so a choice is stored by name and the
      // names must differ from one another.
      court_box->addItem(QString::fromStdString(profile.name), QString::fromStdString(profile.name));
      // count() - 1 is the index of the item just added. With "None" at 0, the first profile gets
      // 1.
      court_box->setItemData(court_box->count() - 1,
                             QString::fromStdString(profile.court + ": " + filing::court_rules_summary(profile)),
                             Qt::ToolTipRole);
    }
  }
  court_box->setToolTip(QStringLiteral("Keep the filing PDF to a court's rules: volumes under its size and page caps, "
                                       "PDF/A where it is required, and its preflight"));
  // Bound only after the box is filled, so that a court already held in court_var can be found
  // among the items.
  bind_choice(court_box, court_var);
  court_layout->addWidget(court_box);
  court_layout->addStretch(1);
  return court_row;
}

QWidget* ParvelloApp::create_status_area(QWidget* parent) {
  auto* status_area = new QWidget(parent);
  auto* status_layout = make_stack(status_area);
  status_layout->addWidget(make_label(status_area, QStringLiteral("Status:"), helvetica(get_responsive_font_size(10), true)));
  status_layout->addSpacing(2);
  QLabel* status_line =
      make_label(status_area, QString(), helvetica(get_responsive_font_size(9)), QStringLiteral("secondary"));
  // No maximum width is set, unlike with set_wraplength: the line wraps at whatever width the
  // layout gives it, and a long status grows downwards instead of widening the window.
  status_line->setWordWrap(true);
  bind_label(status_line, status_text);
  status_layout->addWidget(status_line);
  status_layout->addStretch(1);
  return status_area;
}

// Puts the run controls and the status area into one box, stacked on a small screen and side by
// side otherwise, with the progress bar below both.
QWidget* ParvelloApp::create_step3(QWidget* parent) {
  QGroupBox* group = make_group(parent, QStringLiteral("Step 3: Process Document"));
  const int pad = get_responsive_padding(15);
  auto* layout = make_stack(group, pad, pad, pad, pad);

  auto* run_row = new QWidget(group);
  // make_stack and make_row return different classes, and the conditional operator needs one type,
  // hence the casts to their common base.
  QBoxLayout* run_layout = is_small_screen ? static_cast<QBoxLayout*>(make_stack(run_row))
                                           : static_cast<QBoxLayout*>(make_row(run_row));
  layout->addWidget(run_row);
  QWidget* controls = create_run_controls(run_row);
  QWidget* status_area = create_status_area(run_row);
  if (is_small_screen) {
    run_layout->addWidget(controls);
    run_layout->addSpacing(10);
    run_layout->addWidget(status_area);
  } else {
    run_layout->addWidget(controls, 0);
    run_layout->addSpacing(20);
    // The status area alone stretches, so the controls keep their natural width and long messages
    // get the rest.
    run_layout->addWidget(status_area, 1);
  }

  // The page fields make the controls widest; keeping that width when they
  // hide keeps the Information panel beside Step 3 from moving.
  group->setMinimumWidth(group->sizeHint().width());

  // Only the Excel run shows the bar.
  progress = new StripedProgressBar(QStringLiteral("success-striped"), group);
  // As with QProgressBar, a range from 0 to 0 shows a busy bar without a percentage, so no step
  // count is needed.
  progress->setRange(0, 0);
  progress->setContentsMargins(0, 10, 0, 10);
  progress->hide();
  layout->addWidget(progress);

  return group;
}

// Measures the texts first, then builds a scroll area of that height around one label whose
// content follows info_text_var.
QWidget* ParvelloApp::create_information(QWidget* parent) {
  QGroupBox* group = make_group(parent, QStringLiteral("Information"));
  const int pad = get_responsive_padding(12);
  auto* layout = make_stack(group, pad, pad, pad, pad);
  const QFont font = helvetica(get_responsive_font_size(9));
  const int margin = get_responsive_padding(8);
  const int wrap = get_responsive_wraplength(700);
  // The panel asks for the height of the longest text at its wrap length,
  // so switching modes never changes its size; where the window is too short
  // for that, the text scrolls inside it.
  int text_height = 0;
  for (const char* mode : {"word", "excel"}) {
    for (const char* submode : {"exhibit", "bates", "record"}) {
      // The sub-mode is passed twice because info_text reads only the one that belongs to the
      // mode. Six combinations are measured this way, and the tallest counts.
      const QString text = info_text(QString::fromLatin1(mode), QString::fromLatin1(submode), QString::fromLatin1(submode));
      // The rectangle limits only the width: its height is far beyond what these texts need, so
      // the result is the full height after wrapping at `wrap`.
      const QRect bounds = QFontMetrics(font).boundingRect(QRect(0, 0, wrap, 100000), Qt::TextWordWrap, text);
      text_height = std::max(text_height, bounds.height());
    }
  }
  // The margin counts once above and once below the text: a text 300 high with a margin of 8 asks
  // for 316.
  auto* scroll = new TextFitScrollArea(text_height + 2 * margin, group);
  scroll->setObjectName(QStringLiteral("infoScroll"));
  scroll->setFrameShape(QFrame::NoFrame);
  // Lets the text area follow the width of the panel. Without it, the label would not wrap again
  // when the panel becomes narrower than the wrap length, and its right end would be cut off, as
  // there is no horizontal scroll bar.
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // With a line spacing of 15 and a margin of 8 this comes to 15 * 6 + 16 = 106 pixels, the least
  // the panel shrinks to before the rest has to be scrolled.
  scroll->setMinimumHeight(QFontMetrics(font).lineSpacing() * kInformationMinimumLines + 2 * margin);
  auto* text_area = new QWidget;
  auto* text_layout = make_stack(text_area);
  info_label = make_label(text_area, QString(), font);
  info_label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  info_label->setContentsMargins(margin, margin, margin, margin);
  // The label's width includes its own margins. Adding both leaves `wrap` for the text, the same
  // width the heights were measured with; a different value here would make the measured height
  // wrong.
  set_wraplength(info_label, wrap + 2 * margin);
  bind_label(info_label, info_text_var);
  // on_mode_changed ran before this label existed, so the text is refreshed once the label is
  // bound.
  update_info_text();
  text_layout->addWidget(info_label);
  // When the panel is taller than the current text, the spare height goes below the label and the
  // text stays at the top.
  text_layout->addStretch(1);
  scroll->setWidget(text_area);
  layout->addWidget(scroll);
  return group;
}

}  // namespace parvello
