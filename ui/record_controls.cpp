// Record Links: the row under the mode rows that chooses the record's
// folder and the citation styles of the record and transcripts to link
// ("ROA", "Tr", ...), one check box per style of record::load_styles, from
// the built-in styles and, when one is chosen, a user's styles file. The
// record's folder is the Step 2 folder unless another is chosen.
//
// The record's headers come before Qt's, whose "slots" macro would spoil
// them.
#include "record/styles_file.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>

#include "ui/layout_helpers.h"
#include "ui/parvello_app.h"
#include "ui/theme.h"
#include "ui/user_prompts.h"

namespace parvello {

namespace {

QFont helvetica(int size, bool bold = false) { return theme_font(QStringLiteral("Helvetica"), size, bold); }

constexpr const char* kStep2Folder = "the Step 2 folder";
constexpr const char* kBuiltInStyles = "built-in styles";

// Skipping empty parts makes an empty setting an empty list, not a list holding one empty name;
// "ROA,Tr" gives two names.
QStringList chosen_styles(const QString& list) { return list.split(QLatin1Char(','), Qt::SkipEmptyParts); }

}  // namespace

// Builds the folder row and the styles row, whose text lines follow their variables through
// listeners, so handlers set a variable and leave the labels alone. Needs dynamic_controls_frame
// with its layout in place. The check boxes come last, from reload_record_styles(), which fills
// the box created here.
void ParvelloApp::create_record_controls() {
  record_frame = new QWidget(dynamic_controls_frame);
  auto* layout = make_stack(record_frame, 0, 10, 0, 0);

  auto* folder_row = new QWidget(record_frame);
  auto* folder_layout = make_row(folder_row);
  folder_layout->addWidget(make_label(folder_row, QStringLiteral("Record Folder:"), helvetica(10, true)));
  folder_layout->addSpacing(10);
  QLabel* folder_line = make_label(folder_row, QString(), helvetica(9), QStringLiteral("secondary"));
  folder_line->setObjectName(QStringLiteral("recordFolder"));
  // Empty is what the variable holds for the Step 2 folder; the wording is put in for display and
  // never stored.
  record_folder_var.on_change([folder_line](const QString& folder) {
    folder_line->setText(folder.isEmpty() ? QString::fromLatin1(kStep2Folder) : folder);
  });
  folder_line->setText(QString::fromLatin1(kStep2Folder));
  folder_layout->addWidget(folder_line, 1);
  folder_layout->addSpacing(10);
  folder_layout->addWidget(make_button(folder_row, QStringLiteral("Browse Record Folder"), QStringLiteral("secondary-outline"),
                                       20, [this] { run_guarded("browse_record_folder", [this] { browse_record_folder(); }); }));
  folder_layout->addSpacing(8);
  folder_layout->addWidget(make_button(folder_row, QStringLiteral("Use Step 2 Folder"), QStringLiteral("info-outline"), 17,
                                       [this] { record_folder_var.set(QString()); }));
  layout->addWidget(folder_row);
  layout->addSpacing(6);

  auto* styles_row = new QWidget(record_frame);
  auto* styles_layout = make_row(styles_row);
  styles_layout->addWidget(make_label(styles_row, QStringLiteral("Styles:"), helvetica(10, true)));
  styles_layout->addSpacing(10);
  record_styles_box = new QWidget(styles_row);
  // Gives the box the empty row layout that reload_record_styles() fetches, clears and refills.
  make_row(record_styles_box);
  styles_layout->addWidget(record_styles_box);
  styles_layout->addStretch(1);
  QLabel* file_line = make_label(styles_row, QString::fromLatin1(kBuiltInStyles), helvetica(9), QStringLiteral("secondary"));
  file_line->setObjectName(QStringLiteral("stylesFile"));
  // A file such as "/cases/styles.json" shows as "styles.json", with the full path in the tooltip.
  styles_file_var.on_change([file_line](const QString& file) {
    file_line->setText(file.isEmpty() ? QString::fromLatin1(kBuiltInStyles) : QFileInfo(file).fileName());
    file_line->setToolTip(file);
  });
  styles_layout->addWidget(file_line);
  styles_layout->addSpacing(10);
  styles_layout->addWidget(make_button(styles_row, QStringLiteral("Styles File..."), QStringLiteral("secondary-outline"), 12,
                                       [this] { run_guarded("choose_styles_file", [this] { choose_styles_file(); }); }));
  layout->addWidget(styles_row);

  // An explicitly hidden child stays hidden when its parent is shown, so the row waits for its own
  // show call.
  record_frame->hide();
  dynamic_controls_frame->layout()->addWidget(record_frame);
  reload_record_styles();
}

// Loads the styles first and touches the check boxes only once a set is in hand, then rebuilds
// them and cuts the stored choice down to the names that still exist.
void ParvelloApp::reload_record_styles() {
  std::optional<std::string> file;
  if (!styles_file_var.get().isEmpty()) file = styles_file_var.get().toStdString();
  Result<record::StyleSet> styles = record::load_styles(file);
  if (!styles.ok()) {
    prompts_.show_message(MessageKind::error, "Error", styles.status().message());
    // Clearing the path puts the label back to the built-in wording and keeps the next reload from
    // trying the same file again.
    styles_file_var.set(QString());
    styles = record::load_styles(std::nullopt);
    // The existing boxes and the stored choice stay as they were.
    if (!styles.ok()) return;
  }
  QLayout* row = record_styles_box->layout();
  // takeAt() hands over ownership of the item but not of its widget, so both are deleted. Spacing
  // items have no widget, and deleting null does nothing.
  while (QLayoutItem* item = row->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  const QStringList chosen = chosen_styles(record_styles_var.get());
  QStringList kept;
  for (const record::RecordStyle& style : styles->styles()) {
    const QString name = QString::fromStdString(style.name);
    auto* box = new QCheckBox(name, record_styles_box);
    box->setObjectName(QStringLiteral("style-") + name);
    box->setToolTip(QString::fromStdString(style.description + ", e.g. " + style.example +
                                           (style.court.empty() ? "" : " (" + style.court + ")")));
    // Set before the signal is connected, so restoring a tick does not run the handler and rewrite
    // the choice midway through the rebuild.
    box->setChecked(chosen.contains(name));
    if (box->isChecked()) kept << name;
    // Reads the variable afresh on each click, since the other boxes change it too. From "ROA,Tr",
    // clearing ROA leaves "Tr" and ticking it again gives "Tr,ROA"; removing the name first
    // prevents duplicates. The next reload puts the names back in the order of the style set. With
    // the box as context, the connection ends when the box is deleted.
    QObject::connect(box, &QCheckBox::toggled, box, [this, name](bool on) {
      QStringList names = chosen_styles(record_styles_var.get());
      names.removeAll(name);
      if (on) names << name;
      record_styles_var.set(names.join(QLatin1Char(',')));
    });
    // The gap goes before each box but the first. The cast relies on the row being a box layout,
    // as make_row() set it up.
    if (row->count() > 0) static_cast<QBoxLayout*>(row)->addSpacing(8);
    row->addWidget(box);
  }
  // Styles the file no longer has are no longer chosen.
  record_styles_var.set(kept.join(QLatin1Char(',')));
}

void ParvelloApp::browse_record_folder() {
  // Starts in the last document's folder; cancelling keeps the record folder already chosen.
  const std::optional<std::string> folder = prompts_.choose_folder("Select Record Folder", last_folder().toStdString());
  if (!folder) return;
  record_folder_var.set(QString::fromStdString(*folder));
}

void ParvelloApp::choose_styles_file() {
  const std::optional<std::string> file =
      prompts_.open_file("Select Styles File", {{"Styles files", "*.json"}, {"All files", "*.*"}}, last_folder().toStdString());
  if (!file) return;
  // Must be set before the reload, which takes the path from this variable. If the file cannot be
  // read, the reload clears it again, so the window falls back to the built-in styles and not to
  // the file chosen before.
  styles_file_var.set(QString::fromStdString(*file));
  reload_record_styles();
}

}  // namespace parvello
