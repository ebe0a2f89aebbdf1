// Window sizes by screen class, the sizing rules F, P and W, and the
// placement of the main window and the help window.
#include <gtest/gtest.h>

#include "tests/ui/app_fixture.h"
#include "ui/help_window.h"
#include "ui/sizing.h"

namespace parvello::testing {
namespace {

// Checks the sizing and placement functions against fixed numbers, then checks that the real main
// window follows them. ScreenCase rows pair a screen with its expected window and feed two suites:
// one calls window_size_for_screen directly, the other builds an AppUnderTest on a screen of that
// size. PlacementCase rows do the same for centring, and plain tests cover the font, padding and
// wrap rules. A changed window size therefore has to be changed in both ScreenCase lists.
struct ScreenCase {
  int screen_width, screen_height;
  int window_width, window_height;
  bool small;
};

// GoogleTest finds this overload by the argument's namespace and names the screen in a failure;
// without it the struct's raw bytes are printed.
void PrintTo(const ScreenCase& c, std::ostream* out) { *out << c.screen_width << "x" << c.screen_height; }

class WindowSizeTest : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(WindowSizeTest, FollowsTheScreenClass) {
  const ScreenCase c = GetParam();
  const WindowSize size = window_size_for_screen(c.screen_width, c.screen_height);
  EXPECT_EQ(size.width, c.window_width);
  EXPECT_EQ(size.height, c.window_height);
  EXPECT_EQ(size.is_small_screen, c.small);
}

INSTANTIATE_TEST_SUITE_P(Screens, WindowSizeTest,
                         ::testing::Values(ScreenCase{1366, 768, 1050, 652, true},
                                           ScreenCase{1367, 768, 1120, 980, false},
                                           ScreenCase{1920, 1080, 1120, 980, false},
                                           ScreenCase{1921, 1080, 1190, 1000, false},
                                           ScreenCase{2560, 1440, 1190, 1000, false},
                                           ScreenCase{1024, 768, 921, 652, true},
                                           ScreenCase{800, 600, 720, 510, true},
                                           ScreenCase{640, 480, 576, 408, true}));

TEST(Sizing, SmallScreensShrinkFontsAndPaddingsAndWrapAtTheWindow) {
  const Sizing small(true, 1050);
  // Fonts lose 1 and paddings lose 3, both with a floor of 8, so a padding of 2 is raised to 8.
  EXPECT_EQ(small.font(20), 19);
  EXPECT_EQ(small.font(10), 9);
  EXPECT_EQ(small.font(9), 8);
  EXPECT_EQ(small.font(8), 8);
  EXPECT_EQ(small.padding(20), 17);
  EXPECT_EQ(small.padding(15), 12);
  EXPECT_EQ(small.padding(12), 9);
  EXPECT_EQ(small.padding(8), 8);
  EXPECT_EQ(small.padding(2), 8);
  EXPECT_EQ(small.wraplength(250), 500);
  EXPECT_EQ(small.wraplength(700), 500);
  // The base value does not count here: the wrap length is the window width less 80, at most 500,
  // so 580 gives 500 and 576 gives 496.
  EXPECT_EQ(Sizing(true, 580).wraplength(400), 500);
  EXPECT_EQ(Sizing(true, 576).wraplength(400), 496);
}

TEST(Sizing, OtherScreensKeepTheBaseValues) {
  const Sizing large(false, 1120);
  EXPECT_EQ(large.font(20), 20);
  EXPECT_EQ(large.padding(2), 2);
  EXPECT_EQ(large.padding(15), 15);
  EXPECT_EQ(large.wraplength(400), 400);
  EXPECT_EQ(large.wraplength(700), 700);
  // The base value holds until the window width less 50 is smaller: 700 - 50 = 650.
  EXPECT_EQ(Sizing(false, 700).wraplength(700), 650);
}

struct PlacementCase {
  QSize screen, window;
  QPoint expected;
};

void PrintTo(const PlacementCase& c, std::ostream* out) {
  *out << c.window.width() << "x" << c.window.height() << " on " << c.screen.width() << "x" << c.screen.height();
}

class CentringTest : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(CentringTest, CentresAndKeepsTheCornerOnTheScreen) {
  const PlacementCase c = GetParam();
  EXPECT_EQ(centred_on_screen(c.screen, c.window), c.expected);
}

// Each coordinate is half the spare room, rounded down and held at 0 or more: (1921 - 1190) / 2
// gives 365, while (900 - 980) / 2 is -40 and becomes 0.
INSTANTIATE_TEST_SUITE_P(Windows, CentringTest,
                         ::testing::Values(PlacementCase{{1600, 900}, {1120, 980}, {240, 0}},
                                           PlacementCase{{1366, 768}, {1050, 652}, {158, 58}},
                                           PlacementCase{{1921, 1080}, {1190, 1000}, {365, 40}},
                                           PlacementCase{{800, 600}, {790, 650}, {5, 0}},
                                           PlacementCase{{700, 500}, {790, 650}, {0, 0}},
                                           PlacementCase{{1001, 700}, {500, 150}, {250, 275}}));

TEST(Placement, ProgressWindowCentresOverItsOwnerAndStaysOnTheScreen) {
  EXPECT_EQ(centred_over({100, 50}, {1120, 980}, {500, 150}, {1920, 1080}), QPoint(410, 465));
  // Centring alone gives (1750, 1175); the corner is pulled back to 1920 - 500 = 1420 and 1080 -
  // 150 = 930 so that the whole window shows.
  EXPECT_EQ(centred_over({1700, 1000}, {600, 500}, {500, 150}, {1920, 1080}), QPoint(1420, 930));
  EXPECT_EQ(centred_over({-400, -300}, {600, 500}, {500, 150}, {1920, 1080}), QPoint(0, 0));
}

TEST(Placement, HelpWindowGeometry) {
  EXPECT_EQ(help_window_geometry({800, 600}), QRect(5, 0, 790, 650));
  EXPECT_EQ(help_window_geometry({700, 500}), QRect(0, 0, 790, 650));
  EXPECT_EQ(help_window_geometry({1920, 1080}), QRect(565, 215, 790, 650));
  EXPECT_EQ(help_window_geometry({1366, 768}), QRect(288, 59, 790, 650));
}

class MainWindowGeometryTest : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(MainWindowGeometryTest, TakesItsSizeCentredWithAMinimum) {
  const ScreenCase c = GetParam();
  AppUnderTest t(QSize(c.screen_width, c.screen_height));
  EXPECT_EQ(t.app.root->size(), QSize(c.window_width, c.window_height));
  EXPECT_EQ(t.app.root->minimumSize(), QSize(600, 500));
  EXPECT_EQ(t.app.root->pos(), centred_on_screen({c.screen_width, c.screen_height}, {c.window_width, c.window_height}));
  EXPECT_EQ(t.app.window_width, c.window_width);
  EXPECT_EQ(t.app.window_height, c.window_height);
  EXPECT_EQ(t.app.is_small_screen, c.small);
  EXPECT_EQ(t.app.root->windowTitle(), "Parvello");
}

// Every window here exceeds the 600x500 minimum. The 576x408 of a 640x480 screen would be enlarged
// by Qt to that minimum and fail the size check.
INSTANTIATE_TEST_SUITE_P(Screens, MainWindowGeometryTest,
                         ::testing::Values(ScreenCase{1366, 768, 1050, 652, true},
                                           ScreenCase{1920, 1080, 1120, 980, false},
                                           ScreenCase{2560, 1440, 1190, 1000, false}));

TEST(MainWindow, OpensMaximised) {
  AppUnderTest t;
  t.app.show();
  EXPECT_TRUE(t.app.root->windowState() & Qt::WindowMaximized);
  t.app.root->close();
}

}  // namespace
}  // namespace parvello::testing
