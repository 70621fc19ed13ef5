#pragma once
// The program's folders, all named "quorvel-ai-chat": one in the
// configuration base (the settings file, xdirs::config_dir), one in the
// data base (the database folder "db" and the stored files "files") and
// one in the state base (the log). Earlier
// versions kept their data under other names in the data base, and their
// settings in its "quorvel-ai-chat"; start-up moves them (rt/move_old_folders.h).
//
//   auto db = app::data_dir() / "db" / "main.sqlite";

#include <filesystem>
#include <optional>
#include <string_view>

namespace quorvel_ai_chat::app {

inline constexpr std::string_view kFolderName = "quorvel-ai-chat";

// The data folders of earlier versions, in the data base, oldest first.
inline constexpr std::string_view kHyphenatedDataFolder = "Quorvel-AI-Chat";
inline constexpr std::string_view kTitledDataFolder = "Quorvel AI Chat";

// The data folder in the data base; created by those who write in it.
std::filesystem::path data_dir();

// The log file, "quorvel-ai-chat.log" in the program's folder of the state
// base ($XDG_STATE_HOME, ~/.local/state); none without a base folder.
std::optional<std::filesystem::path> log_file();

}  // namespace quorvel_ai_chat::app
