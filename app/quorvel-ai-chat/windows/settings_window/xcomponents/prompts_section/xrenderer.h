#pragma once
// PromptsSectionRenderer: the drawing half of the "Prompts" tab, kept in
// the window's element state for as long as the tab shows: the search
// text, the prompt list and the store of the grid's rows. Its render
// builds the title, the new-prompt button and the search field above the
// grid; a search change stores the whole text and notifies the renderer,
// on which the store rebuilds.

#include <optional>

#include "headless/components/text_field/text_field.h"
#include "loom/app/app.h"
#include "models/prompt/xhelper/prompt_list.h"
#include "windows/settings_window/xcomponents/prompts_section/prompt_store.h"

namespace quorvel_ai_chat::windows::settings_window::xcomponents::prompts_section::xrenderer {

struct PromptsSectionRenderer {
  std::optional<xstd::SharedString> search_text;
  std::optional<models::prompt::xhelper::PromptList> prompt_list;
  std::optional<loom::app::Entity<PromptStore>> prompt_store;
  float vertical_inset { 0 };
  // The search field's text; the renderer follows its changes.
  std::optional<loom::app::Entity<headless::components::text_input::TextInputRenderer>> search_input;
  std::optional<loom::app::Subscription> search_subscription;

  loom::element::AnyElement render(loom::window::Window& window, loom::app::App& app);
};

// The grid's cell of a row and column: the 1-based place for the index
// column, the edit and delete buttons for "actions", else the kit's cell
// of the row's value; the prepared cell as it is for a row past the end.
loom::components::Div prompt_cell(loom::components::Div cell, std::size_t row_ix,
                                  const headless::components::data_grid::Column& column,
                                  const loom::app::Entity<PromptStore>& store,
                                  const models::prompt::xhelper::PromptList& list, loom::app::App& app);

}  // namespace quorvel_ai_chat::windows::settings_window::xcomponents::prompts_section::xrenderer
