#include "xdirs/xdirs.h"

#include <cstdlib>
#include <string>
#include <system_error>

#include "xstd/panic.h"

namespace xdirs {

namespace fs = std::filesystem;

std::optional<fs::path> local_data_base() {
  // A relative XDG_DATA_HOME is invalid and ignored, as the XDG rules say.
  const char* data_home = std::getenv("XDG_DATA_HOME");
  if (data_home && data_home[0] == '/') return fs::path(data_home);
  const char* home = std::getenv("HOME");
  if (home && home[0] != '\0') return fs::path(home) / ".local" / "share";
  return std::nullopt;
}

fs::path create_config_dir(std::string_view name) {
  auto base = local_data_base();
  if (!base) xstd::panic("Config directory must exist");
  fs::path dir = *base / fs::path(name);
  std::error_code ec;
  fs::create_directories(dir, ec);
  // create_directories reports no error for an existing file of that name.
  if (!ec && !fs::is_directory(dir, ec) && !ec) ec = std::make_error_code(std::errc::not_a_directory);
  if (ec) xstd::panic("Config directory must exist: " + ec.message());
  return dir;
}

const fs::path& config_dir(std::string_view name) {
  // Concurrent first callers wait here until the path is stored.
  static const fs::path dir = create_config_dir(name);
  return dir;
}

fs::path data_dir(std::string_view name) {
  auto base = local_data_base();
  if (!base) xstd::panic("Data directory must exist");
  return *base / fs::path(name);
}

}  // namespace xdirs
