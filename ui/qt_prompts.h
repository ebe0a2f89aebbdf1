// QtPrompts: the engines' questions answered with the platform's file and
// folder choosers and message boxes, owned by the active window.
#pragma once

#include <QString>

#include "ui/user_prompts.h"

namespace parvello {

class QtPrompts : public UserPrompts {
 public:
  std::optional<std::string> open_file(const std::string& title, const std::vector<FileFilter>& filters,
                                       const std::string& initial_dir) override;
  std::optional<std::string> save_file(const std::string& title, const std::string& default_extension,
                                       const std::vector<FileFilter>& filters, const std::string& initial_dir,
                                       const std::string& initial_file) override;
  std::optional<std::string> choose_folder(const std::string& title, const std::string& initial_dir) override;
  void show_message(MessageKind kind, const std::string& title, const std::string& text) override;
  // What needs attention shows under the text in the theme's warning
  // style; Escape and the window's close button answer OK.
  bool show_message_offering(const OfferingMessage& message) override;
};

// The chooser's filter text: "Word documents (*.docx *.doc);;All files (*.*)".
QString filter_text(const std::vector<FileFilter>& filters);

}  // namespace parvello
