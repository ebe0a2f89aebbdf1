/*
 * Presents the citations of one run as a table that can be sorted, filtered, opened from and
 * saved. The constructor takes over the run, builds the widgets from top to bottom and then fills
 * the model, one row for each citation. The first cell of a row stores the citation's index in
 * run_.outcome.citations, and every way back from a row to its record uses that index, so the
 * vector must not change while the window lives. create_table has to run before fill_model, and
 * create_table and create_buttons before the first update_open_button.
 */
#include "ui/review_window.h"

#include <algorithm>
#include <filesystem>

#include <QBoxLayout>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTableView>

#include "ui/app_icon.h"
#include "ui/attention.h"
#include "ui/citation_rows.h"
#include "ui/layout_helpers.h"
#include "ui/page_viewer.h"
#include "ui/plurals.h"
#include "ui/sizing.h"
#include "ui/theme.h"
#include "ui/user_prompts.h"

namespace parvello {

namespace {

// Where each cell keeps what sorting and filtering need.
constexpr int kOrderRole = Qt::UserRole;       // location column: the citation's place in the run
// Set only when the record has the number, so an invalid value tells lessThan that the cell is
// blank.
constexpr int kNumberRole = Qt::UserRole + 1;  // page columns: the number, when there is one
constexpr int kAttentionRole = Qt::UserRole + 2;  // location column: whether the citation needs attention

// The largest review window; smaller screens get the main window's shares.
constexpr int kMaxWidth = 1000;
constexpr int kMaxHeight = 700;

QFont helvetica(int size, bool bold = false) { return theme_font(QStringLiteral("Helvetica"), size, bold); }

QString q(const std::string& text) { return QString::fromStdString(text); }

std::string file_name(const std::string& path) { return std::filesystem::path(path).filename().string(); }

std::string stem(const std::string& path) { return std::filesystem::path(path).stem().string(); }

std::string folder(const std::string& path) { return std::filesystem::path(path).parent_path().string(); }

// Natural order, whatever the locale: runs of digits compare by their
// value, everything else without regard to case.
bool natural_less(const QString& a, const QString& b) {
  // The two positions move separately, because equal numbers can differ in length: "007" and "7"
  // have the same value, and the comparison goes on behind each run. For "Ex. 2" and "Ex. 10" the
  // first four characters match, then 2 < 10 decides. A digit facing a non-digit is compared as a
  // plain character.
  qsizetype i = 0;
  qsizetype j = 0;
  while (i < a.size() && j < b.size()) {
    if (a[i].isDigit() && b[j].isDigit()) {
      const qsizetype start_a = i;
      const qsizetype start_b = j;
      while (i < a.size() && a[i].isDigit()) ++i;
      while (j < b.size() && b[j].isDigit()) ++j;
      const qulonglong number_a = a.mid(start_a, i - start_a).toULongLong();
      const qulonglong number_b = b.mid(start_b, j - start_b).toULongLong();
      if (number_a != number_b) return number_a < number_b;
      continue;
    }
    const QChar x = a[i].toCaseFolded();
    const QChar y = b[j].toCaseFolded();
    if (x != y) return x < y;
    ++i;
    ++j;
  }
  // One text has run out, so the one with less left comes first: "Ex." against "Ex. 2" gives 0 <
  // 2. Texts that end together are equal, and the result is false in both directions, as sorting
  // requires.
  return a.size() - i < b.size() - j;
}

// Where a column stands in the table.
int table_column(CitationColumn column) {
  // A column missing from kTableColumns would give its size, which is no valid column, so callers
  // must ask only for columns in the list.
  return static_cast<int>(std::find(kTableColumns.begin(), kTableColumns.end(), column) - kTableColumns.begin());
}

// Ignores case, so "Exhibit.PDF" counts as well.
bool is_pdf(const std::string& path) {
  const std::string extension = std::filesystem::path(path).extension().string();
  return QString::fromStdString(extension).compare(QStringLiteral(".pdf"), Qt::CaseInsensitive) == 0;
}

}  // namespace

// The fragment is added separately from the path, so a "#" in a file name stays part of the name.
// A page of 12 gives "page=12", but only for the outcome linked; with any other outcome the file
// opens without a page even if the record has one.
QUrl citation_url(const CitationRecord& record) {
  if (!record.file) return QUrl();
  QUrl url = QUrl::fromLocalFile(q(*record.file));
  if (record.page && record.outcome == CitationOutcome::linked && is_pdf(*record.file)) {
    url.setFragment(QStringLiteral("page=%1").arg(*record.page));
  }
  return url;
}

// The table's view of the model: the "Needs attention" filter, and sorting with
// location in document order, numbers as numbers (empty cells first) and
// texts in natural order ("Ex. 2" before "Ex. 10").
class CitationFilterModel : public QSortFilterProxyModel {
 public:
  using QSortFilterProxyModel::QSortFilterProxyModel;

  void set_attention_only(bool on) {
    attention_only_ = on;
    invalidateFilter();
  }

 protected:
  // The attention flag is stored in column 0 alone, so that cell is read whatever column the table
  // is sorted by.
  bool filterAcceptsRow(int source_row, const QModelIndex& source_parent) const override {
    if (!attention_only_) return true;
    return sourceModel()->index(source_row, 0, source_parent).data(kAttentionRole).toBool();
  }

  bool lessThan(const QModelIndex& left, const QModelIndex& right) const override {
    if (left.column() == table_column(CitationColumn::location)) {
      return left.data(kOrderRole).toInt() < right.data(kOrderRole).toInt();
    }
    const QVariant a = left.data(kNumberRole);
    const QVariant b = right.data(kNumberRole);
    // With exactly one blank cell, the left is less when it is the blank one: blank before 3 is
    // true, 3 before blank is false. Two cells without numbers, as in the text columns, go on to
    // the text comparison.
    if (a.isValid() || b.isValid()) {
      if (!a.isValid() || !b.isValid()) return !a.isValid();
      return a.toLongLong() < b.toLongLong();
    }
    return natural_less(left.data().toString(), right.data().toString());
  }

 private:
  bool attention_only_ = false;
};

// A 1024 x 768 screen gives 921 x 652, both rounded down; on 1920 x 1080 the shares would be 1728
// x 918, so the limits of 1000 x 700 apply.
QRect review_window_geometry(QSize screen) {
  const QSize size(std::min(kMaxWidth, floor_div(screen.width() * 9, 10)),
                   std::min(kMaxHeight, floor_div(screen.height() * 85, 100)));
  return {centred_on_screen(screen, size), size};
}

QColor not_linked_row_colour() {
  // One part warning colour to four parts white.
  const QColor warning(cosmo::warning);
  // Each channel ends between 204 and 255: a 0 becomes 1020 / 5 = 204, and a 255 stays 255.
  return QColor((warning.red() + 4 * 255) / 5, (warning.green() + 4 * 255) / 5, (warning.blue() + 4 * 255) / 5);
}

ReviewWindow::ReviewWindow(QWidget* owner, LastRun run, UserPrompts& prompts, Env& env, UrlOpener open_url,
                           const Sizing& sizing, QSize screen)
    : QDialog(owner, Qt::Window),
      run_(std::move(run)),
      prompts_(prompts),
      env_(env),
      open_url_(std::move(open_url)) {
  setObjectName(QStringLiteral("reviewWindow"));
  // The window deletes itself once closed, so it must be created with new, as show_review_window
  // does, and not on the stack.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("Review Links"));
  if (std::optional<QString> icon = find_icon_file()) setWindowIcon(QIcon(*icon));
  setSizeGripEnabled(true);
  setGeometry(review_window_geometry(screen));

  const int pad = sizing.padding(20);
  auto* layout = make_stack(this, pad, pad, pad, pad);
  auto* title = make_label(this, QStringLiteral("Review Links"), helvetica(sizing.font(14), true));
  layout->addWidget(title);
  layout->addSpacing(4);
  auto* subtitle = make_label(this, q(file_name(run_.document)), helvetica(sizing.font(9)), QStringLiteral("secondary"));
  subtitle->setObjectName(QStringLiteral("reviewDocument"));
  layout->addWidget(subtitle);
  layout->addSpacing(sizing.padding(12));
  layout->addWidget(create_counts(sizing));
  layout->addSpacing(sizing.padding(12));
  layout->addWidget(create_filter(sizing));
  layout->addSpacing(8);
  layout->addWidget(create_table(sizing), 1);
  layout->addSpacing(sizing.padding(12));
  layout->addWidget(create_buttons(sizing));
  fill_model();
  update_open_button();
}

QWidget* ReviewWindow::create_counts(const Sizing& sizing) {
  auto* row = new QWidget(this);
  auto* layout = make_row(row);
  const RunOutcome& outcome = run_.outcome;
  auto* total = make_label(row, counted(static_cast<long long>(outcome.citations.size()), "citation", "citations"),
                           helvetica(sizing.font(10), true));
  total->setObjectName(QStringLiteral("count-total"));
  layout->addWidget(total);
  for (CitationOutcome kind : {CitationOutcome::linked, CitationOutcome::page_past_end, CitationOutcome::no_file,
                               CitationOutcome::not_in_production, CitationOutcome::not_in_record, CitationOutcome::skipped}) {
    layout->addSpacing(sizing.padding(20));
    // An outcome without a link stands out only when it occurs; at a count of 0 its label stays
    // plain.
    const int count = outcome.count(kind);
    auto* label = make_label(row, QStringLiteral("%1: %2").arg(q(outcome_label(kind))).arg(count),
                             helvetica(sizing.font(10), count > 0 && !is_linked(kind)));
    label->setObjectName(QStringLiteral("count-") + q(std::string(outcome_name(kind))));
    // Citations left without a link are what the review is for.
    if (count > 0 && !is_linked(kind)) set_style(label, QStringLiteral("warning"));
    layout->addWidget(label);
  }
  layout->addStretch(1);
  return row;
}

QWidget* ReviewWindow::create_filter(const Sizing& sizing) {
  auto* row = new QWidget(this);
  auto* layout = make_row(row);
  layout->addWidget(make_label(row, QStringLiteral("Show:"), helvetica(sizing.font(10), true)));
  layout->addSpacing(10);
  auto* all = new QRadioButton(QStringLiteral("All"), row);
  auto* attention = new QRadioButton(QStringLiteral("Needs attention"), row);
  for (QRadioButton* radio : {all, attention}) {
    set_style(radio, QStringLiteral("info"));
    layout->addWidget(radio);
    layout->addSpacing(20);
  }
  // The radio buttons share a parent and so exclude each other. Picking "All" switches "Needs
  // attention" off, which makes that button emit toggled(false); the one connection below
  // therefore serves both directions.
  all->setChecked(true);
  QObject::connect(attention, &QRadioButton::toggled, this, [this](bool on) {
    filter_->set_attention_only(on);
    // The filter can take the selected row out of the table, so the button's state is worked out
    // again.
    update_open_button();
  });
  layout->addStretch(1);
  return row;
}

QTableView* ReviewWindow::create_table(const Sizing& sizing) {
  model_ = new QStandardItemModel(0, static_cast<int>(kTableColumns.size()), this);
  for (std::size_t column = 0; column < kTableColumns.size(); ++column) {
    model_->setHeaderData(static_cast<int>(column), Qt::Horizontal, q(citation_header(kTableColumns[column])));
  }
  // The view sits on the filter and the filter on the model, so indexes taken from the table
  // belong to the filter. They are used only to read data, which the filter passes through, and
  // need no mapping back.
  filter_ = new CitationFilterModel(this);
  filter_->setSourceModel(model_);

  table_ = new QTableView(this);
  table_->setObjectName(QStringLiteral("reviewTable"));
  table_->setModel(filter_);
  table_->setFont(helvetica(sizing.font(9)));
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSelectionMode(QAbstractItemView::SingleSelection);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setWordWrap(false);
  // Cutting the middle keeps both the start of a long path and the file name at its end.
  table_->setTextElideMode(Qt::ElideMiddle);
  table_->verticalHeader()->hide();
  // One line of text a row, with a little air.
  table_->verticalHeader()->setDefaultSectionSize(QFontMetrics(table_->font()).height() + 8);
  QHeaderView* header = table_->horizontalHeader();
  header->setSectionResizeMode(QHeaderView::ResizeToContents);
  for (CitationColumn stretched : {CitationColumn::text, CitationColumn::target, CitationColumn::details}) {
    header->setSectionResizeMode(table_column(stretched), QHeaderView::Stretch);
  }
  // Document order until the user picks a column.
  header->setSortIndicator(-1, Qt::AscendingOrder);
  // Enabling sorting sorts at once by the header's indicator, so the -1 has to be set before this
  // call; it leaves the rows in the model's order.
  table_->setSortingEnabled(true);
  // Connected after setModel, because that call gives the view a new selection model.
  QObject::connect(table_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                   [this] { update_open_button(); });
  QObject::connect(table_, &QTableView::doubleClicked, this, [this] { open_selected(); });
  return table_;
}

QWidget* ReviewWindow::create_buttons(const Sizing& sizing) {
  auto* row = new QWidget(this);
  auto* layout = make_row(row);
  open_button_ = make_button(row, QStringLiteral("Open"), QStringLiteral("primary"), 10, [this] { open_selected(); });
  layout->addWidget(open_button_);
  layout->addSpacing(10);
  layout->addWidget(
      make_button(row, QStringLiteral("Save as CSV"), QStringLiteral("secondary-outline"), 14, [this] { save_as_csv(); }));
  layout->addSpacing(15);
  status_label_ = make_label(row, QString(), helvetica(sizing.font(9)), QStringLiteral("secondary"));
  status_label_->setObjectName(QStringLiteral("reviewStatus"));
  layout->addWidget(status_label_, 1);
  layout->addSpacing(10);
  // The variable hides the method of the same name even inside its own initialiser, so the lambda
  // has to write this->close().
  QPushButton* close =
      make_button(row, QStringLiteral("Close"), QStringLiteral("secondary"), 10, [this] { this->close(); });
  close->setAutoDefault(false);
  layout->addWidget(close);
  return row;
}

void ReviewWindow::fill_model() {
  const QColor tint = not_linked_row_colour();
  const QColor warning_text = QColor(cosmo::warning).darker(140);
  const std::vector<CitationRecord>& citations = run_.outcome.citations;
  for (int index = 0; index < static_cast<int>(citations.size()); ++index) {
    const CitationRecord& record = citations[static_cast<std::size_t>(index)];
    const bool linked = is_linked(record.outcome);
    QList<QStandardItem*> row;
    for (CitationColumn which : kTableColumns) {
      auto* item = new QStandardItem(q(citation_cell(record, which)));
      if (which == CitationColumn::page && record.page) item->setData(*record.page, kNumberRole);
      if (which == CitationColumn::page_count && record.page_count) item->setData(*record.page_count, kNumberRole);
      if (record.file) item->setToolTip(q(*record.file));
      // A reason replaces the file path set as the tooltip just before, so the path shows only for
      // records without one.
      if (record.reason) item->setToolTip(q(*record.reason));
      if (!linked) item->setBackground(tint);
      if (!linked && which == CitationColumn::outcome) {
        item->setForeground(warning_text);
        QFont bold = item->font();
        bold.setBold(true);
        item->setFont(bold);
      }
      row << item;
    }
    // Both values go in before appendRow, since the filter looks at a row as soon as it is
    // inserted. They are stored in the first cell, while lessThan reads the order from the
    // location column, so location must stay first in kTableColumns.
    row[0]->setData(index, kOrderRole);
    row[0]->setData(needs_attention(record), kAttentionRole);
    model_->appendRow(row);
  }
}

// Walks the filter's rows, so hidden citations are left out and the user's sorting is kept. The
// pointers lead into run_ and are valid only while the window exists.
std::vector<const CitationRecord*> ReviewWindow::shown_records() const {
  std::vector<const CitationRecord*> records;
  for (int row = 0; row < filter_->rowCount(); ++row) {
    const int index = filter_->index(row, 0).data(kOrderRole).toInt();
    records.push_back(&run_.outcome.citations[static_cast<std::size_t>(index)]);
  }
  return records;
}

const CitationRecord* ReviewWindow::selected_record() const {
  // selectedRows() gives the index in column 0 by default, which is the cell that holds the order.
  const QModelIndexList rows = table_->selectionModel()->selectedRows();
  if (rows.isEmpty()) return nullptr;
  const int index = rows.first().data(kOrderRole).toInt();
  return &run_.outcome.citations[static_cast<std::size_t>(index)];
}

void ReviewWindow::update_open_button() {
  const CitationRecord* record = selected_record();
  open_button_->setEnabled(record && record->file);
}

// Checks the record again because a double click gets here without the button, even on a citation
// that names no file. Testing for the file first lets a missing file and a viewer that fails to
// start give different messages.
void ReviewWindow::open_selected() {
  const CitationRecord* record = selected_record();
  if (!record || !record->file) return;
  const std::string& file = *record->file;
  if (!QFileInfo::exists(q(file))) {
    prompts_.show_message(MessageKind::error, "Error", "Could not open " + file + ": the file no longer exists");
    return;
  }
  if (!open_url_(citation_url(*record))) {
    prompts_.show_message(MessageKind::error, "Error", "Could not open " + file + ": no viewer could be started");
  }
}

// For a document "case/brief.docx" the chooser proposes "brief - Citations.csv" in "case". The
// chosen path is checked before anything is written, so the CSV cannot replace a file that
// is_file_of_run recognises.
void ReviewWindow::save_as_csv() {
  const std::optional<std::string> path =
      prompts_.save_file("Save Citations as CSV", ".csv", {{"CSV files", "*.csv"}, {"All files", "*.*"}},
                         folder(run_.document), stem(run_.document) + " - Citations.csv");
  if (!path) return;
  if (is_file_of_run(run_, *path)) {
    prompts_.show_message(MessageKind::error, "Error", "Refusing to replace a file of this run with the CSV: " + *path);
    return;
  }
  const std::vector<const CitationRecord*> records = shown_records();
  const Status saved = save_citations_csv(env_, *path, records);
  if (!saved.ok()) {
    prompts_.show_message(MessageKind::error, "Error", saved.message());
    return;
  }
  // Counts the rows written, which under the filter can be fewer than the run's citations.
  status_label_->setText(QStringLiteral("Saved %1 to %2").arg(counted(static_cast<long long>(records.size()), "citation", "citations"), q(*path)));
}

}  // namespace parvello
