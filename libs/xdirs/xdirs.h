#pragma once
// Where the program keeps its files, as the XDG base-directory rules place
// them: the configuration folder (settings) in $XDG_CONFIG_HOME or else
// ~/.config, the data folder (database, stored files) in $XDG_DATA_HOME or
// else ~/.local/share. A relative value of either variable is ignored, as
// the rules say. The program's own folders are private: mode 0700.
//
//   auto settings = xdirs::config_dir("quorvel-ai-chat") / "app_config.json";
//   auto db = xdirs::data_dir("quorvel-ai-chat") / "db" / "main.sqlite";
//
// Without a base folder the program cannot keep anything: both stop the
// process with a fixed message.

#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

namespace xdirs {

// The configuration folder, computed and created private (with missing
// parents) on the first call and kept for the life of the process; the name
// given on a later call is not looked at. Safe to call from any thread.
// Stops with "Config directory must exist" (followed by ": " and the system
// error when the folder cannot be created).
const std::filesystem::path& config_dir(std::string_view name);

// The data base folder joined with `name`; creates and checks nothing.
// Stops with "Data directory must exist" when there is no base folder.
std::filesystem::path data_dir(std::string_view name);

// The base folders: the variable's value when it is an absolute path, else
// the folder under $HOME; none without either.
std::optional<std::filesystem::path> config_base();      // $XDG_CONFIG_HOME, ~/.config
std::optional<std::filesystem::path> local_data_base();  // $XDG_DATA_HOME, ~/.local/share
std::optional<std::filesystem::path> state_base();       // $XDG_STATE_HOME, ~/.local/state (logs, history)

// The configuration folder as config_dir makes it, or why it cannot be had:
// `error` is set (no_such_file_or_directory when there is no base folder,
// else the system's error on making it, with `path` the folder meant).
// Computed once, with config_dir, for the life of the process; never stops.
struct ConfigDir {
  std::filesystem::path path;
  std::error_code error;
};
const ConfigDir& checked_config_dir(std::string_view name);

// The uncached work of checked_config_dir: join and create.
ConfigDir make_config_dir(std::string_view name);
// The uncached work of config_dir: join and create, or stop.
std::filesystem::path create_config_dir(std::string_view name);

// Makes `dir` a private folder: creates it and its missing parents with
// mode 0700 and sets `dir` itself, when it already exists and is the user's
// own, to 0700. Parents that exist are left as they are. Sets `ec` when a
// part cannot be created or `dir` is not a folder.
void make_private_dir(const std::filesystem::path& dir, std::error_code& ec);

}  // namespace xdirs
