// The settings file's value spellings and the window geometry records.
#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "app/app_config_state/settings_values.h"
#include "app/app_config_state/window_geometry.h"
#include "xjson/codec.h"
#include "xjson/parse.h"

namespace settings_values_test {

namespace settings = quorvel_ai_chat::app::app_config_state;
using loom::geometry::px;
using settings::PixelBounds;
using settings::PixelPoint;
using settings::PixelSize;
using settings::ThemeVariant;
using settings::WindowBounds;
using settings::WindowBoundsKind;
using xstd::AppThemeMode;

// Runs one reader over a JSON text the way the settings reader does.
template <class T>
xstd::Result<std::optional<T>> read_with(bool (*reader)(const xjson::Value&, std::optional<T>&, xjson::Cx&),
                                         std::string_view json) {
  // Duplicate keys have to survive parsing for a reader to see and refuse them. The `duplicate
  // field` expectations below depend on this option.
  xjson::ParseOptions options;
  options.keep_duplicate_keys = true;
  // A text that does not parse ends here with the parser's own error, so a caller can get either a
  // syntax error or a reader's refusal.
  xjson::Value doc = TRY(xjson::parse(json, options));
  // The context is given the same text that was parsed, and the expected messages below hold lines
  // and columns counted in that text.
  xjson::Cx cx(json);
  std::optional<T> out;
  // A reader reports failure by returning false and leaves the reason in the context, so the error
  // has to be taken from `cx`. On success `out` may still be empty, which is how a JSON null
  // arrives.
  if (!reader(doc, out, cx)) return cx.take_error();
  return out;
}

// Turns the outcome into a string so that a test can compare it directly. Success gives the fixed
// text "read without error": `EXPECT_NE` against that text means that some error is required,
// while `EXPECT_EQ` pins the exact message.
template <class T>
std::string error_of(bool (*reader)(const xjson::Value&, std::optional<T>&, xjson::Cx&), std::string_view json) {
  auto r = read_with(reader, json);
  if (r) return "read without error";
  return r.error().display();
}

// Same result for types that are read through `xjson::from_str` without a settings reader. `T`
// cannot be deduced from the text alone, so callers name it, as in `error_of<PixelPoint>(...)`.
template <class T>
std::string error_of(std::string_view json) {
  auto r = xjson::from_str<T>(json);
  if (r) return "read without error";
  return r.error().display();
}

// Each JSON text is both the input and the expected output, compared byte for byte. It must
// therefore be spelled exactly as the writer does it: no spaces, members in the writer's order,
// and whole floats with `.0`.
TEST(SettingsValues, EverySpellingRoundTrips) {
  struct VariantCase {
    ThemeVariant value;
    const char* json;
    // The debug name is kept apart from the JSON spelling because the two can differ: `Shadow UI`
    // in the file is `ShadowUI` in diagnostics.
    const char* debug;
  } variants[] = { { ThemeVariant::Radicle, R"("Radicle")", "Radicle" },
                   { ThemeVariant::ShadowUI, R"("Shadow UI")", "ShadowUI" } };
  for (const auto& c : variants) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(read_with(settings::read_optional_theme_variant, c.json).value(), c.value);
    std::string out;
    xjson::Writer w(out);
    settings::write_optional_theme_variant(w, c.value);
    EXPECT_EQ(out, c.json);
    EXPECT_EQ(xjson::to_debug(c.value), c.debug);
  }
  struct ModeCase {
    AppThemeMode value;
    const char* json;
  } modes[] = { { AppThemeMode::Light, R"("LIGHT")" }, { AppThemeMode::Dark, R"("DARK")" },
                { AppThemeMode::System, R"("SYSTEM")" } };
  for (const auto& c : modes) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(read_with(settings::read_optional_theme_mode, c.json).value(), c.value);
    std::string out;
    xjson::Writer w(out);
    settings::write_optional_theme_mode(w, c.value);
    EXPECT_EQ(out, c.json);
  }
  // The numbers are picked for their spelling: zero, a fraction (800.5), a negative origin
  // (-1920.0) and 1e20, which keeps its exponent and gets no `.0` in either the JSON or the debug
  // text.
  struct KindCase {
    WindowBoundsKind kind;
    const char* json;
    const char* debug;
  } kinds[] = {
    { WindowBoundsKind::Windowed, R"({"type":"windowed","origin":{"x":0.0,"y":0.0},"size":{"width":1280.0,"height":720.0}})",
      "Windowed(Bounds { origin: Point { x: 0.0, y: 0.0 }, size: Size { width: 1280.0, height: 720.0 } })" },
    { WindowBoundsKind::Maximized, R"({"type":"maximized","origin":{"x":10.0,"y":20.0},"size":{"width":800.5,"height":600.0}})",
      "Maximized(Bounds { origin: Point { x: 10.0, y: 20.0 }, size: Size { width: 800.5, height: 600.0 } })" },
    { WindowBoundsKind::Fullscreen, R"({"type":"fullscreen","origin":{"x":-1920.0,"y":0.25},"size":{"width":1e20,"height":0.0}})",
      "Fullscreen(Bounds { origin: Point { x: -1920.0, y: 0.25 }, size: Size { width: 1e20, height: 0.0 } })" },
  };
  for (const auto& c : kinds) {
    SCOPED_TRACE(c.json);
    std::optional<WindowBounds> read = read_with(settings::read_optional_window_bounds, c.json).value();
    // A successful read can still be none, so this stops the test before `read` is dereferenced.
    ASSERT_TRUE(read);
    EXPECT_EQ(read->kind, c.kind);
    std::string out;
    xjson::Writer w(out);
    settings::write_window_bounds(w, *read);
    EXPECT_EQ(out, c.json);
    EXPECT_EQ(xjson::to_debug(*read), c.debug);
  }
  // null is none for every kind, and none is written as null.
  EXPECT_EQ(read_with(settings::read_optional_theme_variant, "null").value(), std::nullopt);
  // The leading space checks that whitespace before the value does not matter.
  EXPECT_EQ(read_with(settings::read_optional_theme_mode, " null").value(), std::nullopt);
  EXPECT_EQ(read_with(settings::read_optional_window_bounds, "null").value(), std::nullopt);
  EXPECT_EQ(read_with(settings::read_optional_display_id, "null").value(), std::nullopt);
  EXPECT_EQ(read_with(settings::read_optional_width, "null").value(), std::nullopt);
  EXPECT_EQ(read_with(settings::read_optional_text, "null").value(), std::nullopt);
  EXPECT_EQ(read_with(settings::read_optional_flag, "null").value(), std::nullopt);
  std::string out;
  xjson::Writer w(out);
  // One array takes all the values, so a none that wrote nothing would show up as a missing
  // element. The last entry shows a whole width written as `250.0`.
  w.begin_array();
  settings::write_optional_theme_variant(w, std::nullopt);
  settings::write_optional_theme_mode(w, std::nullopt);
  settings::write_optional_window_bounds(w, std::nullopt);
  settings::write_optional_width(w, std::nullopt);
  settings::write_optional_width(w, 250.0f);
  w.end_array();
  EXPECT_EQ(out, "[null,null,null,null,250.0]");
}

// Spellings are matched with case and spacing intact. The expected column is that of the closing
// quote: `"System"` is 8 characters long, hence column 8.
TEST(SettingsValues, EnumerationsAreExact) {
  // A variant may also be written as an object with the variant as its single key and null as its
  // value.
  EXPECT_EQ(read_with(settings::read_optional_theme_mode, R"({"DARK":null})").value(), AppThemeMode::Dark);
  EXPECT_EQ(error_of(settings::read_optional_theme_mode, R"("System")"),
            "unknown variant `System`, expected one of `LIGHT`, `DARK`, `SYSTEM` at line 1 column 8");
  EXPECT_EQ(error_of(settings::read_optional_theme_variant, R"("shadow ui")"),
            "unknown variant `shadow ui`, expected `Radicle` or `Shadow UI` at line 1 column 11");
  // The diagnostic name is not a spelling.
  EXPECT_NE(error_of(settings::read_optional_theme_variant, R"("ShadowUI")"), "read without error");
  // These mark the limits of the object form: the value must be null, there must be just one key,
  // and the key is case-sensitive. Numbers, booleans and arrays are refused outright.
  for (const char* bad : { R"({"DARK":1})", R"({"DARK":{}})", R"({"DARK":null,"LIGHT":null})", R"({"dark":null})", "2",
                           "true", "[]" }) {
    SCOPED_TRACE(bad);
    EXPECT_NE(error_of(settings::read_optional_theme_mode, bad), "read without error");
  }
}

TEST(SettingsValues, WindowBoundsErrors) {
  auto read = [](std::string_view json) { return error_of(settings::read_optional_window_bounds, json); };
  // Whole numbers without a decimal point are accepted for the float members, so `10` reads as
  // `px(10)`.
  const char* full = R"({"type":"maximized","origin":{"x":10,"y":20},"size":{"width":800.5,"height":600}})";
  std::optional<WindowBounds> bounds = read_with(settings::read_optional_window_bounds, full).value();
  ASSERT_TRUE(bounds);
  EXPECT_EQ(bounds->kind, WindowBoundsKind::Maximized);
  EXPECT_EQ(bounds->bounds, (PixelBounds { { px(10), px(20) }, { px(800.5f), px(600) } }));
  // Any member order; extra members dropped; the array form.
  EXPECT_EQ(read_with(settings::read_optional_window_bounds,
                      R"({"size":{"width":800.5,"height":600},"extra":[1],"type":"maximized","origin":{"x":10,"y":20}})")
                .value(),
            bounds);
  // The array form goes by position: kind, origin, size, with the point as x, y and the size as
  // width, height.
  EXPECT_EQ(read_with(settings::read_optional_window_bounds, R"(["maximized",[10,20],[800.5,600]])").value(), bounds);

  EXPECT_EQ(read(R"({"type":"Maximized","origin":{"x":1,"y":2},"size":{"width":3,"height":4}})"),
            "unknown variant `Maximized`, expected one of `windowed`, `maximized`, `fullscreen` at line 1 column 19");
  // A missing member is only known once the object ends, so the position is that of the final
  // brace, column 54.
  EXPECT_EQ(read(R"({"origin":{"x":1,"y":2},"size":{"width":3,"height":4}})"), "missing field `type` at line 1 column 54");
  // The second `type` is refused even though its value is the same. Column 25 is the closing quote
  // of the repeated key.
  EXPECT_EQ(read(R"({"type":"windowed","type":"windowed","origin":{"x":1,"y":2},"size":{"width":3,"height":4}})"),
            "duplicate field `type` at line 1 column 25");
  // Errors about the contents or presence of `origin` and `size` carry no line and column here,
  // unlike those about `type`. The same mistakes in a bare `PixelBounds` or `PixelPoint` do carry
  // a position, as the geometry tests below show.
  EXPECT_EQ(read(R"({"type":"windowed","origin":{"x":1,"y":2},"size":{"width":3}})"), "missing field `height`");
  EXPECT_EQ(read(R"({"type":"windowed","origin":{"x":1,"y":2}})"), "missing field `size`");
  EXPECT_EQ(read(R"({"type":"windowed","origin":{"x":1,"y":2},"origin":{"x":1,"y":2},"size":[3,4]})"),
            "duplicate field `origin`");
  EXPECT_EQ(read(R"({"type":5,"origin":{"x":1,"y":2},"size":[3,4]})"),
            "invalid type: integer `5`, expected variant identifier at line 1 column 9");
  EXPECT_EQ(read(R"("windowed")"), "invalid type: string \"windowed\", expected internally tagged enum WindowBounds at line 1 column 10");
  EXPECT_EQ(read("[]"), "missing field `type` at line 1 column 2");
  EXPECT_EQ(read(R"({"type":"windowed","origin":{"x":"1","y":2},"size":[3,4]})"),
            "invalid type: string \"1\", expected f32");
}

TEST(SettingsValues, NumbersFlagsAndTexts) {
  EXPECT_EQ(read_with(settings::read_optional_display_id, "65537").value(), 65537u);
  // 4294967295 is 2^32 - 1, the largest value an unsigned 32-bit integer holds. The next number up
  // is in the list below and must be refused, not wrapped to 0.
  EXPECT_EQ(read_with(settings::read_optional_display_id, "4294967295").value(), 4294967295u);
  for (const char* bad : { "-1", "4294967296", "1.5", R"("1")", "true" }) {
    SCOPED_TRACE(bad);
    EXPECT_NE(error_of(settings::read_optional_display_id, bad), "read without error");
  }
  EXPECT_EQ(read_with(settings::read_optional_width, "260").value(), 260.0f);
  // 259.75 has an exact binary form, so comparing floats for equality is sound here.
  EXPECT_EQ(read_with(settings::read_optional_width, "259.75").value(), 259.75f);
  EXPECT_EQ(error_of(settings::read_optional_width, R"("260")"), "invalid type: string \"260\", expected f32 at line 1 column 5");
  EXPECT_EQ(read_with(settings::read_optional_flag, "true").value(), true);
  EXPECT_EQ(read_with(settings::read_optional_flag, "false").value(), false);
  EXPECT_NE(error_of(settings::read_optional_flag, "1"), "read without error");
  // `\/` is a valid JSON escape for a plain slash, so the text must come back decoded, without the
  // backslash.
  EXPECT_EQ(read_with(settings::read_optional_text, R"("http://127.0.0.1:11434\/api")").value(),
            xstd::SharedString(std::string("http://127.0.0.1:11434/api")));
  EXPECT_NE(error_of(settings::read_optional_text, "5"), "read without error");
}

TEST(WindowGeometry, ReadsPointsSizesAndBounds) {
  EXPECT_EQ(xjson::from_str<PixelPoint>(R"({"x":10,"y":-20})").value(), (PixelPoint { px(10), px(-20) }));
  EXPECT_EQ(xjson::from_str<PixelPoint>("[10,-20]").value(), (PixelPoint { px(10), px(-20) }));
  // Reading does no range check: a negative width is kept as it is.
  EXPECT_EQ(xjson::from_str<PixelSize>(R"({"width":-1,"height":0})").value(), (PixelSize { px(-1), px(0) }));
  // The unknown member `z` is dropped without an error.
  EXPECT_EQ(xjson::from_str<PixelBounds>(R"({"origin":{"x":1,"y":2,"z":3},"size":{"width":4,"height":5}})").value(),
            (PixelBounds { { px(1), px(2) }, { px(4), px(5) } }));
  // Integers beyond 2^24 take the nearest float; beyond the float range an infinity.
  EXPECT_EQ(xjson::from_str<PixelPoint>("[16777217,-1e39]").value().x.value, 16777216.0f);
  // 1e39 is above the largest float, about 3.4e38, yet it reads as an infinity and not as an
  // error. The sign is kept, as the next check shows.
  EXPECT_EQ(xjson::from_str<PixelPoint>("[1e39,-1e39]").value().x.value, std::numeric_limits<float>::infinity());
  EXPECT_EQ(xjson::from_str<PixelPoint>("[1e39,-1e39]").value().y.value, -std::numeric_limits<float>::infinity());
  // This decimal rounds to the largest finite float, so it must not tip over into infinity.
  EXPECT_EQ(xjson::from_str<PixelPoint>("[3.4028235e38,0]").value().x.value, std::numeric_limits<float>::max());
}

TEST(WindowGeometry, ErrorsNameTheRecord) {
  // Columns point at the last character of the offending token, or at the closing bracket when
  // something is missing: `{"x":10.5}` is 10 characters long, so the missing `y` is reported at
  // column 10. The messages say Point, Size and Bounds, not the alias names used in this test.
  struct Case {
    std::string error;
    const char* expected;
  } cases[] = {
    { error_of<PixelPoint>(R"({"x":10.5})"), "missing field `y` at line 1 column 10" },
    { error_of<PixelPoint>(R"({"x":"10","y":1})"), "invalid type: string \"10\", expected f32 at line 1 column 9" },
    { error_of<PixelPoint>(R"({"x":null,"y":1})"), "invalid type: null, expected f32 at line 1 column 9" },
    { error_of<PixelPoint>(R"({"x":1,"x":2,"y":1})"), "duplicate field `x` at line 1 column 10" },
    { error_of<PixelPoint>("5"), "invalid type: integer `5`, expected struct Point at line 1 column 1" },
    { error_of<PixelSize>("[1]"), "invalid length 1, expected struct Size with 2 elements at line 1 column 3" },
    { error_of<PixelSize>("[1,2,3]"), "invalid length 3, expected 2 elements in sequence at line 1 column 7" },
    { error_of<PixelBounds>(R"({"origin":{"x":1,"y":2}})"), "missing field `size` at line 1 column 24" },
    { error_of<PixelBounds>(R"("b")"), "invalid type: string \"b\", expected struct Bounds at line 1 column 3" },
  };
  for (const auto& c : cases) EXPECT_EQ(c.error, c.expected);
}

TEST(WindowGeometry, WritesShortestFloats) {
  // 0.1f is not exactly 0.1, and printing it as a double would give 0.10000000149011612. The
  // writer gives the shortest digits that still identify the float. Negative zero keeps its sign,
  // and NaN becomes null because JSON has no spelling for it.
  PixelBounds b { { px(0.1f), px(-0.0f) }, { px(100), px(std::numeric_limits<float>::quiet_NaN()) } };
  EXPECT_EQ(xjson::to_json(b), R"({"origin":{"x":0.1,"y":-0.0},"size":{"width":100.0,"height":null}})");
  // A placement written with a value that is not finite does not read back.
  std::string out;
  xjson::Writer w(out);
  settings::write_window_bounds(w, WindowBounds { WindowBoundsKind::Windowed, b });
  // The height was written as null, and a null is refused where a float is expected.
  EXPECT_NE(error_of(settings::read_optional_window_bounds, out), "read without error");
}

}  // namespace settings_values_test
