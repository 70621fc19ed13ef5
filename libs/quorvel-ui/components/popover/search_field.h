#pragma once
// The search field at the top of the searchable lists (the search menu and
// the search select): a plain field over a text input the content keeps,
// in a section with the popovers' top-section look. The content watches
// the input and hands the whole text to its query callback after each
// change, an empty field as an empty text.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "headless/components/text_input/xrenderer.h"
#include "loom/components/div.h"
#include "theme/theme.h"
#include "xstd/shared_string.h"

namespace quorvel_ui::components::popover {

// Top corners radius step 3; top and bottom padding space step 1 at size 0,
// step 2 otherwise; sides space step 3, a 1 px bottom border in gray step 7.
void popover_top_section_style(loom::style::StyleRefinement& s, std::uint8_t size, const theme::Theme& theme);

// The input a search field shows; its focus is the popover's, so opening
// the popover puts the caret in the field.
loom::entity::Entity<headless::components::text_input::TextInputRenderer> new_search_input(
    const loom::focus::FocusHandle& popover_focus, loom::app::App& app);

// The section with the field, flex grow 1, then `trailing` when given.
loom::element::AnyElement search_field_section(
    const loom::entity::Entity<headless::components::text_input::TextInputRenderer>& input,
    std::optional<xstd::SharedString> placeholder, std::uint8_t size, std::optional<loom::element::AnyElement> trailing,
    loom::app::App& app);

// Calls `changed(text, app)` when the input's text differs from the last
// one seen (which starts empty).
struct SearchInputWatch {
  std::string last_text;
  bool changed_to(std::string text) {
    if (text == last_text) return false;
    last_text = std::move(text);
    return true;
  }
};

}  // namespace quorvel_ui::components::popover
