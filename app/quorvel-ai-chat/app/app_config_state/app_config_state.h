#pragma once
// AppConfigState: the persisted preferences, the whole of "app_config.json"
// in memory. The file is read once, when the application state is built;
// from then on the record is the truth and every change is followed by
// writing the whole record back (there is no save at quit).
//
//   auto config = AppConfigState::load();        // all absent when the file is missing or bad
//   config.app_theme_mode = xstd::AppThemeMode::Dark;
//   ok_or_log_error(config.save());
//
// The file holds one compact object with all thirteen keys in a fixed order,
// absent values as null; a UTF-8 byte-order mark before it is passed over.
// A value that is wrong for its field (a wrong kind, an unknown spelling, a
// key given twice) reads as that field absent, its default, and the other
// fields keep theirs; a file that is empty, cut short, too large or not an
// object reads as all absent. A file that did not read whole is kept beside
// the new one when the first save replaces it, as
// "app_config.json.<UTC time>Z.bad" (a kept file is never replaced; the
// newest three are kept). Saving writes a temporary file beside the real
// one, flushes it to disk and renames it over the old one, so a crash
// mid-save leaves either the old file or the new one.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "app/app_config_state/settings_values.h"
#include "xjson/codec.h"
#include "xstd/result.h"
#include "xstd/shared_string.h"
#include "xstd/theme_mode.h"

namespace quorvel_ai_chat::app::app_config_state {

// Larger files are not read: the real one is a few hundred bytes.
inline constexpr std::uintmax_t kMaxConfigFileSize = 64 * 1024;
// How many bad files are kept beside the settings file.
inline constexpr std::size_t kKeptBadFiles = 3;

struct AppConfigState {
  std::optional<std::uint32_t> ai_chat_window_display_id;
  std::optional<WindowBounds> ai_chat_window_bounds;
  std::optional<float> ai_chat_sidebar_width;
  std::optional<xstd::AppThemeMode> app_theme_mode;
  std::optional<ThemeVariant> theme_variant;
  std::optional<xstd::SharedString> syntax_light_theme_name;
  std::optional<xstd::SharedString> syntax_dark_theme_name;
  std::optional<xstd::SharedString> shadow_ui_light_polychromy_name;
  std::optional<xstd::SharedString> shadow_ui_dark_polychromy_name;
  std::optional<xstd::SharedString> ollama_api_url;
  std::optional<xstd::SharedString> lm_studio_api_url;
  std::optional<bool> is_onboard_conversations_created;
  // The updater's release service; absent: the build's, empty: no checks.
  std::optional<xstd::SharedString> release_service_url;

  // Where the record is saved; not part of the file.
  std::filesystem::path file_path;
  // The file read at start-up was bad and is still in place: the first save
  // keeps it beside the new one.
  bool keep_bad_file_on_save { false };

  // "app_config.json" in the configuration folder "quorvel-ai-chat".
  static std::filesystem::path default_path();
  // The same, or why the configuration folder cannot be made.
  static xstd::Result<std::filesystem::path> checked_default_path();
  // The folder of `path` is there and this user may make files in it (each
  // save does); the system's error otherwise.
  static xstd::Result<void> check_folder(const std::filesystem::path& path);
  // Reads default_path(); never fails.
  static AppConfigState load();
  static AppConfigState load_from(std::filesystem::path path);
  // The file's bytes, or the JSON reader's error (the record's own rules:
  // an object, no repeated key, every value of its kind).
  static xstd::Result<AppConfigState> parse(std::string_view text);
  // The file's bytes as load_from reads them: what is good of them, and
  // `whole` when nothing was left out.
  static AppConfigState read_lenient(std::string_view text, bool& whole);

  // The thirteen keys as one compact JSON object.
  std::string to_json() const;
  // Writes the whole record to `file_path`; the first error met.
  xstd::Result<void> save();

  // "AppConfigState { ai_chat_window_display_id: None, ... }".
  std::string debug() const;
};
XJSON_DECLARE_RECORD(AppConfigState);

}  // namespace quorvel_ai_chat::app::app_config_state
