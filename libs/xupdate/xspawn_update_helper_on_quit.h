#pragma once
// The updater's quit hook: when an installed update waits (the marker
// "update/version.txt" beside the executable), the update helper
// "helpers/Update Helper" beside the executable is started with "--open"
// "false" and awaited; the application's quit wait cuts that off and the
// helper goes on alone. Every failure ends the hook silently.
//
//   app.on_app_quit([exe](App&) { return xspawn_update_helper_on_quit(exe); });

#include <filesystem>

#include "scheduler/task.h"
#include "xupdate/update_dir.h"

namespace xupdate {

// The helper relative to the executable's folder.
std::filesystem::path update_helper_path(const std::filesystem::path& executable_dir);
// The waiting-update marker relative to the executable's folder.
std::filesystem::path waiting_update_marker(const std::filesystem::path& executable_dir);

scheduler::Task<void> xspawn_update_helper_on_quit(ExecutablePath executable_path);

}  // namespace xupdate
