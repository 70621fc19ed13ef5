#include "xupdate/update_dir.h"

#include <sys/stat.h>

#include <cerrno>

#include <fmt/format.h>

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

xstd::Result<std::filesystem::path> executable_dir(const std::filesystem::path& executable) {
  if (!executable.has_parent_path() || executable.parent_path() == executable)
    return xstd::error("current exe dir should be present");
  return executable.parent_path();
}

xstd::Result<std::filesystem::path> update_dir(const std::filesystem::path& executable) {
  std::filesystem::path dir = TRY(executable_dir(executable)) / "update";
  struct stat info {};
  if (::stat(dir.c_str(), &info) == 0) {
    // NOTE: only a folder is cleared; a file of that name is not ours.
    if (!S_ISDIR(info.st_mode)) return io_error("unable to remove", dir, ENOTDIR);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    if (ec) return io_error("unable to remove", dir, ec.value());
  }
  if (::mkdir(dir.c_str(), 0755) != 0) return io_error("unable to create", dir, errno);
  return dir;
}

}  // namespace xupdate
