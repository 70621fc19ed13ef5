#include "app/rt/move_old_folders.h"

#include <string>
#include <system_error>
#include <vector>

#include "app/app_folders.h"
#include "xdirs/xdirs.h"
#include "xlog/xlog.h"

namespace quorvel_ai_chat::app::rt {

namespace fs = std::filesystem;

namespace {

// The settings file and the bad one its reader keeps beside it.
constexpr std::string_view kSettingsFiles[] = { "app_config.json", "app_config.json.bad" };
constexpr fs::perms kPrivateFile = fs::perms::owner_read | fs::perms::owner_write;

void log_error(const std::error_code& ec) {
  XLOG_ERROR("quorvel_ai_chat", "error=Os {{ code: {}, kind: {}, message: \"{}\" }}", ec.value(), ec.category().name(),
             ec.message());
}

// Whether anything stands at `path`, a dangling link included; false with
// `ec` set when that cannot be told.
bool taken(const fs::path& path, std::error_code& ec) {
  const auto status = fs::symlink_status(path, ec);
  if (status.type() == fs::file_type::not_found) {
    ec.clear();
    return false;
  }
  return !ec;
}

void move_titled_data_folder(const fs::path& base) {
  const auto old_path = base / kHyphenatedDataFolder;
  const auto new_path = base / kTitledDataFolder;
  std::error_code ec;
  if (old_path == new_path || !fs::exists(old_path, ec) || fs::exists(new_path, ec)) return;
  fs::rename(old_path, new_path, ec);
  if (ec) return log_error(ec);
  // A folder still at the old path after the rename goes only when it is empty.
  if (fs::is_directory(old_path, ec)) {
    bool empty = fs::is_empty(old_path, ec);
    if (ec) return log_error(ec);
    if (empty) fs::remove(old_path, ec);
    if (ec) return log_error(ec);
  }
}

// A rename; across file systems a copy under a passing name, renamed into
// place, and then the original removed.
void move_file(const fs::path& from, const fs::path& to, std::error_code& ec) {
  fs::rename(from, to, ec);
  if (ec != std::errc::cross_device_link) return;
  auto part = to;
  part += ".part";
  fs::copy_file(from, part, fs::copy_options::overwrite_existing, ec);
  if (!ec) fs::permissions(part, kPrivateFile, ec);
  if (!ec) fs::rename(part, to, ec);
  if (ec) {
    std::error_code ignored;
    fs::remove(part, ignored);
    return;
  }
  fs::remove(from, ec);
}

void move_settings(const fs::path& old_dir, const fs::path& config_dir) {
  if (old_dir == config_dir) return;
  for (std::string_view name : kSettingsFiles) {
    const auto from = old_dir / name;
    const auto to = config_dir / name;
    std::error_code ec;
    if (!taken(from, ec) || taken(to, ec)) {
      if (ec) log_error(ec);
      continue;
    }
    xdirs::make_private_dir(config_dir, ec);
    if (!ec) move_file(from, to, ec);
    if (!ec) fs::permissions(to, kPrivateFile, ec);
    if (ec) log_error(ec);
  }
}

// Folders 0700 and files 0600 from `root` down; links are left alone.
void make_private_tree(const fs::path& root) {
  auto tighten = [](const fs::path& path, fs::file_type type, std::error_code& ec) {
    if (type == fs::file_type::directory) fs::permissions(path, fs::perms::owner_all, ec);
    if (type == fs::file_type::regular) fs::permissions(path, kPrivateFile, ec);
  };
  std::error_code ec;
  const auto type = fs::symlink_status(root, ec).type();
  if (!ec) tighten(root, type, ec);
  if (ec || type != fs::file_type::directory) {
    if (ec) log_error(ec);
    return;
  }
  fs::recursive_directory_iterator it(root, ec);
  for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    std::error_code entry_ec;
    const auto entry_type = it->symlink_status(entry_ec).type();
    if (!entry_ec) tighten(it->path(), entry_type, entry_ec);
    if (entry_ec) return log_error(entry_ec);
  }
  if (ec) log_error(ec);
}

void move_into_data_folder(const fs::path& base) {
  const auto old_path = base / kTitledDataFolder;
  const auto new_path = base / kFolderName;
  std::error_code ec;
  if (!fs::is_directory(old_path, ec)) return;
  const bool target = taken(new_path, ec);
  if (ec) return log_error(ec);
  if (!target) {
    fs::rename(old_path, new_path, ec);
    if (ec) return log_error(ec);
    return make_private_tree(new_path);
  }
  // A file of that name takes the place: nothing moves.
  if (!fs::is_directory(new_path, ec)) return;
  // NOTE: the names are read first; a folder renamed from while it is read
  // may show an entry twice or not at all.
  std::vector<fs::path> names;
  for (fs::directory_iterator it(old_path, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
    names.push_back(it->path().filename());
  if (ec) return log_error(ec);
  bool moved = false;
  for (const auto& name : names) {
    const bool there = taken(new_path / name, ec);
    if (ec || there) {
      if (ec) log_error(ec);
      continue;
    }
    fs::rename(old_path / name, new_path / name, ec);
    if (ec) {
      log_error(ec);
      continue;
    }
    moved = true;
    make_private_tree(new_path / name);
  }
  if (!moved) return;
  xdirs::make_private_dir(new_path, ec);
  if (ec) log_error(ec);
  if (fs::is_empty(old_path, ec) && !ec) fs::remove(old_path, ec);
  if (ec) log_error(ec);
}

}  // namespace

void move_old_folders(const fs::path& data_base, const std::optional<fs::path>& config_dir) {
  move_titled_data_folder(data_base);
  if (config_dir) move_settings(data_base / kFolderName, *config_dir);
  move_into_data_folder(data_base);
}

void move_old_folders() {
  // NOTE: data_dir stops the program when there is no base folder. A
  // configuration folder that cannot be made is told to the user by the
  // start-up that follows; the settings stay where they are until then.
  const auto& config = xdirs::checked_config_dir(kFolderName);
  move_old_folders(data_dir().parent_path(), config.error ? std::nullopt : std::optional<fs::path>(config.path));
}

}  // namespace quorvel_ai_chat::app::rt
