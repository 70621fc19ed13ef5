#include "xupdate/update_dir.h"

#include <sys/stat.h>

#include <cerrno>

#include <fmt/format.h>

#include "xdirs/xdirs.h"

namespace xupdate {

namespace {

xstd::Error io_error(std::string_view what, const std::filesystem::path& path, int code) {
  return xstd::Error::from_errno(fmt::format("{} {}", what, path.string()), code);
}

}  // namespace

xstd::Result<std::filesystem::path> current_executable_path() {
  std::error_code ec;
  auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return xstd::Error::from_errno("unable to read the program's path", ec.value());
  return path;
}

xstd::Result<std::filesystem::path> update_dir(const std::filesystem::path& dir) {
  struct stat info {};
  if (::lstat(dir.c_str(), &info) == 0) {
    if (!S_ISDIR(info.st_mode) && !S_ISLNK(info.st_mode)) return io_error("unable to remove", dir, ENOTDIR);
    // NOTE: a link goes itself, never what it points at.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    if (ec) return io_error("unable to remove", dir, ec.value());
  }
  std::error_code ec;
  xdirs::make_private_dir(dir, ec);
  if (ec) return io_error("unable to create", dir, ec.value());
  return dir;
}

}  // namespace xupdate
