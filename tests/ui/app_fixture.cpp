/*
 * Clears stored settings, finds and clicks widgets as a user would, and answers modal dialogs from
 * timers. In AppUnderTest the settings member precedes the app, so clearing happens before the
 * window is built. A helper that finds nothing to click or no dialog records a test failure
 * instead of throwing.
 */
#include "tests/ui/app_fixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QRadioButton>
#include <QSettings>
#include <QTimer>

namespace parvello::testing {

StoredSettings::StoredSettings(Remembered remembered) {
  if (remembered == Remembered::forgotten) {
    QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Parvello"), QStringLiteral("Parvello")).clear();
  }
}

bool AppUnderTest::shown(const QWidget* widget) const { return widget && widget->isVisibleTo(app.root.get()); }

QAbstractButton* AppUnderTest::button(QWidget* parent, const QString& text) {
  for (QAbstractButton* candidate : parent->findChildren<QAbstractButton*>()) {
    if (candidate->text() == text) return candidate;
  }
  return nullptr;
}

void AppUnderTest::click_radio(const QString& text) {
  // Only the radio buttons of the visible rows can be clicked by a user.
  for (QRadioButton* radio : app.root->findChildren<QRadioButton*>()) {
    if (radio->text() == text && shown(radio)) {
      radio->click();
      return;
    }
  }
  ADD_FAILURE() << "no visible radio button " << text.toStdString();
}

std::string AppUnderTest::last_message() const {
  if (prompts.messages.empty()) return "";
  return prompts.messages.back().title + ": " + prompts.messages.back().text;
}

namespace {

// Looks every 10 ms and gives up once tries passes 500, after about five seconds. The timers need
// a running event loop, which the dialog's own exec supplies.
void poll_for_modal(const std::function<void(QWidget*)>& act, int tries) {
  if (QWidget* modal = QApplication::activeModalWidget()) {
    act(modal);
    return;
  }
  if (tries > 500) {
    ADD_FAILURE() << "no modal dialog opened";
    return;
  }
  QTimer::singleShot(10, [act, tries] { poll_for_modal(act, tries + 1); });
}

}  // namespace

// Must be called before the blocking call that opens the dialog; the zero timer fires only once
// events are processed.
void when_modal(std::function<void(QWidget*)> act) {
  QTimer::singleShot(0, [act = std::move(act)] { poll_for_modal(act, 0); });
}

QString first_line(const QString& text) { return text.section(QLatin1Char('\n'), 0, 0); }

}  // namespace parvello::testing
