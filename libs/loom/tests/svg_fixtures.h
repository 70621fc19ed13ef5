#pragma once
// Test helpers for SVG and image loading: an asset source over a map, one
// over the bundled fonts, and a renderer on a pinned font configuration
// (DejaVu and Noto Color Emoji only, with the built-in fonts from the
// bundled files), so that results do not depend on the machine's fonts.

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "bundled-fonts/bundled_fonts.h"
#include "loom/asset/asset_source.h"
#include "loom/svg/svg_renderer.h"
#include "testing/temp_dir.h"

namespace loom::tests {

class MapAssetSource final : public asset::AssetSource {
 public:
  std::map<std::string, std::string, std::less<>> files;
  // Paths whose load fails.
  std::map<std::string, std::string, std::less<>> failures;
  bool with_fonts { true };

  xstd::Result<std::optional<asset::AssetBytes>> load(std::string_view path) const override {
    if (auto failed = failures.find(path); failed != failures.end()) return xstd::Error(failed->second);
    if (auto found = files.find(path); found != files.end()) {
      auto owner = std::make_shared<std::string>(found->second);
      std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(owner->data()), owner->size());
      return asset::AssetBytes {bytes, owner};
    }
    if (with_fonts) {
      for (const auto& font : bundled_fonts::font_files()) {
        if (font.path == path) return asset::AssetBytes {font.bytes, nullptr};
      }
    }
    return std::optional<asset::AssetBytes>();
  }
  xstd::Result<std::vector<xstd::SharedString>> list(std::string_view) const override { return std::vector<xstd::SharedString>(); }
};

// A fontconfig file naming only the given folders (no system rules).
struct PinnedSvgFonts {
  testing_support::TempDir dir;
  std::filesystem::path file { dir / "fonts.conf" };
  explicit PinnedSvgFonts(std::vector<std::string> folders = {"/usr/share/fonts/truetype/dejavu",
                                                               "/usr/share/fonts/truetype/noto"}) {
    std::ofstream out(file);
    out << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n<fontconfig>\n";
    for (const auto& folder : folders) out << "<dir>" << folder << "</dir>\n";
    static const testing_support::TempDir cache;
    out << "<cachedir>" << cache.path().string() << "</cachedir>\n</fontconfig>\n";
  }
  svg::SvgRenderer renderer(std::shared_ptr<const asset::AssetSource> assets) const {
    return svg::SvgRenderer(std::move(assets), {.fontconfig_file = file.string()});
  }
};

inline std::span<const std::uint8_t> as_bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace loom::tests
