/*
 * Checks a gzip-compressed tar archive and unpacks one version's folder from it. walk drives both
 * jobs: it reads the headers, enforces the bounds, has check_entry vet name and type, and passes
 * entries inside the version's folder to a callback. check_release_archive gives it a callback
 * that does nothing; unpack_release runs that check first, then walks again with unpack_entry,
 * writing into a partial folder. The last step renames that folder, so a version gets its final
 * name only once it is fully unpacked.
 */
#include "xupdate/release_archive.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <optional>
#include <vector>

#include <fmt/format.h>

#include "xstd/unique_fd.h"
#include "xupdate/install_layout.h"

namespace xupdate {

namespace {

struct ArchiveReaderDeleter {
  void operator()(archive* a) const { archive_read_free(a); }
};
using ArchiveReader = std::unique_ptr<archive, ArchiveReaderDeleter>;

xstd::Error read_error(archive* a) {
  const char* why = archive_error_string(a);
  // The library may have no message and return null, which a std::string cannot be built from. The
  // text is copied, so the error outlives the reader.
  return xstd::error(std::string("unable to read the archive: ") + (why ? why : "unknown error"));
}

xstd::Result<ArchiveReader> open_archive(const std::filesystem::path& path) {
  ArchiveReader reader(archive_read_new());
  if (!reader) return xstd::error("unable to read the archive: out of memory");
  // Only gzip and tar are enabled, so an archive packed another way ends in a read error.
  archive_read_support_filter_gzip(reader.get());
  archive_read_support_format_tar(reader.get());
  if (archive_read_open_filename(reader.get(), path.c_str(), 64 * 1024) != ARCHIVE_OK) return read_error(reader.get());
  return reader;
}

// A name's parts without "." and empty ones; none when it is absolute or
// climbs with "..".
std::optional<std::vector<std::string>> inside_parts(std::string_view name) {
  // "./lib//a/" gives the parts lib and a. "a/../b" is refused although it would stay inside, and
  // an empty name gives an empty list rather than a refusal.
  if (name.starts_with('/')) return std::nullopt;
  std::vector<std::string> parts;
  while (!name.empty()) {
    const std::size_t slash = name.find('/');
    const std::string_view part = name.substr(0, slash);
    name = slash == std::string_view::npos ? std::string_view() : name.substr(slash + 1);
    if (part.empty() || part == ".") continue;
    if (part == "..") return std::nullopt;
    parts.emplace_back(part);
  }
  return parts;
}

enum class EntryKind : std::uint8_t { Folder, File, Link };

// One checked entry: its kind and, inside the version's folder, its path
// there (empty for entries elsewhere and for the folder itself).
struct CheckedEntry {
  EntryKind kind { EntryKind::File };
  std::filesystem::path inside_version;
  std::string link_target;
};

xstd::Result<CheckedEntry> check_entry(archive_entry* entry, const std::vector<std::string>& version_folder) {
  const char* raw = archive_entry_pathname(entry);
  const std::string name = raw ? raw : "";
  auto parts = inside_parts(name);
  if (!parts) return xstd::error("archive path leaves its folder: " + name);
  CheckedEntry checked;
  // A hard link shows in this field and not as a file type of its own, so the switch below could
  // not tell it apart.
  if (archive_entry_hardlink(entry)) return xstd::error("unsupported archive entry: " + name);
  switch (archive_entry_filetype(entry)) {
    case AE_IFDIR: checked.kind = EntryKind::Folder; break;
    case AE_IFREG: checked.kind = EntryKind::File; break;
    case AE_IFLNK: {
      const char* target = archive_entry_symlink(entry);
      checked.link_target = target ? target : "";
      // NOTE: a link that only points down can never lead out of the folder,
      // whatever links it passes through.
      if (checked.link_target.empty() || !inside_parts(checked.link_target))
        return xstd::error("archive link leaves its folder: " + name + " -> " + checked.link_target);
      checked.kind = EntryKind::Link;
      break;
    }
    default: return xstd::error("unsupported archive entry: " + name);
  }
  // For version 0.16.0, "./lib/quorvel-ai-chat/0.16.0/share/a" has five parts, the first three
  // match, and inside_version becomes share/a. The folder's own entry has just three parts and
  // stays empty.
  if (parts->size() > version_folder.size() && std::equal(version_folder.begin(), version_folder.end(), parts->begin())) {
    for (std::size_t i = version_folder.size(); i < parts->size(); ++i) checked.inside_version /= (*parts)[i];
  }
  return checked;
}

// Walks every entry header, checked; `each` sees the entries of the
// version's folder with the reader positioned at their data.
template <class Each>
xstd::Result<void> walk(const std::filesystem::path& path, std::string_view version, Each each) {
  const std::vector<std::string> version_folder {"lib", std::string(kProgramName), std::string(version)};
  ArchiveReader reader = TRY(open_archive(path));
  std::size_t entries = 0;
  std::uint64_t bytes = 0;
  bool has_program = false;
  while (true) {
    archive_entry* entry = nullptr;
    // Moving to the next header skips data of the last entry that was not read, so the check pass
    // and entries outside the folder can leave theirs alone.
    const int status = archive_read_next_header(reader.get(), &entry);
    if (status == ARCHIVE_EOF) break;
    // Warnings end the walk as well, not just hard errors.
    if (status != ARCHIVE_OK) return read_error(reader.get());
    if (++entries > kMaxArchiveEntries) return xstd::error("archive too large");
    const la_int64_t size = archive_entry_size(entry);
    // These are the sizes the headers declare, and entries outside the version's folder count too.
    // The sum cannot wrap: it is at most 4 GiB before an addition, and a signed 64-bit size adds
    // less than 2^63.
    bytes += size > 0 ? static_cast<std::uint64_t>(size) : 0;
    if (bytes > kMaxUnpackedBytes) return xstd::error("archive too large");
    CheckedEntry checked = TRY(check_entry(entry, version_folder));
    // Entries elsewhere are passed over only after their check, so a bad one among them still
    // refuses the whole archive.
    if (checked.inside_version.empty()) continue;
    // Only a regular file directly in the version's folder counts; a link or folder of that name
    // does not.
    if (checked.kind == EntryKind::File && checked.inside_version == kProgramName) has_program = true;
    TRY(each(reader.get(), entry, checked));
  }
  if (!has_program) return xstd::error(fmt::format("archive holds no program for {}", version));
  return {};
}

xstd::Error write_error(const std::filesystem::path& path, int code) {
  return xstd::Error::from_errno("unable to write " + path.string(), code);
}

xstd::Result<void> make_folders(const std::filesystem::path& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) return write_error(dir, ec.value());
  return {};
}

xstd::Result<void> write_file(archive* reader, archive_entry* entry, const std::filesystem::path& path,
                              bool is_program) {
  // An archive may list a file without an entry for its folder, or before it.
  TRY(make_folders(path.parent_path()));
  // Only its owner may change it; what runs may be run by anyone.
  const mode_t mode = is_program ? 0755 : ((archive_entry_perm(entry) & 0755) | 0600);
  // A stored mode of 0664 becomes 0644 here, and so does 0444. O_EXCL makes a second entry of the
  // same name fail instead of overwriting the first, and it also refuses a link already in that
  // place.
  xstd::UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
  if (!fd) return write_error(path, errno);
  char buffer[64 * 1024];
  while (true) {
    const la_ssize_t n = archive_read_data(reader, buffer, sizeof buffer);
    if (n < 0) return read_error(reader);
    if (n == 0) break;
    // write may take fewer bytes than asked, so each round goes on from done; an interrupted call
    // is repeated.
    for (la_ssize_t done = 0; done < n;) {
      const ssize_t written = ::write(fd.get(), buffer + done, static_cast<std::size_t>(n - done));
      if (written < 0) {
        if (errno == EINTR) continue;
        return write_error(path, errno);
      }
      done += written;
    }
  }
  // The umask may have cut the mode given to open (077 turns 0755 into 0700), so it is set again.
  // The sync puts the data on disk before the folder gets its final name.
  if (::fchmod(fd.get(), mode) != 0 || ::fsync(fd.get()) != 0) return write_error(path, errno);
  // Some file systems report a failed write only at close.
  if (fd.close() != 0) return write_error(path, errno);
  return {};
}

xstd::Result<void> unpack_entry(archive* reader, archive_entry* entry, const CheckedEntry& checked,
                                const std::filesystem::path& into) {
  const std::filesystem::path path = into / checked.inside_version;
  switch (checked.kind) {
    // A folder's stored mode is not applied; it gets the default one under the umask.
    case EntryKind::Folder: return make_folders(path);
    case EntryKind::File: return write_file(reader, entry, path, checked.inside_version == kProgramName);
    case EntryKind::Link:
      TRY(make_folders(path.parent_path()));
      if (::symlink(checked.link_target.c_str(), path.c_str()) != 0) return write_error(path, errno);
      return {};
  }
  return {};
}

xstd::Result<void> remove_tree(const std::filesystem::path& path) {
  std::error_code ec;
  // A path that does not exist is no error, so callers need not look first.
  std::filesystem::remove_all(path, ec);
  if (ec) return xstd::Error::from_errno("unable to remove " + path.string(), ec.value());
  return {};
}

}  // namespace

std::string version_folder_in_archive(std::string_view version) {
  return fmt::format("lib/{}/{}", kProgramName, version);
}

xstd::Result<void> check_release_archive(const std::filesystem::path& archive, std::string_view version) {
  return walk(archive, version, [](::archive*, archive_entry*, const CheckedEntry&) { return xstd::Result<void> {}; });
}

xstd::Result<std::filesystem::path> unpack_release(const std::filesystem::path& archive, std::string_view version,
                                                   const std::filesystem::path& root) {
  // The name becomes a path under root that is later removed and replaced, so it has to be a
  // single folder name.
  if (version.empty() || version.find('/') != std::string_view::npos || version == "." || version == "..")
    return xstd::error(fmt::format("not a version folder: {}", version));
  // NOTE: a first pass over the headers, so that nothing is written from
  // an archive that is refused.
  TRY(check_release_archive(archive, version));
  // It lies in the same root as the final folder, so the rename stays within one file system;
  // 0.16.0 is unpacked in .0.16.0.partial.
  const std::filesystem::path partial = root / fmt::format(".{}.partial", version);
  // A run stopped midway may have left one, and the mkdir below would fail on it.
  TRY(remove_tree(partial));
  if (::mkdir(partial.c_str(), 0755) != 0) return write_error(partial, errno);
  auto unpacked = walk(archive, version, [&](::archive* reader, archive_entry* entry, const CheckedEntry& checked) {
    return unpack_entry(reader, entry, checked, partial);
  });
  if (unpacked.is_error()) {
    (void)remove_tree(partial);
    return std::move(unpacked).error();
  }
  const std::filesystem::path dir = root / std::string(version);
  // rename cannot replace a folder that has contents, so an existing one goes first; until the
  // rename, root has no folder for this version.
  TRY(remove_tree(dir));
  if (::rename(partial.c_str(), dir.c_str()) != 0) {
    // Saved because the clean-up may overwrite errno.
    const int code = errno;
    (void)remove_tree(partial);
    return write_error(dir, code);
  }
  return dir;
}

}  // namespace xupdate
