#pragma once
// The embedded pack folder: the 21 built-in pack files compiled into the
// program (see cmake/embed_packs.cmake), in their fixed order.

#include <array>
#include <string_view>

namespace theme::shadow_ui::xembedded_packs {

struct PackEntry {
  std::string_view path;
  bool is_file { true };
  std::string_view bytes;
};

extern const std::array<PackEntry, 21> kPacks;

}  // namespace theme::shadow_ui::xembedded_packs
