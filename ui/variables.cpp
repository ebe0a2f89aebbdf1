/*
 * Ties widgets to variables: each helper copies the current value in, then registers a listener
 * that carries later sets to the widget. All but the label also write the user's edits back
 * through a Qt signal. Listeners cannot be removed, so they may outlast the widget. The signal
 * handlers hold the variable by reference, so it must live as long as the widget can emit.
 */
#include "ui/variables.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>

namespace parvello {

// Each binding holds the widget by a guarded pointer: the variable outlives
// its widgets in the window, but a dialog's widgets may go first.

void bind_label(QLabel* label, StringVar& variable) {
  label->setText(variable.get());
  QPointer<QLabel> guard(label);
  variable.on_change([guard](const QString& text) {
    if (guard) guard->setText(text);
  });
}

void bind_entry(QLineEdit* entry, StringVar& variable) {
  entry->setText(variable.get());
  QPointer<QLineEdit> guard(entry);
  variable.on_change([guard](const QString& text) {
    // Setting equal text again would throw the cursor to the end while the user types.
    if (guard && guard->text() != text) guard->setText(text);
  });
  QObject::connect(entry, &QLineEdit::textChanged, entry, [&variable](const QString& text) {
    if (variable.get() != text) variable.set(text);
  });
}

void bind_radio(QRadioButton* button, StringVar& variable, const QString& value) {
  button->setAutoExclusive(false);  // the variable decides which one is chosen
  button->setChecked(variable.get() == value);
  QPointer<QRadioButton> guard(button);
  variable.on_change([guard, value](const QString& current) {
    if (guard) guard->setChecked(current == value);
  });
  // setChecked does not emit clicked, so the listener above cannot set off this handler.
  QObject::connect(button, &QAbstractButton::clicked, button, [button, &variable, value] {
    button->setChecked(true);  // a second click leaves it chosen
    if (variable.get() != value) variable.set(value);
  });
}

void bind_check(QAbstractButton* button, BoolVar& variable) {
  button->setCheckable(true);
  button->setChecked(variable.get());
  QPointer<QAbstractButton> guard(button);
  variable.on_change([guard](bool on) {
    if (guard && guard->isChecked() != on) guard->setChecked(on);
  });
  QObject::connect(button, &QAbstractButton::toggled, button, [&variable](bool on) {
    if (variable.get() != on) variable.set(on);
  });
}

void bind_choice(QComboBox* box, StringVar& variable) {
  const auto show = [box](const QString& value) {
    const int index = box->findData(value);
    // A value that no item carries gives -1 and leaves the box as it is.
    if (index >= 0 && index != box->currentIndex()) box->setCurrentIndex(index);
  };
  show(variable.get());
  QPointer<QComboBox> guard(box);
  variable.on_change([guard, show](const QString& value) {
    if (guard) show(value);
  });
  // Connected after the first show, so displaying the starting value writes nothing back.
  QObject::connect(box, &QComboBox::currentIndexChanged, box,
                   [box, &variable](int index) { variable.set(box->itemData(index).toString()); });
}

}  // namespace parvello
