#pragma once
// The data folder of the older naming, "Quorvel-AI-Chat", becomes
// "Quorvel AI Chat" when only the old one exists; when both exist neither
// is touched. A failure is logged ("error=...") and start-up goes on.
// Runs before anything else opens the data folder.

#include <filesystem>

namespace quorvel_ai_chat::app::rt {

inline constexpr std::string_view kOldDataFolder = "Quorvel-AI-Chat";
inline constexpr std::string_view kDataFolder = "Quorvel AI Chat";

// In the local application-data folder `base`.
void move_old_data_folder(const std::filesystem::path& base);
// In xdirs' local application-data folder.
void move_old_data_folder();

}  // namespace quorvel_ai_chat::app::rt
