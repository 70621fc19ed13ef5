/*
 * Builds both paths afresh on each call by joining the one shared folder name to a base from
 * xdirs.
 */
#include "app/app_folders.h"

#include "xdirs/xdirs.h"

namespace quorvel_ai_chat::app {

std::filesystem::path data_dir() { return xdirs::data_dir(kFolderName); }

std::optional<std::filesystem::path> log_file() {
  // Checked before the join, so a missing base gives none and not a path relative to the working
  // directory.
  auto base = xdirs::state_base();
  if (!base) return std::nullopt;
  return *base / kFolderName / "quorvel-ai-chat.log";
}

}  // namespace quorvel_ai_chat::app
