#pragma once
// The system services of the Linux platform, as plain functions over
// argument vectors: nothing the caller passes is ever spliced into a shell
// command line.
//
//   TRY(run_detached({"xdg-open", url}));

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "loom/action/action.h"
#include "loom/menu/menu.h"
#include "loom/platform/services.h"
#include "xstd/result.h"

namespace loom_linux::platform {

// The programs the services start; a name without a slash is looked up on PATH.
struct ShellPrograms {
  std::string xdg_open { "xdg-open" };
  std::string zenity { "zenity" };
  std::string kdialog { "kdialog" };
  std::string sh { "/bin/sh" };
};

struct ProcessOutput {
  int exit_code { 0 };
  std::string out;
};

// Starts the program and waits for it in the background; an error when it
// cannot be started.
xstd::Result<void> run_detached(const std::vector<std::string>& argv);
// Starts the program, reads its standard output and waits for its end. A
// program that cannot be started is an error ("... is not available").
xstd::Result<ProcessOutput> run_captured(const std::vector<std::string>& argv);

// Opens a URL or a file with its program ("Unable to open target: ...").
xstd::Result<void> shell_open(const ShellPrograms& programs, std::string_view target);

// Asks the file manager (FileManager1 on the session bus) to show the path
// selected; when none answers, opens its parent folder. "No parent folder
// found" for a path without one.
xstd::Result<void> reveal_in_file_manager(const ShellPrograms& programs, const std::filesystem::path& path);

// The script of a restart: waits until process $1 has ended, then starts
// program $2. Both come as arguments, never as script text.
inline constexpr std::string_view kRestartScript =
    "while kill -0 \"$1\" 2>/dev/null; do sleep 0.1; done\nexec \"$2\"\n";
std::vector<std::string> restart_command(const ShellPrograms& programs, std::int64_t pid, const std::string& program);

// The zenity command lines of the open and save dialogs.
std::vector<std::string> open_dialog_command(const ShellPrograms& programs,
                                             const loom::platform::PathPromptOptions& options);
// kdialog's open dialog, starting in `start` (a folder).
std::vector<std::string> kdialog_open_command(const ShellPrograms& programs,
                                              const loom::platform::PathPromptOptions& options,
                                              const std::filesystem::path& start);
// What the user is told when the desktop has none of the choosers.
inline constexpr std::string_view kNoFileChooser =
    "No file chooser found: install xdg-desktop-portal-gtk, zenity or kdialog";
std::vector<std::string> save_dialog_command(const ShellPrograms& programs, const std::filesystem::path& directory,
                                             const std::optional<std::string>& suggested_name);
// zenity's or kdialog's answer: exit 0 with one path a line; exit 1 is a
// cancel (none); anything else an error.
loom::platform::PathsAnswer parse_dialog_output(const ProcessOutput& output);

// A dock item made from a menu's action item.
struct DockMenuItem {
  std::string name;
  std::string description;
  std::unique_ptr<loom::action::Action> action;
};
// Action items become dock items ("Opens a new window" for "New Window");
// any other item is logged and skipped, so indexes count actions only.
std::vector<DockMenuItem> dock_menu_items(const std::vector<loom::menu::Menu>& menus);

// One entry of the jump list as it would start the program again: a dock
// task ("--dock-action 2") or a set of recent folders (their quoted
// paths). No desktop here shows such a list: it is kept for reading back.
struct JumpListEntry {
  std::string program;
  std::string arguments;
  std::string title;
  std::string description;
  friend bool operator==(const JumpListEntry&, const JumpListEntry&) = default;
};
using RecentFolders = std::vector<std::filesystem::path>;
// The dock tasks first, then one entry per set of recent folders (titled by
// the folders' last components, described by their full paths).
std::vector<JumpListEntry> jump_list_entries(const std::string& program, const std::vector<DockMenuItem>& tasks,
                                             const std::vector<RecentFolders>& recent);

}  // namespace loom_linux::platform
