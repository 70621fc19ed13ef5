#pragma once
// Code themes: the list of every built-in code theme, in their embedded
// order, and the two defaults that fill the light and dark slots when the
// settings name no theme (or one that does not exist).
//
//   const SyntaxTheme& light = find_syntax_theme(name).value_or(default_light_syntax_theme());
//
// NOTE: the list holds the two default themes, by name, until the theme
// packs and their highlight styles are embedded.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "xstd/shared_string.h"

namespace syntax {

enum class SyntaxThemeAppearance : std::uint8_t { Light = 0, Dark = 1 };

struct SyntaxTheme {
  xstd::SharedString name;
  SyntaxThemeAppearance appearance { SyntaxThemeAppearance::Light };
  friend bool operator==(const SyntaxTheme&, const SyntaxTheme&) = default;
};

// Every built-in theme, built once per process.
const std::vector<SyntaxTheme>& syntax_themes();
// "macOS Classic Light"; stops with "Github Light syntax theme must be provided" when missing.
const SyntaxTheme& default_light_syntax_theme();
// "macOS Classic Dark"; stops with "Github Dark syntax theme must be provided" when missing.
const SyntaxTheme& default_dark_syntax_theme();
// The first theme named exactly `name` (case-sensitive), or none.
std::optional<SyntaxTheme> find_syntax_theme(std::string_view name);

}  // namespace syntax
