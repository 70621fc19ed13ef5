#include "xdirs/xdirs.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "xstd/panic.h"

namespace xdirs {

namespace fs = std::filesystem;

namespace {

// An XDG variable counts only when it holds an absolute path; else the
// folder `fallback` inside $HOME.
std::optional<fs::path> base_folder(const char* variable, const fs::path& fallback) {
  const char* value = std::getenv(variable);
  if (value && value[0] == '/') return fs::path(value);
  const char* home = std::getenv("HOME");
  if (home && home[0] != '\0') return fs::path(home) / fallback;
  return std::nullopt;
}

std::error_code last_error() { return { errno, std::system_category() }; }

}  // namespace

std::optional<fs::path> config_base() { return base_folder("XDG_CONFIG_HOME", ".config"); }

std::optional<fs::path> local_data_base() { return base_folder("XDG_DATA_HOME", fs::path(".local") / "share"); }

std::optional<fs::path> state_base() { return base_folder("XDG_STATE_HOME", fs::path(".local") / "state"); }

void make_private_dir(const fs::path& dir, std::error_code& ec) {
  ec.clear();
  fs::path partial;
  struct stat st {};
  for (const fs::path& part : dir) {
    if (part.empty()) continue;
    partial /= part;
    if (::stat(partial.c_str(), &st) == 0) continue;
    if (errno != ENOENT) return void(ec = last_error());
    // Another process may make the same folder meanwhile.
    if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) return void(ec = last_error());
  }
  if (::stat(dir.c_str(), &st) != 0) return void(ec = last_error());
  if (!S_ISDIR(st.st_mode)) return void(ec = std::make_error_code(std::errc::not_a_directory));
  // NOTE: a folder of another user (a shared or system one) is left as it
  // is; only its owner could change it.
  if (st.st_uid == ::geteuid() && (st.st_mode & 07777) != 0700 && ::chmod(dir.c_str(), 0700) != 0) ec = last_error();
}

ConfigDir make_config_dir(std::string_view name) {
  auto base = config_base();
  if (!base) return {fs::path(), std::make_error_code(std::errc::no_such_file_or_directory)};
  ConfigDir dir {*base / fs::path(name), {}};
  make_private_dir(dir.path, dir.error);
  return dir;
}

namespace {

const fs::path& path_or_stop(const ConfigDir& dir) {
  if (dir.path.empty()) xstd::panic("Config directory must exist");
  if (dir.error) xstd::panic("Config directory must exist: " + dir.error.message());
  return dir.path;
}

}  // namespace

fs::path create_config_dir(std::string_view name) { return path_or_stop(make_config_dir(name)); }

const ConfigDir& checked_config_dir(std::string_view name) {
  // Concurrent first callers wait here until the folder is stored.
  static const ConfigDir dir = make_config_dir(name);
  return dir;
}

const fs::path& config_dir(std::string_view name) { return path_or_stop(checked_config_dir(name)); }

fs::path data_dir(std::string_view name) {
  auto base = local_data_base();
  if (!base) xstd::panic("Data directory must exist");
  return *base / fs::path(name);
}

}  // namespace xdirs
