#pragma once
// A release archive: the installed tree of one version (bin/, share/ and
// lib/quorvel-ai-chat/<version>/, see install_layout.h) as a .tar.gz, the
// way scripts/package makes it. An update takes the version's folder out of
// it; the launcher, desktop entry and icons stay as the installation has
// them. Every entry is checked before anything is written, and the archive
// is refused whole when one would leave its folder. Read only after its
// signature was checked (verify_archive.h). Blocking.
//
//   TRY(check_release_archive(archive, "0.16.0"));
//   auto dir = TRY(unpack_release(archive, "0.16.0", layout.root));   // root/0.16.0

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "xstd/result.h"

namespace xupdate {

inline constexpr std::size_t kMaxArchiveEntries = 100000;
inline constexpr std::uint64_t kMaxUnpackedBytes = std::uint64_t(4) * 1024 * 1024 * 1024;

// "lib/quorvel-ai-chat/<version>": the version's folder in the archive.
std::string version_folder_in_archive(std::string_view version);

// Reads every entry's header. Refused: "archive path leaves its folder: "
// and the name (absolute, or with a ".." part); "archive link leaves its
// folder: " and the name, " -> " and the target (a symbolic link whose
// target is absolute or has a ".." part); "unsupported archive entry: " and
// the name (hard links, devices, pipes); "archive too large" (more entries
// or bytes than the bounds); "archive holds no program for " and the
// version; "unable to read the archive: " and why.
xstd::Result<void> check_release_archive(const std::filesystem::path& archive, std::string_view version);

// Checks the archive, unpacks the version's folder into a fresh folder
// beside the versions in `root` and moves it to root/<version> (replacing
// one there). Returns that folder.
xstd::Result<std::filesystem::path> unpack_release(const std::filesystem::path& archive, std::string_view version,
                                                   const std::filesystem::path& root);

}  // namespace xupdate
