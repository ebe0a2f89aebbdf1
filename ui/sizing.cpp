/*
 * Works out window sizes, layout values and window positions in whole pixels from the numbers
 * passed in. Both placement functions halve the spare room with floor_div, then pass each
 * coordinate through keep_on_screen.
 */
#include "ui/sizing.h"

#include <algorithm>

namespace parvello {

int floor_div(int numerator, int denominator) {
  int quotient = numerator / denominator;
  // C++ division truncates towards zero, so an inexact negative quotient is lowered by one: -3 / 2
  // gives -1, then -2.
  if ((numerator % denominator != 0) && ((numerator < 0) != (denominator < 0))) --quotient;
  return quotient;
}

WindowSize window_size_for_screen(int screen_width, int screen_height) {
  if (screen_width <= 1366) {
    // 90 % of the width and 85 % of the height, rounded down, in whole
    // numbers so no floating-point error moves a pixel.
    return {std::min(1050, floor_div(screen_width * 9, 10)), std::min(800, floor_div(screen_height * 85, 100)), true};
  }
  if (screen_width <= 1920) return {1120, 980, false};
  return {1190, 1000, false};
}

int Sizing::font(int base_size) const { return small_ ? std::max(8, base_size - 1) : base_size; }

int Sizing::padding(int base_padding) const { return small_ ? std::max(8, base_padding - 3) : base_padding; }

// On a small screen the base length plays no part.
int Sizing::wraplength(int base_length) const {
  if (small_) return std::min(500, window_width_ - 80);
  return std::min(base_length, window_width_ - 50);
}

namespace {
int keep_on_screen(int position, int window_extent, int screen_extent) {
  // The zero limit comes last so that it wins: a 1400-wide window on a 1366-wide screen goes from
  // -34 to 0.
  position = std::min(position, screen_extent - window_extent);
  return std::max(position, 0);
}
}  // namespace

QPoint centred_on_screen(QSize screen, QSize window) {
  const int x = floor_div(screen.width() - window.width(), 2);
  const int y = floor_div(screen.height() - window.height(), 2);
  return {keep_on_screen(x, window.width(), screen.width()), keep_on_screen(y, window.height(), screen.height())};
}

QPoint centred_over(QPoint owner_position, QSize owner_size, QSize window, QSize screen) {
  const int x = owner_position.x() + floor_div(owner_size.width() - window.width(), 2);
  const int y = owner_position.y() + floor_div(owner_size.height() - window.height(), 2);
  return {keep_on_screen(x, window.width(), screen.width()), keep_on_screen(y, window.height(), screen.height())};
}

}  // namespace parvello
