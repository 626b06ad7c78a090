// A thin layer over a cairo context for the page: colours, type and aligned text, lines and
// boxes, in page pixels. Every panel draws through it.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <functional>
#include <string>

#include "plot_data.h"

namespace qx::rawplot {

// The page's fixed colours. The series colours are each used by one stroked path only.
namespace palette {
inline constexpr Rgb kText = rgb(0x222222);
inline constexpr Rgb kMuted = rgb(0x666666);
inline constexpr Rgb kFrame = rgb(0xB4B4B4);
inline constexpr Rgb kGrid = rgb(0xE4E4E4);
inline constexpr Rgb kGapShade = rgb(0xF3EAD6);
inline constexpr Rgb kEmptyStrip = rgb(0xF2F2F2);
inline constexpr Rgb kTrackLine = rgb(0x7A7A7A);
inline constexpr Rgb kAltitude = rgb(0x1F6FB4);
inline constexpr Rgb kSpeed = rgb(0x17877A);
inline constexpr Rgb kCourse = rgb(0xB05FA8);
inline constexpr Rgb kSats = rgb(0x4A4A4A);
inline constexpr Rgb kSatsTracked = rgb(0x4C8DD0);
inline constexpr Rgb kSatsAboveMask = rgb(0xB2B2B2);
inline constexpr Rgb kPdop = rgb(0xD62728);
inline constexpr Rgb kHdop = rgb(0xF08A0B);
inline constexpr Rgb kVdop = rgb(0x2C9FC8);
inline constexpr Rgb kError = rgb(0x8C564B);
}  // namespace palette

// 0xRRGGBB of a colour.
std::uint32_t pack_rgb(const Rgb& c);

struct TextBox {
  double x = 0, y = 0, w = 0, h = 0;
  bool overlaps(const TextBox& o) const {
    return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h;
  }
};

class Painter {
 public:
  Painter(cairo_t* cr, double scale);

  cairo_t* cr() const { return cr_; }
  double scale() const { return scale_; }

  void colour(const Rgb& c, double alpha = 1.0);
  void font(double size, bool bold = false);
  double font_size() const { return size_; }
  double text_width(const std::string& text);
  // Draws text with its box's `align_x` (0 left, 0.5 centre, 1 right) at x and its `align_y`
  // (0 top, 0.5 middle, 1 bottom of the capitals) at y; returns the box it covers.
  TextBox text(double x, double y, const std::string& text, double align_x = 0, double align_y = 0);
  TextBox text_box(double x, double y, const std::string& text, double align_x, double align_y);
  // The text as it fits in `width` at the current type: cut, with an ellipsis, when it is wider.
  std::string fit(const std::string& text, double width);

  void line(double x0, double y0, double x1, double y1, double width);
  void frame(double x, double y, double w, double h, double width);
  void fill_rect(double x, double y, double w, double h);
  // An image of `width` x `height` pixels, each 0xRRGGBB from `pixel(x, y)`, drawn with its top
  // left at (x, y), one pixel per page unit, unsmoothed. An image is one element in SVG and PDF.
  void pixels(double x, double y, int width, int height,
              const std::function<std::uint32_t(int, int)>& pixel);

 private:
  cairo_t* cr_;
  double scale_;
  double size_ = 12;
};

}  // namespace qx::rawplot
