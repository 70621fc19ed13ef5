/*
 * Serves fonts and icons from tables built into the program: load() answers one path with its
 * bytes, and list() gathers the paths under a prefix. Both go through the font table before the
 * icon sets, and neither keeps state between calls.
 */
#include "app/app_asset_manager.h"

#include <algorithm>
#include <string>

#include "bundled-fonts/bundled_fonts.h"
#include "bundled-icons/bundled_icons.h"

namespace quorvel_ai_chat::app {

namespace {

constexpr std::string_view kFontsFolder = "fonts/";

std::string with_slashes(std::string_view path) {
  std::string result(path);
  std::replace(result.begin(), result.end(), '\\', '/');
  return result;
}

std::optional<std::span<const std::uint8_t>> find_font(std::string_view path) {
  // NOTE: the font table is short and listed in its fixed order, not sorted.
  for (const auto& font : bundled_fonts::font_files())
    if (font.path == path) return font.bytes;
  return std::nullopt;
}

}  // namespace

xstd::Result<std::optional<loom::asset::AssetBytes>> AppAssetManager::load(std::string_view path) const {
  if (path.starts_with(kFontsFolder)) {
    // "fonts/a\b.ttf" is looked up as "fonts/a/b.ttf"; a name the font table lacks still goes on
    // to the icon lookup before the error.
    std::string key = std::string(kFontsFolder) + with_slashes(path.substr(kFontsFolder.size()));
    if (auto bytes = find_font(key)) return std::optional<loom::asset::AssetBytes> {{*bytes, nullptr}};
  }
  if (auto bytes = bundled_icons::find(with_slashes(path)))
    return std::optional<loom::asset::AssetBytes> {{*bytes, nullptr}};
  return xstd::error("could not find asset at path \"" + std::string(path) + "\"");
}

// The prefix is compared without load()'s turning of backslashes; an empty one matches every path,
// and no match gives an empty list, not an error.
xstd::Result<std::vector<xstd::SharedString>> AppAssetManager::list(std::string_view prefix) const {
  std::vector<xstd::SharedString> paths;
  for (const auto& font : bundled_fonts::font_files())
    if (font.path.starts_with(prefix)) paths.push_back(xstd::SharedString::from_static(font.path));
  for (const auto& set : bundled_icons::icon_sets())
    for (const auto& file : set.files)
      if (file.path.starts_with(prefix)) paths.push_back(xstd::SharedString::from_static(file.path));
  return paths;
}

}  // namespace quorvel_ai_chat::app
