#pragma once
// The spacing every form and settings panel of the application shares,
// from the Theme's scales: a form entry (a label over or beside its
// control), a field name, the row of Cancel and OK, a settings row, the
// settings panel, a settings section, a truncated line and small text.
// Each sets only its own fields and leaves the rest to the caller.
//
//   auto entry = div().style([&](StyleRefinement& s) { s = form_entry_style(std::move(s), false, 3, app); });

#include <cstdint>
#include <string_view>
#include <vector>

#include "headless/components/rich_text/rich_text/rich_text_markup.h"
#include "headless/components/sectioned_scroll_area/sectioned_scroll_area.h"
#include "loom/app/app.h"
#include "loom/components/div.h"
#include "theme/theme.h"
#include "xstd/shared_string.h"

namespace quorvel_ui::components::form {

// Flex; horizontal: 8 px gaps, items at the start; else a column. Right,
// bottom and left padding 16 px (sizes 0 and 1), 24 px (size 2), or 32,
// 24 and 32 px (size 3).
loom::style::StyleRefinement form_entry_style(loom::style::StyleRefinement r, bool horizontal, std::uint8_t size,
                                              loom::app::App& app);
// 8 px below, 16 / 24 px at weight 500; in "Shadow UI" also muted step 12.
loom::style::StyleRefinement form_field_name_style(loom::style::StyleRefinement r, loom::app::App& app);
// A flex row packed at its end, 8 px gaps, 32 px sides and 24 px below.
loom::style::StyleRefinement form_actions_section_style(loom::style::StyleRefinement r, loom::app::App& app);

// A full-width column, 12 px gaps, 16 px above and below, a 1 px bottom
// border in the border colour at half its alpha.
loom::components::Div settings_row_style(loom::components::Div div, const theme::Theme& theme);
// A full-height growing column at least 450 px wide with two soft shadows
// on the page background.
headless::components::sectioned_scroll_area::SectionedScrollArea settings_scroll_area_style(
    headless::components::sectioned_scroll_area::SectionedScrollArea area, const theme::Theme& theme);
// 16 px above and below, 32 px at the sides, a column at the start, 8 px
// gaps, full width up to 64 rems.
loom::components::Div settings_section_content_style(loom::components::Div div, const theme::Theme& theme);

// One line at the start, cut with "…".
loom::style::StyleRefinement truncate_style(loom::style::StyleRefinement r);
// 0.875 rem text.
loom::style::StyleRefinement small_text_style(loom::style::StyleRefinement r);

// A text and its rich-text markup, made together.
struct MarkdownTextSource {
  xstd::SharedString text;
  std::vector<headless::components::rich_text::rich_text::RichTextMarkup> markup;
};
MarkdownTextSource markdown_text_source(const xstd::SharedString& text);

}  // namespace quorvel_ui::components::form
