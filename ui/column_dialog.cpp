/*
 * Builds a modal dialog with a list and two buttons, runs it and returns the picked row. The local
 * variable choice carries the result: only the Select handler fills it, so any other way of ending
 * the dialog returns nothing. The button handlers capture locals by reference, which works because
 * exec() returns only after the dialog has ended.
 */
#include "ui/column_dialog.h"

#include <QBoxLayout>
#include <QDialog>
#include <QIcon>
#include <QImageReader>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "core/trace.h"
#include "ui/layout_helpers.h"
#include "ui/sizing.h"
#include "ui/theme.h"

namespace parvello {

std::optional<int> choose_column(QWidget* owner, const QStringList& rows, const std::optional<QString>& icon_path,
                                 QSize screen) {
  QDialog dialog(owner);
  dialog.setObjectName(QStringLiteral("columnDialog"));
  dialog.setWindowTitle(QStringLiteral("Select Column"));
  if (icon_path) {
    QImageReader reader(*icon_path);
    // A bad icon does not stop the dialog. The reader is asked first because QIcon reports no
    // error of its own; the reason goes to the trace.
    if (reader.canRead()) {
      dialog.setWindowIcon(QIcon(*icon_path));
    } else {
      trace("Could not set column dialog icon: " + reader.errorString().toStdString());
    }
  }
  dialog.setWindowModality(Qt::ApplicationModal);
  dialog.resize(400, 300);
  // Centres by the fixed size set above: a 1920 x 1080 screen gives x = 760 and y = 390. A change
  // of the size must be made in both lines.
  dialog.move(floor_div(screen.width() - 400, 2), floor_div(screen.height() - 300, 2));

  auto* layout = make_stack(&dialog);
  layout->addSpacing(10);
  layout->addWidget(make_label(&dialog, QStringLiteral("Select column to process:"),
                               theme_font(QStringLiteral("Helvetica"), 12, true)),
                    0, Qt::AlignHCenter);
  layout->addSpacing(10);

  auto* list_frame = new QWidget(&dialog);
  auto* list_layout = make_stack(list_frame, 20, 10, 20, 10);
  auto* list = new QListWidget(list_frame);
  list->setFont(theme_font(QStringLiteral("Helvetica"), 10));
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  list->addItems(rows);
  // Lets Select work at once. An empty list has no row to select, and Select then does nothing.
  if (list->count() > 0) list->setCurrentRow(0);
  list_layout->addWidget(list);
  layout->addWidget(list_frame, 1);

  // Only the buttons act: no key (Enter included) and no double-click.
  std::optional<int> choice;
  auto* buttons = new QWidget(&dialog);
  auto* row = make_row(buttons, 0, 10, 0, 10);
  row->addStretch(1);
  row->addSpacing(5);
  row->addWidget(make_button(buttons, QStringLiteral("Select"), QStringLiteral("primary"), 8, [&] {
    const QList<QListWidgetItem*> selected = list->selectedItems();
    // With nothing selected the dialog stays open and choice stays empty.
    if (selected.isEmpty()) return;
    // The index counts from 0 and matches the position in rows, since the list is not sorted.
    choice = list->row(selected.first());
    dialog.accept();
  }));
  row->addSpacing(10);
  row->addWidget(make_button(buttons, QStringLiteral("Cancel"), QStringLiteral("secondary"), 8, [&] { dialog.reject(); }));
  row->addSpacing(5);
  row->addStretch(1);
  layout->addWidget(buttons);
  // Push buttons in a QDialog are auto-default unless told otherwise, and Enter would press one.
  // This must follow the making of the buttons, as findChildren sees only those that exist.
  for (QPushButton* button : buttons->findChildren<QPushButton*>()) button->setAutoDefault(false);

  dialog.exec();
  return choice;
}

}  // namespace parvello
