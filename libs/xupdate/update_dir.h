#pragma once
// The update folder: "update" beside the program's executable, cleared and
// made again by every run that found a newer release. Blocking: run it on a
// blocking pool.
//
//   auto exe = TRY(current_executable_path());
//   auto dir = TRY(update_dir(exe));   // <exe folder>/update, empty

#include <filesystem>
#include <functional>

#include "xstd/result.h"

namespace xupdate {

// How the updater finds the running executable; tests name one in a
// temporary folder.
using ExecutablePath = std::function<xstd::Result<std::filesystem::path>()>;

// The running program's executable, from the system.
xstd::Result<std::filesystem::path> current_executable_path();

// "current exe dir should be present" for a path without a parent.
xstd::Result<std::filesystem::path> executable_dir(const std::filesystem::path& executable);

// Whatever stands at <exe folder>/update is removed when it is a folder
// (something else there, a plain file, is an error and stays), then the
// folder is made (one level). A removal that fails part-way leaves the rest.
xstd::Result<std::filesystem::path> update_dir(const std::filesystem::path& executable);

}  // namespace xupdate
