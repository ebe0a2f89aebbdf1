// Window sizing by screen class, and the placement rules of the windows.
//
// Pure functions of screen and window sizes, so the rules can be checked
// for any screen without one.
#pragma once

#include <QPoint>
#include <QSize>

namespace parvello {

struct WindowSize {
  int width = 0;
  int height = 0;
  bool is_small_screen = false;  // compact layout and the small-screen sizing rules
};

// Screens up to 1366 wide get a window that fits them (compact layout);
// wider ones a fixed size (wide layout).
WindowSize window_size_for_screen(int screen_width, int screen_height);

// The base font sizes, paddings and wrap lengths of the layout, turned into
// the values for the current screen.
class Sizing {
 public:
  Sizing(bool is_small_screen, int window_width) : small_(is_small_screen), window_width_(window_width) {}

  int font(int base_size) const;        // F(n)
  int padding(int base_padding) const;  // P(n)
  int wraplength(int base_length) const;  // W(n)

 private:
  bool small_;
  int window_width_;
};

// Centres a window of the given size on the screen, rounding down, and keeps
// its top-left corner on the screen: a window larger than the screen is
// placed at 0.
QPoint centred_on_screen(QSize screen, QSize window);

// Centres a window over its owner, then keeps it on the screen the same way.
QPoint centred_over(QPoint owner_position, QSize owner_size, QSize window, QSize screen);

// Division rounding towards negative infinity, as the placement rules need.
int floor_div(int numerator, int denominator);

}  // namespace parvello
