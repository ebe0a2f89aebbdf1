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

// A message that offers one more button besides OK.
struct OfferingMessage {
  MessageKind kind = MessageKind::info;
  std::string title;
  std::string text;
  // What needs the user's attention, one line each, shown under the text
  // in the theme's warning style.
  std::vector<std::string> attention;
  std::string offer;              // the extra button's label
  bool offer_is_default = false;  // Enter presses the offer, not OK
};

// The heading of the lines that need attention.
inline constexpr const char* kNeedsAttention = "Needs attention:";

// The lines that need attention under their heading, one bullet each; ""
// when there are none.
inline std::string attention_text(const std::vector<std::string>& attention) {
  if (attention.empty()) return "";
  std::string text = kNeedsAttention;
  for (const std::string& line : attention) text += "\n• " + line;
  return text;
}

// The text and, after an empty line, what needs attention.
inline std::string full_text(const OfferingMessage& message) {
  if (message.attention.empty()) return message.text;
  return message.text + "\n\n" + attention_text(message.attention);
}

class UserPrompts {
 public:
  virtual ~UserPrompts() = default;

  // Each chooser returns the chosen path, or nothing when cancelled.
  virtual std::optional<std::string> open_file(const std::string& title, const std::vector<FileFilter>& filters,
                                               const std::string& initial_dir) = 0;
  virtual std::optional<std::string> save_file(const std::string& title,
                                               const std::string& default_extension,
                                               const std::vector<FileFilter>& filters,
                                               const std::string& initial_dir,
                                               const std::string& initial_file) = 0;
  virtual std::optional<std::string> choose_folder(const std::string& title,
                                                   const std::string& initial_dir) = 0;

  virtual void show_message(MessageKind kind, const std::string& title,
                            const std::string& text) = 0;

  // A message box with one more button besides OK (the run summary's
  // "Review Links"): true when the user pressed it. Prompts that cannot
  // offer a button show the message plainly and decline.
  virtual bool show_message_offering(const OfferingMessage& message) {
    show_message(message.kind, message.title, full_text(message));
    return false;
  }
};

}  // namespace parvello
