#pragma once
// The updater's quit hook: when an update waits (the marker in the update
// folder names a version unpacked beside the running one) and "current"
// does not name it yet, it is switched in now, so the next start is the new
// version. Every failure ends the hook silently; quitting goes on.
//
//   app.on_app_quit([=](App&) { return xswitch_update_on_quit(exe, update_dir); });

#include <filesystem>

#include "scheduler/task.h"
#include "xupdate/update_dir.h"

namespace xupdate {

// What the hook does, without the task; true when it switched.
bool switch_waiting_update(const ExecutablePath& executable_path, const std::filesystem::path& update_dir);

scheduler::Task<void> xswitch_update_on_quit(ExecutablePath executable_path, std::filesystem::path update_dir);

}  // namespace xupdate
