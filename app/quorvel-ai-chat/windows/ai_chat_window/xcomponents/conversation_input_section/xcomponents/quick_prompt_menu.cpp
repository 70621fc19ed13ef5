/*
 * Builds the prompt button with its popover and fills the popover's search menu. Opening goes
 * through a content builder that creates a SearchMenuContent and gives it a query function. That
 * function calls fill_quick_prompt_rows, which filters the stored prompts and rebuilds the rows. A
 * click on a row ends in choose_quick_prompt, which rewrites the shared text renderer.
 */
#include "windows/ai_chat_window/xcomponents/conversation_input_section/xcomponents/quick_prompt_menu.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "headless/components/tooltip/tooltip.h"
#include "quorvel-ui/components/button/input_bar_button.h"
#include "quorvel-ui/components/menu/menu_content.h"
#include "quorvel-ui/components/popover/popover_root.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::conversation_input_section::xcomponents::quick_prompt_menu {

using loom::app::App;
using quorvel_ui::components::menu::MenuContent;
using quorvel_ui::components::search_menu::SearchMenuContent;
namespace hm = headless::components::menu;
namespace pop = quorvel_ui::components::popover;

namespace {

// The placeholder is a custom entry rather than a menu item, so it carries no choose handler.
hm::MenuEntry inbox_row() {
  return hm::MenuEntry::of_custom(std::make_shared<const std::function<loom::element::AnyElement(const hm::MenuListStateRc&,
                                                                                                 loom::window::Window&, App&)>>(
      [](const hm::MenuListStateRc&, loom::window::Window&, App&) {
        auto row = loom::components::div().style([](loom::style::StyleRefinement& s) {
          s.display = loom::style::Display::Flex;
          s.justify_content = loom::style::AlignContent::Center;
          s.align_items = loom::style::AlignItems::Center;
          s.padding.top = loom::geometry::DefiniteLength(loom::geometry::px(8));
          s.padding.bottom = loom::geometry::DefiniteLength(loom::geometry::px(8));
        });
        row.interactivity.bounds_name = kEmptyRowBounds;
        return std::move(row).child(quorvel_ui::components::button::icon_element(tabler_icons::TablerIcon::Inbox)).into_element();
      }));
}

}  // namespace

// The old selection and cursor belong to the text being replaced, so both are reset along with it:
// nothing selected, cursor at offset 0.
void choose_quick_prompt(const models::prompt::PromptMatch& match, const TextRenderer& text_renderer, App& app) {
  text_renderer.update(app, [&](headless::components::text_input::TextInputRenderer& r, auto& cx) {
    r.set_rope(rope::Rope(match.content.view()));
    r.clear_selection();
    r.place_cursor(0);
    r.cursor_state()->preferred_position_x = 0;
    r.initialized = false;
    // NOTE: the input draws its new text at once, whether or not the menu closes.
    cx.notify();
  });
}

// Rebuilds the whole list for each query instead of editing it. The prompts are first copied out
// of their entities, because the filter works on plain values; an absent query is passed as empty
// text.
void fill_quick_prompt_rows(SearchMenuContent& content, const std::optional<xstd::SharedString>& query, const Prompts& prompts,
                            const TextRenderer& text_renderer, App& app) {
  std::vector<models::prompt::Prompt> stored;
  const auto& list = prompts.read(app);
  stored.reserve(list.size());
  for (const auto& p : list) stored.push_back(p.read(app));
  auto matches = models::prompt::filter_prompts_fuzzy(stored, query.value_or(xstd::SharedString()));
  content.placeholder = xstd::SharedString::from_static("Search prompts…");
  content.menu.update(app, [&](MenuContent& m, auto&) {
    {
      // This inner block ends the mutable borrow of the list before push_item is called on the
      // menu.
      auto l = m.list->borrow_mut();
      l->entries.clear();
      // The focused index pointed into the old rows, and after a new query it could name another
      // prompt or lie past the end.
      l->focused_index.reset();
      // The minimum of 1 leaves room for the placeholder: 0 matches reserve one entry, 7 matches
      // reserve seven.
      l->entries.reserve(std::max<std::size_t>(matches.size(), 1));
      if (matches.empty()) l->entries.push_back(inbox_row());
    }
    for (auto& match : matches) {
      const std::int64_t id = match.id;
      // The handler holds its own copy of the match, since the local vector is gone by the time of
      // a click. The inserted content is therefore the one read when the rows were filled.
      auto item = quorvel_ui::components::menu::menu_item(match.name, [match, text_renderer](loom::window::Window&, App& a) {
        choose_quick_prompt(match, text_renderer, a);
      });
      // The id comes from the prompt and not from its position, so a row keeps its identity when
      // another query moves it up or down.
      item.element_id = loom::element::ElementId::integer(static_cast<std::uint64_t>(id));
      m.push_item(std::move(item));
    }
  });
}

loom::element::AnyElement quick_prompt_menu(headless::components::popover::PopoverRoot<SearchMenuContent> root, Prompts prompts,
                                            TextRenderer text_renderer) {
  auto button = quorvel_ui::components::button::input_bar_button(quorvel_ui::components::button::Button::make());
  button.inner().bounds_name = kQuickPromptBounds;
  button.inner().tooltip = headless::components::tooltip::text_tooltip_builder(xstd::SharedString::from_static("Quick prompt"));
  root.trigger = pop::button_root_trigger<SearchMenuContent>(std::move(button).icon(tabler_icons::TablerIcon::Bolt));
  // The builder runs after this function has returned, so it captures the two entity handles by
  // value. Each run makes a new content entity, so no rows are carried over from an earlier one.
  root.content_builder = pop::make_content_builder<SearchMenuContent>([prompts, text_renderer](loom::window::Window&, App& app) {
    auto content = SearchMenuContent::new_entity(app);
    content.update(app, [&](SearchMenuContent& c, auto&) {
      // The list grows with its rows up to 16 rem.
      loom::style::push_modifier(c.list->borrow_mut()->items_container_style, loom::style::modifier([](loom::style::StyleRefinement r) {
        r.max_size.height = loom::geometry::Length(loom::geometry::FixedLength::rems(16));
        return r;
      }));
      // The content arrives as an argument rather than as a captured handle, so the function
      // stored inside the content does not keep its own owner alive.
      c.query = [prompts, text_renderer](const std::optional<xstd::SharedString>& q, SearchMenuContent& s, App& a) {
        fill_quick_prompt_rows(s, q, prompts, text_renderer, a);
      };
    });
    return std::optional(content);
  });
  return std::move(root).into_element();
}

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::conversation_input_section::xcomponents::quick_prompt_menu
