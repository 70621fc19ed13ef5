#pragma once
// Installs a verified release archive beside the running version: its
// version's folder is unpacked (release_archive.h), the waiting-update
// marker names it in the update folder, "current" is switched to it
// (install_layout.h) and the marker goes again. Should the program stop
// between the two, or the switch fail, the quit hook finds the marker and
// switches (xswitch_update_on_quit.h). An update that waited in the same
// way before is replaced: its folder goes once the new one is unpacked.
// Blocking: run it on a blocking pool.
//
//   TRY(install(archive, "0.16.0", layout, update_dir));

#include <filesystem>
#include <string_view>

#include "xstd/result.h"
#include "xupdate/install_layout.h"
#include "xupdate/update_dir.h"

namespace xupdate {

xstd::Result<void> install(const std::filesystem::path& archive, std::string_view version, const InstallLayout& layout,
                           const std::filesystem::path& update_dir);

}  // namespace xupdate
