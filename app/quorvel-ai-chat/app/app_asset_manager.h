#pragma once
// AppAssetManager: the application's asset source. Every built-in font and
// icon is read through it from the data compiled into the program; it never
// touches the file system. Five sets are searched and listed in this order:
// the fonts ("fonts/…"), radix, lucide, the provider and model icons
// ("ai-icons/…") and tabler.
//
//   app.set_asset_source(std::make_shared<AppAssetManager>());
//   auto bytes = TRY(manager.load("lucide-icons/chevron-down.svg"));

#include "loom/asset/asset_source.h"

namespace quorvel_ai_chat::app {

class AppAssetManager final : public loom::asset::AssetSource {
 public:
  // The bytes, or the error "could not find asset at path \"…\"" (never none).
  // Backslashes count as slashes, after the "fonts/" test on the path as given.
  xstd::Result<std::optional<loom::asset::AssetBytes>> load(std::string_view path) const override;
  // Every path that begins with `prefix`, byte for byte, in set order.
  xstd::Result<std::vector<xstd::SharedString>> list(std::string_view prefix) const override;
};

}  // namespace quorvel_ai_chat::app
