// The tests need one QApplication with the program's theme. Test discovery
// runs this binary outside CTest's environment, so the offscreen platform is
// chosen here too when nothing else is.
#include <gtest/gtest.h>

#include <QApplication>

#include "ui/theme.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  parvello::apply_theme(app);
  return RUN_ALL_TESTS();
}
