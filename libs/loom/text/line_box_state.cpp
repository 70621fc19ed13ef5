/*
 * Turns a paragraph into a LineBoxState: the platform lays it out as one long line, inline
 * elements are spliced in, and the result is cut into visual lines. The splice has to come before
 * the cut, because an element pushes later glyphs to the right and so changes where lines
 * overflow. Cutting leaves the long line whole; a segment only notes where its visual line starts
 * and how much it covers. The minimum width measurement reads the same flat glyph records and
 * break rules as the cutting.
 */
#include "loom/text/line_box_state.h"

#include <algorithm>
#include <limits>
#include <variant>

#include <fmt/format.h>

#include "loom/text/line_breaks.h"
#include "loom/text/platform_text_system.h"
#include "xlog/xlog.h"
#include "xstd/panic.h"
#include "xstd/string_utf.h"

namespace loom::text {

namespace {

constexpr const char* kLineStateTarget = "loom::line::line_box_state";

// One glyph together with its item and its place in the run, so a break found in the flat list can
// be written back as a segment start. x counts from the start of the long line, not of the run.
struct GlyphRecord {
  std::size_t item_ix;
  std::size_t glyph_ix;
  std::size_t utf8_ix;
  float line_height;
  float advance;
  float x;
  char32_t ch;
};

struct Flattened {
  std::vector<GlyphRecord> glyphs;
  SpanElementLayouts elements;
};

char32_t char_at(std::string_view text, std::size_t ix) {
  auto byte = ix < text.size() ? static_cast<unsigned char>(text[ix]) : 0;
  // Offsets past the text and UTF-8 continuation bytes (10xxxxxx) panic, so the line must have
  // been shaped from this same text.
  if (ix >= text.size() || (byte & 0xC0) == 0x80) xstd::panic("glyph byte index is not a char boundary");
  char32_t c = 0;
  xstd::string_utf::decode_char(text, ix, c);
  return c;
}

Flattened flatten(const Line& line, std::string_view text) {
  Flattened flat;
  std::vector<GlyphRecord>& records = flat.glyphs;
  for (std::size_t item_ix = 0; item_ix < line.items.size(); ++item_ix) {
    const auto* run = std::get_if<GlyphRun>(&line.items[item_ix]);
    if (!run) {
      const auto& element = std::get<InlineElement>(line.items[item_ix]);
      // An element leaves no glyph record; its room shows only as a jump in x between the glyphs
      // around it.
      flat.elements.push_back({element.utf8_ix, element.bounds});
      continue;
    }
    for (std::size_t g = 0; g < run->glyphs.size(); ++g) {
      const Glyph& glyph = run->glyphs[g];
      // The advance is the distance to the next glyph, or to the run's end for the last one: a run
      // at 10, 30 wide, with glyphs at 10 and 22 gives 12 and 18.
      float next_x = g + 1 < run->glyphs.size() ? run->glyphs[g + 1].position.x.value : (run->x + run->width).value;
      records.push_back({item_ix, g, glyph.utf8_ix, run->line_height.value, next_x - glyph.position.x.value,
                         glyph.position.x.value, char_at(text, glyph.utf8_ix)});
    }
  }
  return flat;
}

// The run's x and its glyphs' x share the line's frame and must move together, or the last glyph's
// advance in flatten would come out wrong.
void shift_run(GlyphRun& run, float shift) {
  run.x = run.x + geometry::Pixels(shift);
  run.glyphs.shift_x(shift);
}

std::string debug_option(const auto& value) { return value ? fmt::format("Some({})", *value) : "None"; }

std::string_view overflow_wrap_name(std::optional<style::OverflowWrap> mode) {
  if (!mode) return "None";
  switch (*mode) {
    case style::OverflowWrap::WrapNormal:
      return "Some(WrapNormal)";
    case style::OverflowWrap::WrapAnywhere:
      return "Some(WrapAnywhere)";
    case style::OverflowWrap::WrapBreakWord:
      return "Some(WrapBreakWord)";
  }
  return "None";
}

}  // namespace

// Rebuilds the items with each placed element before the glyph at its offset, and moves what
// follows right by the element's width. Elements must be sorted by offset, since a single cursor
// walks them alongside the runs. Byte offsets and line.len stay as they are: an element takes room
// but no text.
void insert_inline_elements(Line& line, const SpanElementLayouts& elements) {
  if (elements.empty()) return;
  float original_width = line.size.width.value;
  float total_width = 0;
  float height = line.size.height.value;
  for (const auto& element : elements) {
    total_width += element.bounds.size.width.value;
    height = std::max(height, element.bounds.size.height.value);
  }
  std::vector<LineItem> items;
  float shift = 0;
  std::size_t next = 0;
  // The x passed in must already include shift, which grows only after the element is stored.
  auto place = [&](const SpanElementLayout& element, float x) {
    items.push_back(InlineElement {{{geometry::Pixels(x), element.bounds.origin.y}, element.bounds.size},
                                   element.utf8_ix});
    shift += element.bounds.size.width.value;
  };
  for (auto& item : line.items) {
    if (auto* element = std::get_if<InlineElement>(&item)) {
      element->bounds.origin.x = element->bounds.origin.x + geometry::Pixels(shift);
      items.push_back(*element);
      continue;
    }
    GlyphRun run = std::get<GlyphRun>(std::move(item));
    // Elements that stand before this run were passed over; they are left out.
    while (next < elements.size() && elements[next].utf8_ix < run.start) ++next;
    while (next < elements.size()) {
      const SpanElementLayout& element = elements[next];
      std::size_t run_end = run.start + run.len;
      // The loop stays on the same run after placing, because several elements may share one
      // offset.
      if (element.utf8_ix == run.start) {
        place(element, run.x.value + shift);
        ++next;
        continue;
      }
      if (element.utf8_ix >= run_end) break;
      // A run of bytes 0 to 10 at x 0, 100 wide, with an element 20 wide at byte 4 whose glyph
      // stands at 40, becomes a first part 40 wide, the element at 40 and a second part at 60, 60
      // wide.
      GlyphRun first = run;
      GlyphRun second = run;
      std::vector<Glyph> before;
      std::vector<Glyph> after;
      for (const Glyph& glyph : run.glyphs) (glyph.utf8_ix < element.utf8_ix ? before : after).push_back(glyph);
      first.glyphs = GlyphList(std::move(before));
      second.glyphs = GlyphList(std::move(after));
      first.len = element.utf8_ix - run.start;
      first.width = second.glyphs.empty() ? geometry::Pixels(0) : second.glyphs.front().position.x - run.x;
      second.start = element.utf8_ix;
      second.len = run_end - element.utf8_ix;
      second.x = second.glyphs.empty() ? run.x + run.width : second.glyphs.front().position.x;
      second.width = run.width - first.width;
      shift_run(first, shift);
      items.push_back(std::move(first));
      // The rest now starts at the element's own offset, so the next round places the element
      // ahead of it. It is still unshifted; the shift is applied once, when a part is pushed.
      run = std::move(second);
    }
    shift_run(run, shift);
    items.push_back(std::move(run));
  }
  for (; next < elements.size(); ++next) {
    // A run's end is exclusive, so an element at the end of the text belongs to no run and goes
    // after them all. Several of them line up side by side as shift grows.
    if (elements[next].utf8_ix == line.len) place(elements[next], original_width + shift);
  }
  // Elements now stand between the runs, so each run's index is set anew to its place in the list.
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (auto* run = std::get_if<GlyphRun>(&items[i])) run->index = i;
  }
  line.items = std::move(items);
  line.size.width = geometry::Pixels(original_width + total_width);
  line.size.height = geometry::Pixels(height);
}

// Fills lines greedily: glyphs are taken until one passes the wrap width, then a line opens at the
// latest allowed break, or else at a grapheme from cut_at. With glyphs 10 wide, width 50 and a
// break allowed before byte 4, "aaa bbb" gives lines at 0 and 4. The scan need not go back after a
// cut, since the candidate was the latest one. The elements handed out are moved into their visual
// lines' frames, while the items in the line keep their places.
static std::vector<Segment> wrap_line(const Line& line, std::string_view text, float wrap_width,
                                      std::optional<std::size_t> line_clamp,
                                      std::optional<style::OverflowWrap> overflow_wrap, SpanElementLayouts& elements) {
  XLOG_DEBUG(kLineStateTarget, "wrap_width={}, line_clamp={}, overflow_wrap={}", wrap_width, debug_option(line_clamp),
             overflow_wrap_name(overflow_wrap));
  using style::OverflowWrap;
  Flattened flat = flatten(line, text);
  const std::vector<GlyphRecord>& records = flat.glyphs;
  elements = std::move(flat.elements);
  LineBreaks breaks(text);
  bool anywhere = overflow_wrap == OverflowWrap::WrapAnywhere;
  bool breaks_inside_words = anywhere || overflow_wrap == OverflowWrap::WrapBreakWord;

  std::vector<Segment> segments;
  std::size_t line_first = 0;            // record that starts the current visual line
  std::optional<std::size_t> candidate;  // latest record the line may break before
  float start_x = 0;
  // Only a glyph's first record of its cluster can start a line; marks and
  // the parts of a decomposed character stay with it. NOTE: a line also
  // starts only after the current one in the text: right-to-left runs come
  // in visual order, and cutting them would give lines out of text order
  // (and negative lengths); they stay whole until lines are reordered.
  auto starts_cluster = [&](std::size_t i) {
    return (i == 0 || records[i - 1].utf8_ix != records[i].utf8_ix) &&
           (segments.empty() || records[i].utf8_ix > segments.back().utf8_ix);
  };
  auto at_grapheme = [&](std::size_t i) { return starts_cluster(i) && breaks.starts_grapheme(records[i].utf8_ix); };
  auto skipped = [&](std::size_t i) { return is_mandatory_break_char(records[i].ch); };
  // R ends a piece the line cannot break inside: the next kept glyph may or
  // must start a line, or there is none.
  auto ends_unbreakable = [&](std::size_t i) {
    // Break characters after R are passed over, so that the glyph behind them decides.
    std::size_t next = i + 1;
    while (next < records.size() && (skipped(next) || records[next].utf8_ix == records[i].utf8_ix)) {
      if (!skipped(next)) return false;  // a later glyph of R's own cluster
      ++next;
    }
    if (next == records.size()) return true;
    std::size_t ix = records[next].utf8_ix;
    return breaks.may_break_before(ix) || breaks.must_break_before(ix);
  };
  // Where a word that does not fit is cut: R's grapheme, unless that starts
  // the line.
  auto cut_at = [&](std::size_t i) -> std::optional<std::size_t> {
    // Stopping above line_first leaves at least one record on the current line, so each cut moves
    // forward.
    for (std::size_t j = i; j > line_first; --j)
      if (at_grapheme(j)) return j;
    return std::nullopt;
  };
  // Length, width and height stay 0 until the passes after the loop, as they depend on where the
  // next line starts. The old candidate must go, because it does not lie after the new start.
  auto open = [&](std::size_t at) {
    const GlyphRecord& r = records[at];
    segments.push_back({{static_cast<std::uint32_t>(r.item_ix), static_cast<std::uint32_t>(r.glyph_ix)},
                        static_cast<std::uint32_t>(r.utf8_ix), r.x, 0, 0, 0});
    start_x = r.x;
    line_first = at;
    candidate.reset();
  };
  // Once the clamp is reached the scan ends, and the last line keeps all remaining text, even
  // wider than the wrap width. A clamp of 0 still leaves one line, as the first is opened without
  // asking.
  auto clamped = [&] { return line_clamp && segments.size() >= *line_clamp; };

  for (std::size_t i = 0; i < records.size(); ++i) {
    const GlyphRecord& r = records[i];
    if (segments.empty()) segments.push_back({});
    // Mandatory break characters take no room at the line's end; the break
    // they ask for comes at the next glyph.
    if (skipped(i)) continue;
    bool may_start = i > line_first && starts_cluster(i);
    if (may_start && breaks.must_break_before(r.utf8_ix)) {
      if (clamped()) break;
      open(i);
      // The glyph already starts this line; as a candidate it would make a later overflow open the
      // same line twice.
      may_start = false;
    }
    // NOTE: in WrapAnywhere a space is no place to start a line; the
    // preceding character goes down with it instead.
    if (may_start && (breaks.may_break_before(r.utf8_ix) || (anywhere && r.ch != U' ' && at_grapheme(i)))) candidate = i;
    float w = r.x + r.advance - start_x;
    if (w <= wrap_width) continue;
    // Without a mode that cuts words, a break waits for the end of the
    // unbreakable piece that overflows.
    if (!breaks_inside_words && !ends_unbreakable(i)) continue;
    std::optional<std::size_t> at = candidate ? candidate : cut_at(i);
    if (!at) continue;  // the line holds one grapheme: it cannot be cut
    XLOG_DEBUG(kLineStateTarget, "width={}, segment_glyph.utf8_ix={}", w, r.utf8_ix);
    if (clamped()) break;
    open(*at);
  }
  if (segments.empty()) segments.push_back({});
  // A line reaches to the next one's start, so trailing spaces and break characters count in the
  // line they end. For starts at bytes 0 and 4 with x 0 and 40, in 7 bytes 70 wide, the lines get
  // length 4, width 40 and length 3, width 30.
  for (std::size_t s = 0; s < segments.size(); ++s) {
    bool last = s + 1 == segments.size();
    std::size_t end = last ? text.size() : segments[s + 1].utf8_ix;
    float end_x = last ? line.size.width.value : segments[s + 1].position_x_in_line;
    segments[s].len = end - segments[s].utf8_ix;
    segments[s].width = end_x - segments[s].position_x_in_line;
  }
  std::size_t s = 0;
  for (const auto& r : records) {
    while (s + 1 < segments.size() && r.utf8_ix >= segments[s + 1].utf8_ix) ++s;
    // The tallest run decides. A line without glyphs stays at 0 here, and only an element can
    // still raise it.
    segments[s].height = std::max(segments[s].height, r.line_height);
  }
  float y = 0;
  for (std::size_t s = 0; s < segments.size(); ++s) {
    Segment& segment = segments[s];
    bool last = s + 1 == segments.size();
    for (auto& element : elements) {
      bool inside = element.utf8_ix >= segment.utf8_ix && element.utf8_ix < segment.utf8_ix + segment.len;
      // The end of a line is exclusive, so an element at the very end of the text would match no
      // line; the last one takes it.
      if (!inside && !(last && element.utf8_ix == text.size())) continue;
      segment.height = std::max(segment.height, element.bounds.size.height.value);
      element.bounds.origin.x = element.bounds.origin.x - geometry::Pixels(segment.position_x_in_line);
      element.bounds.origin.y = element.bounds.origin.y + geometry::Pixels(y);
    }
    // Added only after the elements, which may have raised the height; the next line's elements
    // need the final value.
    y += segment.height;
  }
  return segments;
}

// Measures each piece between allowed breaks, from its first glyph to the right edge of its last
// glyph that is not blank. With glyphs 10 wide, "aaa bb" has pieces of 30 and 20 and gives 30.
// Empty text gives the widest element, or 0.
float widest_unbreakable(const Line& line, std::string_view text, std::optional<style::OverflowWrap> overflow_wrap) {
  Flattened flat = flatten(line, text);
  const std::vector<GlyphRecord>& records = flat.glyphs;
  LineBreaks breaks(text);
  const bool anywhere = overflow_wrap == style::OverflowWrap::WrapAnywhere;
  float widest = 0.0f;
  for (const auto& element : flat.elements) widest = std::max(widest, element.bounds.size.width.value);
  std::optional<float> start;
  float end = 0.0f;
  for (std::size_t i = 0; i < records.size(); ++i) {
    const GlyphRecord& r = records[i];
    const bool cluster = i == 0 || records[i - 1].utf8_ix != r.utf8_ix;
    const bool opens = cluster && (breaks.may_break_before(r.utf8_ix) || breaks.must_break_before(r.utf8_ix) ||
                                   (anywhere && breaks.starts_grapheme(r.utf8_ix)));
    // The first record opens a piece even where no break is allowed before it.
    if (!start || opens) {
      if (start) widest = std::max(widest, end - *start);
      start = r.x;
      end = r.x;
    }
    const bool blank = r.ch == U' ' || r.ch == U'\t' || is_mandatory_break_char(r.ch);
    // Trailing blanks do not move the end, but a later glyph of the same piece does, so blanks
    // inside a piece count. A piece of blanks alone measures 0.
    if (!blank) end = std::max(end, r.x + r.advance);
  }
  if (start) widest = std::max(widest, end - *start);
  return widest;
}

LineBoxState build_line_box_state(PlatformTextSystem& platform, std::string_view text,
                                  std::span<const LineLayoutRun> runs, const SpanElementLayouts* elements,
                                  std::optional<float> wrap_width,
                                  std::optional<std::size_t> line_clamp,
                                  std::optional<style::OverflowWrap> overflow_wrap) {
  LineBoxState state;
  state.line = platform.layout_line(text, runs);
  if (elements) insert_inline_elements(state.line, *elements);
  // Without a wrap width the line becomes a single segment, and the clamp and overflow mode have
  // no effect.
  if (!wrap_width) {
    state.segments.push_back({{}, 0, 0, state.line.size.height.value, state.line.size.width.value,
                              static_cast<std::uint32_t>(state.line.len)});
    state.size = state.line.size;
    return state;
  }
  SpanElementLayouts placed;
  state.segments = wrap_line(state.line, text, *wrap_width, line_clamp, overflow_wrap, placed);
  if (!placed.empty()) state.span_element_layouts = std::move(placed);
  float height = 0;
  for (const auto& segment : state.segments) height += segment.height;
  // The box takes the smaller of the wrap width and the unwrapped width, not its widest visual
  // line: 70 wrapped at 50 into lines of 40 and 30 reports 50.
  state.size = {geometry::Pixels(std::min(*wrap_width, state.line.size.width.value)), geometry::Pixels(height)};
  state.wrap_width = wrap_width;
  return state;
}

}  // namespace loom::text
