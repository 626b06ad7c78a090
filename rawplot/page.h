// The page: the header and the six panels drawn from the plot data, and the page written as a
// PNG, SVG or PDF file through cairo.
#pragma once

#include <cairo.h>

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "layout.h"
#include "plot_log.h"

namespace qx::rawplot {

enum class PageFormat { png, svg, pdf };

// A paper size for PDF pages, landscape, in points.
struct PaperSize {
  const char* name;
  double width, height;
};
inline constexpr PaperSize kA4{"A4", 841.89, 595.28};  // 297 x 210 mm
inline constexpr PaperSize kA3{"A3", 1190.55, 841.89};  // 420 x 297 mm
inline constexpr PaperSize kLetter{"letter", 792, 612};  // 11 x 8.5 in
// "A4", "A3" or "letter", in any case.
std::optional<PaperSize> paper_size(std::string_view name);

struct PageText {
  std::string log_name;   // the log as it was opened
  std::string generator;  // "rawplot VERSION", in the header's corner
  TimeSelection selection;
};

// The header's texts: the log's name (and the part drawn, the generator in the corner), the
// times and epochs, and the gaps in time (empty when there is no epoch).
struct HeaderLines {
  std::string title, part, corner, epochs, gaps;
};
HeaderLines header_lines(const PlotData& data, const PageText& text);

// Grid cells per pixel of the ground track for a format: vector pages are viewed enlarged.
int track_factor(PageFormat format);

// The data shape a page of this layout and format reduces a log to.
DataShape data_shape(const PageLayout& layout, PageFormat format);

void draw_page(cairo_t* cr, const PageLayout& layout, const PlotData& data, const PageText& text,
               PageFormat format);

// Frees the fonts and caches cairo and fontconfig keep for the life of the process, so that
// nothing is left allocated at exit (the leak checker's view). Call it when no cairo object is
// alive any more; drawing again afterwards starts them afresh.
void release_drawing_caches();

// Draws the page and writes it to `out` (left open). False when cairo or a write failed.
bool write_page(std::FILE* out, PageFormat format, const PageLayout& layout, const PlotData& data,
                const PageText& text);

}  // namespace qx::rawplot
