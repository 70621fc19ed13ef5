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

std::vector<PromptRow> prompt_rows(loom::app::App& app, const models::prompt::xhelper::PromptList& list,
                                   const std::optional<xstd::SharedString>& search) {
  std::vector<models::prompt::Prompt> prompts;
  const auto& entities = list.read(app);
  prompts.reserve(entities.size());
  for (const auto& entity : entities) prompts.push_back(entity.read(app));
  auto kept = models::prompt::filter_prompts_fuzzy(prompts, search.value_or(xstd::SharedString()));
  std::vector<PromptRow> rows;
  rows.reserve(kept.size());
  for (auto& match : kept) {
    PromptRow row;
    row.prompt_id = match.id;
    row.cells.reserve(4);
    row.cells.emplace_back(hg::CellValue(static_cast<std::int64_t>(static_cast<std::int32_t>(match.id))));
    row.cells.emplace_back(hg::CellValue(std::move(match.name)));
    row.cells.emplace_back(hg::CellValue(std::move(match.content)));
    row.cells.emplace_back(std::nullopt);
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace quorvel_ai_chat::windows::settings_window::xcomponents::prompts_section
