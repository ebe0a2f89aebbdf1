// The tests need one QApplication with the program's theme. Test discovery
// runs this binary outside CTest's environment, so the offscreen platform is
// chosen here too when nothing else is. What the window remembers goes to a
// folder of the test run, never to the user's own settings.
#include <gtest/gtest.h>

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>

#include "ui/theme.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const QTemporaryDir settings;
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
  parvello::apply_theme(app);
  return RUN_ALL_TESTS();
}
