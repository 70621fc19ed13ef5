#pragma once
// A fontconfig configuration that sees only the bundled fonts: IBM Plex Sans
// and Mono (npm), DejaVu and Noto Color Emoji (Debian), and an empty folder
// the test may install fonts into. sans-serif names IBM Plex Sans.

#include <filesystem>
#include <memory>
#include <string>

#include "loom-windows/text/ft_text_system.h"
#include "testing/temp_dir.h"

namespace loom_windows::text::test_fonts {

std::filesystem::path plex_folder(const std::string& family);
std::filesystem::path dejavu_folder();
std::filesystem::path noto_emoji_file();

class PinnedFonts {
 public:
  PinnedFonts();
  const std::filesystem::path& config_file() const { return m_config; }
  // Fonts copied here are seen by the next scan.
  std::filesystem::path install_folder() const { return m_dir / "installed"; }
  std::shared_ptr<FtTextSystem> make_text_system() const;

 private:
  testing_support::TempDir m_dir;
  std::filesystem::path m_config;
};

}  // namespace loom_windows::text::test_fonts
