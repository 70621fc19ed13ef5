#include "app/app_config_state/app_config_state.h"

#include <cerrno>
#include <fstream>
#include <iterator>
#include <system_error>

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

std::filesystem::path bad_file_path(const std::filesystem::path& path) {
  auto kept = path;
  kept += ".bad";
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

AppConfigState AppConfigState::load_from(std::filesystem::path path) {
  bool exists = false;
  auto bytes = read_small_file(path, exists);
  AppConfigState config;
  bool read = false;
  if (bytes) {
    auto parsed = parse(*bytes);
    if (parsed.ok()) {
      config = std::move(parsed).value();
      read = true;
    }
  }
  config.file_path = std::move(path);
  // A file that is there but did not give a record is kept for the user.
  config.keep_bad_file_on_save = exists && !read;
  return config;
}

std::string AppConfigState::to_json() const { return ::xjson::to_json(*this); }

std::string AppConfigState::debug() const { return ::xjson::to_debug(*this); }

xstd::Result<void> AppConfigState::save() {
  if (keep_bad_file_on_save) {
    std::error_code ec;
    std::filesystem::rename(file_path, bad_file_path(file_path), ec);
    // NOTE: a bad file gone meanwhile needs no keeping; any other failure
    // stops the save so the bad file is not lost.
    if (ec && ec != std::errc::no_such_file_or_directory)
      return xstd::Error::from_errno(fmt::format("keep bad settings file {}", file_path.string()), ec.value());
    keep_bad_file_on_save = false;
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
