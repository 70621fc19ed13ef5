/*
 * Takes one update from archive to switched link and stops at the first failing step; failing to
 * remove the archive, the marker or the replaced folder does not count as one.
 */
#include "xupdate/install.h"

#include "xfile/atomic_file.h"
#include "xupdate/release_archive.h"

namespace xupdate {

xstd::Result<void> install(const std::filesystem::path& archive, std::string_view version, const InstallLayout& layout,
                           const std::filesystem::path& update_dir) {
  if (version == layout.running_version) return xstd::error("refusing to replace the running version");
  // Read first, because the new marker overwrites the old name, which is needed to find the folder
  // to drop.
  const std::optional<std::string> replaced = waiting_update_version(update_dir);
  TRY(unpack_release(archive, version, layout.root));
  // NOTE: the archive served its purpose; only the marker stays until the switch.
  std::error_code ignored;
  std::filesystem::remove(archive, ignored);
  const std::filesystem::path marker = waiting_update_marker(update_dir);
  TRY(xfile::atomic_file::write_file(marker, version));
  if (replaced && *replaced != version) (void)remove_unstarted_version(layout, *replaced);
  TRY(switch_current(layout, version));
  std::filesystem::remove(marker, ignored);
  return {};
}

}  // namespace xupdate
