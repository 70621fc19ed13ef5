/*
 * Works out the install folders from the running program's path and moves the "current" and
 * "previous" links between versions. install_layout yields the value that the other functions work
 * from; switch_current retargets the links through replace_link, and confirm_started later drops
 * "previous" and the folder it names. The links on disk are the shared state and are read afresh
 * by each call, so calls that change them need to run one at a time.
 */
#include "xupdate/install_layout.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "xstd/unique_fd.h"
#include "xupdate/semantic_version.h"

namespace xupdate {

namespace {

// A folder name of the versions root, never a path.
bool is_plain_name(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos;
}

xstd::Error switch_error(const std::filesystem::path& link, int code) {
  return xstd::Error::from_errno("unable to switch " + link.string(), code);
}

// Points root/name at `target` by renaming a new link over it.
xstd::Result<void> replace_link(const std::filesystem::path& root, const std::string& name, const std::string& target) {
  const std::filesystem::path link = root / name;
  const std::filesystem::path fresh = root / (name + ".new");
  // symlink fails on a name that exists, so a link left by an interrupted run goes first; ENOENT
  // just means there was none.
  if (::unlink(fresh.c_str()) != 0 && errno != ENOENT) return switch_error(fresh, errno);
  // The target is a bare folder name such as 0.16.0, which resolves relative to the root.
  if (::symlink(target.c_str(), fresh.c_str()) != 0) return switch_error(fresh, errno);
  if (::rename(fresh.c_str(), link.c_str()) != 0) {
    // Saved here because the unlink may overwrite errno.
    const int code = errno;
    ::unlink(fresh.c_str());
    return switch_error(link, code);
  }
  // NOTE: the rename reaches the disk before anything counts on it.
  if (xstd::UniqueFd dir(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)); dir) ::fsync(dir.get());
  return {};
}

xstd::Result<void> remove_version(const InstallLayout& layout, const std::string& version) {
  // Anything else is skipped as a success: an empty name would resolve to the root itself and ".."
  // to its parent, and remove_all would delete either with all it holds.
  if (!is_plain_name(version)) return {};
  std::error_code ec;
  std::filesystem::remove_all(layout.version_dir(version), ec);
  if (ec) return xstd::Error::from_errno("unable to remove " + layout.version_dir(version).string(), ec.value());
  return {};
}

}  // namespace

std::filesystem::path InstallLayout::launcher() const {
  // With the root /opt/q/lib/quorvel-ai-chat, the two parents lead to /opt/q and the result is
  // /opt/q/bin/quorvel-ai-chat.
  return root.parent_path().parent_path() / "bin" / kProgramName;
}

std::filesystem::path InstallLayout::restart_program() const {
  const std::filesystem::path start = launcher();
  if (::access(start.c_str(), X_OK) == 0) return start;
  return current_link() / kProgramName;
}

bool is_package_managed(const std::filesystem::path& executable) {
  // Normalised as text, without following links: /usr/local/../bin/x becomes /usr/bin/x and
  // counts, while /usr/local/bin/x does not.
  const std::string path = executable.lexically_normal().string();
  return path.starts_with("/usr/") && !path.starts_with("/usr/local/");
}

std::optional<std::string> link_target(const std::filesystem::path& link) {
  std::error_code ec;
  auto target = std::filesystem::read_symlink(link, ec);
  if (ec) return std::nullopt;
  return target.string();
}

xstd::Result<InstallLayout> install_layout(const std::filesystem::path& executable) {
  if (is_package_managed(executable)) return xstd::error("installed by the package manager: " + executable.string());
  const auto none = [&] { return xstd::error("not an installed version folder: " + executable.string()); };
  const std::filesystem::path version_dir = executable.parent_path();
  const std::filesystem::path root = version_dir.parent_path();
  const std::string version = version_dir.filename().string();
  // A path that runs through "current" is refused here too, since that word does not parse as a
  // version.
  if (executable.filename() != kProgramName || root.filename() != kProgramName ||
      root.parent_path().filename() != "lib" || SemanticVersion::parse(version).is_error())
    return none();
  if (!link_target(root / "current")) return none();
  return InstallLayout {root, version};
}

xstd::Result<void> switch_current(const InstallLayout& layout, std::string_view version_text) {
  const std::string version(version_text);
  if (!is_plain_name(version)) return xstd::error("not a version folder: " + version);
  std::error_code ec;
  if (!std::filesystem::is_regular_file(layout.program(version), ec))
    return xstd::error("no program in " + layout.version_dir(version).string());
  const std::optional<std::string> before = link_target(layout.current_link());
  // Both links are read before either changes, for the clean-up at the end. Say 0.15.0 runs and is
  // "previous", and "current" names 0.16.0: switching to 0.17.0 removes 0.16.0, which is neither
  // the running version nor the old "previous".
  const std::optional<std::string> previous = link_target(layout.previous_link());
  if (before == version) return {};
  // Set before "current", so that by the time the new version can be started, the one to go back
  // to is already recorded.
  if (layout.running_version != version) TRY(replace_link(layout.root, "previous", layout.running_version));
  TRY(replace_link(layout.root, "current", version));
  // A version switched in after the last confirmed start never ran: it
  // has nothing to go back to.
  if (before && previous && *before != *previous && *before != layout.running_version) (void)remove_version(layout, *before);
  return {};
}

xstd::Result<void> remove_unstarted_version(const InstallLayout& layout, std::string_view version_text) {
  const std::string version(version_text);
  if (version == layout.running_version || link_target(layout.current_link()) == version ||
      link_target(layout.previous_link()) == version)
    return {};
  return remove_version(layout, version);
}

xstd::Result<void> confirm_started(const InstallLayout& layout) {
  // A link that cannot be read gives no value, which also differs from the running version, so
  // nothing is removed then.
  if (link_target(layout.current_link()) != layout.running_version) return {};
  const std::optional<std::string> previous = link_target(layout.previous_link());
  if (!previous) return {};
  // The link goes first: from then on the launcher never switches back to
  // a folder that is being removed.
  if (::unlink(layout.previous_link().c_str()) != 0 && errno != ENOENT)
    return xstd::Error::from_errno("unable to remove " + layout.previous_link().string(), errno);
  // If "previous" names the running version itself, only the link goes and the folder stays.
  if (*previous != layout.running_version) TRY(remove_version(layout, *previous));
  return {};
}

}  // namespace xupdate
