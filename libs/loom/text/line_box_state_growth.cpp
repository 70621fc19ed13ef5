#include "loom/text/line_box_state_growth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <utility>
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
  std::optional<Glyph> get() const {
    if (m_item >= m_line.items.size()) return std::nullopt;
    return std::get<GlyphRun>(m_line.items[m_item]).glyphs[m_glyph];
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
    const std::optional<Glyph> a = kept.get();
    const std::optional<Glyph> b = fresh.get();
    if (!a || !b || a->utf8_ix >= restart_ix + kSettledBytes / 2) break;
    if (a->id != b->id || a->utf8_ix != b->utf8_ix + restart_ix || a->position.y != b->position.y ||
        std::abs(a->position.x.value - (b->position.x.value + dx)) > join_tolerance(a->position.x.value))
      return std::nullopt;
  }
  return dx;
}

// Cuts the head's runs at `restart_ix`, in place: a run cut there keeps the
// glyphs before it, which must then be in text order. False when the head
// holds an element or such a run is out of order (the head is then left
// as it was).
bool cut_head(Line& head, std::size_t restart_ix, float restart_x) {
  std::size_t kept = 0;
  std::optional<std::size_t> cut;
  for (const auto& item : head.items) {
    const auto* run = std::get_if<GlyphRun>(&item);
    if (!run) return false;
    if (run->start >= restart_ix) break;
    if (run->start + run->len > restart_ix) {
      const auto by_text = [](const Glyph& a, const Glyph& b) { return a.utf8_ix < b.utf8_ix; };
      if (!std::is_sorted(run->glyphs.begin(), run->glyphs.end(), by_text)) return false;
      cut = kept;
    }
    ++kept;
  }
  head.items.resize(kept);
  if (cut) {
    GlyphRun& run = std::get<GlyphRun>(head.items[*cut]);
    const auto& glyphs = run.glyphs;
    const auto end = std::partition_point(glyphs.begin(), glyphs.end(),
                                          [&](const Glyph& glyph) { return glyph.utf8_ix < restart_ix; });
    const auto keep = static_cast<std::size_t>(end - glyphs.begin());
    run.glyphs.truncate(keep);
    run.len = restart_ix - run.start;
    run.width = geometry::Pixels(restart_x - run.x.value);
  }
  return true;
}

// The tail's runs after the head's, at their own bytes. Their x stays the
// tail's own: each visual line is drawn from its first glyph, so a line
// needs only its own glyphs in one frame, and a long paragraph keeps its
// positions exact instead of summing every advance before them.
void append_tail(Line&& tail, std::size_t restart_ix, Line& line) {
  for (auto& item : tail.items) {
    auto& run = std::get<GlyphRun>(item);
    run.start += restart_ix;
    run.glyphs.shift_utf8_ix(static_cast<std::uint32_t>(restart_ix));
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

// The visual line to lay out again from: the one before the last that
// starts well before the old end. Every line above it is final. (A line
// opened while the wrap was past its first glyphs is measured from there;
// the tail's second line must start where that last one did, so that the
// tail wraps from there as the whole paragraph did.)
std::optional<std::size_t> restart_line(const LineBoxState& before) {
  for (std::size_t s = before.segments.size(); s > 2; --s)
    if (before.segments[s - 1].utf8_ix + kSettledBytes <= before.line.len) return s - 2;
  return std::nullopt;
}

}  // namespace

std::optional<LineBoxState> grow_line_box_state(PlatformTextSystem& platform, LineBoxState before,
                                                std::span<const LineLayoutRun> before_runs, std::string_view text,
                                                std::span<const LineLayoutRun> runs, float wrap_width,
                                                std::optional<style::OverflowWrap> overflow_wrap) {
  const std::size_t before_len = before.line.len;
  if (before.wrap_width != wrap_width || before.span_element_layouts || before_len >= text.size() || runs.empty() ||
      before_runs.empty())
    return std::nullopt;
  // The paragraph's first run gives every line its ascent and descent and
  // starts the search for fallback faces.
  const LineLayoutRun& first = runs.front();
  const LineLayoutRun& first_before = before_runs.front();
  if (first.font_id != first_before.font_id || first.font_size != first_before.font_size ||
      first.line_height != first_before.line_height)
    return std::nullopt;
  const std::optional<std::size_t> restart = restart_line(before);
  if (!restart) return std::nullopt;
  const Segment from = before.segments[*restart];
  const std::size_t restart_ix = from.utf8_ix;
  if (clip_runs(before_runs, 0, restart_ix) != clip_runs(runs, 0, restart_ix)) return std::nullopt;
  std::vector<LineLayoutRun> tail_runs = clip_runs(runs, restart_ix, text.size());
  if (covered(tail_runs) != text.size() - restart_ix) return std::nullopt;
  // Empty, so it covers nothing but stands first.
  tail_runs.insert(tail_runs.begin(), {0, first.font_id, first.font_size, first.line_height});

  LineBoxState tail = build_line_box_state(platform, text.substr(restart_ix), tail_runs, nullptr, wrap_width,
                                           std::nullopt, overflow_wrap);
  if (tail.segments.size() < 2 || tail.segments[1].utf8_ix + restart_ix != before.segments[*restart + 1].utf8_ix)
    return std::nullopt;
  const std::optional<float> dx = join_offset(before.line, from.segment_line_ix, restart_ix, tail.line);
  if (!dx) return std::nullopt;
  if (!cut_head(before.line, restart_ix, *dx)) return std::nullopt;

  LineBoxState grown = std::move(before);
  const std::size_t head_items = grown.line.items.size();
  const float tail_width = tail.line.size.width.value;
  append_tail(std::move(tail.line), restart_ix, grown.line);
  grown.line.len = text.size();
  // The line's width is in the last line's frame, where its end is drawn.
  grown.line.size = {geometry::Pixels(tail_width), geometry::Pixels(line_height_over(runs, text.size()))};

  grown.segments.resize(*restart);
  // A paragraph grows by a few lines at a time: room for an eighth more
  // keeps the copies few and what is spare at rest small.
  const std::size_t lines = *restart + tail.segments.size();
  if (grown.segments.capacity() < lines) grown.segments.reserve(lines + lines / 8);
  for (const Segment& kept : tail.segments) {
    Segment segment = kept;
    segment.utf8_ix += restart_ix;
    segment.segment_line_ix.line_item_ix += head_items;
    grown.segments.push_back(segment);
  }
  // A line opened at a glyph starts at that glyph's x, as the restart did.
  grown.segments[*restart].position_x_in_line = from.position_x_in_line - *dx;
  for (std::size_t s = *restart; s < grown.segments.size(); ++s) {
    const float end_x = s + 1 < grown.segments.size() ? grown.segments[s + 1].position_x_in_line : tail_width;
    grown.segments[s].width = end_x - grown.segments[s].position_x_in_line;
  }
  // The paragraph's unwrapped width: each line's own, summed.
  float height = 0;
  float width = 0;
  for (const auto& segment : grown.segments) {
    height += segment.height;
    width += segment.width;
  }
  grown.size = {geometry::Pixels(std::min(wrap_width, width)), geometry::Pixels(height)};
  grown.wrap_width = wrap_width;
  return grown;
}

LineBoxState build_line_box_state_in_parts(PlatformTextSystem& platform, std::string_view text,
                                           std::span<const LineLayoutRun> runs, float wrap_width,
                                           std::optional<style::OverflowWrap> overflow_wrap) {
  // A part ends after a space at least this far on.
  constexpr std::size_t kPartBytes = 16384;
  auto part_end = [&](std::size_t from) {
    const std::size_t space = from < text.size() ? text.find(' ', from) : std::string_view::npos;
    return space == std::string_view::npos ? text.size() : space + 1;
  };
  // An empty first run still gives the lines their metrics; parts would
  // drop it.
  if (runs.empty() || runs.front().len == 0)
    return build_line_box_state(platform, text, runs, nullptr, wrap_width, std::nullopt, overflow_wrap);
  std::size_t end = part_end(kPartBytes);
  std::vector<LineLayoutRun> part_runs = clip_runs(runs, 0, end);
  LineBoxState state =
      build_line_box_state(platform, text.substr(0, end), part_runs, nullptr, wrap_width, std::nullopt, overflow_wrap);
  while (end < text.size()) {
    const std::size_t next = part_end(end + kPartBytes);
    std::vector<LineLayoutRun> next_runs = clip_runs(runs, 0, next);
    auto grown = grow_line_box_state(platform, std::move(state), part_runs, text.substr(0, next), next_runs,
                                     wrap_width, overflow_wrap);
    if (!grown) break;
    state = std::move(*grown);
    part_runs = std::move(next_runs);
    end = next;
  }
  if (end < text.size())
    return build_line_box_state(platform, text, runs, nullptr, wrap_width, std::nullopt, overflow_wrap);
  return state;
}

}  // namespace loom::text
