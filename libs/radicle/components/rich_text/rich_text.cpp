#include "radicle/components/rich_text/rich_text.h"

#include "headless/components/kit_style.h"
#include "headless/components/rich_text/code_block_cells.h"
#include "headless/components/toast_frame.h"
#include "loom/app/app.h"
#include "loom/text/span.h"
#include "radicle/components/code_block/code_block.h"
#include "radicle/components/rich_text/rich_text_component.h"
#include "radicle/components/rich_text/rich_text_image.h"
#include "radicle/typography/typography.h"
#include "theme/theme_generation.h"
#include "xmath/typst_element.h"

namespace radicle::components::rich_text {

// The code blocks' layout cells of one rich text (paired by where their
// block starts) and the Theme's changes, after which the rich text measures
// its kept blocks again. An unchanged block takes its text and highlighted
// runs over from the last frame's cell instead of being parsed again.
struct CodeCells : headless::components::rich_text::CodeBlockCells {
  theme::ThemeGeneration theme_generation;

  xstd::SharedString carry_over(const hrt::CodeBlockTag& tag, std::string_view code, std::uint8_t language) {
    const std::size_t position = tag.rich_text_ix.utf8_ix;
    const Cell* kept = previous_at(position);
    xstd::SharedString text =
        kept && kept->language == language && kept->text.view() == code ? kept->text : xstd::SharedString(code);
    carry({position, tag.span_layout, text, language});
    return text;
  }
};

namespace {
namespace ks = headless::components::kit_style;
using loom::components::Div;
using loom::geometry::AbsoluteLength;
using loom::style::StyleRefinement;

constexpr const char* kComponentName = "radicle::components::rich_text::rich_text::RichText";

color::Hsla gray3(const theme::Theme& t) { return theme::gray_scale(t.scales).step(3); }

Div styled_div(const std::function<void(StyleRefinement&)>& fill) {
  Div d = loom::components::div();
  fill(*d.interactivity.base_style);
  return d;
}

void flex_row(StyleRefinement& r) {
  r.display = loom::style::Display::Flex;
  r.flex_direction = loom::style::FlexDirection::Row;
}

// Each block has an id of its own, from where it starts in the source:
// blocks sharing one would share their copy buttons' element state, and a
// click on one button would copy another block. (The rich text builds only
// the blocks in view, so a count of the blocks built would move.)
loom::element::AnyElement code_block(const hrt::CodeBlockTag& tag, std::string_view code, const theme::Theme& t,
                                     CodeCells* cells) {
  auto block = headless::components::code_block::CodeBlock::make(loom::element::ElementId::named_integer(
      xstd::SharedString::from_static("CodeBlock"), static_cast<std::uint64_t>(tag.rich_text_ix.utf8_ix)));
  block.language = headless::components::code_block::language_byte(tag.syntax_name);
  block.text = cells ? cells->carry_over(tag, code, block.language) : xstd::SharedString(code);
  // The rich text selects and copies in the tag's layout: the block lays
  // its highlighted text out in the same one.
  block.span_layout = tag.span_layout;
  StyleRefinement& outer = *block.base.interactivity.base_style;
  outer.overflow.x = loom::style::Overflow::Hidden;
  outer.overflow.y = loom::style::Overflow::Hidden;
  outer.text.white_space = loom::style::WhiteSpace::Nowrap;
  outer.margin.bottom = loom::geometry::Length(loom::geometry::DefiniteLength(AbsoluteLength::rems(1)));
  code_block::radicle_code_block_styles(block, t);
  return std::move(block).into_element();
}

}  // namespace

color::Hsla radicle_selection_color(const theme::Theme& t) {
  return theme::scale_for_color(t.scales, theme::ScaleColor::ByRole, theme::ColorRole::Primary).alpha_step(5);
}

StyleRefinement radicle_table_cell_style(const hrt::RichTextCellInfo& info, const theme::Theme& t) {
  StyleRefinement r;
  // The table sizes the column; a word is cut only when the widest words
  // of the table do not fit.
  r.text.overflow_wrap = loom::style::OverflowWrap::WrapBreakWord;
  const std::size_t n = info.column_alignments.size();
  const std::size_t column = info.cell.column_ix;
  if (column < n) {
    switch (info.column_alignments[column]) {
      case hrt::ColumnAlignment::Center: r.text.text_align = loom::style::TextAlign::Center; break;
      case hrt::ColumnAlignment::Right: r.text.text_align = loom::style::TextAlign::Right; break;
      default: r.text.text_align = loom::style::TextAlign::Left; break;
    }
  }
  const float pad = t.space[1];
  r.padding.top = ks::px_definite(pad);
  r.padding.bottom = ks::px_definite(pad);
  r.padding.left = ks::px_definite(pad);
  r.padding.right = ks::px_definite(pad);
  if (column + 1 < n) {
    r.border_widths.right = ks::px_absolute(1);
    r.border_color = gray3(t);
  }
  return r;
}

hrt::RichTextBuilders radicle_rich_text_builders(const theme::Theme& theme, float font_size) {
  return radicle_rich_text_builders(theme, font_size, nullptr);
}

hrt::RichTextBuilders radicle_rich_text_builders(const theme::Theme& theme, float font_size,
                                                 std::shared_ptr<CodeCells> code_cells) {
  const theme::Theme* t = &theme;
  hrt::RichTextBuilders b;
  b.block_list_container = [] {
    return styled_div([](StyleRefinement& r) {
      r.display = loom::style::Display::Flex;
      r.flex_direction = loom::style::FlexDirection::Column;
      const loom::geometry::DefiniteLength gap(AbsoluteLength::rems(1));
      r.gap.width = gap;
      r.gap.height = gap;
    });
  };
  b.heading = [t, font_size](hrt::HeadingLevel level) {
    return styled_div([&](StyleRefinement& r) {
      radicle_typography_style(r, radicle_heading_typography(level), font_size, *t);
    });
  };
  b.blockquote = [t, font_size] {
    return styled_div([&](StyleRefinement& r) {
      radicle_typography_style(r, radicle_blockquote_typography(), font_size, *t);
    });
  };
  b.paragraph = [] {
    return styled_div([](StyleRefinement& r) { r.text.overflow_wrap = loom::style::OverflowWrap::WrapBreakWord; });
  };
  b.table = [t](const hrt::TableTag&) {
    return styled_div([&](StyleRefinement& r) {
      // The cells of a column share its width, sized from their content.
      r.display = loom::style::Display::Table;
      r.text.font_size = AbsoluteLength::rems(0.875f);
      const AbsoluteLength corner = AbsoluteLength::rems(0.25f);
      r.corner_radii.top_left = corner;
      r.corner_radii.top_right = corner;
      r.corner_radii.bottom_left = corner;
      r.corner_radii.bottom_right = corner;
      headless::components::border_all(r, 1);
      r.border_color = gray3(*t);
    });
  };
  b.table_row = [t](const hrt::TableRowTag& row, const hrt::TableTag& table) {
    return styled_div([&](StyleRefinement& r) {
      flex_row(r);
      if (row.row_ix + 1 < table.row_count) {
        r.border_widths.bottom = ks::px_absolute(1);
        r.border_color = gray3(*t);
      }
    });
  };
  b.table_head = [t](const hrt::TableHeadTag&) {
    return styled_div([&](StyleRefinement& r) {
      flex_row(r);
      r.background = ks::solid(theme::gray_scale(t->scales).step(2));
      r.text.font_weight = loom::style::FontWeight { static_cast<float>(t->font_weights[3]) };
      r.border_widths.bottom = ks::px_absolute(1);
      r.border_color = gray3(*t);
    });
  };
  b.table_cell = [t](const hrt::RichTextCellInfo& cell) {
    Div d = loom::components::div();
    d.interactivity.base_style->refine(radicle_table_cell_style(cell, *t));
    return d;
  };
  b.image = [t](const hrt::ImageTag& tag) { return radicle_rich_text_image(tag, *t); };
  b.code_block = [t, code_cells](const hrt::CodeBlockTag& tag, std::string_view code, loom::element::AnyElement) {
    return code_block(tag, code, *t, code_cells.get());
  };
  b.inline_code_text_style =
      typography::radicle_code_style(typography::CodeVariant::Soft, theme::ColorRole::Muted, theme::ScaleColor::ByRole, theme);
  // Formulas are typeset in the text's size and colour: inline in a plain
  // box where they stand, display ones centred in a block of their own.
  b.inline_math = [](std::string_view source) {
    Div d = loom::components::div();
    d.children.push_back(xmath::TypstElement(std::string(source)).into_element());
    return std::move(d).into_element();
  };
  b.display_math = [](std::string_view source) {
    Div d = styled_div([](StyleRefinement& r) {
      r.display = loom::style::Display::Flex;
      r.justify_content = loom::style::AlignContent::Center;
    });
    d.children.push_back(xmath::TypstElement::display(source).into_element());
    return std::move(d).into_element();
  };
  b.link_text_style = typography::radicle_link_style({ theme::ScaleColor::ByRole, theme::ColorRole::Primary }, theme);
  return b;
}

std::optional<loom::element::ElementId> RichText::id() const { return loom::element::ElementId::name(kComponentName); }

loom::element::AnyElement RichText::render(loom::window::Window& window, loom::app::App& app) {
  const theme::Theme& t = app.global<theme::Theme>();
  const float font_size = window.text_style().font_size.to_pixels(window.rem_base_size()).value;
  // Kept under (the id, "code_cells") from frame to frame.
  const auto gid = window.push_element_id(loom::element::ElementId::named_child(m_id, "code_cells"));
  auto cells = window.with_element_state<std::shared_ptr<CodeCells>>(
      gid, [](std::optional<std::shared_ptr<CodeCells>> kept, loom::window::Window&) {
        auto cells = kept && *kept ? std::move(*kept) : std::make_shared<CodeCells>();
        cells->next_frame();
        return std::pair(cells, cells);
      });
  window.pop_element_id();
  hrt::RichText text(m_id, m_text);
  const std::uint64_t generation = cells->theme_generation.next(t, app.global_revision<theme::Theme>());
  hrt::RichTextBuilders builders = radicle_rich_text_builders(t, font_size, std::move(cells));
  hrt::apply_media_builders(builders, m_media);
  // NOTE: the builders work in place; each returns `text` itself.
  (void)std::move(text)
      .look_generation(generation)
      .builders(std::move(builders))
      .selection_color(radicle_selection_color(t))
      .selectable(m_selectable);
  if (m_on_link_click) (void)std::move(text).on_link_click(m_on_link_click);
  if (m_text_selection) (void)std::move(text).text_selection(m_text_selection);
  if (m_renderer) (void)std::move(text).renderer(*m_renderer);
  return std::move(text).into_element();
}

}  // namespace radicle::components::rich_text
