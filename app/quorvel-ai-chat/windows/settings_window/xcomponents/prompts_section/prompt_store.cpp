/*
 * Turns the prompt list into what the grid reads: a fixed table of columns and one plain row per
 * matching prompt, in rank order. The column order and the case numbers in PromptRow::cell form
 * one contract, so a column added or moved in one must be changed in the other.
 */
#include "windows/settings_window/xcomponents/prompts_section/prompt_store.h"

#include "models/prompt/filter_prompts_fuzzy.h"

namespace quorvel_ai_chat::windows::settings_window::xcomponents::prompts_section {

namespace hg = headless::components::data_grid;

std::vector<hg::Column> prompt_columns() {
  auto column = [](const char* id, const char* name, hg::ColumnType type, float width, bool pinned) {
    hg::Column c;
    c.id = xstd::SharedString::from_static(id);
    c.name = xstd::SharedString::from_static(name);
    c.column_type = type;
    c.default_width = width;
    c.value_type = hg::ValueType::Text;
    c.is_pinned = pinned;
    c.is_resizable = true;
    c.is_sortable = false;
    c.is_movable = false;
    c.default_column_sort = hg::ColumnSort::Default;
    return c;
  };
  return {column("ix", "", hg::ColumnType::Index, 50, true), column("name", "Name", hg::ColumnType::Value, 100, false),
          column("content", "Content", hg::ColumnType::Value, 230, false),
          column("actions", "", hg::ColumnType::Value, 100, false)};
}

std::optional<hg::CellValue> PromptRow::cell(std::size_t column_ix) const {
  // The cases follow prompt_columns: 0 is "ix", 1 "name" and 2 "content". Index 3, "actions", has
  // no value and falls to the default, as does any index beyond it.
  switch (column_ix) {
    case 0: return hg::CellValue(static_cast<std::int32_t>(prompt_id));
    case 1: return hg::CellValue(name);
    case 2: return hg::CellValue(content);
    default: return std::nullopt;
  }
}

std::vector<PromptRow> prompt_rows(loom::app::App& app, const models::prompt::xhelper::PromptList& list,
                                   const std::optional<xstd::SharedString>& search) {
  const auto& entities = list.read(app);
  // Pointers spare a copy of each prompt while ranking; they are used only within this call, and
  // only the matching prompts are copied into rows.
  std::vector<const models::prompt::Prompt*> prompts;
  prompts.reserve(entities.size());
  for (const auto& entity : entities) prompts.push_back(&entity.read(app));
  const auto ranks = models::prompt::rank_prompt_names(
      prompts.size(), [&](std::size_t i) { return prompts[i]->name.view(); }, search ? search->view() : std::string_view());
  std::vector<PromptRow> rows;
  rows.reserve(ranks.size());
  for (const auto& rank : ranks) {
    // The rank's index refers to the list, not to the result: if only the third of three prompts
    // matches, ranks holds one entry with index 2, and one row comes out.
    const models::prompt::Prompt& prompt = *prompts[rank.index];
    rows.push_back(PromptRow { prompt.id, prompt.name, prompt.content });
  }
  return rows;
}

}  // namespace quorvel_ai_chat::windows::settings_window::xcomponents::prompts_section
