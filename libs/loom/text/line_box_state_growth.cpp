#include "loom/text/line_box_state_growth.h"

#include <algorithm>
#include <cmath>
#include <variant>
#include <vector>

#include "loom/text/platform_text_system.h"

namespace loom::text {

namespace {

// Unchanged bytes kept after the visual line the layout restarts at: line
// breaking and shaping there look only a few characters around, so they
// see the same neighbours as before.
constexpr std::size_t kSettledBytes = 64;
// Glyphs compared where the new layout joins the kept one.
constexpr std::size_t kJoinGlyphs = 24;

std::vector<LineLayoutRun> clip_runs(std::span<const LineLayoutRun> runs, std::size_t from, std::size_t to) {
  std::vector<LineLayoutRun> out;
  std::size_t at = 0;
  for (const auto& run : runs) {
    const std::size_t begin = std::max(at, from);
    const std::size_t end = std::min(at + run.len, to);
    if (begin < end) out.push_back({end - begin, run.font_id, run.font_size, run.line_height});
    at += run.len;
    if (at >= to) break;
  }
  return out;
}

std::size_t covered(const std::vector<LineLayoutRun>& runs) {
  std::size_t total = 0;
  for (const auto& run : runs) total += run.len;
  return total;
}

// Far along a long line a glyph's x holds the rounding of every advance
// summed before it: a few units in its last place of slack, no more.
float join_tolerance(float x) { return 0.05f + std::abs(x) * 2e-6f; }

// The line's glyphs in order, from a segment's first glyph on.
class GlyphCursor {
 public:
  GlyphCursor(const Line& line, SegmentLineIx at) : m_line(line), m_item(at.line_item_ix), m_glyph(at.glyph_ix) {
    settle();
  }
  const Glyph* get() const {
    return m_item < m_line.items.size() ? &std::get<GlyphRun>(m_line.items[m_item]).glyphs[m_glyph] : nullptr;
  }
  void next() {
    ++m_glyph;
    settle();
  }

 private:
  // Past runs without glyphs left and elements (a grown line has none).
  void settle() {
    while (m_item < m_line.items.size()) {
      const auto* run = std::get_if<GlyphRun>(&m_line.items[m_item]);
      if (run && m_glyph < run->glyphs.size()) return;
      ++m_item;
      m_glyph = 0;
    }
  }
  const Line& m_line;
  std::size_t m_item;
  std::size_t m_glyph;
};

// The new layout of the tail joins the kept head where the head's own
// glyphs from the restart on are the tail's, moved by one offset: the
// answer is that offset.
std::optional<float> join_offset(const Line& head, SegmentLineIx restart, std::size_t restart_ix, const Line& tail) {
  GlyphCursor kept(head, restart);
  GlyphCursor fresh(tail, {});
  if (!kept.get() || !fresh.get() || kept.get()->utf8_ix != restart_ix || fresh.get()->utf8_ix != 0) return std::nullopt;
  const float dx = kept.get()->position.x.value - fresh.get()->position.x.value;
  for (std::size_t n = 0; n < kJoinGlyphs; ++n, kept.next(), fresh.next()) {
    const Glyph* a = kept.get();
    const Glyph* b = fresh.get();
    if (!a || !b || a->utf8_ix >= restart_ix + kSettledBytes / 2) break;
    if (a->id != b->id || a->utf8_ix != b->utf8_ix + restart_ix || a->position.y != b->position.y ||
        std::abs(a->position.x.value - (b->position.x.value + dx)) > join_tolerance(a->position.x.value))
      return std::nullopt;
  }
  return dx;
}

// The head's runs up to `restart_ix`, sharing their glyphs; a run cut there
// keeps the glyphs before it, which must then be in text order.
bool keep_head(const Line& head, std::size_t restart_ix, float restart_x, Line& line) {
  for (const auto& item : head.items) {
    const auto* run = std::get_if<GlyphRun>(&item);
    if (!run) return false;
    if (run->start >= restart_ix) break;
    if (run->start + run->len <= restart_ix) {
      line.items.push_back(*run);
      continue;
    }
    const auto by_text = [](const Glyph& a, const Glyph& b) { return a.utf8_ix < b.utf8_ix; };
    if (!std::is_sorted(run->glyphs.begin(), run->glyphs.end(), by_text)) return false;
    const auto end = std::partition_point(run->glyphs.begin(), run->glyphs.end(),
                                          [&](const Glyph& glyph) { return glyph.utf8_ix < restart_ix; });
    GlyphRun cut = *run;
    cut.glyphs.truncate(static_cast<std::size_t>(end - run->glyphs.begin()));
    cut.len = restart_ix - run->start;
    cut.width = geometry::Pixels(restart_x - run->x.value);
    line.items.push_back(std::move(cut));
  }
  return true;
}

void append_tail(Line&& tail, std::size_t restart_ix, float dx, Line& line) {
  for (auto& item : tail.items) {
    auto& run = std::get<GlyphRun>(item);
    run.start += restart_ix;
    run.x = run.x + geometry::Pixels(dx);
    for (auto& glyph : run.glyphs) {
      glyph.utf8_ix += restart_ix;
      glyph.position.x = glyph.position.x + geometry::Pixels(dx);
    }
    run.index = line.items.size();
    line.items.push_back(std::move(run));
  }
}

// The tallest run over the text, as a whole layout measures it.
float line_height_over(std::span<const LineLayoutRun> runs, std::size_t text_size) {
  float height = 0;
  std::size_t at = 0;
  for (const auto& run : runs) {
    const std::size_t len = std::min(run.len, text_size - at);
    if (len > 0) height = std::max(height, run.line_height);
    at += len;
  }
  if (at < text_size && !runs.empty()) height = std::max(height, runs.front().line_height);
  return height;
}

}  // namespace

std::optional<LineBoxState> grow_line_box_state(PlatformTextSystem& platform, const LineBoxState& before,
                                                std::span<const LineLayoutRun> before_runs, std::string_view text,
                                                std::span<const LineLayoutRun> runs, float wrap_width,
                                                std::optional<style::OverflowWrap> overflow_wrap) {
  const std::size_t before_len = before.line.len;
  if (before.wrap_width != wrap_width || before.span_element_layouts || before_len >= text.size()) return std::nullopt;
  // The last visual line that starts well before the old end; every line
  // above it is final.
  std::size_t restart = before.segments.size();
  while (restart > 1 && before.segments[restart - 1].utf8_ix + kSettledBytes > before_len) --restart;
  if (restart <= 1) return std::nullopt;
  --restart;
  const Segment& from = before.segments[restart];
  const std::size_t restart_ix = from.utf8_ix;
  if (clip_runs(before_runs, 0, restart_ix) != clip_runs(runs, 0, restart_ix)) return std::nullopt;
  const std::vector<LineLayoutRun> tail_runs = clip_runs(runs, restart_ix, text.size());
  if (covered(tail_runs) != text.size() - restart_ix) return std::nullopt;

  LineBoxState tail = build_line_box_state(platform, text.substr(restart_ix), tail_runs, nullptr, wrap_width,
                                           std::nullopt, overflow_wrap);
  const std::optional<float> dx = join_offset(before.line, from.segment_line_ix, restart_ix, tail.line);
  if (!dx) return std::nullopt;

  LineBoxState grown;
  if (!keep_head(before.line, restart_ix, *dx, grown.line)) return std::nullopt;
  const std::size_t head_items = grown.line.items.size();
  const float tail_width = tail.line.size.width.value;
  append_tail(std::move(tail.line), restart_ix, *dx, grown.line);
  grown.line.len = text.size();
  grown.line.size = {geometry::Pixels(*dx + tail_width), geometry::Pixels(line_height_over(runs, text.size()))};

  grown.segments.assign(before.segments.begin(), before.segments.begin() + static_cast<std::ptrdiff_t>(restart));
  for (std::size_t k = 0; k < tail.segments.size(); ++k) {
    Segment segment = tail.segments[k];
    segment.utf8_ix += restart_ix;
    segment.segment_line_ix.line_item_ix += head_items;
    // A line opened at a glyph starts at that glyph's x, as the restart did.
    segment.position_x_in_line = k == 0 ? from.position_x_in_line : segment.position_x_in_line + *dx;
    grown.segments.push_back(segment);
  }
  float height = 0;
  for (std::size_t s = restart; s < grown.segments.size(); ++s) {
    const float end_x = s + 1 < grown.segments.size() ? grown.segments[s + 1].position_x_in_line
                                                     : grown.line.size.width.value;
    grown.segments[s].width = end_x - grown.segments[s].position_x_in_line;
  }
  for (const auto& segment : grown.segments) height += segment.height;
  grown.size = {geometry::Pixels(std::min(wrap_width, grown.line.size.width.value)), geometry::Pixels(height)};
  grown.wrap_width = wrap_width;
  return grown;
}

}  // namespace loom::text
