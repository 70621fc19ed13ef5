/*
 * Collects text, style runs and inline children in order and turns them into one Span. The top of
 * the style stack is the complete merged refinement, so push_text only has to copy it into a run
 * as long as the piece added. Run lengths therefore add up to the text's size, which is also the
 * index a new child gets. build consumes the builder.
 */
#include "loom/text/span_builder.h"

#include "xlog/xlog.h"
#include "xstd/panic.h"

namespace loom::text {

namespace {
constexpr const char* kSpanBuilderTarget = "loom::components::span::span_builder";
}

// The values are positional here and in from_text_style, so both must follow the order of
// SpanStyle's fields.
SpanStyle SpanStyle::from_refinement(const style::TextStyleRefinement& r) {
  return {r.font_family, r.font_size, r.font_weight, r.font_style, r.line_height,
          r.color,       r.background_color, r.underline, r.strikethrough, std::nullopt};
}

SpanStyle SpanStyle::from_text_style(const style::TextStyle& s) {
  return {s.font_family, s.font_size, s.font_weight, s.font_style, s.line_height,
          s.color,       s.background_color, s.underline, s.strikethrough, std::nullopt};
}

void SpanBuilder::push_text(std::string_view text) {
  m_text += text;
  // With an empty stack the run carries no style but is still added, as it keeps the later runs at
  // their right offsets.
  std::optional<SpanStyle> style;
  if (!m_styles.empty()) style = SpanStyle::from_refinement(m_styles.back());
  XLOG_DEBUG(kSpanBuilderTarget, "text={}, span_style_run=(len {}, styled {})", text, text.size(), style.has_value());
  m_runs.push_back({std::move(style), text.size()});
}

void SpanBuilder::push_text_style(const style::TextStyleRefinement& refinement) {
  XLOG_DEBUG(kSpanBuilderTarget, "text_style={}", refinement.debug());
  if (m_styles.empty()) {
    m_styles.push_back(refinement);
  } else {
    // Merges into a copy of the top, so that a pop brings back the earlier style: bold, then red,
    // gives bold red, and one pop returns to bold.
    style::TextStyleRefinement top = m_styles.back();
    top.refine(refinement);
    m_styles.push_back(std::move(top));
  }
}

void SpanBuilder::pop_style() {
  // A pop without a matching push does nothing.
  if (!m_styles.empty()) m_styles.pop_back();
}

void SpanBuilder::push_range_entry(SpanRangeEntry entry) {
  if (!m_entries) xstd::panic("default option value must be present");
  m_entries->push_back(std::move(entry));
}

void SpanBuilder::push_child(element::AnyElement child) {
  if (!m_children) m_children.emplace();
  // After "Hello" the child stands at byte 5, before any text pushed later.
  m_children->push_back({std::move(child), m_text.size()});
}

std::optional<BuiltSpan> SpanBuilder::build() && {
  XLOG_DEBUG(kSpanBuilderTarget, "text={}", m_text);
  // Children alone are enough for a span with empty text; with neither, collected range entries
  // are dropped too.
  if (m_text.empty() && !m_children) return std::nullopt;
  Span span(xstd::SharedString(std::move(m_text)), std::move(m_runs), std::move(m_children), new_span_layout());
  return BuiltSpan {std::move(span), std::move(m_entries).value_or(std::vector<SpanRangeEntry> {})};
}

}  // namespace loom::text
