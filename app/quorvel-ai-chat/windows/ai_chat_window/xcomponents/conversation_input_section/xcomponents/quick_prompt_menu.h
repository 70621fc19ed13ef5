#pragma once
// The input bars' quick prompts: a "Quick prompt" button (the bolt icon)
// opening a search menu over the saved prompts, "Search prompts…" in its
// field; typing narrows the list by a fuzzy match on the names, best
// first; nothing matching shows the inbox row. Choosing a prompt replaces
// the whole text of the message input with its content.
//
//   row.child(quick_prompt_menu(popover_root_new_select<SearchMenuContent>(), app_state.prompts, text_renderer));

#include <optional>

#include "headless/components/popover/popover_root.h"
#include "headless/components/text_input/xrenderer.h"
#include "loom/app/app.h"
#include "loom/app/entity_list.h"
#include "models/prompt/filter_prompts_fuzzy.h"
#include "models/prompt/prompt.h"
#include "quorvel-ui/components/search_menu/search_menu_content.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::conversation_input_section::xcomponents::quick_prompt_menu {

inline constexpr const char* kQuickPromptBounds = "quick_prompt_button";
inline constexpr const char* kEmptyRowBounds = "quick_prompt_inbox";

using Prompts = loom::app::Entity<loom::app::EntityList<models::prompt::Prompt>>;
using TextRenderer = loom::app::Entity<headless::components::text_input::TextInputRenderer>;

loom::element::AnyElement quick_prompt_menu(
    headless::components::popover::PopoverRoot<quorvel_ui::components::search_menu::SearchMenuContent> root, Prompts prompts,
    TextRenderer text_renderer);

// The rows for a query (none: the empty text) over the prompts as stored.
void fill_quick_prompt_rows(quorvel_ui::components::search_menu::SearchMenuContent& content,
                            const std::optional<xstd::SharedString>& query, const Prompts& prompts,
                            const TextRenderer& text_renderer, loom::app::App& app);

// The input's text becomes the prompt's content; cursor and selection
// start anew.
void choose_quick_prompt(const models::prompt::PromptMatch& match, const TextRenderer& text_renderer, loom::app::App& app);

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::conversation_input_section::xcomponents::quick_prompt_menu
