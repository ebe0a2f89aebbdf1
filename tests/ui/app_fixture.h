// The main window under test: built for a given screen, with scripted
// choosers and messages, plus helpers to look at widgets and to act on a
// modal dialog while it is open.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <memory>
#include <string>

#include <QSize>
#include <QString>

#include "ui/scripted_prompts.h"
#include "office/files/system_env.h"
#include "ui/parvello_app.h"

// Readable names for parameterised tests.
inline void PrintTo(const QSize& size, std::ostream* out) { *out << size.width() << "x" << size.height(); }

class QAbstractButton;
class QWidget;

namespace parvello::testing {

inline const QSize kSmallScreen(1366, 768);
inline const QSize kLargeScreen(1920, 1080);

// Whether a window starts from what an earlier one remembered.
enum class Remembered { forgotten, kept };

// Forgets what earlier windows remembered, unless told to keep it.
struct StoredSettings {
  explicit StoredSettings(Remembered remembered);
};

struct AppUnderTest {
  explicit AppUnderTest(QSize screen = kLargeScreen, Remembered remembered = Remembered::forgotten)
      : settings(remembered), app(prompts, office::system_env(), screen) {}

  StoredSettings settings;
  ScriptedPrompts prompts;
  ParvelloApp app;

  // Shown within the window (the window itself need not be on screen).
  bool shown(const QWidget* widget) const;
  // The button of this text inside `parent`, or null.
  static QAbstractButton* button(QWidget* parent, const QString& text);
  // Chooses a mode or sub-mode the way the user does: by its radio button.
  void click_radio(const QString& text);
  // The last message shown, as "title: text", or "" when none was.
  std::string last_message() const;
};

// Calls `act` with the modal dialog as soon as one is open; `act` must close
// it, or the call that opened it never returns.
void when_modal(std::function<void(QWidget*)> act);

// The first line of a text.
QString first_line(const QString& text);

}  // namespace parvello::testing
