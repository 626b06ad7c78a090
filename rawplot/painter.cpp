/*
 * Wraps a cairo context it does not own with calls for colour, type, aligned text, strokes, fills
 * and images. Colour and type stay in force until changed. font must run before text is measured
 * or placed, since it sets both cairo's type and the size the text boxes are computed from. pixels
 * leaves its image as the source, so colour has to be set again before drawing on.
 */
#include "painter.h"

#include <cmath>
#include <cstddef>

namespace qx::rawplot {

namespace {

// Capital and digit height and the depth below the baseline, as parts of the type size
// (DejaVu Sans; close enough for any sans face fontconfig picks instead).
constexpr double kCapHeight = 0.73;

}  // namespace

// Expects parts from 0 to 1: 0.5 becomes 128, or 0x80, while a part above 1 would spill into the
// next byte.
std::uint32_t pack_rgb(const Rgb& c) {
  return static_cast<std::uint32_t>(std::lround(c.r * 255)) << 16 |
         static_cast<std::uint32_t>(std::lround(c.g * 255)) << 8 |
         static_cast<std::uint32_t>(std::lround(c.b * 255));
}

Painter::Painter(cairo_t* cr, double scale) : cr_(cr), scale_(scale) {
  cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
}

void Painter::colour(const Rgb& c, double alpha) {
  cairo_set_source_rgba(cr_, c.r, c.g, c.b, alpha);
}

void Painter::font(double size, bool bold) {
  size_ = size;
  cairo_select_font_face(cr_, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                         bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr_, size);
}

double Painter::text_width(const std::string& text) {
  cairo_text_extents_t e;
  cairo_text_extents(cr_, text.c_str(), &e);
  return e.x_advance;
}

// At a type of 10 the box is 7.3 high; centred on y = 100 it runs from 96.35 to 103.65, whatever
// letters the text has.
TextBox Painter::text_box(double x, double y, const std::string& text, double align_x,
                          double align_y) {
  const double w = text_width(text);
  const double h = size_ * kCapHeight;
  return {x - w * align_x, y - h * align_y, w, h};
}

TextBox Painter::text(double x, double y, const std::string& text, double align_x, double align_y) {
  const TextBox box = text_box(x, y, text, align_x, align_y);
  cairo_move_to(cr_, box.x, box.y + box.h);
  cairo_show_text(cr_, text.c_str());
  // Shown text leaves a current point at its end, from which a following cairo_arc would draw a
  // joining line.
  cairo_new_path(cr_);
  return box;
}

std::string Painter::fit(const std::string& text, double width) {
  if (text_width(text) <= width) return text;
  std::string cut = text;
  while (!cut.empty()) {
    // One whole UTF-8 character off the end: its continuation bytes, then its lead byte.
    while (!cut.empty() && (static_cast<unsigned char>(cut.back()) & 0xC0) == 0x80) cut.pop_back();
    if (!cut.empty()) cut.pop_back();
    // For "abc" the tries are "ab", "a" and nothing, each with the ellipsis; if the ellipsis alone
    // is too wide, the result is empty.
    const std::string shown = cut + "\u2026";
    if (text_width(shown) <= width) return shown;
  }
  return {};
}

void Painter::line(double x0, double y0, double x1, double y1, double width) {
  cairo_set_line_width(cr_, width);
  cairo_move_to(cr_, x0, y0);
  cairo_line_to(cr_, x1, y1);
  cairo_stroke(cr_);
}

void Painter::frame(double x, double y, double w, double h, double width) {
  cairo_set_line_width(cr_, width);
  cairo_rectangle(cr_, x, y, w, h);
  cairo_stroke(cr_);
}

void Painter::fill_rect(double x, double y, double w, double h) {
  cairo_rectangle(cr_, x, y, w, h);
  cairo_fill(cr_);
}

void Painter::pixels(double x, double y, int width, int height,
                     const std::function<std::uint32_t(int, int)>& pixel) {
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  cairo_surface_flush(image);
  unsigned char* data = cairo_image_surface_get_data(image);
  const int stride = cairo_image_surface_get_stride(image);
  // A failed image has null data, which skips the loop. Rows are found by the stride, as cairo may
  // pad them.
  for (int row = 0; row < height && data != nullptr; ++row) {
    auto* out = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(row) * stride);
    for (int column = 0; column < width; ++column) out[column] = pixel(column, row);
  }
  cairo_surface_mark_dirty(image);
  cairo_set_source_surface(cr_, image, x, y);
  // The filter belongs to the pattern made by the line above, so it is set after the source.
  cairo_pattern_set_filter(cairo_get_source(cr_), CAIRO_FILTER_NEAREST);
  cairo_rectangle(cr_, x, y, width, height);
  cairo_fill(cr_);
  // The context's source keeps its own reference to the image.
  cairo_surface_destroy(image);
}

}  // namespace qx::rawplot
