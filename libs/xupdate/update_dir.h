#pragma once
// The update folder, <data folder>/update ($XDG_DATA_HOME/quorvel-ai-chat/
// update): where a release archive is downloaded and checked, private to
// the user (mode 0700), cleared and made again by every run that found a
// newer release. Blocking: run it on a blocking pool.
//
//   auto dir = TRY(update_dir(data_dir / "update"));   // empty, 0700

#include <filesystem>
#include <functional>

#include "xstd/result.h"

namespace xupdate {

// How the updater finds the running executable; tests name one in a
// temporary folder.
using ExecutablePath = std::function<xstd::Result<std::filesystem::path>()>;

// The running program's executable, from the system.
xstd::Result<std::filesystem::path> current_executable_path();

// Whatever stands at `dir` is removed when it is a folder or a link (a
// plain file of that name is not ours: an error, and it stays), then the
// folder is made private, with any missing parents. A removal that fails
// part-way leaves the rest.
xstd::Result<std::filesystem::path> update_dir(const std::filesystem::path& dir);

}  // namespace xupdate
