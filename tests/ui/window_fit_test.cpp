// The main window at the size a desktop gives it when maximised on a
// 1366x768 and on a 1920x1080 screen: in every mode, every control lies
// whole inside the window without scrolling, the help button included, and
// the Information panel shows its whole text without standing half empty.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

#include "tests/ui/app_fixture.h"
#include "ui/fit_scroll_area.h"

namespace parvello::testing {
namespace {

// What a maximised window keeps of the screen: a task bar and a title bar
// take this much of its height.
constexpr int kDesktopChrome = 80;

struct FitCase {
  QSize screen;
};

void PrintTo(const FitCase& c, std::ostream* out) { *out << c.screen.width() << "x" << c.screen.height(); }

class WindowFitTest : public ::testing::TestWithParam<FitCase> {};

// Where a widget lies in the window.
QRect in_window(const QWidget* widget, const QWidget* window) {
  return QRect(widget->mapTo(window, QPoint(0, 0)), widget->size());
}

TEST_P(WindowFitTest, EveryControlIsWholeInEveryMode) {
  const FitCase c = GetParam();
  AppUnderTest t(c.screen);
  QWidget* root = t.app.root.get();
  root->show();
  root->resize(c.screen.width(), c.screen.height() - kDesktopChrome);
  // As after a run: the review button is shown too.
  t.app.review_button->show();
  t.app.bates_prefix_var.set("VORNA_");

  auto* scroll = root->findChild<FitScrollArea*>();
  auto* info = root->findChild<QScrollArea*>("infoScroll");
  ASSERT_NE(scroll, nullptr);
  ASSERT_NE(info, nullptr);
  const int line = QFontMetrics(t.app.info_label->font()).lineSpacing();

  for (const char* mode : {"Word Document", "Excel File"}) {
    t.click_radio(mode);
    for (const char* submode : {"Exhibit Links", "Bates Links"}) {
      t.click_radio(submode);
      QCoreApplication::processEvents();
      SCOPED_TRACE(std::string(mode) + ", " + submode);

      EXPECT_FALSE(scroll->verticalScrollBar()->isVisible()) << "the window scrolls";
      EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible()) << "the window scrolls sideways";
      for (QWidget* widget : root->findChildren<QWidget*>()) {
        const bool control = qobject_cast<QAbstractButton*>(widget) || qobject_cast<QLineEdit*>(widget) ||
                             qobject_cast<QLabel*>(widget);
        if (!control || !t.shown(widget) || widget->isAncestorOf(info) || info->isAncestorOf(widget)) continue;
        EXPECT_TRUE(root->rect().contains(in_window(widget, root)))
            << widget->metaObject()->className() << " '"
            << (qobject_cast<QAbstractButton*>(widget) ? qobject_cast<QAbstractButton*>(widget)->text().toStdString()
                                                       : widget->objectName().toStdString())
            << "' at " << in_window(widget, root).y() << "+" << widget->height() << " in " << root->height();
      }
      EXPECT_TRUE(root->rect().contains(in_window(t.app.help_button, root)));

      // The whole text shows, and the panel is not much taller than it.
      const int text_height = t.app.info_label->heightForWidth(info->viewport()->width());
      EXPECT_EQ(info->verticalScrollBar()->maximum(), 0) << "the information text scrolls";
      EXPECT_GE(info->viewport()->height(), 6 * line);
      EXPECT_LE(info->viewport()->height(), text_height + 6 * line) << "the information panel stands half empty";
    }
  }
  root->close();
}

INSTANTIATE_TEST_SUITE_P(Screens, WindowFitTest, ::testing::Values(FitCase{kSmallScreen}, FitCase{kLargeScreen}));

}  // namespace
}  // namespace parvello::testing
