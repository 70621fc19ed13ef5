#pragma once
// ThemeVariant: the styled component kit the application shows, kept in the
// settings and as one byte of the Theme (0 Radicle, 1 Shadow UI).

#include <array>
#include <cstdint>
#include <string_view>

namespace theme {

enum class ThemeVariant : std::uint8_t { Radicle = 0, ShadowUI = 1 };

// The variants in the order the variant select offers them.
inline constexpr std::array<ThemeVariant, 2> kThemeVariants { ThemeVariant::Radicle, ThemeVariant::ShadowUI };
// "Radicle" or "Shadow UI".
std::string_view theme_variant_name(ThemeVariant variant);

}  // namespace theme
