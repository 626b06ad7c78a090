/*
 * Draws a log's reduced plot data as one page through cairo and writes it to an open file as PNG,
 * SVG or PDF. write_page creates the surface and its context, draw_page paints the page on it, and
 * cairo's status then tells whether the output succeeded. header_lines builds the header's wording
 * without cairo, and draw_header places it. A page with no selected epoch ends after the header
 * with a notice in place of the panels. The title and legend helpers leave the Painter's type at
 * 13 times the scale, which the time panels' axis labels take up.
 */
#include "page.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "panels.h"

namespace qx::rawplot {

namespace {

// A share in percent to a tenth, never rounded to 0 or 100 when it is neither.
std::string percent_text(std::uint64_t part, std::uint64_t whole) {
  char text[32];
  double p = whole == 0 ? 0.0 : 100.0 * static_cast<double>(part) / static_cast<double>(whole);
  // The clamp acts before the rounding: 1 of 3000 is 0.03 and prints as 0.1 %, 2999 of 3000 is
  // 99.97 and prints as 99.9 %. The exact ends print without a decimal, and an empty whole gives 0
  // %.
  if (part > 0 && part < whole) p = std::clamp(p, 0.1, 99.9);
  std::snprintf(text, sizeof text, part == whole || part == 0 ? "%.0f %%" : "%.1f %%", p);
  return text;
}

std::string count_text(std::uint64_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// A gap as its two times: "14:02:11 to 14:09:40 (7 min 29 s)", the date added when the gap ends
// on another day.
std::string gap_text(const GapSpan& g) {
  // The cuts rely on utc_text giving a ten-character date, one separator and then the time;
  // substr(11) throws on a text shorter than 11 characters.
  const std::string from = utc_text(g.from), to = utc_text(g.to);
  const bool same_day = from.substr(0, 10) == to.substr(0, 10);
  return from.substr(11) + " to " + (same_day ? to.substr(11) : to) + " (" +
         duration_text(g.seconds()) + ")";
}

void draw_header(Painter& p, const PageLayout& l, const HeaderLines& lines) {
  const Rect& h = l.header;
  p.font(l.font * 1.45, true);
  p.colour(palette::kText);
  p.font(l.font * 0.9);
  // The corner text is measured at its own small type first, because the title gets the room it
  // leaves; the type must then go back to bold before fit measures the title.
  const double corner = p.text_width(lines.corner) + 20 * l.scale;
  p.font(l.font * 1.45, true);
  const TextBox name = p.text(h.x, h.y, p.fit(lines.title, h.w - corner), 0.0, 0.0);
  p.font(l.font * 0.9);
  p.colour(palette::kMuted);
  p.text(h.right(), h.y, lines.corner, 1.0, 0.0);
  if (!lines.part.empty()) {
    p.font(l.font);
    // The part shares the title's baseline, as its box is aligned by the bottom. A title that
    // fills its room leaves a negative width here, and fit then returns an empty string.
    const double x = name.x + name.w + 14 * l.scale;
    p.text(x, h.y + name.h, p.fit(lines.part, h.right() - corner - x), 0.0, 1.0);
  }
  p.font(l.font);
  p.colour(palette::kText);
  const double line = l.font * 1.6;
  // With a type of 10 the first line starts 27.3 below the header's top (14.5 + 12.8) and the
  // second 16 lower.
  const double y1 = h.y + l.font * 1.45 + line * 0.8;
  p.text(h.x, y1, p.fit(lines.epochs, h.w), 0.0, 0.0);
  if (!lines.gaps.empty()) p.text(h.x, y1 + line, p.fit(lines.gaps, h.w), 0.0, 0.0);
  p.colour(palette::kFrame);
  // The half unit centres the stroke on one pixel row; on a whole coordinate it would smear over
  // two rows in the PNG.
  p.line(h.x, std::round(h.bottom()) + 0.5, h.right(), std::round(h.bottom()) + 0.5, 1.0);
}

void draw_empty_body(Painter& p, const PageLayout& l) {
  p.colour(palette::kMuted);
  p.font(l.font * 2.0);
  p.text(l.width / 2, (l.header.bottom() + l.height) / 2, "Nothing to draw", 0.5, 0.5);
}

// The stream callback for all three formats, with the FILE as closure. A short write becomes a
// cairo error status, which write_page turns into false. Bytes may still sit in the stdio buffer
// afterwards, as nothing here flushes it.
cairo_status_t write_to_file(void* closure, const unsigned char* data, unsigned int length) {
  return std::fwrite(data, 1, length, static_cast<std::FILE*>(closure)) == length
             ? CAIRO_STATUS_SUCCESS
             : CAIRO_STATUS_WRITE_ERROR;
}

}  // namespace

// Returns the right edge of the title as drawn, after any cut by fit; draw_legend measures its
// free room from there.
double draw_panel_title(Painter& p, const Rect& panel, const std::string& title) {
  p.font(p.scale() * 13.5, true);
  p.colour(palette::kText);
  const TextBox box = p.text(panel.x, panel.y + 3 * p.scale(), p.fit(title, panel.w), 0.0, 0.0);
  p.font(p.scale() * 13);
  return box.x + box.w;
}

namespace {

// Lays the legend out from the right edge leftwards; draws it when `draw`. Returns its width.
double legend_row(Painter& p, const Rect& panel, const std::vector<LegendEntry>& entries,
                  double size, bool draw) {
  // Type, marks and spacing all scale by `size`, so the width follows it closely and draw_legend
  // can find the size from one measuring pass.
  const double s = p.scale() * size;
  p.font(12 * s);
  // About the middle of the title's capitals, which start 3 units below the panel's top; 0.73 is
  // the capital height Painter assumes.
  const double y = panel.y + 3 * p.scale() + 13 * p.scale() * 0.73 / 2;
  double x = panel.right();
  cairo_t* cr = p.cr();
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
    const TextBox box = p.text_box(x, y, it->label, 1.0, 0.5);
    if (draw) {
      p.colour(palette::kText);
      p.text(x, y, it->label, 1.0, 0.5);
    }
    const double mx = box.x - 6 * s;
    double mark = 8 * s;
    p.colour(it->colour);
    switch (it->mark) {
      case LegendEntry::Mark::line:  // a filled bar: each series colour strokes one path only
        mark = 16 * s;
        if (draw) p.fill_rect(mx - mark, y - 1.25 * s, mark, 2.5 * s);
        break;
      case LegendEntry::Mark::dot:
        if (draw) {
          // The path is empty here, because Painter::text clears the point it leaves, so no line
          // leads to the arc.
          cairo_arc(cr, mx - 4 * s, y, 4 * s, 0, 6.283185307179586);
          cairo_fill(cr);
        }
        break;
      case LegendEntry::Mark::ring:
        mark = 10 * s;
        if (draw) {
          cairo_arc(cr, mx - 5 * s, y, 4.5 * s, 0, 6.283185307179586);
          cairo_set_line_width(cr, 2 * s);
          cairo_stroke(cr);
        }
        break;
      case LegendEntry::Mark::square:
        if (draw) p.fill_rect(mx - 8 * s, y - 4 * s, 8 * s, 8 * s);
        break;
    }
    // The leftmost entry, last in this reversed walk, adds no space after it, so the returned
    // width holds no outer margin.
    x = mx - mark - (it + 1 == entries.rend() ? 0 : 12 * s);
  }
  p.font(p.scale() * 13);
  return panel.right() - x;
}

}  // namespace

void draw_legend(Painter& p, const Rect& panel, const std::vector<LegendEntry>& entries,
                 double title_end) {
  const double room = panel.right() - title_end - 16 * p.scale();
  const double needed = legend_row(p, panel, entries, 1.0, false);
  // With room for 300 and a need of 400 the row shrinks to 0.75; with room for 200 it would be
  // 0.5, below the 0.6 limit, and the legend is left out.
  const double size = needed <= room ? 1.0 : room / needed;
  if (size >= 0.6) legend_row(p, panel, entries, size, true);
}

// Both early returns leave `gaps` empty, and draw_header then skips that line.
HeaderLines header_lines(const PlotData& d, const PageText& text) {
  const LogSummary& s = d.summary;
  HeaderLines lines;
  lines.title = text.log_name;
  lines.corner = text.generator;
  if (text.selection.any()) {
    lines.part = "the part";
    if (text.selection.from) lines.part += " from " + utc_text(*text.selection.from);
    if (text.selection.to) lines.part += " to " + utc_text(*text.selection.to);
    lines.part += " UTC";
  }
  // Tested before the plain empty case, so that a failed read is not reported as a log without
  // epochs. A read that failed after some epochs were selected goes on and gets a note below.
  if (d.read_failed && s.selected == 0) {
    lines.epochs = "The log could not be read.";
    return lines;
  }
  if (s.selected == 0) {
    lines.epochs = s.walk.epochs == 0     ? "No epochs in this log."
                   : text.selection.any() ? "No epochs in the part asked for."
                                          : "No epochs with a UTC time in this log.";
    if (s.walk.epochs > 0)
      lines.epochs += "  (" + count_text(s.walk.epochs, "epoch", "epochs") + " in the log)";
    return lines;
  }
  // `first` and `last` must hold values here, which rests on `selected` being above 0. The
  // duration is taken from `earliest` and `latest` instead.
  lines.epochs = "UTC " + utc_text(*s.first) + "  to  " + utc_text(*s.last) + "   (" +
                 duration_text(s.latest - s.earliest) + ")      " +
                 count_text(s.selected, "epoch", "epochs") + ", " + std::to_string(s.with_fix) +
                 " with a fix (" + percent_text(s.with_fix, s.selected) + ")";
  if (s.walk.without_utc > 0 && !text.selection.any())
    lines.epochs +=
        ", " + std::to_string(s.walk.without_utc) + " more without a UTC time, not drawn";
  if (d.read_failed) lines.epochs += "; the log could not be read to its end";
  lines.gaps = "Gaps in time: ";
  if (s.gap_count == 0) {
    lines.gaps += "none";
  } else {
    lines.gaps += std::to_string(s.gap_count);
    // A count of 12 with 3 gaps kept reads "12, the longest: " and lists the 3; a count of 2 with
    // both kept reads "2: ".
    lines.gaps += s.gap_count > s.longest_gaps.size() ? ", the longest: " : ": ";
    for (std::size_t i = 0; i < s.longest_gaps.size(); ++i) {
      lines.gaps += (i > 0 ? ";  " : "") + gap_text(s.longest_gaps[i]);
    }
  }
  return lines;
}

std::optional<PaperSize> paper_size(std::string_view name) {
  for (const PaperSize& paper : {kA4, kA3, kLetter}) {
    const std::string_view known = paper.name;
    // The sizes are compared first, since std::equal reads as many characters of the known name as
    // `name` has. The casts keep negative chars, which tolower does not accept, away from it.
    if (name.size() == known.size() &&
        std::equal(name.begin(), name.end(), known.begin(), [](char a, char b) {
          return std::tolower(static_cast<unsigned char>(a)) ==
                 std::tolower(static_cast<unsigned char>(b));
        }))
      return paper;
  }
  return std::nullopt;
}

int track_factor(PageFormat format) { return format == PageFormat::png ? 1 : 2; }

// Reduce the log with the same layout and format the page is written with: the panels draw one
// stored column per page unit from the plot's left edge, so data of another width would not line
// up.
DataShape data_shape(const PageLayout& layout, PageFormat format) {
  DataShape shape;
  shape.time_columns = layout.time_columns();
  shape.track_width = layout.track_plot.w;
  shape.track_height = layout.track_plot.h;
  shape.track_factor = track_factor(format);
  return shape;
}

void draw_page(cairo_t* cr, const PageLayout& layout, const PlotData& data, const PageText& text,
               PageFormat /*format*/) {
  // A new RGB24 image starts black and a new SVG or PDF page has no background, so the white has
  // to be painted.
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  Painter p(cr, layout.scale);
  p.font(layout.font);
  draw_header(p, layout, header_lines(data, text));
  if (data.summary.selected == 0) {
    draw_empty_body(p, layout);
    return;
  }
  draw_track_panel(p, layout, data);
  draw_sky_panel(p, layout, data);
  draw_time_panels(p, layout, data);
}

void release_drawing_caches() {
  // Cairo goes first, because its font caches hold fontconfig objects that FcFini is about to
  // free.
  cairo_debug_reset_static_data();
  FcFini();
}

bool write_page(std::FILE* out, PageFormat format, const PageLayout& layout, const PlotData& data,
                const PageText& text) {
  // PNG and SVG take whole pixels; the PDF surface gets the unrounded size, so a width of 841.89
  // points does not become 842.
  const int w = static_cast<int>(std::lround(layout.width));
  const int h = static_cast<int>(std::lround(layout.height));
  cairo_surface_t* surface = nullptr;
  switch (format) {
    case PageFormat::png: surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h); break;
    case PageFormat::svg:
      surface = cairo_svg_surface_create_for_stream(write_to_file, out, w, h);
      cairo_svg_surface_set_document_unit(surface, CAIRO_SVG_UNIT_PX);
      break;
    case PageFormat::pdf:
      surface =
          cairo_pdf_surface_create_for_stream(write_to_file, out, layout.width, layout.height);
      break;
  }
  cairo_t* cr = cairo_create(surface);
  draw_page(cr, layout, data, text, format);
  // Errors stick to the context, and cairo_create returns an error context for a failed surface,
  // so this one check covers creation and drawing. It must come before the destroy.
  bool ok = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
  cairo_destroy(cr);
  if (format == PageFormat::png) {
    // After a failed drawing no PNG bytes are written; the vector surfaces may already have sent
    // some.
    ok = ok &&
         cairo_surface_write_to_png_stream(surface, write_to_file, out) == CAIRO_STATUS_SUCCESS;
  } else {
    // Finishing writes out the rest of the document, so a late write error shows in the surface
    // status only after this and must be read before the surface is destroyed.
    cairo_surface_finish(surface);
  }
  ok = ok && cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  return ok;
}

}  // namespace qx::rawplot
