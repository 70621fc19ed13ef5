#pragma once
// PromptStore: the rows the prompts grid shows, rebuilt from the prompt
// list and the search text whenever either is told of a change: the
// prompts whose names fuzzy-match the search, best first (all of them in
// list order for an empty search), each with its full id and texts; the
// grid's four cells (the id, the name, the content, nothing for the
// buttons) are made only for the rows it draws.

#include <cstdint>
#include <optional>
#include <vector>

#include "headless/components/data_grid/cell.h"
#include "headless/components/data_grid/column.h"
#include "loom/app/app.h"
#include "models/prompt/xhelper/prompt_list.h"

namespace quorvel_ai_chat::windows::settings_window::xcomponents::prompts_section {

inline constexpr std::string_view kTarget =
    "quorvel_ai_chat::windows::settings_window::xcomponents::prompts_section::xrenderer";

struct PromptRow {
  std::int64_t prompt_id { 0 };
  xstd::SharedString name;
  xstd::SharedString content;
  // The value of the grid's column `column_ix`.
  std::optional<headless::components::data_grid::CellValue> cell(std::size_t column_ix) const;
};

struct PromptStore {
  std::vector<PromptRow> rows;
  std::vector<headless::components::data_grid::Column> columns;
  std::vector<loom::app::Subscription> subscriptions;
};

// "ix" (index, pinned, 50 px), "name" ("Name", 100 px), "content"
// ("Content", 230 px), "actions" (100 px): all resizable, none sortable or
// movable, all of text values.
std::vector<headless::components::data_grid::Column> prompt_columns();

// The rows of `search` (none is the empty text) over the list's prompts.
std::vector<PromptRow> prompt_rows(loom::app::App& app, const models::prompt::xhelper::PromptList& list,
                                   const std::optional<xstd::SharedString>& search);

}  // namespace quorvel_ai_chat::windows::settings_window::xcomponents::prompts_section
