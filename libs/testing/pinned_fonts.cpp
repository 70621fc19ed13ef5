/*
 * Writes a fontconfig file listing a fixed set of font folders, so that text tests don't depend on
 * the other fonts of the machine. The constructor does all the work, and the stream closes as it
 * returns, leaving the file complete for its first reader.
 */
#include "testing/pinned_fonts.h"

#include <fstream>

namespace testing_support {

std::filesystem::path PinnedFonts::plex_folder(const std::filesystem::path& source_dir, const std::string& family) {
  // Made absolute so the configuration holds whatever the working directory is when it is read.
  return std::filesystem::absolute(source_dir / "third_party/npm/node_modules/@ibm/plex" / family / "fonts/complete/woff");
}

PinnedFonts::PinnedFonts(const std::filesystem::path& source_dir, std::vector<std::filesystem::path> extra_folders)
    : m_config(m_dir / "fonts.conf") {
  std::filesystem::create_directories(install_folder());
  // Fontconfig takes folders here, so the emoji file is represented by its parent, along with any
  // other fonts in it.
  std::vector<std::filesystem::path> folders = {plex_folder(source_dir, "IBM-Plex-Sans"), plex_folder(source_dir, "IBM-Plex-Mono"),
                                                dejavu_folder(), noto_emoji_file().parent_path()};
  folders.insert(folders.end(), extra_folders.begin(), extra_folders.end());
  folders.push_back(install_folder());
  std::ofstream out(m_config);
  out << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n<fontconfig>\n";
  for (const auto& folder : folders) out << "  <dir>" << folder.string() << "</dir>\n";
  // NOTE: one cache folder for the whole process, so each font folder is
  // scanned once however many text systems a test run makes.
  static const TempDir shared_cache;
  out << "  <cachedir>" << shared_cache.path().string() << "</cachedir>\n"
      << "  <alias><family>sans-serif</family><prefer><family>IBM Plex Sans</family></prefer></alias>\n"
      << "  <alias><family>monospace</family><prefer><family>IBM Plex Mono</family></prefer></alias>\n"
      << "</fontconfig>\n";
}

}  // namespace testing_support
