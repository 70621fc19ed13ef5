/*
 * On quit, starts the helper program and waits for it to exit, provided that the executable's
 * folder can be worked out and the marker is there. Each check that fails ends the task before
 * anything is started.
 */
#include "xupdate/xspawn_update_helper_on_quit.h"

#include <sys/stat.h>

#include "xupdate/child_process.h"

namespace xupdate {

std::filesystem::path update_helper_path(const std::filesystem::path& executable_dir) {
  return executable_dir / "helpers" / "Update Helper";
}

std::filesystem::path waiting_update_marker(const std::filesystem::path& executable_dir) {
  return executable_dir / "update" / "version.txt";
}

scheduler::Task<void> xspawn_update_helper_on_quit(ExecutablePath executable_path) {
  if (!executable_path) co_return;
  auto executable = executable_path();
  if (executable.is_error()) co_return;
  auto dir = executable_dir(*executable);
  if (dir.is_error()) co_return;
  struct stat marker {};
  // Only the marker's existence counts here; its contents are not read.
  if (::stat(waiting_update_marker(*dir).c_str(), &marker) != 0) co_return;
  auto started = start_inherited({update_helper_path(*dir).string(), "--open", "false"});
  if (started.is_error()) co_return;
  auto exited = std::move(started).value();
  (void)co_await exited;
}

}  // namespace xupdate
