/*
 * Draws the prompts tab: a toolbar with the new-prompt button and the search field, above a grid
 * that pulls its columns, row count and cells from the store through callbacks. Each cell goes
 * through prompt_cell, which picks the index, the row's buttons or a plain value by column. The
 * buttons open popovers whose content is made by builders holding the list and, for a row, the
 * prompt's id. Searching is not handled here: the field is only given the input renderer that the
 * section observes, and new rows arrive through the store.
 */
#include "windows/settings_window/xcomponents/prompts_section/xrenderer.h"

#include <fmt/format.h>

#include "headless/components/sectioned_scroll_area/sectioned_scroll_area.h"
#include "headless/components/tooltip/tooltip.h"
#include "loom/text/span.h"
#include "quorvel-ui/components/button/button.h"
#include "quorvel-ui/components/data_grid/data_grid.h"
#include "quorvel-ui/components/form/form_styles.h"
#include "quorvel-ui/components/popover/popover_root.h"
#include "quorvel-ui/components/text_field/text_field.h"
#include "quorvel-ui/xsettings/settings_rows.h"
#include "theme/theme.h"
#include "windows/settings_window/xcomponents/prompts_section/actions_section/xcomponents/delete_prompt_dialog.h"
#include "windows/settings_window/xcomponents/prompts_section/actions_section/xcomponents/edit_prompt_drawer.h"
#include "windows/settings_window/xcomponents/prompts_section/xcomponents/new_prompt_drawer.h"
#include "xlog/xlog.h"

namespace quorvel_ai_chat::windows::settings_window::xcomponents::prompts_section::xrenderer {

using loom::app::App;
using loom::app::Entity;
using loom::element::ElementId;
using loom::geometry::DefiniteLength;
using loom::geometry::Length;
using loom::style::StyleRefinement;
using loom::window::Window;
using models::prompt::xhelper::PromptList;
using quorvel_ui::components::button::Button;
using quorvel_ui::components::dialog::DialogContent;
using quorvel_ui::components::drawer::DrawerContent;
namespace hg = headless::components::data_grid;
namespace pop = quorvel_ui::components::popover;
namespace qgrid = quorvel_ui::components::data_grid;

namespace {

// The location is a default argument so that it names the caller's line; taken inside the body, it
// would be the same for every button made here.
Button icon_button(const std::string& name, const char* tooltip, tabler_icons::TablerIcon icon,
                   std::source_location where = std::source_location::current()) {
  Button b = Button::make(where);
  b.button.variant = quorvel_ui::components::button::ButtonVariant::Ghost;
  b.inner().bounds_name = name;
  b.inner().tooltip = headless::components::tooltip::text_tooltip_builder(xstd::SharedString::from_static(tooltip));
  return std::move(b).icon(icon);
}

// Fills a row's last cell with two popover roots, edit and delete. Both are keyed by the prompt
// and not by the row, since a search or a change of the list can move a prompt to another row.
loom::components::Div actions_cell(loom::components::Div cell, std::int64_t prompt_id, const PromptList& list) {
  // Every row passes through this same line, so the prompt's id has to tell the popovers apart.
  // Prompt 7 keeps the key "EditPrompt" 7 whether it stands in row 3 or row 0.
  auto edit = pop::PopoverRoot<DrawerContent>(ElementId::named_integer("EditPrompt", static_cast<std::uint64_t>(prompt_id)));
  // Only the anchor is borrowed from the ready-made drawer root, because this root needs its own
  // id.
  edit.anchor = pop::popover_root_new_drawer<DrawerContent>().anchor;
  edit.trigger = pop::button_root_trigger<DrawerContent>(
      icon_button(fmt::format("edit_prompt_{}", prompt_id), "Edit", tabler_icons::TablerIcon::Pencil));
  // The drawer is built when the builder is called, not when the row is drawn, so the form starts
  // from the prompt's texts at that moment.
  edit.content_builder = pop::make_content_builder<DrawerContent>([list, prompt_id](Window&, App& app) {
    return std::optional(actions_section::xcomponents::edit_prompt_drawer_content(list, prompt_id, app));
  });
  // The same number under another name keeps this popover apart from the edit one of the same row.
  auto remove = pop::PopoverRoot<DialogContent>(ElementId::named_integer("DeletePrompt", static_cast<std::uint64_t>(prompt_id)));
  remove.anchor = pop::popover_root_new_dialog<DialogContent>().anchor;
  Button delete_button = icon_button(fmt::format("delete_prompt_{}", prompt_id), "Delete", tabler_icons::TablerIcon::Trash);
  // Set before the button is moved into the trigger, after which it can no longer be changed here.
  delete_button.button.role = theme::ColorRole::Danger;
  remove.trigger = pop::button_root_trigger<DialogContent>(std::move(delete_button));
  remove.content_builder = pop::make_content_builder<DialogContent>([list, prompt_id](Window&, App& app) {
    return std::optional(actions_section::xcomponents::delete_prompt_dialog_content(list, prompt_id, app));
  });
  return std::move(cell)
      .style([](StyleRefinement& s) { s.justify_content = loom::style::AlignContent::Center; })
      .child(std::move(edit).into_element())
      .child(std::move(remove).into_element());
}

}  // namespace

// Tests run from the most special case to the plainest: a row out of range, the index column, the
// buttons, then an ordinary value. A cell with nothing to show is returned as it came.
loom::components::Div prompt_cell(loom::components::Div cell, std::size_t row_ix, const hg::Column& column,
                                  const Entity<PromptStore>& store, const PromptList& list, App& app) {
  XLOG_DEBUG(kTarget, "on_render_cell");
  XLOG_DEBUG(kTarget, "row_ix={}", row_ix);
  XLOG_DEBUG(kTarget, "column={}", column.debug());
  const PromptStore& s = store.read(app);
  // Row count and cells are asked for by separate callbacks, so the index is checked against the
  // rows as they are now: with 3 rows, index 3 gives back the bare cell.
  if (row_ix >= s.rows.size()) {
    XLOG_DEBUG(kTarget, "prompt_row not found");
    return cell;
  }
  const PromptRow& row = s.rows[row_ix];
  // Drawn from the row's position rather than the prompt's id, so the numbering follows the order
  // on screen.
  if (column.column_type == hg::ColumnType::Index) {
    XLOG_DEBUG(kTarget, "rendering index cell");
    return qgrid::data_grid_ix_cell(std::move(cell), row_ix, app);
  }
  // Must come before the value lookup: PromptRow::cell has no value for this column, and the cell
  // would stay empty.
  if (column.id.view() == "actions") {
    XLOG_DEBUG(kTarget, "rendering actions cell");
    return actions_cell(std::move(cell), row.prompt_id, list);
  }
  XLOG_DEBUG(kTarget, "rendering data cell");
  // The column's ix selects the case in PromptRow::cell, so it has to match the order in
  // prompt_columns: 1 gives the name, 2 the content.
  const auto value = row.cell(column.ix);
  if (!value) return cell;
  return qgrid::data_grid_cell(std::move(cell), row_ix, column, value, app);
}

loom::element::AnyElement PromptsSectionRenderer::render(Window&, App& app) {
  XLOG_DEBUG(kTarget, "prompt_store_entity.is_none={}", !prompt_store.has_value());
  // The section sets both only after the renderer has been created, so until then there is nothing
  // to draw from.
  if (!prompt_store || !prompt_list) {
    XLOG_DEBUG(kTarget, "returning, empty div");
    return loom::components::div().into_element();
  }
  const theme::Theme& theme = app.global<theme::Theme>();
  // Local copies of the handles let the closures below capture them by value, without holding on
  // to this renderer.
  const Entity<PromptStore> store = *prompt_store;
  const PromptList list = *prompt_list;

  // There is one such button in the tab, so the ready-made root serves as it is, unlike the row
  // popovers with their ids.
  auto new_prompt = pop::popover_root_new_drawer<DrawerContent>();
  new_prompt.trigger =
      pop::button_root_trigger<DrawerContent>(icon_button("new_prompt_button", "New prompt", tabler_icons::TablerIcon::SquareRoundedPlus));
  new_prompt.content_builder = pop::make_content_builder<DrawerContent>(
      [list](Window&, App& app) { return std::optional(xcomponents::new_prompt_drawer_content(list, app)); });

  auto search = quorvel_ui::components::text_field::TextField::make();
  search.field.config.placeholder = xstd::SharedString("Search prompts…");
  search.inner().bounds_name = "prompt_search_field";
  // Joins the visible field to the input renderer that the section observes. Without it, typing
  // would go to another renderer and the rows would never be filtered.
  if (search_input) search.field.renderer = *search_input;
  auto search_box = loom::components::div()
                        .style([](StyleRefinement& s) { s.size.width = Length(loom::geometry::FixedLength::rems(12)); })
                        .child(std::move(search).into_element());
  auto toolbar = loom::components::div()
                     .style([](StyleRefinement& s) {
                       s.display = loom::style::Display::Flex;
                       // With two children in the row, SpaceBetween sends the button to one end
                       // and the search box to the other.
                       s.flex_direction = loom::style::FlexDirection::Row;
                       s.align_items = loom::style::AlignItems::Center;
                       s.justify_content = loom::style::AlignContent::SpaceBetween;
                       s.size.width = Length(DefiniteLength::fraction(1));
                     })
                     .child(std::move(new_prompt).into_element())
                     .child(std::move(search_box).into_element());

  // The callbacks read the store each time they are called, so rebuilt rows show up without
  // setting the grid up again. Row count and cells use the same vector and so agree on its length.
  qgrid::DataGrid grid(ElementId::code_location());
  (void)std::move(grid.grid)
      .columns([store](App& a) { return store.read(a).columns; })
      .row_count([store](App& a) { return store.read(a).rows.size(); })
      .render_cell([store, list](loom::components::Div cell, std::size_t row, const hg::ColumnRenderer& c, Window&,
                                 App& a) -> std::optional<loom::components::Div> {
        return prompt_cell(std::move(cell), row, c.column, store, list, a);
      })
      .width_bounds(10, 1200);
  // The fixed height gives the grid a viewport of its own inside the scrolling page; it does not
  // grow with the number of prompts.
  auto grid_box = loom::components::div().style([](StyleRefinement& s) {
    s.size.width = Length(DefiniteLength::fraction(1));
    s.size.height = Length(loom::geometry::FixedLength::rems(32));
  });
  grid_box.interactivity.bounds_name = "prompt_grid";
  grid_box.children.push_back(std::move(grid).into_element());

  auto subtitle = quorvel_ui::components::form::settings_row_style(loom::components::div(), theme)
                      .style([](StyleRefinement& s) { s = quorvel_ui::components::form::small_text_style(std::move(s)); })
                      .child(loom::text::span("Manage Quorvel AI Chat's prompts"));
  auto section = quorvel_ui::xsettings::settings_section("Prompts", theme)
                     .child(std::move(subtitle).into_element())
                     .child(std::move(toolbar).into_element())
                     .child(std::move(grid_box).into_element());
  auto column = quorvel_ui::xsettings::settings_column(vertical_inset).child(std::move(section).into_element());
  column.interactivity.bounds_name = "PromptsSection";
  return quorvel_ui::components::form::settings_scroll_area_style(
             headless::components::sectioned_scroll_area::SectionedScrollArea(), theme)
      .child(std::move(column))
      .into_element();
}

}  // namespace quorvel_ai_chat::windows::settings_window::xcomponents::prompts_section::xrenderer
