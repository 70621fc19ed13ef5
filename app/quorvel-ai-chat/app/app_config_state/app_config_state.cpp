#include "app/app_config_state/app_config_state.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <stdio.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

#include <fmt/format.h>

#include "app/app_folders.h"
#include "xdirs/xdirs.h"
#include "xfile/atomic_file.h"
#include "xjson/record.h"

namespace quorvel_ai_chat::app::app_config_state {

XJSON_RECORD(AppConfigState, "AppConfigState",
             XJSON_FIELD(ai_chat_window_display_id).with(read_optional_display_id,
                                                         ::xjson::Codec<std::optional<std::uint32_t>>::write),
             XJSON_FIELD(ai_chat_window_bounds).with(read_optional_window_bounds, write_optional_window_bounds),
             XJSON_FIELD(ai_chat_sidebar_width).with(read_optional_width, write_optional_width),
             XJSON_FIELD(app_theme_mode).with(read_optional_theme_mode, write_optional_theme_mode),
             XJSON_FIELD(theme_variant).with(read_optional_theme_variant, write_optional_theme_variant),
             XJSON_FIELD(syntax_light_theme_name).with(read_optional_text, ::xjson::Codec<std::optional<xstd::SharedString>>::write),
             XJSON_FIELD(syntax_dark_theme_name).with(read_optional_text, ::xjson::Codec<std::optional<xstd::SharedString>>::write),
             XJSON_FIELD(shadow_ui_light_polychromy_name)
                 .with(read_optional_text, ::xjson::Codec<std::optional<xstd::SharedString>>::write),
             XJSON_FIELD(shadow_ui_dark_polychromy_name)
                 .with(read_optional_text, ::xjson::Codec<std::optional<xstd::SharedString>>::write),
             XJSON_FIELD(ollama_api_url).with(read_optional_text, ::xjson::Codec<std::optional<xstd::SharedString>>::write),
             XJSON_FIELD(lm_studio_api_url).with(read_optional_text, ::xjson::Codec<std::optional<xstd::SharedString>>::write),
             XJSON_FIELD(is_onboard_conversations_created).with(read_optional_flag,
                                                                ::xjson::Codec<std::optional<bool>>::write),
             XJSON_FIELD(release_service_url).with(read_optional_text, ::xjson::Codec<std::optional<xstd::SharedString>>::write))

namespace {

constexpr std::string_view kFileName = "app_config.json";

// "app_config.json.2026-01-31T09-15-02.123Z.bad": the UTC time of the
// keeping, to the millisecond, so that the names sort as the files came.
std::filesystem::path bad_file_path(const std::filesystem::path& path, std::chrono::system_clock::time_point at) {
  const auto millis = std::chrono::time_point_cast<std::chrono::milliseconds>(at);
  const std::time_t seconds = std::chrono::system_clock::to_time_t(millis);
  std::tm utc {};
  ::gmtime_r(&seconds, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H-%M-%S", &utc);
  auto kept = path;
  kept += fmt::format(".{}.{:03}Z.bad", stamp, millis.time_since_epoch().count() % 1000);
  return kept;
}

bool is_kept_bad_file(const std::filesystem::path& candidate, const std::filesystem::path& path) {
  const std::string name = candidate.filename().string();
  const std::string prefix = path.filename().string() + ".";
  // The prefix, the stamp (24 characters) and ".bad".
  return name.size() == prefix.size() + 28 && name.starts_with(prefix) && name.ends_with("Z.bad");
}

// Moves the bad file aside under a name of its own: a name taken already is
// never replaced (the next millisecond is tried instead).
xstd::Result<void> keep_bad_file(const std::filesystem::path& path) {
  auto at = std::chrono::system_clock::now();
  for (int attempt = 0; attempt < 1000; ++attempt, at += std::chrono::milliseconds(1)) {
    const auto kept = bad_file_path(path, at);
    if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, kept.c_str(), RENAME_NOREPLACE) == 0) return xstd::ok();
    if (errno == EEXIST) continue;
    // NOTE: a bad file gone meanwhile needs no keeping.
    if (errno == ENOENT) return xstd::ok();
    return xstd::Error::from_errno(fmt::format("keep bad settings file {}", path.string()), errno);
  }
  return xstd::error(fmt::format("keep bad settings file {}: every name is taken", path.string()));
}

// Only the newest kKeptBadFiles kept files stay.
void prune_kept_bad_files(const std::filesystem::path& path) {
  std::vector<std::filesystem::path> kept;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(path.parent_path(), ec))
    if (is_kept_bad_file(entry.path(), path)) kept.push_back(entry.path());
  if (kept.size() <= kKeptBadFiles) return;
  std::sort(kept.begin(), kept.end());
  for (std::size_t i = 0; i + kKeptBadFiles < kept.size(); ++i) std::filesystem::remove(kept[i], ec);
}

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The members whose value its field takes: one that a field refuses (a
// wrong kind, an unknown spelling) and a key given twice are left out.
xjson::Value members_that_read(const xjson::Value& object) {
  xjson::Value kept = xjson::Value::object();
  const auto& members = object.as_object();
  for (const auto& member : members) {
    const auto same_key = [&](const xjson::Member& other) { return other.key == member.key; };
    if (std::count_if(members.begin(), members.end(), same_key) > 1) continue;
    xjson::Value alone = xjson::Value::object();
    alone.as_object().push_back(member);
    xjson::Cx cx;
    AppConfigState probe;
    if (xjson::Codec<AppConfigState>::read(alone, probe, cx)) kept.as_object().push_back(member);
  }
  return kept;
}

// The file's bytes; none when it is missing, unreadable or too large.
std::optional<std::string> read_small_file(const std::filesystem::path& path, bool& exists) {
  std::error_code ec;
  exists = std::filesystem::exists(path, ec);
  if (!exists) return std::nullopt;
  auto size = std::filesystem::file_size(path, ec);
  if (ec || size > kMaxConfigFileSize) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

}  // namespace

std::filesystem::path AppConfigState::default_path() { return xdirs::config_dir(kFolderName) / kFileName; }

xstd::Result<std::filesystem::path> AppConfigState::checked_default_path() {
  const auto& dir = xdirs::checked_config_dir(kFolderName);
  if (dir.path.empty()) return xstd::error("there is no home folder to keep the settings in (HOME is not set)");
  if (dir.error)
    return xstd::Error::from_errno(fmt::format("the folder {} cannot be made", dir.path.string()), dir.error.value());
  return dir.path / kFileName;
}

xstd::Result<void> AppConfigState::check_folder(const std::filesystem::path& path) {
  const auto folder = path.parent_path();
  const auto failure = [&](int code) {
    return xstd::Error::from_errno(fmt::format("the folder {} cannot be written", folder.string()), code);
  };
  struct stat info {};
  if (::stat(folder.c_str(), &info) != 0) return failure(errno);
  if (!S_ISDIR(info.st_mode)) return failure(ENOTDIR);
  // NOTE: asks for the effective user's rights, as the saves will use them.
  if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0) return failure(errno);
  return xstd::ok();
}

AppConfigState AppConfigState::load() { return load_from(default_path()); }

xstd::Result<AppConfigState> AppConfigState::parse(std::string_view text) {
  ::xjson::ParseOptions options;
  options.keep_duplicate_keys = true;
  auto doc = TRY(::xjson::parse(text, options));
  // NOTE: the record reader also takes the array form of a record; the
  // file's only form is the object.
  if (!doc.is_object()) return xstd::error("invalid type: expected struct AppConfigState");
  ::xjson::Cx cx(text);
  AppConfigState out;
  if (!::xjson::Codec<AppConfigState>::read(doc, out, cx)) return cx.take_error();
  return out;
}

AppConfigState AppConfigState::read_lenient(std::string_view text, bool& whole) {
  whole = false;
  // A byte-order mark is what some editors put before the text.
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  if (auto parsed = parse(text); parsed.ok()) {
    whole = true;
    return std::move(parsed).value();
  }
  ::xjson::ParseOptions options;
  options.keep_duplicate_keys = true;
  auto doc = ::xjson::parse(text, options);
  AppConfigState out;
  if (doc.is_error() || !doc->is_object()) return out;
  ::xjson::Cx cx;
  // NOTE: each member left read alone, so together they read too.
  (void)::xjson::Codec<AppConfigState>::read(members_that_read(*doc), out, cx);
  return out;
}

AppConfigState AppConfigState::load_from(std::filesystem::path path) {
  bool exists = false;
  auto bytes = read_small_file(path, exists);
  AppConfigState config;
  bool whole = false;
  if (bytes) config = read_lenient(*bytes, whole);
  config.file_path = std::move(path);
  // A file that is there but did not read whole is kept for the user.
  config.keep_bad_file_on_save = exists && !whole;
  return config;
}

std::string AppConfigState::to_json() const { return ::xjson::to_json(*this); }

std::string AppConfigState::debug() const { return ::xjson::to_debug(*this); }

xstd::Result<void> AppConfigState::save() {
  if (keep_bad_file_on_save) {
    // NOTE: a failure stops the save so the bad file is not lost.
    TRY(keep_bad_file(file_path));
    keep_bad_file_on_save = false;
    prune_kept_bad_files(file_path);
  }
  TRY(xfile::atomic_file::write_file(file_path, to_json()));
  // NOTE: saves used to go through one fixed temporary name; one a crashed
  // save left there is removed (a link there loses only its own name).
  std::filesystem::path stale = file_path;
  stale += ".tmp";
  std::error_code ignored;
  std::filesystem::remove(stale, ignored);
  return xstd::ok();
}

}  // namespace quorvel_ai_chat::app::app_config_state
