/*
 * Paints a paragraph's visual lines and converts between byte indexes and points in it. The
 * paragraph is kept as one unwrapped line plus segments that say where each visual line starts, so
 * painting, caret and hit testing all subtract or add a segment's start x and apply the same
 * alignment offset. Painting goes line by line, then run by run, then glyph by glyph, and gathers
 * decorations over neighbouring glyphs of one style. The line_boxes functions do the caret and
 * point work for a stack of paragraphs, counting one byte between each box and the next, and hand
 * the local index or point to the single-box functions.
 */
#include "loom/text/line_box.h"

#include <algorithm>
#include <optional>
#include <variant>
#include <vector>

#include <fmt/format.h>

#include "loom/text/paint_glyph.h"
#include "loom/text/window_text_system.h"
#include "loom/window/window.h"
#include "xlog/xlog.h"
#include "xstd/panic.h"

namespace loom::text::line_box {

namespace {

using geometry::Bounds;
using geometry::Pixels;
using geometry::Point;

constexpr const char* kTarget = "loom::line::line_box::line_box";

// A NaN fails the comparison and so becomes 0.
float clamp_opacity(float opacity) { return opacity > 0 ? std::min(opacity, 1.0f) : 0.0f; }

// Where the visual line after `segment_ix` starts in bytes, or the length.
std::size_t segment_end(const LineBoxState& state, std::size_t segment_ix) {
  return segment_ix + 1 < state.segments.size() ? state.segments[segment_ix + 1].utf8_ix : state.line.len;
}

// Measured in the unwrapped line, as glyph positions are. The last glyph has no successor to end
// it, so the run's right edge does.
float glyph_end_x(const GlyphRun& run, std::size_t g) {
  return g + 1 < run.glyphs.size() ? run.glyphs[g + 1].position.x.value : (run.x + run.width).value;
}

struct RunMetrics {
  float baseline;
  float underline_y;
  float strikethrough_y;
};

// The line height left over by ascent and descent is split evenly above and below. With ascent 12,
// descent 4 and height 20 the baseline lies 14 below y_top, the underline at 14 + 2.472 and the
// strikethrough at (14 + 6) / 2 = 10.
RunMetrics run_metrics(const GlyphRun& run, float y_top) {
  float a = run.ascent.value, d = run.descent.value, h = run.line_height.value;
  float baseline = a + (h - a - d) / 2;
  return {y_top + baseline, y_top + baseline + 0.618f * d, y_top + (baseline + a / 2) / 2};
}

// A background, underline and strikethrough in progress over one style run.
struct Decoration {
  // Points into the box's style runs. The painter compares it by address, so two neighbouring runs
  // with equal styles still get separate decorations.
  const LineStyleRun* style;
  float start_x;
  float y_top;
  float line_height;
  RunMetrics metrics;
  color::Hsla text_color;
};

void finish(const Decoration& d, float end_x, window::Window& window) {
  const float width = end_x - d.start_x;
  // Written as a negation so that a NaN width is dropped along with zero and negative ones.
  if (!(width > 0)) return;
  const float s = window.scale_factor();
  const float opacity = clamp_opacity(window.element_opacity());
  if (d.style->background_color) {
    window.paint_quad(window::fill({{Pixels(d.start_x), Pixels(d.y_top)}, {Pixels(width), Pixels(d.line_height)}},
                                   *d.style->background_color));
  }
  // The primitive is filled in by hand, so the scale factor and the element's opacity are applied
  // here. A wavy line gets three times its thickness as height: 1.5 thick at scale 2 gives bounds
  // 9 high and a thickness of 3.
  auto line = [&](float y, Pixels thickness, std::optional<color::Hsla> color, bool wavy) {
    scene::Underline u;
    float height = thickness.value * (wavy ? 3.0f : 1.0f);
    u.bounds = Bounds<Pixels> {{Pixels(d.start_x), Pixels(y)}, {Pixels(width), Pixels(height)}}.scale(s);
    u.content_mask = window.content_mask().scale(s);
    // A line without a colour of its own takes the text colour of the style run it decorates.
    u.color = color.value_or(d.text_color);
    u.color.a = std::clamp(u.color.a * opacity, 0.0f, 1.0f);
    u.thickness = thickness.value * s;
    u.wavy = wavy ? 1 : 0;
    window.insert_primitive(u);
  };
  if (d.style->underline) {
    line(d.metrics.underline_y, d.style->underline->thickness, d.style->underline->color, d.style->underline->wavy);
  }
  if (d.style->strikethrough) {
    line(d.metrics.strikethrough_y, d.style->strikethrough->thickness, d.style->strikethrough->color, false);
  }
}

class Painter {
 public:
  Painter(const LineBox& box, const PaintOptions& options, window::Window& window, WindowTextSystem& window_text)
      : m_box(box), m_state(*box.state), m_options(options), m_window(window), m_window_text(window_text),
        m_mask(window.content_mask().bounds) {
    std::size_t end = 0;
    m_style_ends.reserve(box.style_runs.size());
    // Running sums of the lengths: runs of 3 and 4 bytes give ends 3 and 7. They never decrease,
    // which the binary search in style_for needs.
    for (const auto& run : box.style_runs) m_style_ends.push_back(end += run.len);
  }

  xstd::Result<void> run() {
    const Bounds<Pixels> bounds {m_options.origin, m_state.size};
    const auto visible = bounds.intersect(m_mask);
    const bool layer = visible.size.width.value > 0 && visible.size.height.value > 0;
    // A layer is opened only when part of the box shows, and the same flag decides whether it is
    // closed, so pushes and pops stay paired.
    if (layer) m_window.next_frame().scene.push_layer(bounds.scale(m_window.scale_factor()));
    // The result is held instead of returned at once, so the layer is popped after a failed paint
    // too.
    auto result = paint_lines();
    if (layer) m_window.next_frame().scene.pop_layer();
    return result;
  }

 private:
  xstd::Result<void> paint_lines() {
    // paint_segment takes items.size() - 1 as its last item, which would wrap around for an empty
    // list.
    if (m_state.line.items.empty()) return {};
    XLOG_DEBUG(kTarget, "line_style_runs={} runs", m_box.style_runs.size());
    float y_top = m_options.origin.y.value;
    const float mask_bottom = (m_mask.origin.y + m_mask.size.height).value;
    for (std::size_t segment_ix = 0; segment_ix < m_state.segments.size(); ++segment_ix) {
      const Segment& segment = m_state.segments[segment_ix];
      // A long paragraph's lines below the mask paint nothing; the lines
      // above it are passed by their heights alone.
      if (y_top >= mask_bottom) break;
      XLOG_DEBUG(kTarget, "segment_ix={}", segment_ix);
      const bool in_range = !m_options.visual_lines ||
                            (segment_ix >= m_options.visual_lines->first && segment_ix < m_options.visual_lines->second);
      if (in_range && reaches_mask(y_top, segment.height)) TRY(paint_segment(segment_ix, y_top));
      y_top += segment.height;
    }
    return {};
  }

  // Whether a line at `y_top` may paint inside the mask: its rows, or the
  // glyph boxes below its top, which a tall face may reach past them.
  bool reaches_mask(float y_top, float height) {
    const float mask_top = m_mask.origin.y.value;
    if (y_top + height > mask_top) return true;
    // Measured when the first line above the mask asks for it, then kept for the rest of the
    // paint. It covers the whole paragraph's runs, so it may be too tall for a given line, which
    // costs some work but drops no glyph.
    if (!m_tallest_box) {
      // A long paragraph laid out in parts has many runs of a few faces.
      float tallest = 0;
      const GlyphRun* measured = nullptr;
      for (const auto& item : m_state.line.items) {
        const auto* run = std::get_if<GlyphRun>(&item);
        // Only the run measured last is compared, which is enough for long stretches of one face.
        // The line height counts as well because glyph_box falls back on it.
        if (!run || (measured && measured->font_id == run->font_id && measured->font_size == run->font_size &&
                     measured->line_height == run->line_height))
          continue;
        tallest = std::max(tallest, glyph_box(*run).height);
        measured = run;
      }
      m_tallest_box = tallest;
    }
    return y_top + *m_tallest_box > mask_top;
  }

  struct GlyphBox {
    float width;
    float height;
  };
  // The room a glyph of the run may cover, from its line's top, to cull it.
  GlyphBox glyph_box(const GlyphRun& run) const {
    const auto font_metrics = m_window_text.text_system().font_metrics(run.font_id);
    // Stands in for a zero units_per_em so that the divisions below are defined; the fallback then
    // replaces their result.
    const float em = font_metrics.units_per_em ? float(font_metrics.units_per_em) : 1.0f;
    const float width = font_metrics.bounding_box_width / em * run.font_size.value;
    // Font units become pixels through the em: a box 1200 units high in a 1000-unit em at size 20
    // is 24 pixels high.
    const float height = font_metrics.bounding_box_height / em * run.font_size.value;
    // NOTE: bitmap-only faces (the colour emoji font) report no bounding
    // box; an empty one would cull every glyph on the mask's top edge.
    if (!(width > 0) || !(height > 0) || font_metrics.units_per_em == 0)
      return {run.font_size.value * 2, run.line_height.value};
    return {width, height};
  }

  // The style run holding `utf8_ix`, or none past the last.
  const LineStyleRun* style_for(std::size_t utf8_ix) const {
    // Finds the first end beyond the index, so an index equal to an end belongs to the next run
    // and empty runs are skipped. With ends 3 and 7, index 3 gives the second run and index 7
    // none.
    const auto at = std::upper_bound(m_style_ends.begin(), m_style_ends.end(), utf8_ix);
    return at == m_style_ends.end() ? nullptr : &m_box.style_runs[static_cast<std::size_t>(at - m_style_ends.begin())];
  }

  xstd::Result<void> paint_segment(std::size_t segment_ix, float y_top) {
    const Segment& segment = m_state.segments[segment_ix];
    const Segment* next = segment_ix + 1 < m_state.segments.size() ? &m_state.segments[segment_ix + 1] : nullptr;
    const auto& items = m_state.line.items;
    const std::size_t first_item = segment.segment_line_ix.line_item_ix;
    // Inclusive, since the next visual line may begin in the middle of this item. If it begins at
    // the item's first glyph, the glyph range below comes out empty and the item is skipped.
    const std::size_t last_item = next ? next->segment_line_ix.line_item_ix : items.size() - 1;
    XLOG_DEBUG(kTarget, "segment_line_item_ix={}, next_segment_line_item_ix={}", first_item, last_item);
    // Guards the indexing below against segments that do not fit the line's items.
    if (first_item > last_item || last_item >= items.size()) xstd::panic("visual line item range out of order");
    const float offset = alignment_offset(m_options.align, m_options.width.value, segment.width);
    const float line_start = segment.position_x_in_line;
    // The last line before text the clamp left out ends with the ellipsis
    // even when it fits.
    const bool cut = m_options.ellipsis && m_options.cut_after && !next;
    // Only lines that overflow, or the cut last line, may lose glyphs to the ellipsis; with none
    // in the options, nothing is replaced.
    const bool may_truncate = m_options.ellipsis && (segment.width > m_options.width.value || cut);
    float painted_end = line_start;

    for (std::size_t item_ix = first_item; item_ix <= last_item; ++item_ix) {
      const auto* run = std::get_if<GlyphRun>(&items[item_ix]);
      if (!run) continue;  // inline elements paint themselves
      std::optional<Line> ellipsis;
      float ellipsis_width = 0;
      if (m_options.ellipsis) {
        // The ellipsis is laid out anew for each run, in that run's font and size, so that it
        // matches the text it follows and its width is right for the fit test.
        LineLayoutRun layout_run {m_options.ellipsis->view().size(), run->font_id, run->font_size.value,
                                  run->line_height.value};
        auto state = m_window_text.line_cache().line_box_state(*m_options.ellipsis, {&layout_run, 1}, nullptr,
                                                               std::nullopt, std::nullopt, std::nullopt);
        // Copies the line because `state` ends with this block. The glyph lists in the copy share
        // their buffers, so this does not duplicate glyphs.
        ellipsis = state->line;
        ellipsis_width = state->line.size.width.value;
      }
      const std::size_t start_glyph = item_ix == first_item ? segment.segment_line_ix.glyph_ix : 0;
      // A run broken at glyph 7 is painted as glyphs 0 to 6 on the first visual line and from 7 on
      // the next.
      const std::size_t end_glyph =
          next && item_ix == next->segment_line_ix.line_item_ix ? next->segment_line_ix.glyph_ix : run->glyphs.size();
      XLOG_DEBUG(kTarget, "start_glyph_ix={}", start_glyph);
      XLOG_DEBUG(kTarget, "end_glyph_ix={}", end_glyph);
      if (start_glyph >= end_glyph) continue;
      const RunMetrics metrics = run_metrics(*run, y_top);
      const auto [box_width, box_height] = glyph_box(*run);
      // Takes an x of the unwrapped line to the window: with origin 10, a line starting at 200 and
      // an offset of 5, a glyph at 230 lands at 45.
      auto x_of = [&](float glyph_x) { return m_options.origin.x.value + glyph_x - line_start + offset; };

      std::optional<Decoration> decoration;
      color::Hsla color = color::Hsla::black();
      for (std::size_t g = start_glyph; g < end_glyph; ++g) {
        // The list returns glyphs by value; the const reference keeps that temporary alive for the
        // whole pass.
        const Glyph& glyph = run->glyphs[g];
        XLOG_DEBUG(kTarget, "glyph_ix={}", g);
        const float x = x_of(glyph.position.x.value);
        const LineStyleRun* style = style_for(glyph.utf8_ix);
        color = style ? style->color : color::Hsla::black();
        // A change of style closes the open decoration at this glyph's x and starts the next
        // there. This must come before the culling below, so that a glyph outside the mask still
        // counts towards its background and underline.
        if (!decoration || decoration->style != style) {
          if (decoration) finish(*decoration, x, m_window);
          decoration.reset();
          if (style) decoration = Decoration {style, x, y_top, run->line_height.value, metrics, color};
        }
        const auto& mask = m_mask;
        const float mask_right = (mask.origin.x + mask.size.width).value;
        const float mask_bottom = (mask.origin.y + mask.size.height).value;
        if (x >= mask_right || x + box_width <= mask.origin.x.value || y_top >= mask_bottom ||
            y_top + box_height <= mask.origin.y.value) {
          continue;
        }
        if (glyph.is_emoji) {
          TRY(paint_emoji(m_window, m_window_text.text_system(),
                          {Pixels(x), Pixels(metrics.baseline + glyph.position.y.value)}, run->font_id, glyph.id,
                          run->font_size));
          continue;
        }
        // The ellipsis takes the place of the first glyph that would leave no room for it. With a
        // width of 100 and an ellipsis of 12, a glyph ending at 88 stays and one ending at 90 is
        // replaced. The dots start at that glyph's x in its colour.
        if (may_truncate && glyph_end_x(*run, g) - line_start + ellipsis_width > m_options.width.value) {
          for (const auto& item : ellipsis->items) {
            const auto* dots = std::get_if<GlyphRun>(&item);
            if (!dots) continue;
            for (const Glyph& dot : dots->glyphs) {
              if (dot.is_emoji) continue;
              TRY(paint_glyph(m_window, m_window_text.text_system(),
                              {Pixels(x + dot.position.x.value), Pixels(metrics.baseline + dot.position.y.value)},
                              dots->font_id, dot.id, dots->font_size, color));
            }
          }
          // Decorations stop where the ellipsis starts, and the return leaves out the rest of the
          // visual line, later runs included.
          if (decoration) finish(*decoration, x, m_window);
          return {};
        }
        TRY(paint_glyph(m_window, m_window_text.text_system(),
                        {Pixels(x), Pixels(metrics.baseline + glyph.position.y.value)}, run->font_id, glyph.id,
                        run->font_size, color));
        painted_end = glyph_end_x(*run, g);
      }
      // Closed at the end of each run because the next may have another ascent, descent or line
      // height. The range is not empty here, so end_glyph - 1 is a valid glyph.
      if (decoration) finish(*decoration, x_of(glyph_end_x(*run, end_glyph - 1)), m_window);
      // Reached only when no glyph gave way to the ellipsis, as that branch returns.
      if (cut && item_ix == last_item && ellipsis) {
        const float x = x_of(painted_end);
        for (const auto& item : ellipsis->items) {
          const auto* dots = std::get_if<GlyphRun>(&item);
          if (!dots) continue;
          for (const Glyph& dot : dots->glyphs) {
            if (dot.is_emoji) continue;
            TRY(paint_glyph(m_window, m_window_text.text_system(),
                            {Pixels(x + dot.position.x.value), Pixels(metrics.baseline + dot.position.y.value)},
                            dots->font_id, dot.id, dots->font_size, color));
          }
        }
      }
    }
    return {};
  }

  // The box, its state, the options and the window are held by reference, so a Painter must not
  // outlive the call that made it.
  const LineBox& m_box;
  const LineBoxState& m_state;
  const PaintOptions& m_options;
  window::Window& m_window;
  WindowTextSystem& m_window_text;
  Bounds<Pixels> m_mask;
  // Where each style run ends, for a search by byte.
  std::vector<std::size_t> m_style_ends;
  std::optional<float> m_tallest_box;
};

}  // namespace

// Negative when the line is wider than the room: 120 in 100 gives -10 centred and -20 to the
// right, so the text starts left of the origin.
float alignment_offset(style::TextAlign align, float available, float line_width) {
  switch (align) {
    case style::TextAlign::Left:
      return 0;
    case style::TextAlign::Center:
      return (available - line_width) / 2;
    case style::TextAlign::Right:
      return available - line_width;
  }
  return 0;
}

xstd::Result<void> paint(const LineBox& box, const PaintOptions& options, window::Window& window,
                         WindowTextSystem& window_text) {
  return Painter(box, options, window, window_text).run();
}

// An index where two visual lines meet counts as the end of the upper one, because the first
// segment whose end reaches it wins. The point is relative to the visual line's own start, with no
// alignment offset. An index past the length gives none, and a paragraph without segments gives
// the zero point.
std::optional<Point<Pixels>> position_from_utf8_ix(const LineBox& box, std::size_t utf8_ix) {
  const LineBoxState& state = *box.state;
  XLOG_DEBUG(kTarget, "position_from_utf8_ix, len={}, utf8_ix={}", state.line.len, utf8_ix);
  if (utf8_ix > state.line.len) return std::nullopt;
  float y = 0;
  for (std::size_t i = 0; i < state.segments.size(); ++i) {
    const Segment& segment = state.segments[i];
    if (segment_end(state, i) >= utf8_ix) {
      Point<Pixels> point {Pixels(state.line.x_for_utf8_ix(utf8_ix).value - segment.position_x_in_line), Pixels(y)};
      XLOG_DEBUG(kTarget, "segment, position=({}, {})", point.x.value, point.y.value);
      return point;
    }
    y += segment.height;
  }
  XLOG_DEBUG(kTarget, "position=(0, 0)");
  return Point<Pixels> {};
}

// Where a line wraps, one index has two caret places: the end of the upper line and the start of
// the lower. `downstream` chooses the lower; otherwise the upper is returned. Unlike
// position_from_utf8_ix, x includes the alignment offset.
CursorPosition cursor_position(const LineBox& box, std::size_t utf8_ix, float width, style::TextAlign align,
                               bool downstream) {
  const LineBoxState& state = *box.state;
  float y = 0;
  for (std::size_t i = 0; i < state.segments.size(); ++i) {
    const Segment& segment = state.segments[i];
    const std::size_t end = segment_end(state, i);
    if (end < utf8_ix) {
      y += segment.height;
      continue;
    }
    const float offset = alignment_offset(align, width, segment.width);
    if (state.line.len == 0) return {offset, y, segment.height};
    // The last segment has no line to move on to, so at the paragraph's end both directions give
    // the same place.
    if (downstream && i + 1 < state.segments.size() && utf8_ix == end) {
      const Segment& next = state.segments[i + 1];
      const float x = alignment_offset(align, width, next.width);
      XLOG_DEBUG(kTarget, "next segment, x={}", x);
      return {x, y + segment.height, next.height};
    }
    const float start_x = state.line.x_for_utf8_ix(segment.utf8_ix).value;
    // Both x values come from the unwrapped line, so their difference is the distance into the
    // visual line: a segment starting at 80 and an index at 96 give 16, plus the offset.
    const float x = state.line.x_for_utf8_ix(utf8_ix).value - start_x + offset;
    XLOG_DEBUG(kTarget, "segment, utf8_ix={}, x={}, segment_position_x={}", utf8_ix, x, start_x);
    return {x, y, segment.height};
  }
  // Reached for an index past the length, or when there are no segments: the caret goes below the
  // paragraph.
  return {0, state.size.height.value, state.last_line_height()};
}

// The flag is true when the index is the start of the chosen visual line and that line is not the
// first. The same index also ends the line above, so a caller needs the flag to put the caret on
// the line that was hit.
std::optional<std::pair<std::size_t, bool>> utf8_ix_for_point_with_flag(const LineBox& box, Point<Pixels> point,
                                                                        float width, style::TextAlign align) {
  const LineBoxState& state = *box.state;
  if (state.segments.empty()) return std::nullopt;
  // NOTE: a point at or below the last visual line selects that last line;
  // taking the first there would jump the caret back to the top.
  std::size_t chosen = state.segments.size() - 1;
  float bottom = 0;
  for (std::size_t i = 0; i < state.segments.size(); ++i) {
    bottom += state.segments[i].height;
    // A y exactly on a line's bottom belongs to the next line, and a negative y to the first.
    if (point.y.value < bottom) {
      chosen = i;
      break;
    }
  }
  const Segment& segment = state.segments[chosen];
  float x = point.x.value - alignment_offset(align, width, segment.width);
  // Held to the visual line's width, since in the unwrapped line the text of later lines follows
  // directly. For a segment starting at 200 and 90 wide, a point at 150 looks up 290, not 350.
  x = std::min(x, segment.width) + segment.position_x_in_line;
  auto ix = state.line.utf8_ix_for_x(Pixels(x));
  if (!ix) return std::nullopt;
  return std::pair(*ix, chosen > 0 && *ix == segment.utf8_ix);
}

std::optional<std::size_t> utf8_ix_for_point(const LineBox& box, Point<Pixels> point, float width,
                                             style::TextAlign align) {
  auto found = utf8_ix_for_point_with_flag(box, point, width, align);
  if (!found) return std::nullopt;
  return found->first;
}

}  // namespace loom::text::line_box

namespace loom::text::line_boxes {

// Each box owns its bytes and one index more, for its end. Boxes of 3 and 5 bytes cover 0 to 3 and
// 4 to 9, so 10 gives none.
std::optional<std::size_t> box_for_utf8_ix(const std::vector<LineBox>& boxes, std::size_t utf8_ix) {
  std::size_t span_end = 0;
  for (std::size_t k = 0; k < boxes.size(); ++k) {
    span_end += boxes[k].len() + 1;
    if (utf8_ix < span_end) return k;
  }
  return std::nullopt;
}

// The pointer refers into `boxes` and lasts only as long as the vector keeps its elements in
// place.
const LineBox* box_ref_for_utf8_ix(const std::vector<LineBox>& boxes, std::size_t utf8_ix) {
  auto k = box_for_utf8_ix(boxes, utf8_ix);
  return k ? &boxes[*k] : nullptr;
}

std::optional<line_box::CursorPosition> cursor_position(const std::vector<LineBox>& boxes, std::size_t utf8_ix,
                                                        float width, style::TextAlign align, bool downstream) {
  std::size_t total = 0;
  // A separator is counted between boxes but not after the last: lengths 3 and 5 make 9, the
  // highest index accepted.
  for (std::size_t k = 0; k < boxes.size(); ++k) total += boxes[k].len() + (k + 1 < boxes.size() ? 1 : 0);
  if (boxes.empty() || utf8_ix > total) return std::nullopt;
  float y = 0;
  std::size_t start = 0;
  for (const auto& box : boxes) {
    if (utf8_ix < start + box.len() + 1) {
      // The index is made local to the box and is at most its length; the heights of the boxes
      // above are then added to y.
      auto position = line_box::cursor_position(box, utf8_ix - start, width, align, downstream);
      position.y += y;
      return position;
    }
    start += box.len() + 1;
    y += box.state->size.height.value;
  }
  return std::nullopt;
}

// True where the two caret places differ, which needs a further visual line in the same box. The
// break between two boxes is therefore no soft wrap, and an index out of range gives false.
bool is_soft_wrap_boundary(const std::vector<LineBox>& boxes, std::size_t utf8_ix, float width,
                           style::TextAlign align) {
  auto upstream = cursor_position(boxes, utf8_ix, width, align, false);
  auto downstream = cursor_position(boxes, utf8_ix, width, align, true);
  return upstream && downstream && *upstream != *downstream;
}

std::optional<std::size_t> utf8_ix_for_point(const std::vector<LineBox>& boxes, geometry::Point<geometry::Pixels> point,
                                             float width, style::TextAlign align) {
  if (boxes.empty()) return std::nullopt;
  float y = point.y.value;
  for (const auto& box : boxes) {
    const float height = box.state->size.height.value;
    // y is kept relative to the top of the current box: with heights 20 and 40, a y of 25 reaches
    // the second box as 5.
    if (height > y) {
      auto local = line_box::utf8_ix_for_point(box, {point.x, geometry::Pixels(y)}, width, align);
      // A point left of the paragraph's first glyph finds no index and is taken as the box's first
      // byte.
      return box.utf8_ix + local.value_or(0);
    }
    y -= height;
  }
  const LineBox& last = boxes.back();
  auto local = line_box::utf8_ix_for_point(last, {point.x, geometry::Pixels(y)}, width, align);
  return last.utf8_ix + local.value_or(0);
}

// Counts lines after wrapping, so a box without segments adds nothing.
std::size_t visual_line_count(const std::vector<LineBox>& boxes) {
  std::size_t count = 0;
  for (const auto& box : boxes) count += box.state->segments.size();
  return count;
}

}  // namespace loom::text::line_boxes
