// ReviewWindow: every citation of the last run, in one table.
//
// At the top the document and the count of citations per outcome; then a
// filter, "All" or "Needs attention" (every citation not plainly linked:
// without a link, linked without its page, or with a note); the table
// (location, text, outcome, target, page, page count, details), sortable by
// any column, location meaning document order; and the buttons "Open",
// which opens the selected citation's file at its page with the desktop's
// viewer (so does a double click on its row), "Save as CSV" and "Close".
// Rows of citations that got no link are tinted in the theme's warning
// colour.
//
// The window holds its own copy of the run and is not modal: the main window
// stays usable beside it. Its size follows the screen like the main window's.
//
//   ReviewWindow(owner, run, prompts, env, open_url, sizing, screen)
//   open_selected(): an "Error" box when the file is gone or the viewer
//     cannot be started.
//   save_as_csv(): asks for a path, then writes the rows as shown (filter and
//     order); an "Error" box when the path is the run's document or the file
//     cannot be written; a cancelled chooser writes nothing.
#pragma once

#include <functional>
#include <vector>

#include <QColor>
#include <QDialog>
#include <QRect>
#include <QSize>
#include <QUrl>

#include "core/env.h"
#include "ui/last_run.h"

class QLabel;
class QPushButton;
class QRadioButton;
class QStandardItemModel;
class QTableView;

namespace parvello {

class CitationFilterModel;
class Sizing;
class UserPrompts;

// Opens a file URL with a viewer; false when it could not. The desktop's
// own is open_with_desktop_viewer (page_viewer.h).
using UrlOpener = std::function<bool(const QUrl&)>;

// The file URL of a linked citation's file, with "#page=N" when it is a PDF
// linked to a page; empty when the citation names no file.
QUrl citation_url(const CitationRecord& record);

class ReviewWindow : public QDialog {
  Q_OBJECT

 public:
  ReviewWindow(QWidget* owner, LastRun run, UserPrompts& prompts, Env& env, UrlOpener open_url,
               const Sizing& sizing, QSize screen);

  void open_selected();
  void save_as_csv();

  // The citations in the table's current filter and order.
  std::vector<const CitationRecord*> shown_records() const;

 private:
  QWidget* create_counts(const Sizing& sizing);
  QWidget* create_filter(const Sizing& sizing);
  QTableView* create_table(const Sizing& sizing);
  QWidget* create_buttons(const Sizing& sizing);
  void fill_model();
  const CitationRecord* selected_record() const;
  void update_open_button();

  LastRun run_;
  UserPrompts& prompts_;
  Env& env_;
  UrlOpener open_url_;
  QStandardItemModel* model_ = nullptr;
  CitationFilterModel* filter_ = nullptr;
  QTableView* table_ = nullptr;
  QPushButton* open_button_ = nullptr;
  QLabel* status_label_ = nullptr;
};

// The window's size for a screen, centred on it: at most 1000 x 700, and on
// a smaller screen 90 % of its width and 85 % of its height.
QRect review_window_geometry(QSize screen);

// The background of a row whose citation got no link: the theme's warning
// colour, lightened so the text stays readable.
QColor not_linked_row_colour();

}  // namespace parvello
