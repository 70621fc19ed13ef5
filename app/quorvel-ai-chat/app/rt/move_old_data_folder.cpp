#include "app/rt/move_old_data_folder.h"

#include <system_error>

#include "xdirs/xdirs.h"
#include "xlog/xlog.h"

namespace quorvel_ai_chat::app::rt {

namespace {
void log_error(const std::error_code& ec) {
  XLOG_ERROR("quorvel_ai_chat", "error=Os {{ code: {}, kind: {}, message: \"{}\" }}", ec.value(), ec.category().name(),
             ec.message());
}
}  // namespace

void move_old_data_folder(const std::filesystem::path& base) {
  const auto old_path = base / kOldDataFolder;
  const auto new_path = base / kDataFolder;
  std::error_code ec;
  if (old_path == new_path || !std::filesystem::exists(old_path, ec) || std::filesystem::exists(new_path, ec)) return;
  std::filesystem::rename(old_path, new_path, ec);
  if (ec) return log_error(ec);
  // A folder still at the old path after the rename goes only when it is empty.
  if (std::filesystem::is_directory(old_path, ec)) {
    bool empty = std::filesystem::is_empty(old_path, ec);
    if (ec) return log_error(ec);
    if (empty) std::filesystem::remove(old_path, ec);
    if (ec) return log_error(ec);
  }
}

void move_old_data_folder() {
  // NOTE: data_dir stops the program when there is no base folder.
  move_old_data_folder(xdirs::data_dir(kDataFolder).parent_path());
}

}  // namespace quorvel_ai_chat::app::rt
