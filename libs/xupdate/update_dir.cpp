/*
 * Finds the running executable, reads which version is waiting to be switched in, and prepares the
 * folder that downloads go to. Preparing clears whatever an earlier run left but spares the marker
 * file, which the version reader looks for under the same name.
 */
#include "xupdate/update_dir.h"

#include <sys/stat.h>

#include <cerrno>
#include <fstream>

#include <fmt/format.h>

#include "xdirs/xdirs.h"
#include "xupdate/semantic_version.h"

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

std::filesystem::path waiting_update_marker(const std::filesystem::path& update_dir) {
  return update_dir / "version.txt";
}

std::optional<std::string> waiting_update_version(const std::filesystem::path& update_dir) {
  std::ifstream in(waiting_update_marker(update_dir), std::ios::binary);
  if (!in) return std::nullopt;
  std::string text;
  // Reads at most 256 bytes, so a huge file under the marker's name cannot fill memory.
  char c = 0;
  while (text.size() < 256 && in.get(c)) text += c;
  auto version = SemanticVersion::parse(text);
  if (version.is_error()) return std::nullopt;
  return version->to_string();
}

xstd::Result<std::filesystem::path> update_dir(const std::filesystem::path& dir) {
  struct stat info {};
  // lstat looks at the link itself, where stat would follow it. When it fails, for example because
  // nothing is there yet, control goes straight to creating the folder, which reports any real
  // problem.
  if (::lstat(dir.c_str(), &info) == 0) {
    if (!S_ISDIR(info.st_mode) && !S_ISLNK(info.st_mode)) return io_error("unable to remove", dir, ENOTDIR);
    std::error_code ec;
    if (S_ISLNK(info.st_mode)) {
      // NOTE: a link goes itself, never what it points at.
      std::filesystem::remove(dir, ec);
      if (ec) return io_error("unable to remove", dir, ec.value());
    } else {
      const std::filesystem::path marker = waiting_update_marker(dir);
      // An iteration error ends the loop through !ec and is reported just after it.
      for (auto it = std::filesystem::directory_iterator(dir, ec); !ec && it != std::filesystem::directory_iterator();
           it.increment(ec)) {
        // NOTE: the update waiting for its switch keeps its marker; the
        // quit, or a newer install, needs it.
        std::error_code status_error;
        // Only a regular file counts as the marker; a link or folder named version.txt is removed
        // like the rest.
        if (it->path() == marker && it->symlink_status(status_error).type() == std::filesystem::file_type::regular)
          continue;
        std::filesystem::remove_all(it->path(), ec);
        if (ec) return io_error("unable to remove", it->path(), ec.value());
      }
      if (ec) return io_error("unable to read", dir, ec.value());
    }
  }
  std::error_code ec;
  xdirs::make_private_dir(dir, ec);
  if (ec) return io_error("unable to create", dir, ec.value());
  return dir;
}

}  // namespace xupdate
