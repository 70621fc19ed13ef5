/*
 * Measures, places and paints a text element with optional inline children. request_layout
 * resolves the style runs and hands a Measure to the layout engine, which may call it several
 * times with different widths; the results land in the SpanLayoutState that the span and the
 * Measure share. prepaint then records the final bounds and positions the children, and paint
 * walks the stored line boxes downwards from those bounds. A new measurement clears the prepainted
 * flag, so prepaint has to run again before paint. The state also keeps one earlier measurement
 * aside, so that alternating widths need no new shaping.
 */
#include "loom/text/span.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "loom/app/app.h"
#include "loom/text/line_box.h"
#include "loom/text/window_text_system.h"
#include "xlog/xlog.h"
#include "xstd/panic.h"

namespace loom::text {

namespace {

constexpr const char* kSpanTarget = "loom::components::span::span";

using geometry::Pixels;
using geometry::Size;
using xtaffy::AvailableSpace;

// The measurement fields of a span's state, moved from one state to another.
void move_measurement(SpanLayoutState& from, SpanLayoutState& to) {
  // The bounds, `displaced` and the flags measured, min_content and prepainted are not moved.
  // `from` is left hollow while its flags still call it measured, so the caller must refill or
  // reset it at once.
  to.element_layouts = std::move(from.element_layouts);
  to.measured_children = std::move(from.measured_children);
  to.ellipsis = std::move(from.ellipsis);
  to.wrapped = from.wrapped;
  to.wrap_width = from.wrap_width;
  to.line_boxes = std::move(from.line_boxes);
  to.measured_text = std::move(from.measured_text);
  to.measured_runs = std::move(from.measured_runs);
  to.measured_size = from.measured_size;
  to.line_height = from.line_height;
  to.text_align = from.text_align;
  to.overflow = from.overflow;
}

// The state's shaped measurement kept aside before another replaces it:
// flex asks for a content size and then the width it settles on every
// frame, so both come back without shaping again. None when the state
// holds no shaped lines.
std::shared_ptr<SpanLayoutState> displace(SpanLayoutState& state) {
  // A min-content answer holds no lines worth keeping. Callers that test for null leave an older
  // displaced measurement in place in that case.
  if (!state.measured || state.min_content) return nullptr;
  auto kept = std::make_shared<SpanLayoutState>();
  move_measurement(state, *kept);
  return kept;
}

// The measure callback of one span. It owns its text, runs and children's sizes because it is
// called after request_layout has returned; only the layout cell is shared with the span.
struct Measure {
  std::optional<std::size_t> line_clamp;
  xstd::SharedString text;
  std::optional<style::TextOverflow> text_overflow;
  std::vector<LineRun> runs;
  std::optional<SpanElementLayouts> children;
  SpanLayout layout;
  Pixels line_height;
  style::WhiteSpace white_space;
  style::TextAlign text_align;
  std::optional<style::OverflowWrap> overflow_wrap;

  // The widest piece of the text that no line can break, trailing spaces
  // left out (break-word cuts a word only where a line has no room for
  // it, so it counts as normal wrapping here).
  float widest_word(window::Window& window) const {
    WindowTextSystem* window_text = window.text_system();
    if (!window_text) return 0.0f;
    const std::optional<style::OverflowWrap> wrap =
        overflow_wrap == style::OverflowWrap::WrapBreakWord ? std::optional(style::OverflowWrap::WrapNormal) : overflow_wrap;
    // No wrap width and no clamp: every paragraph is laid out whole on one line, and the widest
    // piece is then looked for within it.
    ShapeOptions options {line_height, std::nullopt, std::nullopt, wrap, children ? &*children : nullptr};
    float widest = 0.0f;
    for (const auto& box : layout_line_boxes(*window_text, text, runs, options)) {
      // Box indices count from the start of the whole text, while the box's line knows only its
      // own paragraph, hence the cut.
      const std::string_view paragraph = text.view().substr(box.utf8_ix, box.len());
      widest = std::max(widest, widest_unbreakable(box.state->line, paragraph, wrap));
    }
    return widest;
  }

  Size<Pixels> operator()(Size<std::optional<Pixels>> known, Size<AvailableSpace> available, window::Window& window,
                          app::App&) {
    SpanLayoutState& state = *layout;
    // A line clamp lets the text wrap even where the white space mode forbids it.
    const bool can_wrap = line_clamp.has_value() || white_space == style::WhiteSpace::Normal;
    std::optional<float> wrap_width;
    if (can_wrap && available.width.kind != AvailableSpace::Kind::MaxContent) {
      // A known width wins over the available one: 120 known with 300 available wraps at 120.
      // Min-content becomes a width of 0, which also marks the text as wrapping for the test
      // below.
      if (known.width) wrap_width = known.width->value;
      else if (available.width.kind == AvailableSpace::Kind::Definite) wrap_width = available.width.value;
      else wrap_width = 0.0f;
    }
    std::optional<xstd::SharedString> ellipsis;
    std::optional<style::TextOverflow::Kind> overflow;
    if (text_overflow) {
      ellipsis = text_overflow->ellipsis;
      overflow = text_overflow->kind;
    }
    // Text that can wrap or be cut with an ellipsis needs no line boxes for its minimum: the
    // answer is one line high and 0 wide, or as wide as the longest unbreakable piece when whole
    // words are asked for (41.2 becomes 42). Text that can do neither falls through and is shaped
    // in full.
    if ((wrap_width || ellipsis) && available.width.kind == AvailableSpace::Kind::MinContent) {
      const float width = wrap_width && available.width.whole_words ? widest_word(window) : 0.0f;
      // The shaped lines step aside rather than vanish, as the definite width that tends to follow
      // may want them back.
      if (auto kept = displace(state)) state.displaced = std::move(kept);
      state.element_layouts.reset();
      state.ellipsis.reset();
      state.line_boxes.clear();
      state.wrapped = false;
      state.wrap_width.reset();
      // Keeps this boxless state from matching a later request below and from being displaced as
      // if it held lines.
      state.min_content = true;
      state.measured = true;
      state.measured_size = {Pixels(std::ceil(width)), line_height};
      state.prepainted = false;
      return state.measured_size;
    }
    // NOTE: inline children that changed size move the text around them.
    if (state.measured && !state.min_content && state.wrapped == wrap_width.has_value() &&
        state.wrap_width == wrap_width && state.ellipsis == ellipsis && state.overflow == overflow &&
        state.line_height == line_height && state.text_align == text_align &&
        state.measured_children == children && state.measured_text == text && state.measured_runs == runs) {
      // Nothing in the state changes on this path, the prepainted flag included.
      return state.measured_size;
    }
    // The measurement set aside answers, and the two change places. With an unwrapped request and
    // then one at 300 on every frame, the first frame shapes both; from the second on, each
    // request finds its lines here and puts the other's aside, provided the layout cell outlives
    // the frame.
    if (state.displaced && state.displaced->wrapped == wrap_width.has_value() &&
        state.displaced->wrap_width == wrap_width && state.displaced->ellipsis == ellipsis &&
        state.displaced->overflow == overflow && state.displaced->line_height == line_height &&
        state.displaced->text_align == text_align && state.displaced->measured_children == children &&
        state.displaced->measured_text == text && state.displaced->measured_runs == runs) {
      // Taken out first, because the next line overwrites state.displaced with the current
      // measurement.
      std::shared_ptr<SpanLayoutState> kept = std::move(state.displaced);
      state.displaced = displace(state);
      move_measurement(*kept, state);
      state.min_content = false;
      state.measured = true;
      state.prepainted = false;
      return state.measured_size;
    }
    // Replaces whatever was aside before, so at most two shaped measurements exist at a time.
    if (auto kept = displace(state)) state.displaced = std::move(kept);
    std::vector<LineBox> boxes;
    // Without a text system there are no boxes, and the span measures 0 by 0.
    if (WindowTextSystem* window_text = window.text_system()) {
      ShapeOptions options {line_height, wrap_width, line_clamp, overflow_wrap, children ? &*children : nullptr};
      boxes = layout_line_boxes(*window_text, text, runs, options);
    }
    float width = 0, height = 0;
    std::optional<SpanElementLayouts> element_layouts;
    for (const auto& box : boxes) {
      width = std::max(width, box.state->size.width.value);
      if (box.state->span_element_layouts) {
        if (!element_layouts) element_layouts.emplace();
        // Works on copies: the box's own placements stay relative to the box. With a first
        // paragraph 20 high, a child at y 5 in the second ends up at 25.
        for (auto placed : *box.state->span_element_layouts) {
          // NOTE: placed relative to the span, so that children of later
          // paragraphs stand below the boxes above them.
          placed.bounds.origin.y = placed.bounds.origin.y + Pixels(height);
          element_layouts->push_back(placed);
        }
      }
      height += box.state->size.height.value;
    }
    state.element_layouts = std::move(element_layouts);
    state.measured_children = children;
    state.ellipsis = std::move(ellipsis);
    state.wrapped = wrap_width.has_value();
    state.wrap_width = wrap_width;
    state.line_boxes = std::move(boxes);
    state.measured_text = text;
    state.measured_runs = runs;
    state.min_content = false;
    state.measured = true;
    // The width is rounded up so that a parent giving it back leaves room for the widest line;
    // 120.3 becomes 121. The height stays the plain sum of the boxes.
    state.measured_size = {Pixels(std::ceil(width)), Pixels(height)};
    state.line_height = line_height;
    state.text_align = text_align;
    state.overflow = overflow;
    state.prepainted = false;
    return state.measured_size;
  }
};

}  // namespace

Span::Span(xstd::SharedString text) : Span(std::move(text), std::nullopt, std::nullopt, new_span_layout()) {}

Span::Span(xstd::SharedString text, std::optional<std::vector<SpanStyleRun>> runs,
           std::optional<std::vector<SpanChild>> children, SpanLayout layout)
    : m_text(std::move(text)),
      m_span_style_runs(std::move(runs)),
      m_children(std::move(children)),
      m_layout(std::move(layout)) {
  XLOG_DEBUG(kSpanTarget, "text={}", m_text.view());
}

std::pair<element::LayoutId, Span::RequestLayoutState> Span::request_layout(
    const std::optional<element::GlobalElementId>&, window::Window& window, app::App& app) {
  auto owned = std::move(m_span_style_runs).value_or(std::vector<SpanStyleRun> {});
  // value_or moves the vector out but leaves the optional engaged, so it is reset by hand.
  m_span_style_runs.reset();
  // Shared runs win when both kinds were set.
  const std::vector<SpanStyleRun>& runs = m_shared_style_runs ? *m_shared_style_runs : owned;
  std::optional<SpanElementLayouts> child_layouts;
  if (m_children) {
    child_layouts.emplace();
    for (auto& child : *m_children) {
      // Children are sized before the text, at their smallest, since the line layout needs their
      // sizes to leave room for them. Their origins stay zero until Measure takes the placed ones
      // from the line boxes.
      auto size = child.element.measure({AvailableSpace::min_content(), AvailableSpace::min_content()}, window, app);
      child_layouts->push_back({child.utf8_ix, {{}, size}});
    }
  }
  const style::TextStyle text_style = window.text_style();
  const Pixels rem_size = window.rem_base_size();
  const Pixels line_height = text_style.resolved_line_height(rem_size);
  std::vector<LineRun> line_runs;
  if (auto text_system = app.text_system()) {
    line_runs = resolve_span_runs(*text_system, text_style, runs, m_text.view().size(), rem_size);
  }
  XLOG_DEBUG(kSpanTarget, "text_style=.., span_style_runs={} runs, line_runs={} runs", runs.size(), line_runs.size());
  // The text and the layout cell are copied because prepaint and paint still use the span; the
  // runs and child sizes are moved, as nothing here reads them again.
  Measure measure {text_style.line_clamp,  m_text,          text_style.text_overflow, std::move(line_runs),
                   std::move(child_layouts), m_layout,      line_height,              m_white_space.value_or(text_style.white_space),
                   text_style.text_align,  text_style.overflow_wrap};
  return {window.request_measured_layout(style::Style {}, std::move(measure)), {}};
}

Span::PrepaintState Span::prepaint(const std::optional<element::GlobalElementId>&, element::Bounds<element::Pixels> bounds,
                                   RequestLayoutState&, window::Window& window, app::App& app) {
  SpanLayoutState& state = *m_layout;
  state.prepainted = true;
  // Kept for paint, which reads the bounds from the state and ignores its own argument.
  state.bounds = bounds;
  if (m_children && state.element_layouts) {
    const auto& layouts = *state.element_layouts;
    // Children and placements pair up by index, and the shorter list ends the loop. Placements are
    // relative to the span, so its origin is added.
    for (std::size_t i = 0; i < m_children->size() && i < layouts.size(); ++i) {
      window.with_absolute_element_offset(bounds.origin + layouts[i].bounds.origin,
                                          [&] { (void)(*m_children)[i].element.prepaint(window, app); });
    }
  }
  return {};
}

void Span::paint(const std::optional<element::GlobalElementId>&, element::Bounds<element::Pixels>, RequestLayoutState&,
                 PrepaintState&, window::Window& window, app::App& app) {
  SpanLayoutState& state = *m_layout;
  if (!state.prepainted) xstd::panic("prepaint should be completed for span layout");
  // Children go in before the lines and do not depend on the text system.
  if (m_children && state.element_layouts) {
    for (std::size_t i = 0; i < m_children->size() && i < state.element_layouts->size(); ++i) {
      (*m_children)[i].element.paint(window, app);
    }
  }
  WindowTextSystem* window_text = window.text_system();
  if (!window_text) return;
  // Line boxes far outside the clip are skipped: the scene would drop all
  // they paint, and shaping a long reply's hidden lines into glyph sprites
  // is most of a frame. A box's own height of margin on either side keeps
  // glyphs that reach past their box; under a transformation the clip is
  // not in the span's space, so everything paints.
  const bool cull = window.transformation().is_identity();
  const auto& clip = window.content_mask().bounds;
  const float clip_top = clip.origin.y.value, clip_bottom = clip_top + clip.size.height.value;
  float y = state.bounds.origin.y.value;
  for (const auto& box : state.line_boxes) {
    const float height = box.state->size.height.value;
    // With a height of 20 and the clip's top at 100, a box at y 50 is skipped (50 + 40 < 100) and
    // one at 60 still paints. The skipped box must advance y all the same, or the ones after it
    // would move up.
    if (cull && (y + 2 * height < clip_top || y - height > clip_bottom)) {
      y += height;
      continue;
    }
    XLOG_DEBUG(kSpanTarget, "line_box={}", box.debug());
    line_box::PaintOptions options {{state.bounds.origin.x, Pixels(y)}, state.bounds.size.width, state.text_align,
                                    state.ellipsis, std::nullopt};
    // The last box shown ends before the text does: the clamp left the
    // paragraphs after it out.
    options.cut_after = &box == &state.line_boxes.back() && box.utf8_ix + box.len() < state.measured_text.view().size();
    auto painted = line_box::paint(box, options, window, *window_text);
    // A box that fails is logged and passed over, so the remaining lines still paint in their
    // places.
    if (painted.is_error()) XLOG_ERROR(kSpanTarget, "failed to paint a line box: {}", painted.error().display());
    y += box.state->size.height.value;
  }
}

element::AnyElement span(xstd::SharedString text) { return Span(std::move(text)).into_element(); }

}  // namespace loom::text
