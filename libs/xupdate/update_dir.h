#pragma once
// The update folder, <data folder>/update ($XDG_DATA_HOME/quorvel-ai-chat/
// update): where a release archive is downloaded and checked, private to
// the user (mode 0700), cleared by every run that found a newer release;
// only the marker of an update unpacked and waiting to be switched in
// stays until the switch or a newer install. Blocking: run it on a
// blocking pool.
//
//   auto dir = TRY(update_dir(data_dir / "update"));   // 0700, the marker at most

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "xstd/result.h"

namespace xupdate {

// How the updater finds the running executable; tests name one in a
// temporary folder.
using ExecutablePath = std::function<xstd::Result<std::filesystem::path>()>;

// The running program's executable, from the system.
xstd::Result<std::filesystem::path> current_executable_path();

// The marker in the update folder: "version.txt", holding the version whose
// folder is unpacked and waits to be switched in.
std::filesystem::path waiting_update_marker(const std::filesystem::path& update_dir);
// The marker's version, read strictly (a version's text and nothing else);
// none without a marker.
std::optional<std::string> waiting_update_version(const std::filesystem::path& update_dir);

// What stands at `dir` is cleared when it is a folder (everything but the
// waiting-update marker) or removed when it is a link (a plain file of that
// name is not ours: an error, and it stays); then the folder is made
// private, with any missing parents. A removal that fails part-way leaves
// the rest.
xstd::Result<std::filesystem::path> update_dir(const std::filesystem::path& dir);

}  // namespace xupdate
