#pragma once
// The colour-scheme select of the "Shadow UI" kit: the kit's own trigger
// showing the active scheme of one mode, and, when it opens, the kit's list
// of the Theme's schemes of that mode in the Theme's order (soft rows on a
// primary panel) with the active one marked by name. A choice copies the
// scheme into the Theme's slot of that mode, tells `on_change` its name and
// redraws every window; a choice whose place is gone by then (the list
// shrank) changes nothing but the redraw.
//
//   row.child(shadow_ui_polychromy_select(ElementId::code_location(), ThemeMode::Dark,
//                                         [](const xstd::SharedString& name, App& app) { save(name); }));

#include <functional>

#include "loom/app/app.h"
#include "loom/element/element_id.h"
#include "theme/theme.h"
#include "xstd/shared_string.h"

namespace shadow_ui::xcomponents::shadow_ui_polychromy_select {

inline constexpr std::string_view kTarget = "shadow_ui::xcomponents::shadow_ui_polychromy_select::shadow_ui_polychromy_select";

using PolychromyChange = std::function<void(const xstd::SharedString& name, loom::app::App& app)>;

// The schemes of `mode`, in the Theme's order.
std::vector<const theme::ShadowUIPolychromy*> polychromies_of(const theme::Theme& theme, theme::shadow_ui::ThemeMode mode);

// What a click on the row at `position` of the `mode` list does.
void choose_polychromy(std::size_t position, theme::shadow_ui::ThemeMode mode, const PolychromyChange& on_change,
                       loom::app::App& app);

loom::element::AnyElement shadow_ui_polychromy_select(loom::element::ElementId root_id, theme::shadow_ui::ThemeMode mode,
                                                      PolychromyChange on_change, loom::app::App& app);

}  // namespace shadow_ui::xcomponents::shadow_ui_polychromy_select
