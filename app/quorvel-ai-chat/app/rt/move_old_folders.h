#pragma once
// Moves what earlier versions kept to where this one keeps it, before
// anything opens the folders. In the data base `data_base`:
//   1. "Quorvel-AI-Chat" becomes "Quorvel AI Chat" when only the former
//      exists; when both exist neither is touched;
//   2. the settings file "app_config.json" (and a kept bad one beside it)
//      of "quorvel-ai-chat" moves to the configuration folder `config_dir`,
//      unless one of that name is there already (or there is no
//      configuration folder, `config_dir` none);
//   3. "Quorvel AI Chat" becomes the data folder "quorvel-ai-chat": whole
//      when that does not exist, else entry by entry where the data folder
//      holds nothing of the name yet; the emptied old folder goes.
// What moved becomes private: folders 0700, files 0600. A failure is logged
// ("error=...") and start-up goes on, with the old files left in place.

#include <filesystem>
#include <optional>

namespace quorvel_ai_chat::app::rt {

void move_old_folders(const std::filesystem::path& data_base, const std::optional<std::filesystem::path>& config_dir);
// In xdirs' data base and the configuration folder "quorvel-ai-chat".
void move_old_folders();

}  // namespace quorvel_ai_chat::app::rt
