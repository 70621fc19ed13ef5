/*
 * Supplies the headless rich text with functions that build its blocks, and wraps it in an element
 * that installs them at layout. request_layout keeps one CodeBlockCells per element between
 * frames, derives a generation from the Theme, makes the builders, lays the caller's media
 * builders over them and hands the result to the inner element. Builders that need Theme values
 * share one copied Look, and the code block builder holds the cells so that its blocks can carry
 * state over from the frame before.
 */
#include "shadow-ui/components/rich_text/rich_text.h"

#include <array>
#include <memory>

#include "headless/components/kit_style.h"
#include "headless/components/toast_frame.h"
#include "loom/app/app.h"
#include "loom/text/span.h"
#include "shadow-ui/components/rich_text/image.h"
#include "shadow-ui/components/rich_text/rich_text_component.h"
#include "shadow-ui/typography/typography.h"
#include "xmath/typst_element.h"

namespace shadow_ui::components::rich_text {

namespace {

using loom::components::Div;
using loom::geometry::FixedLength;
using loom::style::StyleRefinement;
using theme::Theme;
namespace ks = headless::components::kit_style;

// What the builders read of the Theme, taken once per layout.
struct Look {
  color::Hsla muted_3;
  color::Hsla muted_6;
  float radius_3 { 0 };
  float cell_padding { 0 };
  loom::style::FontWeight bold;
  loom::style::FontWeight semibold;
};

loom::geometry::Length rem_length(float v) { return loom::geometry::Length(FixedLength::rems(v)); }
loom::geometry::DefiniteLength rem_definite(float v) { return loom::geometry::DefiniteLength(FixedLength::rems(v)); }

// fill runs before this returns, so the builders below may pass lambdas that capture their own
// parameters by reference.
Div styled(const std::function<void(StyleRefinement&)>& fill) {
  Div d = loom::components::div();
  fill(*d.interactivity.base_style);
  return d;
}

void flex(StyleRefinement& s, loom::style::FlexDirection direction) {
  s.display = loom::style::Display::Flex;
  s.flex_direction = direction;
}

loom::style::TextAlign cell_align(hrt::ColumnAlignment a) {
  switch (a) {
    case hrt::ColumnAlignment::Center: return loom::style::TextAlign::Center;
    case hrt::ColumnAlignment::Right: return loom::style::TextAlign::Right;
    default: return loom::style::TextAlign::Left;
  }
}

constexpr std::array<float, 6> kHeadingRems { 2.0f, 1.75f, 1.5f, 1.25f, 1.0f, 0.875f };


}  // namespace

// Without cells, code blocks are still built, but nothing is carried from one frame to the next.
hrt::RichTextBuilders shadow_ui_rich_text_builders(const Theme& t) { return shadow_ui_rich_text_builders(t, nullptr); }

hrt::RichTextBuilders shadow_ui_rich_text_builders(const Theme& t, std::shared_ptr<CodeBlockCells> cells) {
  const auto& muted = t.polychromy().muted_scale;
  // The builders are called after this function returns, so they share ownership of copied values
  // instead of keeping a reference to the Theme. A later Theme change therefore reaches them only
  // when the builders are made anew.
  auto look = std::make_shared<const Look>(Look {muted.step(3), muted.step(6),
                                                 t.radius_step3(theme::RadiusKind::ThemeDefault, 0), t.space[1],
                                                 loom::style::FontWeight {static_cast<float>(t.font_weights[4])},
                                                 loom::style::FontWeight {static_cast<float>(t.font_weights[3])}});
  hrt::RichTextBuilders b;
  b.block_list_container = [] {
    return styled([](StyleRefinement& s) {
      flex(s, loom::style::FlexDirection::Column);
      s.gap.width = rem_definite(1);
      s.gap.height = rem_definite(1);
    });
  };
  b.refined_div = [](const StyleRefinement& r) { return styled([&](StyleRefinement& s) { s.refine(r); }); };
  b.image = [look](const hrt::ImageTag& tag) { return rich_text_image(tag.url, look->radius_3).into_element(); };
  b.blockquote = [look] {
    return styled([&](StyleRefinement& s) {
      s.padding.left = rem_definite(1);
      s.border_widths.left = ks::px_absolute(2);
      s.border_color = look->muted_6;
    });
  };
  b.paragraph = [] { return styled([](StyleRefinement& s) { s.text.overflow_wrap = loom::style::OverflowWrap::WrapBreakWord; }); };
  b.heading = [look](hrt::HeadingLevel level) {
    return styled([&](StyleRefinement& s) {
      s.text.font_weight = look->bold;
      // The remainder keeps the index inside the six entries whatever the level's value: 1 gives
      // 1.75 rem, and 6 would wrap round to 2 rem.
      s.text.font_size = loom::geometry::AbsoluteLength::rems(kHeadingRems[static_cast<std::size_t>(level) % 6]);
      s.margin.bottom = rem_length(0.5f);
    });
  };
  // The block is made at layout, where its render needs the window.
  b.code_block = [cells = std::move(cells)](const hrt::CodeBlockTag& tag, std::string_view code,
                                             loom::element::AnyElement) {
    // The code is copied into an owned string because the view is only borrowed, while the block
    // is built later. The element offered as the third argument is not used.
    return RichTextComponent(tag, xstd::SharedString(std::string(code)), cells).into_element();
  };
  b.link_text_style = typography::shadow_ui_link(typography::Link {}, t);
  b.inline_code_text_style = loom::style::TextStyleRefinement {};
  b.text_style = loom::style::TextStyleRefinement {};
  b.table = [look](const hrt::TableTag&) {
    return styled([&](StyleRefinement& s) {
      // The frame holds the head and body rows in one column; the cells of
      // a column share its width, sized from their content.
      s.display = loom::style::Display::Table;
      s.text.font_size = loom::geometry::AbsoluteLength::rems(0.875f);
      headless::components::border_all(s, 1);
      s.border_color = look->muted_6;
      // This radius is a fixed 0.25 rem, unlike the image corners, which come from the Theme.
      const auto r = loom::geometry::AbsoluteLength::rems(0.25f);
      s.corner_radii.top_left = r;
      s.corner_radii.top_right = r;
      s.corner_radii.bottom_right = r;
      s.corner_radii.bottom_left = r;
    });
  };
  b.table_row = [look](const hrt::TableRowTag& row, const hrt::TableTag& table) {
    return styled([&](StyleRefinement& s) {
      flex(s, loom::style::FlexDirection::Row);
      // Rows count from 0: with a row_count of 3, rows 0 and 1 get a rule and row 2, which meets
      // the frame's own border, gets none.
      if (row.row_ix + 1 < table.row_count) {
        s.border_widths.bottom = ks::px_absolute(1);
        s.border_color = look->muted_6;
      }
    });
  };
  b.table_head = [look](const hrt::TableHeadTag&) {
    return styled([&](StyleRefinement& s) {
      flex(s, loom::style::FlexDirection::Row);
      s.background = loom::style::Background::solid(look->muted_3);
      s.border_widths.bottom = ks::px_absolute(1);
      s.border_color = look->muted_6;
      s.text.font_weight = look->semibold;
    });
  };
  b.table_cell = [look](const hrt::RichTextCellInfo& info) {
    const std::size_t n = info.column_alignments.size();
    const std::size_t column = info.cell.column_ix;
    return styled([&](StyleRefinement& s) {
      // The table sizes the column; a word is cut only when the widest
      // words of the table do not fit.
      s.text.overflow_wrap = loom::style::OverflowWrap::WrapBreakWord;
      // The bound matters when a row has more cells than the table has alignments: such a cell
      // keeps the inherited alignment instead of reading past the end.
      if (column < n) s.text.text_align = cell_align(info.column_alignments[column]);
      const auto pad = ks::px_definite(look->cell_padding);
      s.padding.top = pad;
      s.padding.right = pad;
      s.padding.bottom = pad;
      s.padding.left = pad;
      // With 3 alignments, columns 0 and 1 get a rule on the right; column 2 and any beyond it do
      // not.
      if (column + 1 < n) {
        s.border_widths.right = ks::px_absolute(1);
        s.border_color = look->muted_6;
      }
    });
  };
  b.plain_div = [] { return loom::components::div(); };
  b.inline_math = [](std::string_view source) {
    auto d = loom::components::div();
    d.children.push_back(xmath::TypstElement(std::string(source)).into_element());
    return std::move(d).into_element();
  };
  b.display_math = [](std::string_view source) {
    auto d = styled([](StyleRefinement& s) {
      s.display = loom::style::Display::Flex;
      s.justify_content = loom::style::AlignContent::Center;
      s.padding.top = rem_definite(1);
      s.padding.bottom = rem_definite(1);
    });
    d.children.push_back(xmath::TypstElement::display(source).into_element());
    return std::move(d).into_element();
  };
  return b;
}

color::Hsla shadow_ui_selection_color(const Theme& t) { return t.polychromy().primary_scale.alpha_step(5); }

RichText RichText::make(loom::element::ElementId id, xstd::SharedString text) {
  return RichText(hrt::RichText(std::move(id), std::move(text)));
}

loom::element::AnyElement RichText::into_element() && { return loom::element::make_element(std::move(*this)); }

// The inner element's own id: its state stays apart from another reply's.
std::optional<loom::element::ElementId> RichText::id() const { return inner.id(); }

// Consumes the element: inner is moved out, so this is meant to run once per object. gid must hold
// a value, which is why make asks for an id and id() passes on the inner element's.
std::pair<loom::element::LayoutId, RichText::RequestLayoutState> RichText::request_layout(
    const std::optional<loom::element::GlobalElementId>& gid, loom::window::Window& window, loom::app::App& app) {
  auto cells = window.with_element_state<std::shared_ptr<CodeBlockCells>>(
      *gid, [](std::optional<std::shared_ptr<CodeBlockCells>> kept, loom::window::Window&) {
        // A missing state and a kept null pointer both lead to new cells. next_frame runs once per
        // layout, before the code blocks of this frame carry theirs.
        auto c = kept && *kept ? std::move(*kept) : std::make_shared<CodeBlockCells>();
        c->next_frame();
        // One copy of the pointer is the result and the other is stored for the next frame; both
        // name the same cells, so what the blocks record is found again.
        return std::pair(c, c);
      });
  const Theme& theme = app.global<Theme>();
  // This has to come before the next statement, which moves cells away.
  const std::uint64_t generation = cells->theme_generation.next(theme, app.global_revision<Theme>());
  hrt::RichTextBuilders builders = shadow_ui_rich_text_builders(theme, std::move(cells));
  // Applied once the kit's builders are in place, so that the caller's media take precedence over
  // them.
  hrt::apply_media_builders(builders, media);
  hrt::RichText styled = std::move(inner)
                             .look_generation(generation)
                             .builders(std::move(builders))
                             .selection_color(shadow_ui_selection_color(theme));
  return layout_child(std::move(styled).into_element(), window, app);
}

}  // namespace shadow_ui::components::rich_text
