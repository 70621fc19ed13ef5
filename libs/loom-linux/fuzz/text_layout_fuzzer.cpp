// The text front over arbitrary text: paragraphs in several fonts (the
// bundled ones, the system's emoji and a family that falls back), inline
// elements, every overflow-wrap mode, wrap widths and clamps, then the
// caret and hit queries over the result. Visual lines must tile each
// paragraph from character boundaries, and every query must stay inside the
// text; nothing may crash or leak.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <fuzzer/FuzzedDataProvider.h>

#include "bundled-fonts/bundled_fonts.h"
#include "loom-linux/text/ft_text_system.h"
#include "loom/text/line_box.h"
#include "loom/text/line_box_query.h"
#include "loom/text/text_shaper.h"
#include "loom/text/text_system.h"
#include "loom/text/window_text_system.h"
#include "xstd/string_utf.h"

// fontconfig keeps allocations of the font configuration past the end of
// the run; they are the library's.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace {

using loom::geometry::Pixels;
using loom::style::OverflowWrap;
using loom::style::TextAlign;
namespace text = loom::text;

// The ids keep the order of the family list in fonts(); runs pick from them by index, wrapping
// around.
struct Fonts {
  std::shared_ptr<text::TextSystem> text_system;
  std::vector<text::FontId> ids;
};

// Built on the first call and shared by later inputs, since loading fonts for each input would
// dominate the run. A setup failure aborts at once instead of fuzzing without fonts.
const Fonts& fonts() {
  static const Fonts made = [] {
    auto platform = loom_linux::text::FtTextSystem::create();
    if (!platform) std::abort();
    std::vector<text::FontData> data;
    for (const auto& file : bundled_fonts::font_files())
      if (file.path.ends_with(".ttf")) data.push_back(text::FontData::from_static(file.bytes));
    if (!(*platform)->add_fonts(std::move(data))) std::abort();
    Fonts out {std::make_shared<text::TextSystem>(*platform, text::TextSystem::default_fallbacks()), {}};
    for (const char* family : {".QuorvelMono", "IBM Plex Sans", "Noto Color Emoji", "No Such Family"}) {
      text::Font font;
      font.family = xstd::SharedString(std::string_view(family));
      out.ids.push_back(out.text_system->font_id(font));
    }
    return out;
  }();
  return made;
}

// UTF-8 continuation bytes have the form 10xxxxxx, so any other byte starts a character. The end
// of the text counts as a boundary, an index past it does not.
bool is_boundary(std::string_view s, std::size_t ix) {
  return ix == s.size() || (ix < s.size() && (static_cast<unsigned char>(s[ix]) & 0xC0) != 0x80);
}

// The next character boundary at or after `ix`.
std::size_t boundary_at(std::string_view s, std::size_t ix) {
  while (ix < s.size() && !is_boundary(s, ix)) ++ix;
  // An index already past the end skips the loop, so it is capped here.
  return std::min(ix, s.size());
}

// Aborts in builds with NDEBUG too, where assert would vanish; libFuzzer reports the abort as a
// crash.
void check(bool ok) {
  if (!ok) std::abort();
}

// Proves the tiling by carrying the expected start along: segments of 5 and 3 bytes must start at
// 0 and 5 and add up to a paragraph of 8.
void check_box(const text::LineBox& box, std::string_view paragraph, const text::ShapeOptions& options) {
  const auto& state = *box.state;
  check(!state.segments.empty());
  check(state.segments.front().utf8_ix == 0);
  std::size_t at = 0;
  for (const auto& segment : state.segments) {
    check(segment.utf8_ix == at);
    check(is_boundary(paragraph, segment.utf8_ix));
    // An empty paragraph still has a segment, which is the one case where a zero length is
    // allowed.
    check(segment.len > 0 || paragraph.empty());
    check(std::isfinite(segment.width) && std::isfinite(segment.height) && segment.height >= 0);
    at += segment.len;
  }
  check(at == paragraph.size());
  if (!options.wrap_width) check(state.segments.size() == 1);
}

void query_box(const text::LineBox& box, std::string_view paragraph, float width, TextAlign align,
               FuzzedDataProvider& input) {
  // Bounds the work to at most 32 positions: 2048 bytes give a step of 65, and texts under 32
  // bytes are tried at each index.
  std::size_t step = paragraph.size() / 32 + 1;
  for (std::size_t ix = 0; ix <= paragraph.size(); ix += step) {
    std::size_t c = boundary_at(paragraph, ix);
    for (auto bias : {text::Bias::Left, text::Bias::Right}) {
      auto caret = text::position_from_utf8_ix(box, c, width, align, bias);
      check(caret.has_value());
      check(std::isfinite(caret->point.x) && std::isfinite(caret->point.y));
      // Half the caret height down, the point lies inside the line and not on the edge shared with
      // its neighbour. The hit need not return c, just some character boundary in the paragraph.
      auto hit = text::utf8_ix_for_point(box, {caret->point.x, caret->point.y + caret->height / 2}, width, align);
      check(hit.has_value());
      check(hit->utf8_ix <= paragraph.size() && is_boundary(paragraph, hit->utf8_ix));
    }
    for (bool downstream : {false, true}) {
      auto cursor = text::line_box::cursor_position(box, c, width, align, downstream);
      check(std::isfinite(cursor.x) && std::isfinite(cursor.y));
    }
  }
  // The range reaches beyond the box on purpose. A point may then hit nothing, which is accepted;
  // an index that does come back must be valid.
  float x = input.ConsumeFloatingPointInRange<float>(-100, 2000);
  float y = input.ConsumeFloatingPointInRange<float>(-100, 2000);
  if (auto ix = text::line_box::utf8_ix_for_point(box, {Pixels(x), Pixels(y)}, width, align))
    check(*ix <= paragraph.size() && is_boundary(paragraph, *ix));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Fonts& f = fonts();
  FuzzedDataProvider input(data, size);

  text::ShapeOptions options;
  options.line_height = Pixels(20);
  if (input.ConsumeBool()) options.wrap_width = input.ConsumeFloatingPointInRange<float>(0, 600);
  // Zero is drawn as well, but the line count at the end is checked just for clamps above zero.
  if (input.ConsumeBool()) options.line_clamp = input.ConsumeIntegralInRange<std::size_t>(0, 8);
  // Zero falls through to the default branch and keeps the mode ShapeOptions starts with.
  switch (input.ConsumeIntegralInRange(0, 3)) {
    case 1: options.overflow_wrap = OverflowWrap::WrapNormal; break;
    case 2: options.overflow_wrap = OverflowWrap::WrapAnywhere; break;
    case 3: options.overflow_wrap = OverflowWrap::WrapBreakWord; break;
    default: break;
  }
  auto align = static_cast<TextAlign>(input.ConsumeIntegralInRange(0, 2));
  std::size_t run_count = input.ConsumeIntegralInRange<std::size_t>(1, 6);
  std::size_t element_count = input.ConsumeIntegralInRange<std::size_t>(0, 3);
  // The first run_count bytes place the run ends, the rest place and size the elements. They are
  // drawn before the text, which may use up the remaining input.
  std::vector<std::uint8_t> cuts;
  for (std::size_t i = 0; i < run_count + element_count; ++i) cuts.push_back(input.ConsumeIntegral<std::uint8_t>());
  // Interface text is UTF-8 (the text front relies on it): other bytes are
  // replaced as they are wherever text enters.
  std::string owned = xstd::string_utf::to_valid_utf8(input.ConsumeRandomLengthString(2048));
  std::string_view all = owned;

  // Runs end on character boundaries, as styled spans always do.
  std::vector<text::LineRun> runs;
  std::size_t start = 0;
  for (std::size_t i = 0; i < run_count && start < all.size(); ++i) {
    // The last run takes what is left. Otherwise the byte is reduced to the remaining length, both
    // ends included: with 100 bytes left, a cut of 130 gives 130 % 101 = 29, moved up to a
    // boundary.
    std::size_t end = i + 1 == run_count ? all.size() : boundary_at(all, start + cuts[i] % (all.size() - start + 1));
    // A cut of zero length adds no run, but i still advances, so that font and size are passed
    // over.
    if (end == start) continue;
    // Sizes grow with the index, from 8 and 12 for the first run to 28 and 42 for the sixth, so
    // one line can mix them.
    runs.push_back({end - start, f.ids[i % f.ids.size()], Pixels(8.0f + 4 * static_cast<float>(i)),
                    Pixels(12.0f + 6 * static_cast<float>(i))});
    start = end;
  }
  if (start < all.size()) runs.push_back({all.size() - start, f.ids[0], Pixels(16), Pixels(20)});

  text::SpanElementLayouts elements;
  for (std::size_t i = 0; i < element_count; ++i) {
    // Scales the byte to the text: 0 is the start, 255 exactly the end, and 51 in 100 bytes gives
    // 20.
    std::size_t at = boundary_at(all, all.empty() ? 0 : cuts[run_count + i] * all.size() / 255);
    // Keeps positions in ascending order: after an element at 80, one drawn at 20 moves to 80.
    // Several elements may therefore share an index, which is still a boundary.
    if (!elements.empty() && at < elements.back().utf8_ix) at = elements.back().utf8_ix;
    float side = static_cast<float>(cuts[run_count + i] % 48);
    elements.push_back({at, {{}, {Pixels(side), Pixels(side / 2)}}});
  }
  // The options hold a pointer to this local vector, so it must stay alive and unchanged through
  // both layout calls below.
  if (!elements.empty()) options.inline_elements = &elements;

  text::WindowTextSystem window_text(f.text_system);
  xstd::SharedString shared(all);
  auto boxes = text::layout_line_boxes(window_text, shared, runs, options);
  std::size_t paragraphs = 1;
  // A trailing newline opens one more, empty paragraph: "a\nb\n" counts as three. The count is an
  // upper limit for the boxes.
  for (char c : all) paragraphs += c == '\n';
  check(boxes.size() <= paragraphs);
  std::size_t visual_lines = 0;
  for (const auto& box : boxes) {
    // Must come before the substr, which throws for a start past the end and silently shortens a
    // length that is too long.
    check(box.utf8_ix <= all.size() && box.utf8_ix + box.len() <= all.size());
    std::string_view paragraph = all.substr(box.utf8_ix, box.len());
    check(paragraph.find('\n') == std::string_view::npos);
    check_box(box, paragraph, options);
    query_box(box, paragraph, options.wrap_width.value_or(300), align, input);
    visual_lines += box.state->segments.size();
  }
  // The lines are summed over all boxes because the clamp applies to the whole text, not to each
  // paragraph.
  if (options.line_clamp && *options.line_clamp > 0) check(visual_lines <= *options.line_clamp);

  float width = options.wrap_width.value_or(300);
  for (std::size_t ix = 0; ix <= all.size(); ix += all.size() / 16 + 1) {
    std::size_t c = boundary_at(all, ix);
    // Unlike the query on a single box, this one may return no caret for an index, so just a
    // returned one is checked.
    auto caret = text::position_in_boxes(boxes, c, width, align, text::Bias::Right);
    if (caret) check(std::isfinite(caret->point.x) && std::isfinite(caret->point.y));
  }
  auto hit = text::utf8_ix_for_point_in_boxes(
      boxes, {input.ConsumeFloatingPointInRange<float>(-50, 2000), input.ConsumeFloatingPointInRange<float>(-50, 4000)},
      width, align);
  check(hit.utf8_ix <= all.size());

  // The next frame finds every paragraph in the cache, unchanged.
  window_text.line_cache().finish_frame();
  auto again = text::layout_line_boxes(window_text, shared, runs, options);
  // The loop below indexes the second result by the size of the first, so the sizes must be
  // compared beforehand.
  check(again.size() == boxes.size());
  for (std::size_t i = 0; i < boxes.size(); ++i) check(again[i].state->segments == boxes[i].state->segments);
  return 0;
}
