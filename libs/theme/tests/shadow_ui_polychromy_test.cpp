/*
 * Checks how colour schemes and packs of them are read and written, and how the full scheme is
 * built from a plain one. The helpers make the JSON input from the record's own written form: keys
 * lists the field names, scheme writes one object from them, and pack wraps schemes in a pack. The
 * tests then change a member or two and look at the values read or at the exact error text. A new
 * field reaches these inputs by itself, while the count and positions in HasTheDeclaredKeysInOrder
 * need an edit.
 */
#include "theme/shadow_ui/shadow_ui_polychromy.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "color/hex.h"
#include "theme/compute_color_scale_from_leonardo.h"
#include "xjson/parse.h"

namespace shadow_ui_polychromy_test {

using color::Hsla;
using theme::shadow_ui::ShadowUIPolychromy;
using theme::shadow_ui::ShadowUIPolychromyBase;
using theme::shadow_ui::ThemeMode;

// The parse result is dereferenced without a check, so pass only text that is a valid colour.
Hsla hex(std::string_view text) { return color::color_from_hex(text)->to_hsla(); }

// The 106 keys in declaration order, taken from the written form.
std::vector<std::string> keys() {
  // Writing a default record and parsing it back means there is no second list of names here to
  // keep in step with the record.
  ShadowUIPolychromyBase base;
  xjson::Value v = xjson::parse(theme::shadow_ui::polychromy_to_json(base)).value();
  std::vector<std::string> out;
  for (const xjson::Member& m : v.as_object()) out.push_back(m.key);
  return out;
}

// A scheme object with every key; `replace` swaps one member's text.
std::string scheme(const std::string& name = "Test", const std::string& mode = "\"DARK\"",
                   const std::vector<std::pair<std::string, std::string>>& replace = {}, const std::string& extra = "") {
  // Replacement text goes in as raw JSON, so a string needs its own quotes: the text 5 for tiles
  // writes "tiles": 5. An empty text leaves the member out. extra follows the last member directly
  // and so has to begin with its own comma.
  std::string out = "{";
  for (const std::string& key : keys()) {
    std::string value = key == "name" ? "\"" + name + "\"" : key == "theme_mode" ? mode : "\"#336699ff\"";
    bool skip = false;
    for (const auto& [k, v] : replace) {
      if (k == key) {
        if (v.empty()) skip = true;
        value = v;
      }
    }
    if (skip) continue;
    // The size is above 1 once a member follows the brace, so leaving out name, the first key,
    // gives no stray comma. The line break puts each member on its own line, and
    // ErrorsNameLineAndColumn counts on that.
    if (out.size() > 1) out += ",\n";
    out += "\"" + key + "\": " + value;
  }
  return out + extra + "}";
}

// head is placed as it stands before polychromies, so it must end in a comma or be empty; the
// empty form gives a pack without a name.
std::string pack(const std::string& schemes, const std::string& head = "\"name\": \"P\", ") {
  return "{" + head + "\"polychromies\": [" + schemes + "]}";
}

// A text that reads without error gives "ok", so a refusal case that is accepted shows up as a
// plain mismatch of strings.
std::string read_error(const std::string& text) {
  auto result = theme::shadow_ui::read_polychromy_pack(text);
  if (result.ok()) return "ok";
  return result.error().message();
}

// The message without its " at line L column C".
std::string message_of(const std::string& text) {
  std::string e = read_error(text);
  // Searching from the end cuts at the position the reader adds last, even when the message quotes
  // input holding the same words.
  std::size_t at = e.rfind(" at line ");
  return at == std::string::npos ? e : e.substr(0, at);
}

TEST(PolychromyRecord, HasTheDeclaredKeysInOrder) {
  std::vector<std::string> k = keys();
  // A field added or taken away changes this count, and a moved one shifts the positions below;
  // the array form of a scheme depends on that order.
  ASSERT_EQ(k.size(), 106u);
  EXPECT_EQ(k[0], "name");
  EXPECT_EQ(k[1], "theme_mode");
  EXPECT_EQ(k[2], "primary");
  EXPECT_EQ(k[9], "background");
  EXPECT_EQ(k[87], "switch");
  EXPECT_EQ(k[93], "tiles");
  EXPECT_EQ(k[105], "cyan_light");
}

TEST(PolychromyPack, ReadsTheObjectForm) {
  auto result = theme::shadow_ui::read_polychromy_pack(
      pack(scheme("A", "\"LIGHT\"", { { "primary", "\"#fff\"" }, { "secondary", "\"#ffffff80\"" } }) + "," + scheme("B"),
           "\"name\": \"P\", \"author\": \"someone\", \"url\": null, "));
  ASSERT_TRUE(result.ok()) << result.error().message();
  EXPECT_EQ(result->name, "P");
  EXPECT_EQ(result->author, "someone");
  EXPECT_FALSE(result->url.has_value());
  ASSERT_EQ(result->polychromies.size(), 2u);
  const ShadowUIPolychromyBase& a = result->polychromies[0];
  EXPECT_EQ(a.name.view(), "A");
  EXPECT_EQ(a.theme_mode, ThemeMode::Light);
  EXPECT_EQ(a.primary, hex("#ffffff"));
  EXPECT_EQ(a.primary.a, 1.0f);
  // The last two hex digits are the alpha: 80 is 128 of 255, about 0.502, while the three-digit
  // #fff of primary gets full alpha.
  EXPECT_FLOAT_EQ(a.secondary.a, 128 / 255.0f);
  EXPECT_EQ(a.cyan_light, hex("#336699"));
  EXPECT_EQ(result->polychromies[1].theme_mode, ThemeMode::Dark);
}

TEST(PolychromyPack, OptionalAndEmptyParts) {
  auto empty = theme::shadow_ui::read_polychromy_pack(R"({"name": "E", "polychromies": []})");
  ASSERT_TRUE(empty.ok());
  EXPECT_TRUE(empty->polychromies.empty());
  EXPECT_FALSE(empty->author.has_value());
  EXPECT_FALSE(empty->url.has_value());
  auto nulls = theme::shadow_ui::read_polychromy_pack(R"({"name": "E", "author": null, "url": null, "polychromies": []})");
  ASSERT_TRUE(nulls.ok());
  EXPECT_FALSE(nulls->author.has_value());
  // The array form of a pack, with null credits.
  auto array = theme::shadow_ui::read_polychromy_pack(R"(["E", null, null, []])");
  ASSERT_TRUE(array.ok()) << array.error().message();
  EXPECT_EQ(array->name, "E");
  // Unknown keys are skipped whatever their value, at both levels.
  auto unknown = theme::shadow_ui::read_polychromy_pack(
      pack(scheme("A", "\"DARK\"", {}, ", \"comment\": {\"x\": [1, {\"y\": null}]}"),
           "\"name\": \"P\", \"_comment\": [1, 2, {\"z\": 3}], "));
  ASSERT_TRUE(unknown.ok()) << unknown.error().message();
  EXPECT_EQ(unknown->polychromies.size(), 1u);
  // {"DARK": null} is the object form of the variant.
  auto mode = theme::shadow_ui::read_polychromy_pack(pack(scheme("A", "{\"DARK\": null}")));
  ASSERT_TRUE(mode.ok()) << mode.error().message();
  EXPECT_EQ(mode->polychromies[0].theme_mode, ThemeMode::Dark);
}

TEST(PolychromyPack, RefusesWithTheReaderTexts) {
  struct Case {
    std::string text;
    std::string message;
  };
  std::string s = scheme();
  // A text with two faults shows which is told first: with name and cyan_light both missing, the
  // earlier field is named. Keys match by exact case, so Primary does not fill primary and is
  // skipped as unknown. The last row cuts off the closing ]} after a whole scheme, so the input
  // ends inside the list.
  const Case cases[] = {
    { pack(scheme("A", "\"DARK\"", { { "primary", "" } }, ", \"Primary\": \"#fff\"")), "missing field `primary`" },
    { pack(scheme("A", "\"DARK\"", {}, ", \"primary\": \"#336699ff\"")), "duplicate field `primary`" },
    { pack(scheme("A", "\"DARK\"", { { "name", "" }, { "cyan_light", "" } })), "missing field `name`" },
    { pack(scheme("A", "\"DARK\"", { { "tiles", "5" } })),
      "invalid type: integer `5`, expected a string in the format #rrggbb or #rrggbbaa" },
    { pack(scheme("A", "\"DARK\"", { { "tiles", "null" } })),
      "invalid type: null, expected a string in the format #rrggbb or #rrggbbaa" },
    { pack(scheme("A", "\"DARK\"", { { "tiles", "[\"#fff\"]" } })),
      "invalid type: sequence, expected a string in the format #rrggbb or #rrggbbaa" },
    { pack(scheme("A", "\"DARK\"", { { "tiles", "\"ffffff\"" } })),
      "invalid RGBA hex color: 'ffffff'. Expected #rgb, #rgba, #rrggbb, or #rrggbbaa" },
    { pack(scheme("A", "\"DARK\"", { { "tiles", "\"#fffffff\"" } })),
      "invalid RGBA hex color: '#fffffff'. Expected #rgb, #rgba, #rrggbb, or #rrggbbaa" },
    { pack(scheme("A", "\"light\"")), "unknown variant `light`, expected `LIGHT` or `DARK`" },
    { pack(scheme("A", "3")), "expected value" },
    { pack(scheme("A", "\"DARK\"", { { "name", "7" } })), "invalid type: integer `7`, expected a string" },
    { pack(s, "\"name\": \"P\", \"name\": \"P\", "), "duplicate field `name`" },
    { pack(s, "") , "missing field `name`" },
    { "{\"name\": \"P\"}", "missing field `polychromies`" },
    { "{\"name\": \"P\", \"polychromies\": {}}", "invalid type: map, expected a sequence" },
    { "\"P\"", "invalid type: string \"P\", expected struct ShadowUIPolychromyPack" },
    { pack("5"), "invalid type: integer `5`, expected struct ShadowUIPolychromyBase" },
    { "[\"P\", null, null]", "invalid length 3, expected struct ShadowUIPolychromyPack with 4 elements" },
    { "[\"P\", null, null, [], 1]", "trailing characters" },
    { pack(s) + " x", "trailing characters" },
    { pack(s).substr(0, 200), "EOF while parsing a value" },
    { pack(s).substr(0, pack(s).size() - 2), "EOF while parsing a list" },
  };
  for (const Case& c : cases) EXPECT_EQ(message_of(c.text), c.message) << c.text.substr(0, 300);
}

TEST(PolychromyPack, ErrorsNameLineAndColumn) {
  std::string text = pack(scheme("A", "\"DARK\"", { { "tiles", "5" } }));
  std::string e = read_error(text);
  EXPECT_NE(e.find(" at line 94 column "), std::string::npos) << e;
}

TEST(PolychromyPack, TooDeepFails) {
  // With the outer object the nesting reaches 130 levels. The arrays hang under an unknown key, so
  // the limit has to hold for skipped values as well.
  std::string deep = std::string(129, '[') + std::string(129, ']');
  std::string text = "{\"name\": \"P\", \"x\": " + deep + ", \"polychromies\": []}";
  EXPECT_EQ(message_of(text), "recursion limit exceeded");
}

TEST(PolychromyRecord, ArrayFormReadsLikeTheObjectForm) {
  xjson::Value object = xjson::parse(scheme("A", "\"LIGHT\"", { { "danger", "\"#ff0000\"" } })).value();
  std::string array = "[";
  for (const xjson::Member& m : object.as_object()) {
    if (array.size() > 1) array += ", ";
    array += m.value.is_string() ? "\"" + m.value.as_string() + "\"" : "\"LIGHT\"";
  }
  auto from_object = theme::shadow_ui::read_polychromy(scheme("A", "\"LIGHT\"", { { "danger", "\"#ff0000\"" } }));
  // array still lacks its closing bracket here, so the short and long forms below can be made from
  // the same text.
  auto from_array = theme::shadow_ui::read_polychromy(array + "]");
  ASSERT_TRUE(from_object.ok());
  ASSERT_TRUE(from_array.ok()) << from_array.error().message();
  // Comparing the written forms covers the fields the writer puts out without naming them one by
  // one.
  EXPECT_EQ(theme::shadow_ui::polychromy_to_json(*from_array), theme::shadow_ui::polychromy_to_json(*from_object));
  // Cutting at the last separator drops the 106th value and leaves 105.
  std::string short_array = array.substr(0, array.rfind(", ")) + "]";
  auto too_short = theme::shadow_ui::read_polychromy(short_array);
  ASSERT_FALSE(too_short.ok());
  // rfind with start 0 gives 0 only when the message begins with this text; the line and column
  // after it are left open.
  EXPECT_EQ(too_short.error().message().rfind("invalid length 105, expected struct ShadowUIPolychromyBase with 106 elements at line ", 0), 0u)
      << too_short.error().message();
  // One value too many is not told as a wrong length: after 106 values a closing bracket has to
  // follow, so the comma counts as trailing characters.
  auto too_long = theme::shadow_ui::read_polychromy(array + ", \"#fff\"]");
  ASSERT_FALSE(too_long.ok());
  EXPECT_EQ(too_long.error().message().substr(0, 19), "trailing characters");
}

TEST(PolychromyFromBase, GrayPairsAndScalesFollowTheMode) {
  // Both schemes hold the same colours and differ only in name and mode, so a difference between
  // their scales comes from the mode.
  auto light = theme::shadow_ui::read_polychromy(scheme("L", "\"LIGHT\""));
  auto dark = theme::shadow_ui::read_polychromy(scheme("D", "\"DARK\""));
  ASSERT_TRUE(light.ok());
  ASSERT_TRUE(dark.ok());
  ShadowUIPolychromy l = ShadowUIPolychromy::from_base(*light);
  ShadowUIPolychromy d = ShadowUIPolychromy::from_base(*dark);
  EXPECT_EQ(d.gray_scale.steps[0], hex("#111111ff"));
  EXPECT_EQ(d.gray_scale.alpha_steps[0], hex("#00000000"));
  EXPECT_EQ(l.gray_scale.steps[0], hex("#fcfcfcff"));
  EXPECT_EQ(l.gray_scale.alpha_steps[11], hex("#000000df"));
  EXPECT_NE(l.primary_scale, d.primary_scale);
  // The last argument asks for the dark form: false for the light scheme here, true for the dark
  // one below.
  EXPECT_EQ(l.primary_scale.steps, theme::compute_color_scale_from_leonardo(l.primary, false));
  EXPECT_EQ(d.danger_scale.alpha_steps, theme::compute_alpha_scale(d.danger, true));
  EXPECT_EQ(d.link_scale.steps, theme::compute_color_scale_from_leonardo(d.link, true));
  // The base fields are kept unchanged.
  EXPECT_EQ(d.name.view(), "D");
  EXPECT_EQ(d.tiles, dark->tiles);
}

}  // namespace shadow_ui_polychromy_test
