// The questions an engine asks its user: file and folder choosers and message
// boxes. The desktop program answers them with native dialogs; the
// command-line tool and the tests answer them from a script, so every engine
// runs headless.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace parvello {

struct FileFilter {
  std::string label;     // "Word documents"
  std::string patterns;  // "*.docx *.doc"
};

enum class MessageKind { info, warning, error };

class UserPrompts {
 public:
  virtual ~UserPrompts() = default;

  // Each chooser returns the chosen path, or nothing when cancelled.
  virtual std::optional<std::string> open_file(const std::string& title,
                                               const std::vector<FileFilter>& filters) = 0;
  virtual std::optional<std::string> save_file(const std::string& title,
                                               const std::string& default_extension,
                                               const std::vector<FileFilter>& filters,
                                               const std::string& initial_dir,
                                               const std::string& initial_file) = 0;
  virtual std::optional<std::string> choose_folder(const std::string& title,
                                                   const std::string& initial_dir) = 0;

  virtual void show_message(MessageKind kind, const std::string& title,
                            const std::string& text) = 0;

  // A message box with one more button besides OK, labelled `offer` (the
  // run summary's "Review Links"): true when the user pressed it. Prompts
  // that cannot offer a button show the message plainly and decline.
  virtual bool show_message_offering(MessageKind kind, const std::string& title,
                                     const std::string& text, const std::string& offer) {
    (void)offer;
    show_message(kind, title, text);
    return false;
  }
};

}  // namespace parvello
