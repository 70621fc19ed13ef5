#pragma once
// The icon files the program carries whole, compiled into it, in four sets
// searched in this order: "radix-icons/", "lucide-icons/", "ai-icons/" (the
// provider and model icons) and "tabler-icons/". Within a set the files are
// sorted by path in byte order. The bytes are the embedded data itself,
// read-only for the whole run.
//
//   for (const auto& set : bundled_icons::icon_sets()) ...
//   bundled_icons::find("lucide-icons/chevron-down.svg");  // its bytes, or none

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace bundled_icons {

struct IconFile {
  std::string_view path;
  std::span<const std::uint8_t> bytes;
};

struct IconSet {
  std::string_view folder;  // "radix-icons/"
  std::vector<IconFile> files;
};

const std::vector<IconSet>& icon_sets();

// The bytes of `path` (forward slashes), by binary search in each set.
std::optional<std::span<const std::uint8_t>> find(std::string_view path);

}  // namespace bundled_icons
