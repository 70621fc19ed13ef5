#pragma once
// A fontconfig configuration file that sees only the bundled fonts: IBM Plex
// Sans and Mono (npm @ibm/plex), DejaVu and Noto Color Emoji (Debian), any
// extra folders, and an empty folder a test may install fonts into.
// sans-serif names IBM Plex Sans, monospace IBM Plex Mono. The file and the
// folder go with the value; the font caches stay for the process.
//
//   testing_support::PinnedFonts fonts(testing_support::source_dir());
//   auto text_system = FtTextSystem::create({.fontconfig_file = fonts.config_file().string()});

#include <filesystem>
#include <vector>

#include "testing/temp_dir.h"

namespace testing_support {

class PinnedFonts {
 public:
  explicit PinnedFonts(const std::filesystem::path& source_dir, std::vector<std::filesystem::path> extra_folders = {});

  const std::filesystem::path& config_file() const { return m_config; }
  // Fonts copied here are seen by the next scan.
  std::filesystem::path install_folder() const { return m_dir / "installed"; }

  // The WOFF folder of one IBM Plex family, such as "IBM-Plex-Sans".
  static std::filesystem::path plex_folder(const std::filesystem::path& source_dir, const std::string& family);
  static std::filesystem::path dejavu_folder() { return "/usr/share/fonts/truetype/dejavu"; }
  static std::filesystem::path noto_emoji_file() { return "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf"; }

 private:
  TempDir m_dir;
  std::filesystem::path m_config;
};

}  // namespace testing_support
