// UserPrompts answered from a script: each chooser takes the next answer
// queued for it (nothing queued means "cancel"), a message box with an offer
// takes the next queued yes or no (nothing queued means "OK"), and every
// question and message is recorded, with what it offered and what needed
// attention. The command-line tool answers the choosers with the
// paths given on its command line; tests check what was asked.
#pragma once

#include <deque>
#include <functional>

#include "ui/user_prompts.h"

namespace parvello {

class ScriptedPrompts : public UserPrompts {
 public:
  struct Question {
    std::string kind;  // "open_file", "save_file" or "choose_folder"
    std::string title;
    std::string initial_dir;
    std::string initial_file;
    std::string default_extension;
    std::vector<FileFilter> filters;
  };
  struct Message {
    MessageKind kind;
    std::string title;
    std::string text;
    std::string offer;  // the extra button offered, or empty
    std::vector<std::string> attention;  // the lines shown as needing attention
    bool offer_is_default = false;
  };

  std::deque<std::optional<std::string>> open_file_answers;
  std::deque<std::optional<std::string>> save_file_answers;
  std::deque<std::optional<std::string>> folder_answers;
  std::deque<bool> offer_answers;  // true: the offered button was pressed

  std::vector<Question> questions;
  // Called while each question is asked, as if the chooser were on screen.
  std::function<void(const Question&)> on_question;
  std::vector<Message> messages;

  std::optional<std::string> open_file(const std::string& title, const std::vector<FileFilter>& filters,
                                       const std::string& initial_dir) override {
    questions.push_back({"open_file", title, initial_dir, "", "", filters});
    if (on_question) on_question(questions.back());
    return next(open_file_answers);
  }
  std::optional<std::string> save_file(const std::string& title,
                                       const std::string& default_extension,
                                       const std::vector<FileFilter>& filters,
                                       const std::string& initial_dir,
                                       const std::string& initial_file) override {
    questions.push_back({"save_file", title, initial_dir, initial_file, default_extension, filters});
    if (on_question) on_question(questions.back());
    return next(save_file_answers);
  }
  std::optional<std::string> choose_folder(const std::string& title,
                                           const std::string& initial_dir) override {
    questions.push_back({"choose_folder", title, initial_dir, "", "", {}});
    if (on_question) on_question(questions.back());
    return next(folder_answers);
  }
  void show_message(MessageKind kind, const std::string& title, const std::string& text) override {
    messages.push_back({kind, title, text, "", {}, false});
  }
  bool show_message_offering(const OfferingMessage& message) override {
    messages.push_back({message.kind, message.title, message.text, message.offer, message.attention,
                        message.offer_is_default});
    if (offer_answers.empty()) return false;
    const bool taken = offer_answers.front();
    offer_answers.pop_front();
    return taken;
  }

 private:
  static std::optional<std::string> next(std::deque<std::optional<std::string>>& answers) {
    if (answers.empty()) return std::nullopt;
    auto answer = answers.front();
    answers.pop_front();
    return answer;
  }
};

}  // namespace parvello
