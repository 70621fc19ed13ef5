#pragma once
// Where the program keeps its files: the configuration folder (settings) and
// the data folder (database, stored files), both inside the user's local
// application-data folder, $XDG_DATA_HOME or else ~/.local/share.
//
//   auto settings = xdirs::config_dir("quorvel-ai-chat") / "app_config.json";
//   auto db = xdirs::data_dir("Quorvel AI Chat") / "db" / "main.sqlite";
//
// Without a base folder the program cannot keep anything: both stop the
// process with a fixed message.

#include <filesystem>
#include <optional>
#include <string_view>

namespace xdirs {

// The configuration folder, computed and created (with missing parents) on
// the first call and kept for the life of the process; the name given on a
// later call is not looked at. Safe to call from any thread.
// Stops with "Config directory must exist" (followed by ": " and the system
// error when the folder cannot be created).
const std::filesystem::path& config_dir(std::string_view name);

// The base folder joined with `name`; creates and checks nothing.
// Stops with "Data directory must exist" when there is no base folder.
std::filesystem::path data_dir(std::string_view name);

// The base folder: $XDG_DATA_HOME when it is an absolute path, else
// $HOME/.local/share; none without either.
std::optional<std::filesystem::path> local_data_base();

// The uncached work of config_dir: join and create, or stop.
std::filesystem::path create_config_dir(std::string_view name);

}  // namespace xdirs
