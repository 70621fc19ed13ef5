/*
 * Gives tests a text system whose fontconfig setup comes from the pinned fonts in the source tree,
 * so results do not hang on the fonts a machine has installed.
 */
#pragma once
// The text system of a test, on the bundled fonts only.

#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "loom-linux/text/ft_text_system.h"
#include "testing/pinned_fonts.h"
#include "testing/source_dir.h"

namespace loom_linux::text::test_fonts {

inline std::filesystem::path plex_folder(const std::string& family) {
  return testing_support::PinnedFonts::plex_folder(testing_support::source_dir(), family);
}
inline std::filesystem::path dejavu_folder() { return testing_support::PinnedFonts::dejavu_folder(); }

class PinnedFonts : public testing_support::PinnedFonts {
 public:
  PinnedFonts() : testing_support::PinnedFonts(testing_support::source_dir()) {}
  std::shared_ptr<FtTextSystem> make_text_system() const {
    // Qualified, since the base class has a plex_folder of its own that also wants the source
    // folder. Missing fonts are reported here with their path.
    if (!std::filesystem::exists(test_fonts::plex_folder("IBM-Plex-Sans")))
      ADD_FAILURE() << "no bundled fonts at " << test_fonts::plex_folder("IBM-Plex-Sans");
    auto text_system = FtTextSystem::create({.fontconfig_file = config_file().string()});
    if (!text_system) ADD_FAILURE() << text_system.error().display_chain();
    return std::move(text_system).value();
  }
};

}  // namespace loom_linux::text::test_fonts
