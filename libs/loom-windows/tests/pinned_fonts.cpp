/*
 * Writes a fontconfig file into a temporary directory and creates text systems that read it, so
 * that tests depend on a fixed list of font folders. The font cache sits in the same directory,
 * apart from the user's own.
 */
#include "pinned_fonts.h"

#include <fstream>

#include <gtest/gtest.h>

namespace loom_windows::text::test_fonts {

std::filesystem::path plex_folder(const std::string& family) {
  // Made absolute so that the written configuration holds a full path even when the source
  // directory macro is relative.
  return std::filesystem::absolute(std::filesystem::path(QUORVEL_SOURCE_DIR) / "third_party/npm/node_modules/@ibm/plex" /
                                   family / "fonts/complete/woff");
}
std::filesystem::path dejavu_folder() { return "/usr/share/fonts/truetype/dejavu"; }
std::filesystem::path noto_emoji_file() { return "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf"; }

// m_dir is declared before m_config, so it exists when this path is formed; swapping the members
// would break that.
PinnedFonts::PinnedFonts() : m_config(m_dir / "fonts.conf") {
  std::filesystem::create_directories(install_folder());
  // The stream closes when the constructor ends, which flushes the file before make_text_system
  // can hand it to fontconfig.
  std::ofstream out(m_config);
  out << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n<fontconfig>\n"
      << "  <dir>" << plex_folder("IBM-Plex-Sans").string() << "</dir>\n"
      << "  <dir>" << plex_folder("IBM-Plex-Mono").string() << "</dir>\n"
      << "  <dir>" << dejavu_folder().string() << "</dir>\n"
      << "  <dir>" << noto_emoji_file().parent_path().string() << "</dir>\n"
      << "  <dir>" << install_folder().string() << "</dir>\n"
      << "  <cachedir>" << (m_dir / "cache").string() << "</cachedir>\n"
      << "  <alias><family>sans-serif</family><prefer><family>IBM Plex Sans</family></prefer></alias>\n"
      << "  <alias><family>monospace</family><prefer><family>IBM Plex Mono</family></prefer></alias>\n"
      << "</fontconfig>\n";
}

std::shared_ptr<FtTextSystem> PinnedFonts::make_text_system() const {
  auto text_system = FtTextSystem::create({.fontconfig_file = m_config.string()});
  if (!text_system) ADD_FAILURE() << text_system.error().display_chain();
  return std::move(text_system).value();
}

}  // namespace loom_windows::text::test_fonts
