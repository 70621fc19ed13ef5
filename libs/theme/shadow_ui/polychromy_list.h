#pragma once
// The built-in colour schemes: the embedded packs read, filtered by pack
// name and completed into one ordered list, built once on first use; the
// lookup by name; the two default schemes without which the program does
// not start; and the choice of the light and dark schemes at start-up.
//
//   const auto& list = theme::shadow_ui::shadow_ui_polychromies();  // 36 entries
//   auto* found = theme::shadow_ui::find_shadow_ui_polychromy(list, "Gruvbox Light");

#include <array>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "theme/shadow_ui/shadow_ui_polychromy.h"

namespace theme::shadow_ui {

// The pack names that are accepted (exact, case counts).
inline constexpr std::array<std::string_view, 21> POLYCHROMY_PACK_NAMES {
  "Adventure", "Alduin",   "Asciinema", "Ayu Light", "Catppuccin",    "Everforest", "Fahrenheit",
  "Flexoki",   "Gruvbox",  "Harper",    "Hybrid",    "Jellybeans",    "Kibble",     "macOS Classic",
  "Matrix",    "Mellifluous", "Molokai", "Solarized", "Spaceduck", "Tokyo",      "Twilight",
};

// One entry of a pack folder.
struct PolychromyPackFile {
  std::string_view path;
  bool is_file { true };
  std::string_view bytes;
};

// The embedded pack folder, in its fixed order.
std::span<const PolychromyPackFile> embedded_polychromy_packs();

// The packs read from `folder`, in order: entries that are not files are
// skipped; each file logs "path=" at DEBUG; bytes that are not UTF-8 are
// skipped; a file that does not read as a pack logs
// "theme_polychromy_pack=Err(...)" at ERROR and is skipped.
std::vector<ShadowUIPolychromyPack> read_polychromy_packs(std::span<const PolychromyPackFile> folder);
// The completed schemes of the accepted packs, in pack and scheme order.
std::vector<ShadowUIPolychromy> build_shadow_ui_polychromies(std::span<const PolychromyPackFile> folder);

// The process-wide list from the embedded packs, built on the first call.
const std::vector<ShadowUIPolychromy>& shadow_ui_polychromies();

// The first entry named exactly `name` (bytes compared, mode not looked at).
const ShadowUIPolychromy* find_shadow_ui_polychromy(std::span<const ShadowUIPolychromy> list, std::string_view name);

// "macOS Classic Light" (Light) or "macOS Classic Dark" (Dark) of a list; a
// list without it stops the program with "macOS Classic Light theme
// polychromy must be provided" (or Dark).
const ShadowUIPolychromy& default_shadow_ui_polychromy(std::span<const ShadowUIPolychromy> list, ThemeMode mode);
// The two defaults of the built-in list, copied once.
const ShadowUIPolychromy& default_light_shadow_ui_polychromy();
const ShadowUIPolychromy& default_dark_shadow_ui_polychromy();

// The schemes the theme starts with.
struct PolychromyChoice {
  ShadowUIPolychromy light;
  ShadowUIPolychromy dark;
  std::vector<ShadowUIPolychromy> list;
};

// The defaults, replaced by the schemes the settings name when the list
// holds them; nothing is logged and the settings are left as they are.
PolychromyChoice choose_shadow_ui_polychromies(const std::optional<std::string>& light_name,
                                               const std::optional<std::string>& dark_name);

// The debug form of a failed read: Err(Error("message", line: L, column: C)).
std::string polychromy_read_error_debug(const xstd::Error& error);

}  // namespace theme::shadow_ui
