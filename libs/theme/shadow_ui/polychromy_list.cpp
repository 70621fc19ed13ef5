/*
 * Builds the list of completed colour schemes from pack files and picks schemes out of it by name.
 * read_polychromy_packs drops the entries it cannot read, build_shadow_ui_polychromies filters the
 * rest by pack name, and from_base gives each remaining scheme its scale pairs. The process-wide
 * list and the two defaults are function statics, built on first use and then kept. Lookups return
 * pointers or references into the list they are given, so that list must outlive the result.
 */
#include "theme/shadow_ui/polychromy_list.h"

#include <algorithm>
#include <cstdio>

#include <fmt/format.h>

#include "theme/shadow_ui/xembedded_packs.h"
#include "xlog/xlog.h"
#include "xstd/panic.h"
#include "xstd/shared_string.h"
#include "xstd/string_utf.h"

namespace theme::shadow_ui {

namespace {

constexpr const char* kTarget = "theme::shadow_ui::shadow_ui_polychromy";

bool accepted(std::string_view pack_name) {
  return std::find(POLYCHROMY_PACK_NAMES.begin(), POLYCHROMY_PACK_NAMES.end(), pack_name) != POLYCHROMY_PACK_NAMES.end();
}

}  // namespace

std::span<const PolychromyPackFile> embedded_polychromy_packs() {
  static const std::vector<PolychromyPackFile> folder = [] {
    std::vector<PolychromyPackFile> out;
    // Only the views are copied; path and bytes still point into the embedded data.
    for (const xembedded_packs::PackEntry& e : xembedded_packs::kPacks) out.push_back({ e.path, e.is_file, e.bytes });
    return out;
  }();
  return folder;
}

std::string polychromy_read_error_debug(const xstd::Error& error) {
  const std::string& message = error.message();
  std::size_t at = message.rfind(" at line ");
  unsigned line = 0;
  unsigned column = 0;
  if (at != std::string::npos && std::sscanf(message.c_str() + at, " at line %u column %u", &line, &column) == 2)
    return fmt::format("Err(Error({}, line: {}, column: {}))", xstd::debug_quote(message.substr(0, at)), line, column);
  // Without both numbers the whole message is kept and the position is given as 0, 0.
  return fmt::format("Err(Error({}, line: 0, column: 0))", xstd::debug_quote(message));
}

std::vector<ShadowUIPolychromyPack> read_polychromy_packs(std::span<const PolychromyPackFile> folder) {
  std::vector<ShadowUIPolychromyPack> packs;
  for (const PolychromyPackFile& entry : folder) {
    if (!entry.is_file) continue;
    XLOG_DEBUG(kTarget, "path={}", xstd::debug_quote(entry.path));
    // The path is logged before this test, so that DEBUG line is the one trace a file with bad
    // encoding leaves.
    if (!xstd::string_utf::is_valid_utf8(entry.bytes)) continue;
    xstd::Result<ShadowUIPolychromyPack> pack = read_polychromy_pack(entry.bytes);
    if (!pack) {
      XLOG_ERROR(kTarget, "theme_polychromy_pack={}", polychromy_read_error_debug(pack.error()));
      // One unreadable pack costs only its own schemes; the ones after it are still read.
      continue;
    }
    packs.push_back(std::move(*pack));
  }
  return packs;
}

std::vector<ShadowUIPolychromy> build_shadow_ui_polychromies(std::span<const PolychromyPackFile> folder) {
  std::vector<ShadowUIPolychromy> list;
  for (ShadowUIPolychromyPack& pack : read_polychromy_packs(folder)) {
    // The filter looks at the pack's name, not its schemes' names, and runs after reading, so a
    // pack that is not accepted can still log errors.
    if (!accepted(pack.name)) continue;
    // The packs are a temporary of this loop, so each scheme can be moved out instead of copied.
    for (ShadowUIPolychromyBase& base : pack.polychromies) list.push_back(ShadowUIPolychromy::from_base(std::move(base)));
  }
  return list;
}

const std::vector<ShadowUIPolychromy>& shadow_ui_polychromies() {
  static const std::vector<ShadowUIPolychromy> list = build_shadow_ui_polychromies(embedded_polychromy_packs());
  return list;
}

const ShadowUIPolychromy* find_shadow_ui_polychromy(std::span<const ShadowUIPolychromy> list, std::string_view name) {
  for (const ShadowUIPolychromy& entry : list) {
    // The first match wins, so a later scheme with the same name cannot be reached by name.
    if (entry.name.view() == name) return &entry;
  }
  return nullptr;
}

const ShadowUIPolychromy& default_shadow_ui_polychromy(std::span<const ShadowUIPolychromy> list, ThemeMode mode) {
  bool dark = mode == ThemeMode::Dark;
  const ShadowUIPolychromy* found = find_shadow_ui_polychromy(list, dark ? "macOS Classic Dark" : "macOS Classic Light");
  if (!found) xstd::panic(dark ? "macOS Classic Dark theme polychromy must be provided" : "macOS Classic Light theme polychromy must be provided");
  return *found;
}

const ShadowUIPolychromy& default_light_shadow_ui_polychromy() {
  static const ShadowUIPolychromy scheme = default_shadow_ui_polychromy(shadow_ui_polychromies(), ThemeMode::Light);
  return scheme;
}

const ShadowUIPolychromy& default_dark_shadow_ui_polychromy() {
  static const ShadowUIPolychromy scheme = default_shadow_ui_polychromy(shadow_ui_polychromies(), ThemeMode::Dark);
  return scheme;
}

PolychromyChoice choose_shadow_ui_polychromies(const std::optional<std::string>& light_name,
                                               const std::optional<std::string>& dark_name) {
  // The choice owns copies of both defaults and of the whole list, so changing it leaves the
  // shared statics alone.
  PolychromyChoice choice { default_light_shadow_ui_polychromy(), default_dark_shadow_ui_polychromy(),
                            shadow_ui_polychromies() };
  if (light_name) {
    // An unknown name keeps the default. The mode is not compared: "macOS Classic Dark" given as
    // light_name puts a dark scheme in choice.light.
    if (const ShadowUIPolychromy* found = find_shadow_ui_polychromy(choice.list, *light_name)) choice.light = *found;
  }
  if (dark_name) {
    if (const ShadowUIPolychromy* found = find_shadow_ui_polychromy(choice.list, *dark_name)) choice.dark = *found;
  }
  return choice;
}

}  // namespace theme::shadow_ui
