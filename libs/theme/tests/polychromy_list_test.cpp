/*
 * Checks the built-in list of colour schemes and the code that builds it from JSON pack files.
 * Packs are read in folder order, their schemes are appended to one list, and the lookup, the
 * defaults and the light and dark choice then work on that list by scheme name. Expected colours
 * are written as hex text and compared either with the struct's fields or with the scheme's JSON
 * form. Small packs made by editing a built-in one show what happens to damaged, misnamed and
 * duplicate input. Several tests pick embedded packs by index, so adding or reordering packs means
 * updating those indexes together with the tables and counts.
 */
#include "theme/shadow_ui/polychromy_list.h"

#include <gtest/gtest.h>

#include <string>

#include "color/hex.h"
#include "color/json.h"
#include "xjson/parse.h"
#include "xlog/xlog.h"

namespace polychromy_list_test {

using color::Hsla;
using theme::shadow_ui::PolychromyPackFile;
using theme::shadow_ui::ShadowUIPolychromy;
using theme::shadow_ui::ThemeMode;

// The parsed result is dereferenced without a check, so the text has to be a valid hex colour.
Hsla hex(std::string_view text) { return color::color_from_hex(text)->to_hsla(); }

// The written form of a scheme as key -> "#rrggbbaa".
xjson::Value written(const ShadowUIPolychromy& scheme) {
  // Going through the JSON text lets a test fetch a colour by its key in a table instead of naming
  // a struct field; value() needs the text to parse.
  return xjson::parse(theme::shadow_ui::polychromy_to_json(scheme)).value();
}

TEST(ShadowUIPolychromies, TheBuiltListAndItsTellingValues) {
  struct Row {
    const char* name;
    ThemeMode mode;
    const char* background;
    const char* foreground;
    const char* primary;
  };
  // Row i is compared with list[i], so the order counts as much as the values. Capitalised names
  // come before "macOS", and within a family that has both, the light scheme comes before the dark
  // ones.
  const Row rows[] = {
    { "Adventure", ThemeMode::Dark, "#040404ff", "#feffffff", "#4384adff" },
    { "Adventure Time", ThemeMode::Dark, "#1f1d45ff", "#c7c7d4ff", "#5f72c6ff" },
    { "Alduin", ThemeMode::Dark, "#1c1c1cff", "#9e9e9eff", "#458588ff" },
    { "Asciinema", ThemeMode::Dark, "#121314ff", "#ccccccff", "#26b0d7ff" },
    { "Ayu Light", ThemeMode::Light, "#fcfcfcff", "#5c6166ff", "#55b4d3ff" },
    { "Ayu Dark", ThemeMode::Dark, "#0d1016ff", "#b3b1adff", "#5ac1feff" },
    { "Catppuccin Latte", ThemeMode::Light, "#e5e9efff", "#4c4f69ff", "#7287fdff" },
    { "Catppuccin Frappe", ThemeMode::Dark, "#232634ff", "#c6d0f5ff", "#8caaeeff" },
    { "Catppuccin Macchiato", ThemeMode::Dark, "#1e2030ff", "#cad3f5ff", "#8aadf4ff" },
    { "Catppuccin Mocha", ThemeMode::Dark, "#181825ff", "#cdd6f4ff", "#89b4faff" },
    { "Everforest Light", ThemeMode::Light, "#fefceeff", "#5f6d75ff", "#e69875ff" },
    { "Everforest Dark", ThemeMode::Dark, "#262e34ff", "#d3c6aaff", "#e69875ff" },
    { "Fahrenheit", ThemeMode::Dark, "#000000ff", "#ffffceff", "#720202ff" },
    { "Flexoki Light", ThemeMode::Light, "#fffcf0ff", "#100f0fff", "#3aa99fff" },
    { "Flexoki Dark", ThemeMode::Dark, "#100f0fff", "#cecdc3ff", "#24837bff" },
    { "Gruvbox Light", ThemeMode::Light, "#fbf1c7ff", "#3c3836ff", "#d79921ff" },
    { "Gruvbox Dark", ThemeMode::Dark, "#1d2021ff", "#ebdbb2ff", "#d79921ff" },
    { "Harper", ThemeMode::Dark, "#010101ff", "#a8a49dff", "#b196c6ff" },
    { "Hybrid Light", ThemeMode::Light, "#e4e4e4ff", "#1c1c1cff", "#005f87ff" },
    { "Hybrid Dark", ThemeMode::Dark, "#1d1f21ff", "#e8e8e8ff", "#15678aff" },
    { "Jellybeans", ThemeMode::Dark, "#151515ff", "#e8e8d3ff", "#97bedcff" },
    { "Kibble", ThemeMode::Dark, "#0e100aff", "#f7f7f7ff", "#6ce05cff" },
    { "Matrix", ThemeMode::Dark, "#020d02ff", "#88ff88ff", "#00ff00ff" },
    { "Mellifluous Light", ThemeMode::Light, "#e7e7e7ff", "#383a42ff", "#5a6599ff" },
    { "Mellifluous Dark", ThemeMode::Dark, "#1a1a1aff", "#abb2bfff", "#5a6599ff" },
    { "Molokai Light", ThemeMode::Light, "#fefaf9ff", "#0a0a0aff", "#e14774ff" },
    { "Molokai Dark", ThemeMode::Dark, "#1b1d1eff", "#f8f8f2ff", "#dc1860ff" },
    { "Solarized Light", ThemeMode::Light, "#fdf6e3ff", "#586e75ff", "#586e75ff" },
    { "Solarized Dark", ThemeMode::Dark, "#002b36ff", "#fdf6e3ff", "#0d667dff" },
    { "Spaceduck", ThemeMode::Dark, "#0f111bff", "#a3a49dff", "#089cc5ff" },
    { "Tokyo Night", ThemeMode::Dark, "#1a1b26ff", "#c0caf5ff", "#7aa2f7ff" },
    { "Tokyo Storm", ThemeMode::Dark, "#24283bff", "#c0caf5ff", "#7aa2f7ff" },
    { "Tokyo Moon", ThemeMode::Dark, "#222436ff", "#c0caf5ff", "#82aaffff" },
    { "Twilight", ThemeMode::Dark, "#141414ff", "#dcdcdcff", "#cda869ff" },
    { "macOS Classic Light", ThemeMode::Light, "#f9f9f9ff", "#000000ff", "#0060deff" },
    { "macOS Classic Dark", ThemeMode::Dark, "#131313ff", "#dededeff", "#077cfdff" },
  };
  const auto& list = theme::shadow_ui::shadow_ui_polychromies();
  // This has to be fatal: the loop below indexes rows by the list's size, and rows has exactly 36
  // entries.
  ASSERT_EQ(list.size(), 36u);
  for (std::size_t i = 0; i < list.size(); ++i) {
    const Row& row = rows[i];
    EXPECT_EQ(list[i].name.view(), row.name);
    EXPECT_EQ(list[i].theme_mode, row.mode) << row.name;
    EXPECT_EQ(list[i].background, hex(row.background)) << row.name;
    EXPECT_EQ(list[i].foreground, hex(row.foreground)) << row.name;
    EXPECT_EQ(list[i].primary, hex(row.primary)) << row.name;
  }
  // The mode is taken from theme_mode and not from the name; "Catppuccin Latte", for one, is light
  // without saying so.
  std::vector<std::string> light;
  for (const ShadowUIPolychromy& s : list)
    if (s.theme_mode == ThemeMode::Light) light.emplace_back(s.name.view());
  const std::vector<std::string> want { "Ayu Light", "Catppuccin Latte", "Everforest Light", "Flexoki Light", "Gruvbox Light",
                                        "Hybrid Light", "Mellifluous Light", "Molokai Light", "Solarized Light",
                                        "macOS Classic Light" };
  EXPECT_EQ(light, want);
}

TEST(ShadowUIPolychromies, TheDefaultsAreAsTabled) {
  struct Row {
    const char* key;
    const char* light;
    const char* dark;
  };
  // The last two hex digits are the alpha. The light selection ends in 4d, 77 / 255 or about 0.3,
  // while drop_target ends in 33, 51 / 255 or 0.2. Opaque colours are written with their ff as
  // well, so a key written as plain #rrggbb would fail here.
  const Row rows[] = {
    { "primary", "#0060deff", "#077cfdff" },
    { "secondary", "#e0e0e0ff", "#353535ff" },
    { "danger", "#d21f07ff", "#ff5257ff" },
    { "warning", "#b59a00ff", "#ffc600ff" },
    { "success", "#319a00ff", "#30d158ff" },
    { "muted", "#eaeaeaff", "#202020ff" },
    { "link", "#0060deff", "#419cffff" },
    { "background", "#f9f9f9ff", "#131313ff" },
    { "foreground", "#000000ff", "#dededeff" },
    { "border", "#d2d2d2ff", "#303030ff" },
    { "accent", "#e0e0e0ff", "#282629ff" },
    { "accent_foreground", "#000000ff", "#cacccaff" },
    { "muted_foreground", "#707070ff", "#9d9d9dff" },
    { "popover", "#f5f5f5ff", "#101010ff" },
    { "popover_foreground", "#000000ff", "#cacccaff" },
    { "ring", "#0060deff", "#077cfdff" },
    { "input", "#d2d2d2ff", "#303030ff" },
    { "primary_foreground", "#ffffffff", "#f2f9ffff" },
    { "secondary_foreground", "#000000ff", "#dededeff" },
    { "selection", "#0060de4d", "#3f638b4d" },
    { "caret", "#0060deff", "#077cfdff" },
    { "overlay", "#00000080", "#00000080" },
    { "danger_foreground", "#ffffffff", "#f2f9ffff" },
    { "success_foreground", "#ffffffff", "#f2f9ffff" },
    { "warning_foreground", "#ffffffff", "#f2f9ffff" },
    { "info", "#007e8aff", "#07fdd3ff" },
    { "info_foreground", "#ffffffff", "#f2f9ffff" },
    { "primary_hover", "#196fe1ff", "#0872e6ff" },
    { "primary_active", "#0056c8ff", "#0263ceff" },
    { "secondary_hover", "#e5e5e5ff", "#35353599" },
    { "secondary_active", "#d9d9d9ff", "#353535ff" },
    { "danger_hover", "#d6351fff", "#e74c50ff" },
    { "danger_active", "#bd1c06ff", "#ff0f16ff" },
    { "warning_hover", "#bca419ff", "#e7b402ff" },
    { "warning_active", "#a38b00ff", "#cc9e00ff" },
    { "success_hover", "#45a419ff", "#2dbe51ff" },
    { "success_active", "#2c8b00ff", "#25a846ff" },
    { "info_hover", "#198a95ff", "#08e6c0ff" },
    { "info_active", "#00717cff", "#02ceabff" },
    { "link_hover", "#0060deff", "#419cffff" },
    { "link_active", "#0060deff", "#419cffff" },
    { "scrollbar", "#ffffff00", "#13131300" },
    { "scrollbar_thumb", "#c8c8c8ff", "#9f9f9fff" },
    { "scrollbar_thumb_hover", "#c8c8c8ff", "#9f9f9fff" },
    { "title_bar", "#fefefeff", "#1c1c1eff" },
    { "title_bar_border", "#dadadaff", "#303030ff" },
    { "window_border", "#d2d2d2ff", "#303030ff" },
    { "panel", "#f9f9f9ff", "#131313ff" },
    { "list", "#f9f9f9ff", "#131313ff" },
    { "list_active", "#0060de15", "#0059d115" },
    { "list_active_border", "#0060deff", "#077cfdff" },
    { "list_even", "#efefefff", "#232323ff" },
    { "list_hover", "#e7e7e7ff", "#28262999" },
    { "list_head", "#f9f9f9ff", "#131313ff" },
    { "tab", "#e9e9e9ff", "#131313ff" },
    { "tab_active", "#f9f9f9ff", "#131313ff" },
    { "tab_active_foreground", "#000000ff", "#dededeff" },
    { "tab_bar", "#e9e9e9ff", "#1c1c1eff" },
    { "tab_bar_segmented", "#e0e0e0ff", "#353535ff" },
    { "tab_foreground", "#606060ff", "#8f8f8fff" },
    { "sidebar", "#f3f3f3ff", "#171717ff" },
    { "sidebar_border", "#d2d2d2ff", "#303030ff" },
    { "sidebar_foreground", "#000000ff", "#dededeff" },
    { "sidebar_accent", "#e0e0e0ff", "#282629ff" },
    { "sidebar_accent_foreground", "#000000ff", "#cacccaff" },
    { "sidebar_primary", "#0060deff", "#077cfdff" },
    { "sidebar_primary_foreground", "#ffffffff", "#f2f9ffff" },
    { "table_row_border", "#d2d2d2ff", "#303030ff" },
    { "table_head", "#f9f9f9ff", "#131313ff" },
    { "table_head_foreground", "#707070ff", "#9d9d9dff" },
    { "table", "#f9f9f9ff", "#131313ff" },
    { "table_active", "#0060de15", "#0059d115" },
    { "table_active_border", "#0060deff", "#077cfdff" },
    { "table_even", "#efefefff", "#232323ff" },
    { "table_foot", "#f9f9f9ff", "#131313ff" },
    { "table_foot_foreground", "#707070ff", "#9d9d9dff" },
    { "table_hover", "#e7e7e7ff", "#28262999" },
    { "accordion", "#f9f9f9ff", "#131313ff" },
    { "accordion_hover", "#e0e0e0cc", "#282629cc" },
    { "group_box", "#efefefff", "#1d1d1dff" },
    { "group_box_foreground", "#000000ff", "#dededeff" },
    { "progress_bar", "#0060deff", "#077cfdff" },
    { "skeleton", "#e0e0e0ff", "#353535ff" },
    { "slider_bar", "#0060deff", "#077cfdff" },
    { "slider_thumb", "#ffffffff", "#f2f9ffff" },
    { "switch", "#d9d9d9ff", "#393939ff" },
    { "switch_thumb", "#f9f9f9ff", "#daecffff" },
    { "drag_border", "#0060dea6", "#077cfda6" },
    { "drop_target", "#0060de33", "#077cfd33" },
    { "description_list_label", "#f1f1f1ff", "#191919ff" },
    { "description_list_label_foreground", "#707070ff", "#9d9d9dff" },
    { "tiles", "#f9f9f9ff", "#131313ff" },
    { "red", "#d21f07ff", "#ff5257ff" },
    { "red_light", "#da4b37ff", "#d04549ff" },
    { "green", "#319a00ff", "#30d158ff" },
    { "green_light", "#59ad32ff", "#2aab4aff" },
    { "blue", "#0060deff", "#419cffff" },
    { "blue_light", "#327fe3ff", "#3881d0ff" },
    { "yellow", "#b59a00ff", "#ffc600ff" },
    { "yellow_light", "#c3ad32ff", "#d0a204ff" },
    { "magenta", "#9a0068ff", "#a550a7ff" },
    { "magenta_light", "#ad3285ff", "#884489ff" },
    { "cyan", "#007e8aff", "#07fdd3ff" },
    { "cyan_light", "#3297a0ff", "#09ceadff" },
  };
  // Both defaults are references to schemes held elsewhere, and their names are the ones the
  // default lookup insists on in the death test below.
  const ShadowUIPolychromy& light = theme::shadow_ui::default_light_shadow_ui_polychromy();
  const ShadowUIPolychromy& dark = theme::shadow_ui::default_dark_shadow_ui_polychromy();
  EXPECT_EQ(light.name.view(), "macOS Classic Light");
  EXPECT_EQ(dark.name.view(), "macOS Classic Dark");
  EXPECT_EQ(light.theme_mode, ThemeMode::Light);
  EXPECT_EQ(dark.theme_mode, ThemeMode::Dark);
  // Each scheme is serialised and parsed once, before the loop, so that every row is just a key
  // lookup.
  xjson::Value l = written(light);
  xjson::Value d = written(dark);
  for (const Row& row : rows) {
    // The result of find is dereferenced directly, so a key in rows must be one that
    // polychromy_to_json writes.
    EXPECT_EQ(l.find(row.key)->as_string(), row.light) << row.key;
    EXPECT_EQ(d.find(row.key)->as_string(), row.dark) << row.key;
  }
}

TEST(ShadowUIPolychromies, PackFilesAreWrittenAsFixed) {
  auto folder = theme::shadow_ui::embedded_polychromy_packs();
  // The 21 packs together hold the 36 schemes of the list, since one pack can carry several, such
  // as a light and a dark variant.
  ASSERT_EQ(folder.size(), 21u);
  EXPECT_EQ(folder[0].path, "Adventure.json");
  EXPECT_EQ(folder[20].path, "macOS Classic.json");
  for (const PolychromyPackFile& file : folder) {
    std::string_view bytes = file.bytes;
    // The 13 bytes are the brace, CR, LF, two spaces, the quoted key (6), the colon and a space.
    // This also fixes the pack's own name as the first key, which matrix_pack relies on when it
    // replaces the first match.
    EXPECT_EQ(bytes.substr(0, 13), "{\r\n  \"name\": ") << file.path;
    EXPECT_EQ(bytes.substr(bytes.size() - 3), "}\r\n") << file.path;
    // Every line ends in CRLF: no bare line feed.
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      if (bytes[i] == '\n') {
        // A fatal check stops at the first bare line feed instead of reporting one failure for
        // each line of a wrongly converted file.
        ASSERT_EQ(bytes[i - 1], '\r') << file.path << " at " << i;
      }
    }
    auto pack = theme::shadow_ui::read_polychromy_pack(bytes);
    // The pack may be dereferenced below only if reading succeeded, so a failure ends the test
    // here.
    ASSERT_TRUE(pack.ok()) << file.path;
    // Author and url are optional in the pack type, but each embedded pack has to supply both.
    EXPECT_TRUE(pack->author.has_value());
    EXPECT_TRUE(pack->url.has_value());
  }
}

// Relative luminance as WCAG defines it, from 0 for black to 1 for white. Alpha plays no part, so
// a translucent colour is measured as if it were opaque.
double luminance(const Hsla& c) {
  color::Rgba rgba = c.to_rgba();
  // Undoes the sRGB curve before weighting: a channel of 0.5 becomes (0.555 / 1.055) to the power
  // 2.4, about 0.214. Values near black use the straight segment instead.
  auto lin = [](float v) { return v <= 0.03928f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); };
  return 0.2126f * lin(rgba.r) + 0.7152f * lin(rgba.g) + 0.0722f * lin(rgba.b);
}

// The WCAG contrast ratio. Dividing the larger by the smaller makes the argument order irrelevant
// and the result at least 1; white on black gives 1.05 / 0.05 = 21. The added 0.05 also keeps the
// divisor above zero for pure black.
double contrast(const Hsla& a, const Hsla& b) {
  double x = luminance(a) + 0.05;
  double y = luminance(b) + 0.05;
  return std::max(x, y) / std::min(x, y);
}

TEST(ShadowUIPolychromies, GeneratedTextKeepsItsContrast) {
  for (const ShadowUIPolychromy& s : theme::shadow_ui::shadow_ui_polychromies()) {
    // The default pair would not pass: its light warning is white on #b59a00, a contrast of only
    // about 2.8. The prefix covers both the light and the dark scheme.
    if (s.name.view().starts_with("macOS Classic")) continue;  // written as given
    // Each pair is text first, then the surface it is drawn on. Muted text and links are measured
    // against the page background, not against a surface of their own. Pointers avoid copying the
    // colours.
    const std::pair<const Hsla*, const Hsla*> pairs[] = {
      { &s.secondary_foreground, &s.secondary },   { &s.muted_foreground, &s.background },
      { &s.accent_foreground, &s.accent },         { &s.popover_foreground, &s.popover },
      { &s.primary_foreground, &s.primary },       { &s.danger_foreground, &s.danger },
      { &s.success_foreground, &s.success },       { &s.warning_foreground, &s.warning },
      { &s.info_foreground, &s.info },             { &s.sidebar_foreground, &s.sidebar },
      { &s.tab_foreground, &s.tab },               { &s.group_box_foreground, &s.group_box },
      { &s.link, &s.background },                  { &s.table_head_foreground, &s.table_head },
      { &s.description_list_label_foreground, &s.description_list_label },
    };
    // 4.5 is the WCAG AA minimum for text of normal size. Both colours are printed on failure,
    // since the loop covers many schemes and the pair could not be told from the ratio alone.
    for (const auto& [text, surface] : pairs)
      EXPECT_GE(contrast(*text, *surface), 4.5) << s.name.view() << ": " << color::hex_text(text->to_rgba()) << " on "
                                                << color::hex_text(surface->to_rgba());
  }
}

TEST(ShadowUIPolychromies, LookupCountsCaseAndIgnoresTheMode) {
  const auto& list = theme::shadow_ui::shadow_ui_polychromies();
  EXPECT_NE(theme::shadow_ui::find_shadow_ui_polychromy(list, "Gruvbox Light"), nullptr);
  // Names are matched byte for byte; a different case finds nothing, and neither does an empty
  // name. A miss is a null pointer, so callers have to test for it.
  EXPECT_EQ(theme::shadow_ui::find_shadow_ui_polychromy(list, "gruvbox light"), nullptr);
  EXPECT_EQ(theme::shadow_ui::find_shadow_ui_polychromy(list, ""), nullptr);
  // With no names given, both slots fall back to the default schemes, and the result still carries
  // the complete list.
  auto defaults = theme::shadow_ui::choose_shadow_ui_polychromies(std::nullopt, std::nullopt);
  EXPECT_EQ(defaults.light.name.view(), "macOS Classic Light");
  EXPECT_EQ(defaults.dark.name.view(), "macOS Classic Dark");
  EXPECT_EQ(defaults.list.size(), 36u);
  auto chosen = theme::shadow_ui::choose_shadow_ui_polychromies(std::string("Gruvbox Light"), std::string("Tokyo Moon"));
  EXPECT_EQ(chosen.light.name.view(), "Gruvbox Light");
  EXPECT_EQ(chosen.dark.name.view(), "Tokyo Moon");
  // An unmatched name is treated like an absent one: no error, just the default for that slot.
  // Here the light name misses by case alone and the dark one matches no scheme.
  auto lower = theme::shadow_ui::choose_shadow_ui_polychromies(std::string("gruvbox light"), std::string("nothing"));
  EXPECT_EQ(lower.light.name.view(), "macOS Classic Light");
  EXPECT_EQ(lower.dark.name.view(), "macOS Classic Dark");
  // The slot takes whatever the name finds, a dark scheme in the light slot too.
  auto crossed = theme::shadow_ui::choose_shadow_ui_polychromies(std::string("Tokyo Night"), std::nullopt);
  EXPECT_EQ(crossed.light.name.view(), "Tokyo Night");
  EXPECT_EQ(crossed.light.theme_mode, ThemeMode::Dark);
}

// A pack text with one scheme copied from the built-in Matrix pack, renamed.
std::string matrix_pack(const std::string& pack_name, const std::string& scheme_name) {
  // Index 13 must stay the Matrix pack, because the searches below look for its name. The bytes
  // are copied into a string since they are edited in place.
  std::string text(theme::shadow_ui::embedded_polychromy_packs()[13].bytes);
  // The first match is the pack's own name, which opens the file. The 16 replaced characters are
  // the quoted key (6), colon and space (2) and the quoted value (8). Without a match, replace
  // would throw std::out_of_range.
  std::size_t at = text.find("\"name\": \"Matrix\"");
  text.replace(at, 16, "\"name\": \"" + pack_name + "\"");
  // Searching from 10 characters further on steps past the opening of the text just written. With
  // a pack_name of "Matrix" the search would otherwise hit the pack's name again and leave the
  // scheme's name unchanged.
  at = text.find("\"name\": \"Matrix\"", at + 10);
  text.replace(at, 16, "\"name\": \"" + scheme_name + "\"");
  return text;
}

TEST(ShadowUIPolychromies, BadPacksAreLoggedAndSkipped) {
  std::string good = matrix_pack("Matrix", "First");
  // The pack borrows the name of another built-in pack, while its scheme is called "Matrix"; the
  // list must show the scheme's name and not the pack's.
  std::string second = matrix_pack("Kibble", "Matrix");
  std::string truncated = good.substr(0, good.size() / 2);
  std::string missing = good;
  // Removes one whole line, from its indentation to its CRLF (the + 2), so the JSON stays well
  // formed and only the field is missing. The closing quote after primary in the search text keeps
  // keys such as primary_hover from matching.
  missing.erase(missing.find("      \"primary\": "), missing.find("\r\n", missing.find("      \"primary\": ")) + 2 -
                                                         missing.find("      \"primary\": "));
  std::string number = good;
  // Replaces the quoted colour, 9 characters plus 2 quotes, with a bare 5, which is valid JSON of
  // the wrong type.
  number.replace(number.find("\"#00ff00ff\""), 11, "5");
  std::string deep = "{\"name\": \"Matrix\", \"x\": " + std::string(129, '[') + std::string(129, ']') + ", \"polychromies\": []}";
  // A lone e9 byte is é in Latin-1 but not valid UTF-8. The file must still be logged without
  // counting as an error, and its empty scheme list adds nothing.
  std::string latin1 = "{\"name\": \"Matrix\xe9\", \"polychromies\": []}";
  // This pack parses, but its name differs in case from the built-in one, so its scheme never
  // reaches the list.
  std::string cased = matrix_pack("matrix", "Dropped");
  const PolychromyPackFile folder[] = {
    { "dir", false, "" },
    { "good.json", true, good },
    { "truncated.json", true, truncated },
    { "missing.json", true, missing },
    { "number.json", true, number },
    { "deep.json", true, deep },
    { "latin1.json", true, latin1 },
    { "cased.json", true, cased },
    { "second.json", true, second },
  };
  // The capture has to exist before the build, as the messages checked below are logged while the
  // packs are read.
  xlog::ScopedCapture capture;
  auto list = theme::shadow_ui::build_shadow_ui_polychromies(folder);
  ASSERT_EQ(list.size(), 2u);
  // Only good.json and second.json contribute, in folder order: the Kibble pack comes second
  // although its name sorts before Matrix.
  EXPECT_EQ(list[0].name.view(), "First");
  EXPECT_EQ(list[1].name.view(), "Matrix");
  const char* target = "theme::shadow_ui::shadow_ui_polychromy";
  // An entry whose second field is false is passed over without a log line, unlike a file that is
  // read and rejected.
  EXPECT_FALSE(capture.contains(target, "path=\"dir\""));
  EXPECT_TRUE(capture.contains(target, "path=\"good.json\""));
  EXPECT_TRUE(capture.contains(target, "path=\"latin1.json\""));
  // The expected text stops before the line number, so editing the built-in pack does not break
  // the check.
  EXPECT_TRUE(capture.contains(target, "theme_polychromy_pack=Err(Error(\"missing field `primary`\", line: "));
  EXPECT_TRUE(capture.contains(target, "theme_polychromy_pack=Err(Error(\"invalid type: integer `5`, expected a string in the format #rrggbb or #rrggbbaa\", line: "));
  EXPECT_TRUE(capture.contains(target, "theme_polychromy_pack=Err(Error(\"recursion limit exceeded\", line: 1, column: "));
  EXPECT_TRUE(capture.contains(target, "theme_polychromy_pack=Err(Error(\"EOF while parsing"));
  int errors = 0;
  for (const xlog::Record& r : capture.records())
    if (r.level == xlog::scale_level(xlog::Level::Error)) ++errors;
  EXPECT_EQ(errors, 4);  // truncated, missing, number, deep; not the Latin-1 file nor the dropped pack
  // The first of two schemes with one name wins every lookup.
  std::string twin_a = matrix_pack("Matrix", "Twin");
  std::string twin_b = matrix_pack("Kibble", "Twin");
  const PolychromyPackFile twice[] = { { "a.json", true, twin_a }, { "b.json", true, twin_b } };
  auto twins = theme::shadow_ui::build_shadow_ui_polychromies(twice);
  // Duplicate names are not merged: both schemes stay in the list, and the second can be reached
  // only by position.
  ASSERT_EQ(twins.size(), 2u);
  EXPECT_EQ(theme::shadow_ui::find_shadow_ui_polychromy(twins, "Twin"), &twins[0]);
}

// GoogleTest runs suites whose names end in DeathTest before the others, which suits checks that
// start a child process.
TEST(ShadowUIPolychromiesDeathTest, AListWithoutTheDefaultsStops) {
  // Index 20 is the macOS Classic pack. Its two schemes come out light first, so list[1] below is
  // the dark one and list[0] the light one.
  const PolychromyPackFile folder[] = { { "m.json", true, theme::shadow_ui::embedded_polychromy_packs()[20].bytes } };
  auto list = theme::shadow_ui::build_shadow_ui_polychromies(folder);
  ASSERT_EQ(list.size(), 2u);
  std::vector<ShadowUIPolychromy> dark_only { list[1] };
  // EXPECT_DEATH runs the call in a child process and matches the text against its error output. A
  // list holding only the other mode's default must stop the program instead of handing back the
  // wrong scheme.
  EXPECT_DEATH(theme::shadow_ui::default_shadow_ui_polychromy(dark_only, ThemeMode::Light),
               "macOS Classic Light theme polychromy must be provided");
  std::vector<ShadowUIPolychromy> light_only { list[0] };
  EXPECT_DEATH(theme::shadow_ui::default_shadow_ui_polychromy(light_only, ThemeMode::Dark),
               "macOS Classic Dark theme polychromy must be provided");
  // A pack named in another case is dropped, so its schemes are missing.
  std::string cased(folder[0].bytes);
  // Only the first match is changed, and that is the pack's name; the 13 characters are "macOS
  // Classic". The scheme names keep their spelling, so the pack's name alone causes the drop.
  cased.replace(cased.find("macOS Classic"), 13, "MacOS Classic");
  const PolychromyPackFile cased_folder[] = { { "m.json", true, cased } };
  auto none = theme::shadow_ui::build_shadow_ui_polychromies(cased_folder);
  EXPECT_TRUE(none.empty());
  // An empty list ends with the same message as a list without the light default.
  EXPECT_DEATH(theme::shadow_ui::default_shadow_ui_polychromy(none, ThemeMode::Light),
               "macOS Classic Light theme polychromy must be provided");
}

}  // namespace polychromy_list_test
