/*
 * Sets an evaluated document as a single page. lay_out creates the font context, has Markup walk
 * the content tree, then wraps the finished frame in margins. The walk appends fragments to the
 * last open line, and finish turns each line into a row and stacks the rows. finish moves the
 * fragments out, so it runs once, after the walk.
 */
#include "xmath/layout/layout.h"

#include <cmath>

#include "xmath/eval/world.h"
#include "xmath/font/builtin_fonts.h"
#include "xmath/layout/context.h"
#include "xmath/layout/math.h"
#include "xmath/layout/row.h"
#include "xstd/stack_guard.h"

namespace xmath::layout {

namespace {

using namespace eval;

// The engine's default text: 11 points, black.
constexpr double kDefaultTextSize = 11;

struct MarkupLine {
  std::vector<Fragment> fragments;
};

// Markup: words in the text face and equations side by side on one
// baseline; line and paragraph breaks start new lines.
class Markup {
 public:
  // One line is open from the start, so taking the last line is valid even for an empty document.
  Markup(const Context& ctx) : m_ctx(ctx) { m_lines.emplace_back(); }

  // visit recurses through walk rather than calling itself, so each nested sequence or text style
  // passes the stack guard again. The result leaves the lambda through the captured variable.
  xstd::Result<void> walk(const Content& content, const Style& style) {
    xstd::Result<void> result;
    xstd::with_enough_stack([&] { result = visit(content, style); });
    return result;
  }

  frame::Frame finish(const Style& style) {
    std::vector<frame::Frame> lines;
    for (MarkupLine& line : m_lines) {
      Style text = style;
      text.size = MathSize::Text;
      std::vector<Fragment> fragments = std::move(line.fragments);
      // Markup fragments are spaced by their own words, never by class.
      for (Fragment& f : fragments) f.spacing_neutral = true;
      lines.push_back(build_row(std::move(fragments), m_ctx, text));
    }
    if (lines.size() == 1) return std::move(lines.front());
    double width = 0;
    for (const frame::Frame& f : lines) width = std::max(width, f.width());
    // The engine's paragraph leading: 0.65 em between lines.
    const double leading = 0.65 * style.text_size;
    frame::Frame out;
    double y = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (i) y += leading;
      out.push_frame({0, y}, std::move(lines[i]));
      y += lines[i].height();
    }
    out.set_size({width, y});
    out.set_baseline(lines.front().baseline());
    return out;
  }

 private:
  xstd::Result<void> visit(const Content& content, const Style& style) {
    if (const auto* seq = content.as<Sequence>()) {
      for (const Content& child : seq->children) TRY(walk(child, style));
      return {};
    }
    if (const auto* text_style = content.as<TextStyle>()) {
      Style inner = style;
      // An em here is the enclosing text size, so nested sizes multiply: 1.5em inside 11 points
      // gives 16.5, and 1.5em inside that gives 24.75.
      if (text_style->size) inner.text_size = text_style->size->pt + text_style->size->em * style.text_size;
      // The finiteness test also rejects NaN, which the comparison with 0 would let through. Zero
      // is accepted.
      if (!std::isfinite(inner.text_size) || inner.text_size < 0) return xstd::error("font size must not be negative");
      if (text_style->fill) {
        const Rgba8& c = *text_style->fill;
        // Channels go from 0..255 to 0..1.
        inner.fill = {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f};
      }
      return walk(text_style->body, inner);
    }
    if (const auto* equation = content.as<Equation>()) {
      // Being a block changes only the math size here; the equation still joins the current line.
      Style math = style;
      math.size = equation->block ? MathSize::Display : MathSize::Text;
      std::vector<Fragment> fragments;
      lay_out_math(m_ctx, equation->body, math, fragments);
      m_lines.back().fragments.push_back(frame_fragment(build_row(std::move(fragments), m_ctx, math), Class::Ord, math.size));
      return {};
    }
    if (const auto* run = content.as<TextRun>()) {
      if (!run->text.empty()) m_lines.back().fragments.push_back(m_ctx.text(run->text, style, font::kTextFamily));
      return {};
    }
    if (content.is<Space>()) {
      // A space at the start of a line is dropped; later ones each add a shaped space, even in
      // succession.
      if (!m_lines.back().fragments.empty())
        m_lines.back().fragments.push_back(m_ctx.text(" ", style, font::kTextFamily));
      return {};
    }
    if (content.is<Linebreak>() || content.is<Parbreak>()) {
      // Both breaks act alike, and two in a row leave an empty line between them.
      m_lines.emplace_back();
      return {};
    }
    // Anything else sets as math in text style.
    Style math = style;
    math.size = MathSize::Text;
    m_lines.back().fragments.push_back(math_fragment(m_ctx, content, math));
    return {};
  }

  // Held by reference, so the context must outlive this object.
  const Context& m_ctx;
  std::vector<MarkupLine> m_lines;
};

}  // namespace

xstd::Result<frame::PagedDocument> lay_out(const EvaluatedDocument& document, const World& world) {
  Context ctx = TRY(Context::make(world));
  Style style;
  style.text_size = kDefaultTextSize;
  Markup markup(ctx);
  TRY(markup.walk(document.body, style));
  frame::Frame content = markup.finish(style);

  // A page of auto size takes its content's; a fixed one keeps its own.
  const PageSettings& page = document.page;
  // Without a margin setting, the margin is a fixed share of the shorter side, with fallback
  // lengths for auto sides. When both are auto, it is 595.28 * 2.5 / 21, about 70.87 points.
  const double margin = page.margin ? page.margin->pt + page.margin->em * kDefaultTextSize
                                    : 2.5 / 21.0 * std::min(page.width ? page.width->pt : 595.28,
                                                            page.height ? page.height->pt : 841.89);
  // Margins are added only to an auto side: content 100 wide with margins of 20 gives 140, while a
  // fixed width stays put whatever the content measures.
  const double width = page.width ? page.width->pt + page.width->em * kDefaultTextSize : content.width() + 2 * margin;
  const double height =
      page.height ? page.height->pt + page.height->em * kDefaultTextSize : content.height() + 2 * margin;
  // The content's baseline is read here, before the next line moves the content into the page.
  frame::Frame page_frame({width, height}, margin + content.baseline());
  page_frame.push_frame({margin, margin}, std::move(content));
  frame::PagedDocument out;
  out.pages.push_back({std::move(page_frame)});
  return out;
}

}  // namespace xmath::layout
