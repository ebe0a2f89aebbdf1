// Observable variables: the values the main window keeps and its widgets
// show and edit.
//
// A variable holds one value and calls its listeners after every set, so a
// label bound to it repaints and a handler bound to it runs. The bind_*
// helpers connect a widget both ways: the widget shows the variable, and what
// the user types or chooses is written back. A binding lives as long as its
// widget.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include <QString>

class QAbstractButton;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace parvello {

template <typename T>
class Variable {
 public:
  explicit Variable(T initial = T{}) : value_(std::move(initial)) {}
  Variable(const Variable&) = delete;
  Variable& operator=(const Variable&) = delete;

  const T& get() const { return value_; }

  void set(T value) {
    value_ = std::move(value);
    // Listeners may add listeners; iterate by index over the current ones.
    const size_t count = listeners_.size();
    for (size_t i = 0; i < count; ++i) listeners_[i](value_);
  }

  void on_change(std::function<void(const T&)> listener) { listeners_.push_back(std::move(listener)); }

 private:
  T value_;
  std::vector<std::function<void(const T&)>> listeners_;
};

using StringVar = Variable<QString>;
using BoolVar = Variable<bool>;

// The label shows the variable's text.
void bind_label(QLabel* label, StringVar& variable);
// The entry shows and edits the variable's text.
void bind_entry(QLineEdit* entry, StringVar& variable);
// The radio button is chosen while the variable holds `value`; choosing it
// sets that value.
void bind_radio(QRadioButton* button, StringVar& variable, const QString& value);
// The check button or switch shows and sets the flag.
void bind_check(QAbstractButton* button, BoolVar& variable);
// The combo box shows the item whose data is the variable's value;
// choosing an item sets its data.
void bind_choice(QComboBox* box, StringVar& variable);

}  // namespace parvello
