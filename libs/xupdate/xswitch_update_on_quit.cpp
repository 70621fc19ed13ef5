/*
 * Makes a waiting version the current one at quit. The task runs the whole switch in its own body
 * without suspending and drops the result, so a failure goes unreported.
 */
#include "xupdate/xswitch_update_on_quit.h"

#include "xupdate/install.h"
#include "xupdate/install_layout.h"
#include "xupdate/update_dir.h"

namespace xupdate {

bool switch_waiting_update(const ExecutablePath& executable_path, const std::filesystem::path& update_dir) {
  if (!executable_path || update_dir.empty()) return false;
  auto executable = executable_path();
  if (executable.is_error()) return false;
  auto layout = install_layout(*executable);
  if (layout.is_error()) return false;
  const std::optional<std::string> version = waiting_update_version(update_dir);
  if (!version || *version == layout->running_version) return false;
  if (switch_current(*layout, *version).is_error()) return false;
  std::error_code ignored;
  // Reached only after a successful switch; a failed one leaves the marker in place for the next
  // quit.
  std::filesystem::remove(waiting_update_marker(update_dir), ignored);
  return true;
}

scheduler::Task<void> xswitch_update_on_quit(ExecutablePath executable_path, std::filesystem::path update_dir) {
  (void)switch_waiting_update(executable_path, update_dir);
  co_return;
}

}  // namespace xupdate
