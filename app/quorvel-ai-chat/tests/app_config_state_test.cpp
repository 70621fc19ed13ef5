/*
 * Checks how the settings record is read from its JSON file and written back, using temporary
 * folders. The usual course is to write a text to app_config.json, load it, look at the fields and
 * at keep_bad_file_on_save, which tells whether something in the text was refused, then save and
 * compare the files left in the folder. Texts are handled as raw bytes, so an expectation can
 * cover a whole file and not just its values.
 */
#include "app/app_config_state/app_config_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include "testing/temp_dir.h"

namespace app_config_state_test {

using namespace quorvel_ai_chat::app::app_config_state;
using loom::geometry::Pixels;

// The complete file of an empty record: thirteen keys in the order they are saved, with no spaces
// and no line end. A new, renamed or moved field changes this text.
constexpr std::string_view kAllNull =
    R"({"ai_chat_window_display_id":null,"ai_chat_window_bounds":null,"ai_chat_sidebar_width":null,)"
    R"("app_theme_mode":null,"theme_variant":null,"syntax_light_theme_name":null,"syntax_dark_theme_name":null,)"
    R"("shadow_ui_light_polychromy_name":null,"shadow_ui_dark_polychromy_name":null,"ollama_api_url":null,)"
    R"("lm_studio_api_url":null,"is_onboard_conversations_created":null,"release_service_url":null})";

// Binary mode keeps line ends untouched on every platform. A file that cannot be opened gives an
// empty string, not a failure.
std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Truncating lets a test reuse a path without remains of a longer earlier text. The stream is
// flushed and closed on return, before the caller loads the file.
void write_text(const std::filesystem::path& path, std::string_view text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

// Tests presence, not value: a flag stored as false counts as present. The fields are listed by
// hand, so a new one is not covered until it is added here.
bool all_absent(const AppConfigState& c) {
  return !c.ai_chat_window_display_id && !c.ai_chat_window_bounds && !c.ai_chat_sidebar_width && !c.app_theme_mode &&
         !c.theme_variant && !c.syntax_light_theme_name && !c.syntax_dark_theme_name &&
         !c.shadow_ui_light_polychromy_name && !c.shadow_ui_dark_polychromy_name && !c.ollama_api_url &&
         !c.lm_studio_api_url && !c.is_onboard_conversations_created && !c.release_service_url;
}

// The kept bad files beside the settings file, oldest first.
std::vector<std::filesystem::path> kept_bad_files(const std::filesystem::path& dir) {
  std::vector<std::filesystem::path> kept;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    // The plain name app_config.json.bad matches as well, since the start and the end may share
    // its last dot. A test that plants that file has to take it out of the result.
    if (name.starts_with("app_config.json.") && name.ends_with(".bad")) kept.push_back(entry.path());
  }
  // The directory iterator promises no order. Sorting by name is sorting by age, because the time
  // in the name has a fixed width and runs from the year down to the millisecond.
  std::sort(kept.begin(), kept.end());
  return kept;
}

TEST(AppConfigState, MissingFileGivesAllAbsentAndTheFirstSaveWritesThirteenNulls) {
  testing_support::TempDir dir;
  auto path = dir / "app_config.json";
  auto config = AppConfigState::load_from(path);
  EXPECT_TRUE(all_absent(config));
  // Loading alone must not create the file.
  EXPECT_FALSE(std::filesystem::exists(path));
  ASSERT_TRUE(config.save().ok());
  EXPECT_EQ(read_text(path), kAllNull);
  EXPECT_TRUE(kept_bad_files(dir.path()).empty());
  // The temporary name must be free again once the save is done.
  EXPECT_FALSE(std::filesystem::exists(dir / "app_config.json.tmp"));
}

TEST(AppConfigState, WritesEveryValueByteForByteAndReadsItBack) {
  testing_support::TempDir dir;
  auto config = AppConfigState::load_from(dir / "app_config.json");
  // Does not fit in 16 bits: a field cut down to them would read back as 1.
  config.ai_chat_window_display_id = 65537;
  config.ai_chat_window_bounds = WindowBounds {WindowBoundsKind::Maximized,
                                               {{Pixels(10.0f), Pixels(-20.5f)}, {Pixels(900.0f), Pixels(576.0f)}}};
  config.ai_chat_sidebar_width = 250.0f;
  config.app_theme_mode = xstd::AppThemeMode::Dark;
  config.theme_variant = ThemeVariant::ShadowUI;
  config.syntax_light_theme_name = xstd::SharedString("Github Light");
  // The quotes and the line break have to be escaped. In the raw string below, \n is two
  // characters, a backslash and an n, just as the file must hold it.
  config.syntax_dark_theme_name = xstd::SharedString("A \"quoted\"\nname");
  config.ollama_api_url = xstd::SharedString("http://127.0.0.1:11434");
  config.is_onboard_conversations_created = true;
  config.release_service_url = xstd::SharedString("https://releases.example.com");
  ASSERT_TRUE(config.save().ok());
  // Stored spellings differ from the enumerators: Dark is "DARK", ShadowUI is "Shadow UI" and
  // Maximized is "maximized". Whole floats keep a decimal, as in 250.0, while the display id has
  // none.
  const std::string expected =
      R"({"ai_chat_window_display_id":65537,"ai_chat_window_bounds":{"type":"maximized","origin":{"x":10.0,"y":-20.5},)"
      R"("size":{"width":900.0,"height":576.0}},"ai_chat_sidebar_width":250.0,"app_theme_mode":"DARK",)"
      R"("theme_variant":"Shadow UI","syntax_light_theme_name":"Github Light","syntax_dark_theme_name":"A \"quoted\"\nname",)"
      R"("shadow_ui_light_polychromy_name":null,"shadow_ui_dark_polychromy_name":null,)"
      R"("ollama_api_url":"http://127.0.0.1:11434","lm_studio_api_url":null,"is_onboard_conversations_created":true,)"
      R"("release_service_url":"https://releases.example.com"})";
  EXPECT_EQ(read_text(config.file_path), expected);

  auto again = AppConfigState::load_from(config.file_path);
  // A file that save wrote itself must not count as bad, or the next save would put a sound file
  // aside.
  EXPECT_FALSE(again.keep_bad_file_on_save);
  EXPECT_EQ(again.ai_chat_window_display_id, 65537u);
  EXPECT_EQ(again.ai_chat_window_bounds, config.ai_chat_window_bounds);
  EXPECT_EQ(again.theme_variant, ThemeVariant::ShadowUI);
  EXPECT_EQ(again.syntax_dark_theme_name->view(), "A \"quoted\"\nname");
  // Two saves in a row with no change write the same bytes.
  ASSERT_TRUE(again.save().ok());
  EXPECT_EQ(read_text(config.file_path), expected);
}

// The debug form prints the enumerator, ShadowUI, where the file holds "Shadow UI". The two are
// not interchangeable: the debug name is refused when it stands in a file.
TEST(AppConfigState, DebugFormNamesEveryFieldInKeyOrder) {
  AppConfigState config;
  config.theme_variant = ThemeVariant::ShadowUI;
  config.ai_chat_sidebar_width = 300.0f;
  EXPECT_EQ(config.debug(),
            "AppConfigState { ai_chat_window_display_id: None, ai_chat_window_bounds: None, ai_chat_sidebar_width: "
            "Some(300.0), app_theme_mode: None, theme_variant: Some(ShadowUI), syntax_light_theme_name: None, "
            "syntax_dark_theme_name: None, shadow_ui_light_polychromy_name: None, shadow_ui_dark_polychromy_name: "
            "None, ollama_api_url: None, lm_studio_api_url: None, is_onboard_conversations_created: None, "
            "release_service_url: None }");
}

TEST(AppConfigState, UnknownKeysAreSkippedAndGoneAfterTheNextSave) {
  testing_support::TempDir dir;
  auto path = dir / "app_config.json";
  // The unknown value nests an array in an object, so the reader has to step over a whole value
  // and not just one token. The spaces around the outer object are allowed.
  write_text(path, R"( {"extra":{"deep":[1,null]},"theme_variant":"Shadow UI","is_onboard_conversations_created":null} )");
  auto config = AppConfigState::load_from(path);
  EXPECT_EQ(config.theme_variant, ThemeVariant::ShadowUI);
  // An explicit null is absence, not a bad value, so the flag checked next stays unset.
  EXPECT_FALSE(config.is_onboard_conversations_created);
  EXPECT_FALSE(config.keep_bad_file_on_save);
  ASSERT_TRUE(config.save().ok());
  auto text = read_text(path);
  EXPECT_EQ(text.find("extra"), std::string::npos);
  EXPECT_NE(text.find(R"("theme_variant":"Shadow UI")"), std::string::npos);
}

// A file that gives no record: every field absent, the program goes on, and
// the bad bytes are kept once beside the new file when the first save
// replaces it.
TEST(AppConfigState, BadFilesGiveAllAbsentAndAreKeptOnceAtTheFirstSave) {
  // Several texts hold a good "DARK" before the fault, so all fields being absent shows that
  // nothing read up to that point is kept. The oversized text is sound JSON: its name alone fills
  // kMaxConfigFileSize bytes, and the key, quotes and braces take it past the limit.
  const std::vector<std::pair<std::string, std::string>> cases {
      {"empty", ""},
      {"blank", "  \n"},
      {"truncated", R"({"app_theme_mode":"DARK","ai_chat_sidebar)"},
      {"not an object", R"(["LIGHT"])"},
      {"a string", R"("DARK")"},
      {"trailing text", R"({"app_theme_mode":"DARK"} x)"},
      {"trailing comma", R"({"app_theme_mode":"DARK",})"},
      {"comment", R"({/* c */"app_theme_mode":"DARK"})"},
      {"two byte-order marks", "\xEF\xBB\xBF\xEF\xBB\xBF{\"app_theme_mode\":\"DARK\"}"},
      {"a UTF-16 byte-order mark", "\xFF\xFE{\"app_theme_mode\":\"DARK\"}"},
      {"oversized", "{\"syntax_light_theme_name\":\"" + std::string(kMaxConfigFileSize, 'a') + "\"}"},
  };
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    testing_support::TempDir dir;
    auto path = dir / "app_config.json";
    write_text(path, bytes);
    auto config = AppConfigState::load_from(path);
    EXPECT_TRUE(all_absent(config));
    EXPECT_TRUE(config.keep_bad_file_on_save);
    // Loading leaves the bad file as it is.
    EXPECT_EQ(read_text(path), bytes);
    config.app_theme_mode = xstd::AppThemeMode::Light;
    ASSERT_TRUE(config.save().ok());
    auto kept = kept_bad_files(dir.path());
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(read_text(kept[0]), bytes);
    EXPECT_NE(read_text(path).find(R"("app_theme_mode":"LIGHT")"), std::string::npos);
    // Kept once: the next save leaves the kept copy alone.
    config.app_theme_mode = xstd::AppThemeMode::Dark;
    ASSERT_TRUE(config.save().ok());
    // Compares the paths themselves, so both a second copy and a renamed first one would fail.
    EXPECT_EQ(kept_bad_files(dir.path()), kept);
    EXPECT_EQ(read_text(kept[0]), bytes);
    EXPECT_TRUE(AppConfigState::load_from(path).app_theme_mode == xstd::AppThemeMode::Dark);
  }
}

// A value its field cannot take falls back to that field's default; every
// other field keeps what the file says, and the file is still kept aside.
TEST(AppConfigState, AValueWrongForItsFieldLosesThatFieldAlone) {
  // Sound members that must survive beside the bad one. The width has no decimal point and still
  // has to do for a float field.
  const std::string others = R"("ai_chat_sidebar_width":250,"ollama_api_url":"http://127.0.0.1:11434")";
  const std::string bounds =
      R"("ai_chat_window_bounds":{"type":"windowed","origin":{"x":1,"y":2},"size":{"width":3,"height":4}})";
  // 4294967296 is 2 to the power of 32, one past the greatest 32-bit number. In the last case both
  // values are good in themselves, but a repeated key is refused: neither "a" nor "b" is taken.
  const std::vector<std::pair<std::string, std::string>> cases {
      {"debug name of the kit", R"("theme_variant":"ShadowUI")"},
      {"kit in lower case", R"("theme_variant":"shadow ui")"},
      {"lower-case theme mode", R"("app_theme_mode":"dark")"},
      {"theme mode as number", R"("app_theme_mode":1)"},
      {"capitalised bounds type", R"("ai_chat_window_bounds":{"type":"Windowed","origin":{"x":1,"y":2},"size":{"width":3,"height":4}})"},
      {"bounds without size", R"("ai_chat_window_bounds":{"type":"windowed","origin":{"x":1,"y":2}})"},
      {"origin without y", R"("ai_chat_window_bounds":{"type":"windowed","origin":{"x":1},"size":{"width":3,"height":4}})"},
      {"bounds as text", R"("ai_chat_window_bounds":"windowed")"},
      {"negative display", R"("ai_chat_window_display_id":-1)"},
      {"fractional display", R"("ai_chat_window_display_id":1.5)"},
      {"display above 32 bits", R"("ai_chat_window_display_id":4294967296)"},
      {"width as text", R"("ai_chat_sidebar_width":"300")"},
      {"flag as number", R"("is_onboard_conversations_created":1)"},
      {"url as number", R"("lm_studio_api_url":1234)"},
      {"name as object", R"("syntax_dark_theme_name":{"name":"x"})"},
      {"key given twice", R"("syntax_light_theme_name":"a","syntax_light_theme_name":"b")"},
  };
  for (const auto& [name, bad] : cases) {
    SCOPED_TRACE(name);
    testing_support::TempDir dir;
    auto path = dir / "app_config.json";
    // The bad member first, in the middle and last: it loses its field alone.
    for (const std::string& bytes : {"{" + bad + "," + others + "," + bounds + "}",
                                     "{" + others + "," + bad + "," + bounds + "}",
                                     "{" + others + "," + bounds + "," + bad + "}"}) {
      write_text(path, bytes);
      auto config = AppConfigState::load_from(path);
      EXPECT_TRUE(config.keep_bad_file_on_save) << bytes;
      // Neither of the sound texts sets these five fields, so they must be absent in each case,
      // whether it breaks one of them or another field.
      EXPECT_FALSE(config.theme_variant) << bytes;
      EXPECT_FALSE(config.ai_chat_window_display_id) << bytes;
      EXPECT_FALSE(config.syntax_light_theme_name) << bytes;
      EXPECT_FALSE(config.is_onboard_conversations_created) << bytes;
      EXPECT_FALSE(config.app_theme_mode) << bytes;
      // The checks are steered by words in the case names, so renaming a case can switch one on or
      // off. The width case gives the width key a second time beside the sound one, and the cases
      // named after bounds or origin do the same with the bounds key; what becomes of that field
      // is not asserted.
      if (name.find("width") == std::string::npos) EXPECT_EQ(config.ai_chat_sidebar_width, 250.0f) << bytes;
      ASSERT_TRUE(config.ollama_api_url) << bytes;
      EXPECT_EQ(config.ollama_api_url->view(), "http://127.0.0.1:11434");
      if (name.find("bounds") == std::string::npos && name.find("origin") == std::string::npos) {
        ASSERT_TRUE(config.ai_chat_window_bounds) << bytes;
        EXPECT_EQ(config.ai_chat_window_bounds->bounds.size.height, Pixels(4.0f));
      }
      ASSERT_TRUE(config.save().ok());
      // The three orders share one folder and each save adds a copy, so the newest, at the back,
      // belongs to the text just written.
      EXPECT_EQ(read_text(kept_bad_files(dir.path()).back()), bytes);
      // What was kept reads whole now.
      EXPECT_FALSE(AppConfigState::load_from(path).keep_bad_file_on_save);
    }
  }
}

// A byte-order mark before valid JSON is what some editors write: the file
// reads whole.
TEST(AppConfigState, AByteOrderMarkBeforeTheObjectIsPassedOver) {
  testing_support::TempDir dir;
  auto path = dir / "app_config.json";
  // EF BB BF is the UTF-8 mark. A single one is skipped, whereas two in a row or a UTF-16 mark
  // make the file bad, as the cases of bad files show.
  write_text(path, "\xEF\xBB\xBF{\"app_theme_mode\":\"DARK\",\"theme_variant\":\"Shadow UI\"}");
  auto config = AppConfigState::load_from(path);
  EXPECT_FALSE(config.keep_bad_file_on_save);
  EXPECT_EQ(config.app_theme_mode, xstd::AppThemeMode::Dark);
  EXPECT_EQ(config.theme_variant, ThemeVariant::ShadowUI);
  ASSERT_TRUE(config.save().ok());
  EXPECT_TRUE(kept_bad_files(dir.path()).empty());
  // The mark is not carried over: the saved file begins with the brace.
  EXPECT_TRUE(read_text(path).starts_with("{"));
}

// Each bad file a start meets is kept under a name of its own, with the
// time it was kept: a second never replaces the first, and the newest three
// stay. A file kept by an earlier version under the old name is left alone.
TEST(AppConfigState, EachBadFileIsKeptApartAndTheNewestThreeStay) {
  testing_support::TempDir dir;
  auto path = dir / "app_config.json";
  write_text(dir / "app_config.json.bad", "old version's");
  std::vector<std::string> written;
  // Five starts go two past the limit of three, so at the end the texts numbered 2, 3 and 4 are
  // left.
  for (int start = 0; start < 5; ++start) {
    written.push_back("{\"app_theme_mode\":\"bad " + std::to_string(start) + "\"}");
    write_text(path, written.back());
    auto config = AppConfigState::load_from(path);
    ASSERT_TRUE(config.keep_bad_file_on_save);
    ASSERT_TRUE(config.save().ok());
    auto kept = kept_bad_files(dir.path());
    kept.erase(std::remove(kept.begin(), kept.end(), dir / "app_config.json.bad"), kept.end());
    ASSERT_EQ(kept.size(), std::min(start + 1, 3));
    // The copies line up with the tail of written: after four starts, kept[0] must be written[4 -
    // 3 + 0], the second text.
    for (std::size_t i = 0; i < kept.size(); ++i) EXPECT_EQ(read_text(kept[i]), written[written.size() - kept.size() + i]);
    // "app_config.json.2026-01-31T09-15-02.123Z.bad"
    const std::string name = kept.back().filename().string();
    EXPECT_EQ(name.size(), std::string("app_config.json.2026-01-31T09-15-02.123Z.bad").size()) << name;
    // "app_config.json." takes 16 characters and the date ten more, which puts the T at index 26.
    EXPECT_EQ(name[26], 'T') << name;
  }
  EXPECT_EQ(read_text(dir / "app_config.json.bad"), "old version's");
}

TEST(AppConfigState, NullValuesAndAMissingKeyReadAsAbsent) {
  testing_support::TempDir dir;
  auto path = dir / "app_config.json";
  write_text(path, kAllNull);
  auto config = AppConfigState::load_from(path);
  EXPECT_TRUE(all_absent(config));
  EXPECT_FALSE(config.keep_bad_file_on_save);
  // Missing keys are no fault either: an object without members is a good file.
  write_text(path, "{}");
  EXPECT_FALSE(AppConfigState::load_from(path).keep_bad_file_on_save);
}

// A number past the f32 range reads as an infinite coordinate; saved as it
// stands (null) it would make the next start read the whole file as bad.
TEST(AppConfigState, APlacementPastTheFloatRangeIsSavedAsAbsentAndTheRestKept) {
  testing_support::TempDir dir;
  auto path = dir / "app_config.json";
  // 1e39 is valid JSON but lies above the greatest float, about 3.4e38. The sidebar width tries
  // the negative side.
  write_text(path, R"({"ai_chat_window_bounds":{"type":"windowed","origin":{"x":1e39,"y":2},"size":{"width":3,"height":4}},)"
                   R"("ai_chat_sidebar_width":-1e39,"app_theme_mode":"DARK"})");
  auto config = AppConfigState::load_from(path);
  // Reading accepts such a number, so the file is not treated as bad; the value is dropped at the
  // save.
  EXPECT_FALSE(config.keep_bad_file_on_save);
  ASSERT_TRUE(config.ai_chat_window_bounds);
  EXPECT_TRUE(std::isinf(config.ai_chat_window_bounds->bounds.origin.x.value));
  ASSERT_TRUE(config.save().ok());
  auto again = AppConfigState::load_from(path);
  EXPECT_FALSE(again.keep_bad_file_on_save);
  // Only x was infinite, yet the whole placement goes, since an origin with one coordinate missing
  // would itself be refused by the next load.
  EXPECT_FALSE(again.ai_chat_window_bounds);
  EXPECT_FALSE(again.ai_chat_sidebar_width);
  EXPECT_EQ(again.app_theme_mode, xstd::AppThemeMode::Dark);
}

TEST(AppConfigState, AStaleTemporaryFileFromACrashedSaveChangesNothing) {
  testing_support::TempDir dir;
  auto path = dir / "app_config.json";
  write_text(path, R"({"app_theme_mode":"DARK"})");
  // A save that died before its rename left only the temporary file.
  write_text(dir / "app_config.json.tmp", R"({"app_theme_mode":"LI)");
  auto config = AppConfigState::load_from(path);
  // The value comes from the real file; the half-written temporary one is not consulted.
  EXPECT_EQ(config.app_theme_mode, xstd::AppThemeMode::Dark);
  ASSERT_TRUE(config.save().ok());
  // The leftover must not block the save, nor stay behind after it.
  EXPECT_FALSE(std::filesystem::exists(dir / "app_config.json.tmp"));
  EXPECT_EQ(AppConfigState::load_from(path).app_theme_mode, xstd::AppThemeMode::Dark);
}

// Saves once wrote through the fixed name "app_config.json.tmp", following
// whatever another user of the folder planted there; a symbolic or hard link
// at that name must never receive the settings.
TEST(AppConfigState, ALinkPlantedAtTheTemporaryNameIsNotWrittenThrough) {
  for (bool hard : {false, true}) {
    SCOPED_TRACE(hard ? "hard link" : "symbolic link");
    testing_support::TempDir dir;
    const auto path = dir / "app_config.json";
    const auto victim = dir / "victim.txt";
    write_text(victim, "precious");
    // A hard link is the same file under a second name and does not look like a link, so handling
    // symbolic links alone would not pass both rounds.
    if (hard)
      std::filesystem::create_hard_link(victim, dir / "app_config.json.tmp");
    else
      std::filesystem::create_symlink(victim, dir / "app_config.json.tmp");
    auto config = AppConfigState::load_from(path);
    config.ai_chat_sidebar_width = 280.0f;
    ASSERT_TRUE(config.save().ok());
    EXPECT_EQ(read_text(victim), "precious");
    // Had the planted link itself been renamed into place, the settings path would now lead to the
    // other file.
    EXPECT_FALSE(std::filesystem::is_symlink(path));
    EXPECT_EQ(AppConfigState::load_from(path).ai_chat_sidebar_width, 280.0f);
    // symlink_status looks at the link itself. A plain exists would follow it and report a
    // dangling link as missing.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(dir / "app_config.json.tmp")));
  }
}

TEST(AppConfigState, AnUnwritableFolderFailsEachSaveAndKeepsTheRecord) {
  testing_support::TempDir dir;
  // NOTE: a file in the folder's place refuses every write, root's too.
  auto folder = dir / "blocked";
  write_text(folder, "");
  auto config = AppConfigState::load_from(folder / "app_config.json");
  config.ai_chat_sidebar_width = 280.0f;
  auto saved = config.save();
  ASSERT_TRUE(saved.is_error());
  // The error chain has to name the temporary file, so the log shows which path could not be
  // written.
  EXPECT_NE(saved.error().display_chain().find("app_config.json.tmp"), std::string::npos);
  EXPECT_EQ(config.ai_chat_sidebar_width, 280.0f);
  // A failed save must not make the next one report success while the folder is still blocked.
  EXPECT_TRUE(config.save().is_error());
  std::filesystem::remove(folder);
  std::filesystem::create_directory(folder);
  // The same record saves as soon as a real folder stands there, so the 280 set before the
  // failures is not lost.
  ASSERT_TRUE(config.save().ok());
  EXPECT_EQ(AppConfigState::load_from(folder / "app_config.json").ai_chat_sidebar_width, 280.0f);
}

}  // namespace app_config_state_test
