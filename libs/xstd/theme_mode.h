#pragma once
// The user's theme-mode choice and the resolved appearance it leads to.
// Display labels are the ones the settings select shows; how the settings
// file spells the values belongs to the settings record.
//
//   fmt::format("{}", xstd::AppThemeMode::System);  // "System"

#include <array>
#include <cstdint>
#include <string_view>

#include <fmt/format.h>

namespace xstd {

enum class AppThemeMode : std::uint8_t { Light = 0, Dark = 1, System = 2 };

// Every choice, in declaration order.
inline constexpr std::array<AppThemeMode, 3> kAppThemeModes { AppThemeMode::Light, AppThemeMode::Dark, AppThemeMode::System };

// The appearance in effect: there is no "follow the system" here.
enum class ThemeMode : std::uint8_t { Light = 0, Dark = 1 };

// "Light", "Dark" or "System".
std::string_view theme_mode_fmt(AppThemeMode mode);
// "Light" or "Dark".
std::string_view theme_mode_fmt(ThemeMode mode);

}  // namespace xstd

template <>
struct fmt::formatter<xstd::AppThemeMode> : fmt::formatter<std::string_view> {
  template <class Ctx>
  auto format(xstd::AppThemeMode mode, Ctx& ctx) const {
    return fmt::formatter<std::string_view>::format(xstd::theme_mode_fmt(mode), ctx);
  }
};

template <>
struct fmt::formatter<xstd::ThemeMode> : fmt::formatter<std::string_view> {
  template <class Ctx>
  auto format(xstd::ThemeMode mode, Ctx& ctx) const {
    return fmt::formatter<std::string_view>::format(xstd::theme_mode_fmt(mode), ctx);
  }
};
