/*
 * Joins the generated path table with the embedded byte spans into four sets, once, and looks
 * files up in them. The paths and spans are matched purely by position, so both must list the
 * files in the same order.
 */
#include "bundled-icons/bundled_icons.h"

#include <algorithm>

#include "bundled-icons/bundled_icons_paths.h"

extern "C" {
struct QuorvelIconSpan {
  const std::uint8_t* begin;
  const std::uint8_t* end;
};
extern const QuorvelIconSpan quorvel_icon_spans[];
}

namespace bundled_icons {

const std::vector<IconSet>& icon_sets() {
  // Built on the first call and kept, so returned references stay valid.
  static const std::vector<IconSet> sets = [] {
    constexpr std::string_view kFolders[] = {"radix-icons/", "lucide-icons/", "ai-icons/", "tabler-icons/"};
    std::vector<IconSet> result;
    std::size_t index = 0;
    for (std::size_t set = 0; set < 4; ++set) {
      IconSet icons {kFolders[set], {}};
      for (std::string_view path : icon_paths()[set]) {
        // The index runs on across sets, since the spans form one flat list.
        const QuorvelIconSpan& span = quorvel_icon_spans[index++];
        icons.files.push_back({path, {span.begin, span.end}});
      }
      result.push_back(std::move(icons));
    }
    return result;
  }();
  return sets;
}

std::optional<std::span<const std::uint8_t>> find(std::string_view path) {
  for (const IconSet& set : icon_sets()) {
    auto found = std::lower_bound(set.files.begin(), set.files.end(), path,
                                  [](const IconFile& file, std::string_view p) { return file.path < p; });
    // lower_bound gives the first path not less than the one sought, which may be a different
    // file.
    if (found != set.files.end() && found->path == path) return found->bytes;
  }
  return std::nullopt;
}

}  // namespace bundled_icons
