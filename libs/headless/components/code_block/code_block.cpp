/*
 * Lays out a block of code as a header and a body inside the caller's outer box, with the code as
 * one text whose style runs come from a cache tied to its layout cell. Each render brings that
 * cache up to date for the current text, language and visible rows, then turns the highlighted
 * runs into span runs over the base code style. The same cell goes to the text element, so what is
 * laid out now tells a later render which rows are near the window. Rendering moves the outer box
 * and the trailing element out of the block.
 */
#include "headless/components/code_block/code_block.h"

#include <memory>
#include <string_view>
#include <vector>

#include "headless/components/code_block/highlight.h"
#include "headless/components/code_block/highlight_cache.h"
#include "loom/app/app.h"
#include "loom/text/span.h"
#include "syntax/ready_configuration.h"
#include "syntax/syntax_manager.h"
#include "xlog/xlog.h"

namespace headless::components::code_block {

namespace {
using loom::element::AnyElement;
using loom::element::ElementId;
using loom::style::StyleRefinement;
using loom::style::TextStyle;
using loom::text::SpanStyle;
using loom::text::SpanStyleRun;

constexpr std::string_view kTarget = "headless::components::code_block::code_block";

std::string debug_color(const std::optional<color::Hsla>& c) {
  return c ? "Some(" + loom::style::debug(*c) + ")" : "None";
}

// Fields the highlight style leaves unset keep the base value, so a capture that only sets a
// colour does not lose the code font or size.
TextStyle refined(const TextStyle& base, const syntax::HighlightStyle& style) {
  TextStyle out = base;
  if (style.color) out.color = *style.color;
  if (style.font_weight) out.font_weight = *style.font_weight;
  if (style.font_style) out.font_style = *style.font_style;
  if (style.underline) out.underline = style.underline;
  return out;
}

// Span runs carry lengths and not positions, so gaps between highlighted runs must be filled with
// the base style. For a text of 10 bytes with runs 2 to 5 and 5 to 8, the lengths are 2, 3, 3 and
// 2, which add up to 10. The runs must be in order, must not overlap and must end within the text.
std::vector<SpanStyleRun> span_runs(const std::vector<FlattenedRun>& runs, const TextStyle& base, std::size_t text_len) {
  std::vector<SpanStyleRun> out;
  // Each run can bring one gap before it, and one tail can follow the last.
  out.reserve(runs.size() * 2 + 1);
  const SpanStyle base_span = SpanStyle::from_text_style(base);
  std::size_t cursor = 0;
  for (const FlattenedRun& run : runs) {
    if (run.start > cursor) out.push_back({base_span, run.start - cursor});
    out.push_back({SpanStyle::from_text_style(refined(base, run.style)), run.end > run.start ? run.end - run.start : 0});
    cursor = run.end;
  }
  if (cursor < text_len) out.push_back({base_span, text_len - cursor});
  return out;
}

// The cell's cache brought up to date for this render; its runs, or none
// for unstyled text (also while the language's configuration is being
// built: the windows draw again when it is ready).
std::shared_ptr<const std::vector<SpanStyleRun>> cached_runs(loom::app::App& app, const loom::text::SpanLayout& cell,
                                                             const syntax::SyntaxManager& manager,
                                                             const xstd::SharedString& text, std::uint8_t language,
                                                             const TextStyle& code_style, float window_height) {
  if (!syntax::ready_configuration(app, syntax::syntax_kind_from_byte(language))) return nullptr;
  HighlightCache& cache = highlight_cache(*cell);
  // The text goes in first because the visible range below is worked out on the cache's rope.
  update_text(cache, manager, text, language);
  // Where the rows stood: this cell's last layout, or the one the cache
  // came over from.
  const loom::text::SpanLayoutState* rows = cell.get();
  // The shared pointer must stay in scope until update_runs is done, as `rows` may point into that
  // cell.
  std::shared_ptr<const loom::text::SpanLayoutState> last = cache.last_cell.lock();
  // A cell that has not been prepainted has no row positions to offer, so the previous cell stands
  // in when it is still alive and was prepainted.
  if (!rows->prepainted && last && last->prepainted) rows = last.get();
  update_runs(cache, manager, visible_bytes(*rows, cache.rope, window_height));
  cache.last_cell = cell;
  if (!cache.runs) return nullptr;
  // The span runs depend on both the highlighted runs and the base style, so a change in either
  // rebuilds them. Otherwise the same shared vector is handed out again and nothing is copied.
  if (!cache.span_runs || cache.span_runs_generation != cache.runs_generation || !cache.base ||
      !(*cache.base == code_style)) {
    cache.base = code_style;
    cache.span_runs_generation = cache.runs_generation;
    cache.span_runs =
        std::make_shared<const std::vector<SpanStyleRun>>(span_runs(*cache.runs, code_style, text.view().size()));
  }
  return cache.span_runs;
}

void apply_modifiers(loom::components::Div& div, const loom::style::StyleModifiers& modifiers) {
  loom::style::refine_with_fold(*div.interactivity.base_style, modifiers);
}
}  // namespace

std::uint8_t language_byte(const std::optional<xstd::SharedString>& syntax_name) {
  if (!syntax_name) return kNoLanguage;
  const syntax::SyntaxKind kind = syntax::syntax_kind_from_name(syntax_name->view());
  return kind == syntax::SyntaxKind::None ? kNoLanguage : static_cast<std::uint8_t>(kind);
}

CodeBlock CodeBlock::make(ElementId id) {
  CodeBlock block;
  block.base = loom::components::div().with_id(std::move(id));
  block.span_layout = loom::text::new_span_layout();
  return block;
}

const std::vector<FlattenedRun>* highlighted_runs(const loom::text::SpanLayoutState& cell) {
  const HighlightCache* cache = find_highlight_cache(cell);
  // The pointer looks into the cell's cache, so use it before the next render changes the runs,
  // and do not keep it beyond the cell.
  return cache && cache->runs ? &*cache->runs : nullptr;
}

std::optional<ElementId> CodeBlock::id() const {
  return ElementId::name("headless::components::code_block::code_block::CodeBlock");
}

AnyElement CodeBlock::render(loom::window::Window& window, loom::app::App& app) {
  // A block that was not built with make may have no cell, and cached_runs dereferences it.
  if (!span_layout) span_layout = loom::text::new_span_layout();
  const auto& manager = app.global<syntax::SyntaxManager>();
  XLOG_DEBUG(kTarget, "syntax_theme.name={}", manager.theme.name.view());
  XLOG_DEBUG(kTarget, "background={}", debug_color(manager.theme.background));
  XLOG_DEBUG(kTarget, "color={}", debug_color(manager.theme.color));

  TextStyle code_style = window.text_style();
  // The size follows the root font size: with a rem of 16 pixels the code is 12 pixels high. The
  // other fields start from the window's current text style.
  code_style.font_size = loom::geometry::AbsoluteLength::rems(0.75f);
  code_style.font_family = manager.code_font_family;
  if (auto color = manager.theme.color) code_style.color = *color;
  auto runs = cached_runs(app, span_layout, manager, text, language, code_style, window.viewport_size().height.value);
  loom::text::Span code(text, std::nullopt, std::nullopt, span_layout);
  AnyElement code_element =
      runs ? std::move(code).shared_style_runs(std::move(runs)).into_element() : std::move(code).into_element();

  // NOTE: children are pushed in place: `d = std::move(d).child(x)` would
  // move the div into itself.
  const syntax::SyntaxKind kind = syntax::syntax_kind_from_byte(language);
  loom::components::Div header = loom::components::div();
  {
    StyleRefinement& s = *header.interactivity.base_style;
    s.display = loom::style::Display::Flex;
    s.align_items = loom::style::AlignItems::Center;
    s.justify_content = loom::style::AlignContent::SpaceBetween;
  }
  // The kit's modifiers come after the flex settings, so a kit can still change the header's
  // layout.
  apply_modifiers(header, header_style_modifiers);
  header.children.push_back(loom::text::span(xstd::SharedString::from_static(syntax::display_label(kind))));
  if (header_trailing) header.children.push_back(std::move(*header_trailing));
  header_trailing.reset();

  loom::components::Div body = loom::components::div();
  apply_modifiers(body, body_style_modifiers);
  // Set after the body modifiers, so the code theme's background replaces one from the kit; a
  // theme without a background leaves the kit's in place.
  if (auto background = manager.theme.background) {
    body.interactivity.base_style->background = loom::style::Background::solid(*background);
  }
  body.children.push_back(std::move(code_element));

  loom::components::Div outer = std::move(base);
  apply_modifiers(outer, outer_style_modifiers);
  outer.children.push_back(std::move(header).into_element());
  outer.children.push_back(std::move(body).into_element());
  return std::move(outer).into_element();
}

}  // namespace headless::components::code_block
