#pragma once
// A colour scheme of the "Shadow UI" kit (a polychromy): a name, the mode it
// serves and 104 named colours, as written in pack documents, and the
// completed scheme with its eight derived scale pairs.
//
//   auto pack = TRY(theme::shadow_ui::read_polychromy_pack(json_text));
//   for (auto& base : pack.polychromies)
//     list.push_back(theme::shadow_ui::ShadowUIPolychromy::from_base(std::move(base)));
//
// Pack documents are JSON: a record is an object keyed by field name (keys
// in declaration order in the built-in packs) or an array of every field in
// that order. Unknown keys are skipped, repeated ones refused, every field
// of a scheme is required, and colours are "#rgb" to "#rrggbbaa" strings.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "color/color.h"
#include "theme/polychromy_scale.h"
#include "xstd/result.h"
#include "xstd/shared_string.h"
#include "xstd/theme_mode.h"

namespace theme::shadow_ui {

// Light = 0, Dark = 1; "LIGHT" and "DARK" in JSON, Light and Dark in logs.
using ThemeMode = xstd::ThemeMode;

// The fields in declaration order; the JSON keys are the member names.
struct ShadowUIPolychromyBase {
  xstd::SharedString name;
  ThemeMode theme_mode { ThemeMode::Light };
  color::Hsla primary {};
  color::Hsla secondary {};
  color::Hsla danger {};
  color::Hsla warning {};
  color::Hsla success {};
  color::Hsla muted {};
  color::Hsla link {};
  color::Hsla background {};
  color::Hsla foreground {};
  color::Hsla border {};
  color::Hsla accent {};
  color::Hsla accent_foreground {};
  color::Hsla muted_foreground {};
  color::Hsla popover {};
  color::Hsla popover_foreground {};
  color::Hsla ring {};
  color::Hsla input {};
  color::Hsla primary_foreground {};
  color::Hsla secondary_foreground {};
  color::Hsla selection {};
  color::Hsla caret {};
  color::Hsla overlay {};
  color::Hsla danger_foreground {};
  color::Hsla success_foreground {};
  color::Hsla warning_foreground {};
  color::Hsla info {};
  color::Hsla info_foreground {};
  color::Hsla primary_hover {};
  color::Hsla primary_active {};
  color::Hsla secondary_hover {};
  color::Hsla secondary_active {};
  color::Hsla danger_hover {};
  color::Hsla danger_active {};
  color::Hsla warning_hover {};
  color::Hsla warning_active {};
  color::Hsla success_hover {};
  color::Hsla success_active {};
  color::Hsla info_hover {};
  color::Hsla info_active {};
  color::Hsla link_hover {};
  color::Hsla link_active {};
  color::Hsla scrollbar {};
  color::Hsla scrollbar_thumb {};
  color::Hsla scrollbar_thumb_hover {};
  color::Hsla title_bar {};
  color::Hsla title_bar_border {};
  color::Hsla window_border {};
  color::Hsla panel {};
  color::Hsla list {};
  color::Hsla list_active {};
  color::Hsla list_active_border {};
  color::Hsla list_even {};
  color::Hsla list_hover {};
  color::Hsla list_head {};
  color::Hsla tab {};
  color::Hsla tab_active {};
  color::Hsla tab_active_foreground {};
  color::Hsla tab_bar {};
  color::Hsla tab_bar_segmented {};
  color::Hsla tab_foreground {};
  color::Hsla sidebar {};
  color::Hsla sidebar_border {};
  color::Hsla sidebar_foreground {};
  color::Hsla sidebar_accent {};
  color::Hsla sidebar_accent_foreground {};
  color::Hsla sidebar_primary {};
  color::Hsla sidebar_primary_foreground {};
  color::Hsla table_row_border {};
  color::Hsla table_head {};
  color::Hsla table_head_foreground {};
  color::Hsla table {};
  color::Hsla table_active {};
  color::Hsla table_active_border {};
  color::Hsla table_even {};
  color::Hsla table_foot {};
  color::Hsla table_foot_foreground {};
  color::Hsla table_hover {};
  color::Hsla accordion {};
  color::Hsla accordion_hover {};
  color::Hsla group_box {};
  color::Hsla group_box_foreground {};
  color::Hsla progress_bar {};
  color::Hsla skeleton {};
  color::Hsla slider_bar {};
  color::Hsla slider_thumb {};
  color::Hsla switch_ {};  // "switch"
  color::Hsla switch_thumb {};
  color::Hsla drag_border {};
  color::Hsla drop_target {};
  color::Hsla description_list_label {};
  color::Hsla description_list_label_foreground {};
  color::Hsla tiles {};
  color::Hsla red {};
  color::Hsla red_light {};
  color::Hsla green {};
  color::Hsla green_light {};
  color::Hsla blue {};
  color::Hsla blue_light {};
  color::Hsla yellow {};
  color::Hsla yellow_light {};
  color::Hsla magenta {};
  color::Hsla magenta_light {};
  color::Hsla cyan {};
  color::Hsla cyan_light {};
  friend bool operator==(const ShadowUIPolychromyBase&, const ShadowUIPolychromyBase&) = default;
};

struct ShadowUIPolychromyPack {
  std::string name;
  std::optional<std::string> author;
  std::optional<std::string> url;
  std::vector<ShadowUIPolychromyBase> polychromies;
};

// A scheme with its eight scale pairs: the role pairs generated from the
// role colours for the scheme's own mode, and the fixed gray pair.
struct ShadowUIPolychromy : ShadowUIPolychromyBase {
  PolychromyScale primary_scale;
  PolychromyScale secondary_scale;
  PolychromyScale danger_scale;
  PolychromyScale warning_scale;
  PolychromyScale success_scale;
  PolychromyScale muted_scale;
  PolychromyScale link_scale;
  PolychromyScale gray_scale;

  static ShadowUIPolychromy from_base(ShadowUIPolychromyBase base);
  bool dark() const { return theme_mode == ThemeMode::Dark; }
  friend bool operator==(const ShadowUIPolychromy&, const ShadowUIPolychromy&) = default;
};

// One pack document (nothing but white space after it). Errors name the
// line and column where reading stopped.
xstd::Result<ShadowUIPolychromyPack> read_polychromy_pack(std::string_view text);
// One scheme record on its own, read the same way.
xstd::Result<ShadowUIPolychromyBase> read_polychromy(std::string_view text);

// The scheme record as JSON (object form, keys in declaration order,
// colours as "#rrggbbaa"); compact.
std::string polychromy_to_json(const ShadowUIPolychromyBase& base);

// The fixed gray pair of a mode.
const PolychromyScale& polychromy_gray_scale(ThemeMode mode);

}  // namespace theme::shadow_ui
