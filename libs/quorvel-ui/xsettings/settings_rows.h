#pragma once
// The parts every settings tab is made of: a section (a titled column at
// most 64 rem wide, centred in a wider window) and its rows (a label that
// takes the free width, then the row's control at the right end, a thin
// line below unless it is the last row). Sections recompute everything
// from the Theme on every frame.
//
//   auto section = settings_section("Appearance", theme);
//   section.child(settings_row("Choose ...", std::move(select), theme).into_element());

#include <string>
#include <string_view>

#include "loom/components/div.h"
#include "theme/theme.h"
#include "xstd/shared_string.h"

namespace quorvel_ui::xsettings {

struct SettingsRowOptions {
  // Extra left padding: 1 rem for a row that belongs under the one above.
  bool indented { false };
  // The last row of a tab draws no line below.
  bool last { false };
  // The frame records the row's bounds under this name when it is given.
  std::string name;
};

// A flex column at the start of the section style, its first child the title.
loom::components::Div settings_section(xstd::SharedString title, const theme::Theme& theme);

// A flex row spread to both ends: the label (0.875 rem, grows and shrinks
// from a zero basis, at least 60 % of the row), then `control`.
loom::components::Div settings_row(xstd::SharedString label, loom::element::AnyElement control, const theme::Theme& theme,
                                   SettingsRowOptions options = {});

// A tab's column inside its scroll area: full width and height, the
// sections centred across, `vertical_inset` above and below.
loom::components::Div settings_column(float vertical_inset);

}  // namespace quorvel_ui::xsettings
