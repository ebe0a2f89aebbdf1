// The renamer preview: what normalising the exhibit file names of a folder
// would change, with a button that does it.
//
// The dialog shows the dry run's three lists in tabs ("Files to Rename",
// "Conflicts", "No Changes Needed", each only when it has entries). The
// rename button runs the real pass afresh, reports it, and closes the
// window with `renamed` set; "Cancel" and the window manager close it with
// `renamed` clear. A failure of the real pass itself keeps it open.
#pragma once

#include <optional>
#include <string>

#include <QDialog>

#include "core/env.h"
#include "renamer/file_renamer.h"

namespace parvello {

class UserPrompts;

class RenamePreviewDialog : public QDialog {
 public:
  RenamePreviewDialog(QWidget* owner, const std::string& folder, const RenameResult& preview,
                      const std::optional<QString>& icon_path, QSize screen, UserPrompts& prompts, Env& env);

  void proceed_with_rename();
  void cancel_rename();

  bool renamed = false;      // the real pass has run
  int renamed_count = 0;     // files it renamed

 private:
  QWidget* make_buttons(const RenameResult& preview);

  std::string folder_;
  UserPrompts& prompts_;
  Env& env_;
};

}  // namespace parvello
