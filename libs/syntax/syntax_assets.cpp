/*
 * Finds an asset by binary search, which is right only while the table stays sorted by key; an
 * unknown key gives empty text.
 */
#include "syntax/syntax_assets.h"

#include <algorithm>

namespace syntax {

std::string_view text_asset(std::string_view key) {
  const auto& assets = text_assets();
  auto found = std::lower_bound(assets.begin(), assets.end(), key,
                                [](const TextAsset& asset, std::string_view k) { return asset.key < k; });
  return found != assets.end() && found->key == key ? found->text : std::string_view {};
}

}  // namespace syntax
