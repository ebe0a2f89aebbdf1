/*
 * Shows which files of a folder would get new names, and renames them on request.
 * ParvelloApp::show_file_renamer_dialog settles the folder, calls FileRenamer with true as its
 * last argument for the dry run, and hands the result to a RenamePreviewDialog. The dialog draws
 * that result in its constructor and stores only the folder, so its rename button calls
 * FileRenamer again, this time with false. Once exec() returns, the caller reads renamed and
 * renamed_count to decide whether to update the main window.
 */
#include "ui/renamer_dialog.h"

#include <QBoxLayout>
#include <QDir>
#include <QIcon>
#include <QImageReader>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

#include "core/trace.h"
#include "ui/user_prompts.h"
#include "ui/layout_helpers.h"
#include "ui/parvello_app.h"
#include "ui/plurals.h"
#include "ui/sizing.h"
#include "ui/theme.h"

namespace parvello {

namespace {

std::string files_text(std::size_t count) {
  return counted(static_cast<long long>(count), "file", "files").toStdString();
}

const int kWidth = 800;
const int kHeight = 675;

QString q(const std::string& text) { return QString::fromStdString(text); }

// The scroll bars follow from wrap: with false a long line stays whole and gets a horizontal bar,
// with true it breaks at the box's width and needs none. The background goes straight into a style
// sheet, so it must be a colour in that syntax, such as "#f8f9fa".
QPlainTextEdit* make_list_box(QWidget* parent, const QString& text, const char* background, bool wrap) {
  auto* box = new QPlainTextEdit(parent);
  box->setFont(theme_font(QStringLiteral("Consolas"), 9));
  box->setStyleSheet(QStringLiteral("QPlainTextEdit { background-color: %1; border: 1px solid %2; }")
                         .arg(QLatin1String(background), QLatin1String(cosmo::border)));
  box->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
  box->setWordWrapMode(QTextOption::WordWrap);
  box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  box->setHorizontalScrollBarPolicy(wrap ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn);
  // Set as plain text, so a name with an ampersand or angle brackets shows as it is spelled.
  box->setPlainText(text);
  box->setReadOnly(true);
  return box;
}

QWidget* make_tab(QWidget* parent, QPlainTextEdit* box) {
  auto* tab = new QWidget(parent);
  make_stack(tab, 10, 10, 10, 10)->addWidget(box);
  box->setParent(tab);
  return tab;
}

// The dry run's three lists, each in its tab when it has entries.
QTabWidget* make_preview_tabs(QWidget* parent, const RenameResult& preview) {
  // The first tab added is the one in front: the renames, or the conflicts when there are no
  // renames. A result with neither does not get this far, because show_file_renamer_dialog returns
  // before making the dialog.
  auto* tabs = new QTabWidget(parent);
  tabs->setObjectName(QStringLiteral("renameTabs"));
  if (!preview.renames.empty()) {
    QString text;
    for (const auto& r : preview.renames) {
      // Both names go into one arg() call, which fills the places in a single pass. With chained
      // calls a file named "a%2.pdf" would have its own %2 replaced by the new name.
      text += QStringLiteral("'%1'\n  → '%2'\n\n").arg(q(r.old_name), q(r.new_name));
    }
    tabs->addTab(make_tab(tabs, make_list_box(tabs, text, "#f8f9fa", false)),
                 QStringLiteral("Files to Rename (%1)").arg(preview.renames.size()));
  }
  if (!preview.failures.empty()) {
    QString text;
    for (const auto& f : preview.failures) {
      text += QStringLiteral("'%1' → '%2'\nError: %3\n\n").arg(q(f.old_name), q(f.new_name), q(f.message));
    }
    tabs->addTab(make_tab(tabs, make_list_box(tabs, text, "#fff5f5", true)),
                 QStringLiteral("Conflicts (%1)").arg(preview.failures.size()));
  }
  if (!preview.unchanged.empty()) {
    QString text;
    for (const auto& name : preview.unchanged) text += QStringLiteral("'%1'\n").arg(q(name));
    tabs->addTab(make_tab(tabs, make_list_box(tabs, text, "#f0fff0", true)),
                 QStringLiteral("No Changes Needed (%1)").arg(preview.unchanged.size()));
  }
  return tabs;
}

}  // namespace

RenamePreviewDialog::RenamePreviewDialog(QWidget* owner, const std::string& folder, const RenameResult& preview,
                                         const std::optional<QString>& icon_path, QSize screen, UserPrompts& prompts,
                                         Env& env)
    : QDialog(owner), folder_(folder), prompts_(prompts), env_(env) {
  setObjectName(QStringLiteral("renamePreview"));
  setWindowTitle(QStringLiteral("File Renaming Preview - Chrome PDF Compatibility"));
  if (icon_path) {
    // QIcon reports no error for a file it cannot read, so the reader tests it first and supplies
    // the reason for the trace. A bad icon costs only the icon; the dialog still opens.
    QImageReader reader(*icon_path);
    if (reader.canRead()) {
      setWindowIcon(QIcon(*icon_path));
    } else {
      trace("Could not set renamer dialog icon: " + reader.errorString().toStdString());
    }
  }
  setWindowModality(Qt::ApplicationModal);
  resize(kWidth, kHeight);
  // Centres the window by the size just set: on a 1920 x 1080 screen x is 1120 / 2 = 560 and y is
  // 405 / 2, rounded down to 202.
  move(floor_div(screen.width() - kWidth, 2), floor_div(screen.height() - kHeight, 2));

  auto* layout = make_stack(this, 20, 20, 20, 20);
  layout->addWidget(make_label(this, QStringLiteral("File Renaming Preview - Chrome PDF Compatibility"),
                               theme_font(QStringLiteral("Helvetica"), 14, true)),
                    0, Qt::AlignHCenter);
  layout->addSpacing(10);
  QLabel* explanation =
      make_label(this,
                 QStringLiteral("This tool standardizes filenames to improve Chrome PDF link compatibility.\n"
                                "Chrome sometimes has issues with periods and spaces in filenames when following "
                                "hyperlinks."),
                 theme_font(QStringLiteral("Helvetica"), 10));
  explanation->setAlignment(Qt::AlignHCenter);
  set_wraplength(explanation, 750);
  layout->addWidget(explanation);
  layout->addSpacing(15);
  QLabel* folder_label = make_label(this, QStringLiteral("Folder: %1").arg(q(folder)),
                                    theme_font(QStringLiteral("Helvetica"), 9), QStringLiteral("secondary"));
  folder_label->setWordWrap(true);
  folder_label->setAlignment(Qt::AlignHCenter);
  layout->addWidget(folder_label);
  layout->addSpacing(15);

  // Only the tabs have a stretch factor, so the lists take the height gained when the window is
  // enlarged.
  layout->addWidget(make_preview_tabs(this, preview), 1);
  layout->addSpacing(15);

  layout->addSpacing(10);
  layout->addWidget(make_buttons(preview));

  if (!preview.failures.empty()) {
    layout->addSpacing(10);
    layout->addWidget(make_label(this,
                                 QStringLiteral("⚠️ %1 and will be skipped")
                                     .arg(counted(static_cast<long long>(preview.failures.size()), "file has conflicts",
                                                  "files have conflicts")),
                                 theme_font(QStringLiteral("Helvetica"), 10, true), QStringLiteral("warning")),
                      0, Qt::AlignHCenter);
  }
}

// A preview that holds nothing but conflicts gets no rename button, which leaves Cancel alone
// between the two stretches.
QWidget* RenamePreviewDialog::make_buttons(const RenameResult& preview) {
  auto* buttons = new QWidget(this);
  auto* row = make_row(buttons);
  row->addStretch(1);
  if (!preview.renames.empty()) {
    row->addWidget(make_button(buttons, QStringLiteral("Rename %1").arg(counted(static_cast<long long>(preview.renames.size()), "File", "Files")),
                               QStringLiteral("warning"), 20, [this] { proceed_with_rename(); }));
    row->addSpacing(10);
  }
  row->addWidget(
      make_button(buttons, QStringLiteral("Cancel"), QStringLiteral("secondary"), 15, [this] { cancel_rename(); }));
  row->addStretch(1);
  // Push buttons in a QDialog start out auto-default, so Enter could start the renaming unasked.
  // The loop finds the buttons as children of the row and so must follow their creation.
  for (QPushButton* button : buttons->findChildren<QPushButton*>()) button->setAutoDefault(false);
  return buttons;
}

// Works on the folder as it is now, so the counts reported can differ from those in the tabs. An
// exception leaves the dialog open and renamed unchanged. Failures of single files come back in
// result.failures instead: they are listed in an error message, and the dialog still closes as
// accepted.
void RenamePreviewDialog::proceed_with_rename() {
  RenameResult result;
  try {
    result = FileRenamer::rename_files_in_folder(env_, folder_, false);
  } catch (const std::exception& e) {
    prompts_.show_message(MessageKind::error, "Rename Failed", std::string("Error during renaming: ") + e.what());
    return;
  }
  const size_t count = result.renames.size();
  if (!result.failures.empty()) {
    std::string text = "Successfully renamed " + files_text(count) + ".\n\nFailed to rename " +
                       files_text(result.failures.size()) + ":";
    for (const auto& f : result.failures) text += "\n'" + f.old_name + "' → '" + f.new_name + "': " + f.message;
    prompts_.show_message(MessageKind::error, "Some Renames Failed", text);
  } else {
    prompts_.show_message(MessageKind::info, "Rename Complete",
                          "Successfully renamed " + files_text(count) + " for Chrome PDF compatibility!");
  }
  // Says that the pass ran to its end, not that a file changed: if every rename failed, this is
  // true with a count of 0, and the caller still updates its status line.
  renamed = true;
  renamed_count = static_cast<int>(count);
  accept();
}

void RenamePreviewDialog::cancel_rename() {
  renamed = false;
  reject();
}

void ParvelloApp::show_file_renamer_dialog() {
  try {
    const QString mode = processing_mode.get();
    // The exhibit folder chosen in the current mode, if there is one.
    auto linker_folder = [&]() -> std::optional<std::string> {
      return mode == QLatin1String("word") ? word_choice.folder : excel_choice.folder;
    };

    // A folder already chosen for the mode is used without asking. A cancelled chooser ends the
    // call without a message.
    std::optional<std::string> folder = linker_folder();
    if (!folder) {
      folder = prompts_.choose_folder("Select Folder to Rename Files", QDir::currentPath().toStdString());
      if (!folder) return;
    }

    const RenameResult preview = FileRenamer::rename_files_in_folder(env_, *folder, true);
    // Conflicts alone still open the dialog: 0 renames and 2 failures go on, while a folder with
    // only unchanged names stops here.
    if (preview.renames.empty() && preview.failures.empty()) {
      prompts_.show_message(MessageKind::info, "No Changes Needed",
                            "No files in this folder need renaming for Chrome compatibility.");
      return;
    }

    RenamePreviewDialog dialog(root.get(), *folder, preview, icon_path, screen_size, prompts_, env_);
    dialog.exec();
    if (!dialog.renamed) return;

    status_text.set(QStringLiteral("File renaming completed - %1 renamed for Chrome compatibility")
                        .arg(counted(dialog.renamed_count, "file", "files")));
    // Looked up again because folder may have come from the chooser above. In that case the mode
    // has no exhibit folder whose status needs refreshing.
    if (std::optional<std::string> exhibit_folder = linker_folder()) {
      update_folder_status(QString::fromStdString(*exhibit_folder), mode);
    }
  } catch (const std::exception& e) {
    prompts_.show_message(MessageKind::error, "Error", std::string("Error analyzing files: ") + e.what());
  }
}

}  // namespace parvello
