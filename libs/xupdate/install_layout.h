#pragma once
// Where an installed program lives, and how an update is switched in. Every
// version has a folder of its own under one root; a link names the one the
// launcher starts:
//
//   <prefix>/bin/quorvel-ai-chat                     the launcher
//   <prefix>/lib/quorvel-ai-chat/<version>/quorvel-ai-chat
//   <prefix>/lib/quorvel-ai-chat/current  -> <version>
//   <prefix>/lib/quorvel-ai-chat/previous -> <version>   until the new one started once
//
// (the install rules lay it out: app/quorvel-ai-chat/install/). An update
// unpacks the new version beside the running one and renames a new
// "current" link over the old one, so a start sees one version or the other,
// never half of both. The version it replaced stays, named by "previous",
// until the new one has opened its window; the launcher switches back to it
// when the new one fails before that. Blocking: run on a blocking pool.
//
//   auto layout = TRY(install_layout(TRY(current_executable_path())));
//   TRY(switch_current(layout, "0.16.0"));

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "xstd/result.h"

namespace xupdate {

inline constexpr std::string_view kProgramName = "quorvel-ai-chat";

struct InstallLayout {
  // <prefix>/lib/quorvel-ai-chat
  std::filesystem::path root;
  // The folder name of the running program's version.
  std::string running_version;

  std::filesystem::path current_link() const { return root / "current"; }
  std::filesystem::path previous_link() const { return root / "previous"; }
  std::filesystem::path version_dir(std::string_view version) const { return root / std::string(version); }
  std::filesystem::path program(std::string_view version) const { return version_dir(version) / kProgramName; }
  // <prefix>/bin/quorvel-ai-chat
  std::filesystem::path launcher() const;
  // What a restart starts: the launcher, or the current version's program
  // when the launcher is gone.
  std::filesystem::path restart_program() const;
};

// Under /usr (not /usr/local): the package manager's, which updates it.
bool is_package_managed(const std::filesystem::path& executable);

// The layout the executable runs from. Errors say why there is none:
// "installed by the package manager: <exe>", "not an installed version
// folder: <exe>" (a build tree, say).
xstd::Result<InstallLayout> install_layout(const std::filesystem::path& executable);

// The target a link names; none when it is no link.
std::optional<std::string> link_target(const std::filesystem::path& link);

// Makes `version`, unpacked in its folder, the one the launcher starts:
// "previous" names the running version (known to start) and "current" the
// new one. A version switched in earlier that never started is removed.
xstd::Result<void> switch_current(const InstallLayout& layout, std::string_view version);

// Removes the folder of a version nothing may start any more: never the
// running one, nor one that "current" or "previous" names.
xstd::Result<void> remove_unstarted_version(const InstallLayout& layout, std::string_view version);

// The running version is current and has started: the version it replaced
// and the "previous" link go. Nothing to do otherwise.
xstd::Result<void> confirm_started(const InstallLayout& layout);

}  // namespace xupdate
