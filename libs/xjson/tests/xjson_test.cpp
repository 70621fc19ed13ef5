/*
 * Checks reading and writing JSON through sample types that are registered by macros, and pins the
 * exact output and error texts. Text becomes either a generic value tree through parse or a typed
 * object through from_str, and to_json, to_string and to_debug turn the results back into text for
 * comparison. The samples cover plain records, enums, tagged and untagged unions, and a flattened
 * member, and most of the tests share them. The last group runs the direct text scanner and the
 * tree reader on the same inputs and demands that they agree. Expected columns are tied to the
 * literal inputs, so changing an input usually means recounting them.
 */
#include <cmath>
#include <limits>
#include <string>
#include <variant>

#include <gtest/gtest.h>

#include "xjson/codec.h"
#include "xjson/parse.h"
#include "xjson/record.h"
#include "xjson/writer.h"

namespace sample {

// Each value carries two names in XJSON_ENUM: the first, such as dark_blue, is used in JSON, and
// the second, DarkBlue, appears in debug output. The entries follow the order of the enumerators.
enum class Color { Red, DarkBlue };
XJSON_DECLARE_ENUM(Color);

struct Inner {
  std::string text;
  std::optional<std::uint32_t> n;
  bool operator==(const Inner&) const = default;
};
XJSON_DECLARE_RECORD(Inner);

// The fields differ in what they tolerate. name and score may be missing because they are
// optional, tags and extra because they are marked defaulted, while id, items and color must be
// present.
struct Rec {
  std::uint32_t id { 0 };
  std::optional<std::string> name;
  std::vector<Inner> items;
  Color color { Color::Red };
  std::optional<double> score;
  std::vector<std::string> tags;
  xjson::Value extra;
  bool operator==(const Rec&) const = default;
};
XJSON_DECLARE_RECORD(Rec);

struct TextBlock {
  std::string text;
  bool operator==(const TextBlock&) const = default;
};
XJSON_DECLARE_RECORD(TextBlock);
struct ImageBlock {
  std::string url;
  std::optional<std::uint32_t> width;
  bool operator==(const ImageBlock&) const = default;
};
XJSON_DECLARE_RECORD(ImageBlock);
struct Stop {
  bool operator==(const Stop&) const = default;
};
XJSON_DECLARE_RECORD(Stop);

// The order of the alternatives has to match the entries of XJSON_TAGGED: index 0 is text, 1 is
// image and 2 is stop. Tests that check index() and the numeric tags rely on it.
struct Block : std::variant<TextBlock, ImageBlock, Stop> {
  using variant::variant;
};
XJSON_DECLARE(Block);

// The second alternative is registered with xjson::other, so it receives tags that no earlier
// entry names. Stop has no fields, hence the unknown tag and its members are not kept.
struct Event : std::variant<TextBlock, Stop> {
  using variant::variant;
};
XJSON_DECLARE(Event);

// There is no tag to choose by. The alternatives are tried in order, a string first and then a
// list of blocks, and their names serve the debug form only.
struct Content : std::variant<std::string, std::vector<Block>> {
  using variant::variant;
};
XJSON_DECLARE(Content);

// Combines a tagged member, an untagged one and a flattened record, so that errors from nested
// unions can be checked for the position they take inside a record.
struct Holder {
  Block block;
  std::optional<Content> content;
  Inner inner;
  std::int64_t stamp { 0 };
};
XJSON_DECLARE_RECORD(Holder);

// skip_if_none and skip_if_empty affect writing, defaulted affects reading a missing key, and
// rename changes the JSON key alone. In the tagged unions, wraps and fields give the same JSON
// layout but print differently in debug form.
XJSON_ENUM(Color, { "red", "Red" }, { "dark_blue", "DarkBlue" })
XJSON_RECORD(Inner, "Inner", XJSON_FIELD(text), XJSON_FIELD(n).skip_if_none())
XJSON_RECORD(Rec, "Rec", XJSON_FIELD(id), XJSON_FIELD(name).skip_if_none(), XJSON_FIELD(items), XJSON_FIELD(color),
             XJSON_FIELD(score), XJSON_FIELD(tags).defaulted().skip_if_empty(),
             XJSON_FIELD(extra).rename("extra_json").defaulted())
XJSON_RECORD(TextBlock, "TextBlock", XJSON_FIELD(text))
XJSON_RECORD(ImageBlock, "ImageBlock", XJSON_FIELD(url), XJSON_FIELD(width))
XJSON_RECORD(Stop, "Stop")
XJSON_TAGGED(Block, "Block", "type", xjson::wraps("text", "Text"), xjson::fields("image", "Image"), xjson::unit("stop", "Stop"))
XJSON_TAGGED(Event, "Event", "type", xjson::wraps("text", "Text"), xjson::other("Unknown"))
XJSON_UNTAGGED(Content, "Content", xjson::wraps("", "Text"), xjson::wraps("", "Parts"))
XJSON_RECORD(Holder, "Holder", XJSON_FIELD(block), XJSON_FIELD(content).skip_if_none(), XJSON_FIELD(inner).flatten(),
             XJSON_FIELD(stamp).defaulted())

}  // namespace sample

namespace {

using sample::Rec;

// Success is reported as the text "ok", so one string comparison covers both accepted and refused
// inputs in the case tables.
std::string error_of(const xstd::Result<xjson::Value>& r) { return r.ok() ? "ok" : r.error().display(); }
template <class T>
std::string read_error(std::string_view text) {
  // from_str checks the text against T as well as the syntax, so this reports missing fields and
  // wrong types too, which error_of on a parsed tree would not.
  auto r = xjson::from_str<T>(text);
  return r.ok() ? "ok" : r.error().display();
}

TEST(XjsonParse, SyntaxErrorsNameLineAndColumn) {
  struct Case {
    std::string text;
    std::string error;
  } cases[] = {
      { "", "EOF while parsing a value at line 1 column 0" },
      { "{", "EOF while parsing an object at line 1 column 1" },
      { "[1,]", "trailing comma at line 1 column 4" },
      { "1 x", "trailing characters at line 1 column 3" },
      { "{\"a\" 1}", "expected `:` at line 1 column 6" },
      { "{1:2}", "key must be a string at line 1 column 2" },
      { "[1 2]", "expected `,` or `]` at line 1 column 4" },
      { "{\"a\":1 \"b\"}", "expected `,` or `}` at line 1 column 8" },
      { "\"a\\qb\"", "invalid escape at line 1 column 4" },
      { "\"a\nb\"", "control character (\\u0000-\\u001F) found while parsing a string at line 2 column 0" },
      { "[\n  tru ]", "expected ident at line 2 column 6" },
      { "01", "invalid number at line 1 column 2" },
      { "1e400", "number out of range at line 1 column 5" },
      { "\"\\udc00\"", "lone leading surrogate in hex escape at line 1 column 7" },
      { "\"\xff\"", "invalid unicode code point at line 1 column 2" },
      { "x", "expected value at line 1 column 1" },
  };
  for (const Case& c : cases) EXPECT_EQ(error_of(xjson::parse(c.text)), c.error) << c.text;
}

// Integers keep full 64-bit precision where they fit. 18446744073709551615 is the largest unsigned
// value, and one more turns into a float. -0 is also a float, since an integer zero would lose the
// sign. 1e-400 quietly becomes zero, whereas 1e400 is refused as out of range.
TEST(XjsonParse, NumbersKeepTheirKind) {
  auto v = xjson::parse("[0, 18446744073709551615, -9223372036854775808, 18446744073709551616, -0, 1.5, 1e-400]").value();
  const auto& a = v.as_array();
  EXPECT_EQ(a[0].kind(), xjson::Value::Kind::Unsigned);
  EXPECT_EQ(a[1].as_u64(), std::numeric_limits<std::uint64_t>::max());
  EXPECT_EQ(a[2].as_i64(), std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(a[3].kind(), xjson::Value::Kind::Float);
  EXPECT_EQ(a[4].kind(), xjson::Value::Kind::Float);
  EXPECT_TRUE(std::signbit(a[4].as_f64()));
  EXPECT_EQ(a[5].as_f64(), 1.5);
  EXPECT_EQ(a[6].as_f64(), 0.0);
}

TEST(XjsonParse, StringsAndSurrogates) {
  auto v = xjson::parse(R"(["\u00e9\ud83d\ude00\n\/", "é"])").value();
  EXPECT_EQ(v.as_array()[0].as_string(), "\xc3\xa9\xf0\x9f\x98\x80\n/");
  EXPECT_EQ(v.as_array()[1].as_string(), "\xc3\xa9");
}

// The error falls on the bracket that opens level 129, not on the end of the text.
TEST(XjsonParse, NestsAtMost128Levels) {
  auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  EXPECT_TRUE(xjson::parse(nested(128)).ok());
  EXPECT_EQ(error_of(xjson::parse(nested(129))), "recursion limit exceeded at line 1 column 129");
  std::string objects;
  // Each level adds the five characters {"a": to the text, so the brace of level 129 sits at
  // column 128 * 5 + 1 = 641.
  for (int i = 0; i < 129; ++i) objects += "{\"a\":";
  objects += "1" + std::string(129, '}');
  EXPECT_EQ(error_of(xjson::parse(objects)), "recursion limit exceeded at line 1 column 641");
  // The same limit holds for text read as a record.
  EXPECT_EQ(read_error<xjson::Value>(nested(129)), "recursion limit exceeded at line 1 column 129");
  EXPECT_EQ(read_error<xjson::Value>(nested(128)), "ok");
}

TEST(XjsonParse, RepeatedKeysAreRefused) {
  // The column is the closing quote of the second "c", the 21st character. The check applies to
  // nested objects as well as the outermost one.
  EXPECT_EQ(error_of(xjson::parse(R"({"a":1,"b":{"c":1,"c":2}})")), "duplicate key `c` at line 1 column 21");
  // Kept when asked, for the record reader.
  xjson::ParseOptions keep;
  keep.keep_duplicate_keys = true;
  // Both members stay in the tree, so size() counts 2 for a single distinct key.
  EXPECT_EQ(xjson::parse(R"({"a":1,"a":2})", keep).value().size(), 2u);
}

TEST(XjsonParse, RepeatedKeyInALargeObject) {
  std::string text = "{";
  // Every round leaves a trailing comma, so the text is only complete once a last member and the
  // closing brace are added. With "last" there are 101 distinct keys; with "k7" an early key comes
  // back after many others.
  for (int i = 0; i < 100; ++i) text += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
  EXPECT_TRUE(xjson::parse(text + "\"last\":0}").ok());
  // rfind with start 0 matches only at the very beginning, which makes this a prefix test. The
  // column is left out, as it depends on the length of the generated text.
  EXPECT_EQ(error_of(xjson::parse(text + "\"k7\":0}")).rfind("duplicate key `k7` at line 1 column ", 0), 0u);
}

TEST(XjsonParse, ReadsOneValueFromTheFront) {
  std::size_t consumed = 0;
  xjson::ParseOptions opts;
  // With consumed set, parsing stops after the first value and stores its length instead of
  // refusing the rest as trailing characters. {"a":1} is 7 bytes long, so a caller could go on
  // from there.
  opts.consumed = &consumed;
  std::string_view text = R"({"a":1} {"a":2})";
  auto v = xjson::parse(text, opts).value();
  EXPECT_EQ(consumed, 7u);
  EXPECT_EQ(v.find("a")->as_u64(), 1u);
}

// Values are written with the fewest digits that still read back the same, and whole numbers keep
// ".0" so that they stay floats. For doubles the plain form reaches up to 1e15 and down to 1e-5;
// 1e16 and 1e-6 take an exponent.
TEST(XjsonWrite, FloatsShortestRoundTrip) {
  struct Case {
    double value;
    const char* text;
  } cases[] = {
      { 1.0, "1.0" },         { 0.1, "0.1" },         { -3.5, "-3.5" },     { 1e20, "1e20" },
      { 1e16, "1e16" },       { 1e15, "1000000000000000.0" }, { 1.5e-7, "1.5e-7" }, { 0.0001, "0.0001" },
      { 1e-5, "0.00001" },    { 1e-6, "1e-6" },       { 0.0, "0.0" },       { -0.0, "-0.0" },
      { 123456.789, "123456.789" }, { 5e-324, "5e-324" }, { 1.7976931348623157e308, "1.7976931348623157e308" },
      { 2.5e21, "2.5e21" },   { 0.30000000000000004, "0.30000000000000004" },
  };
  for (const Case& c : cases) EXPECT_EQ(xjson::to_json(c.value), c.text);
  // JSON has no notation for NaN or the infinities, so all three are written as null and cannot be
  // read back as the original value.
  EXPECT_EQ(xjson::to_json(std::numeric_limits<double>::quiet_NaN()), "null");
  EXPECT_EQ(xjson::to_json(std::numeric_limits<double>::infinity()), "null");
  EXPECT_EQ(xjson::to_json(-std::numeric_limits<double>::infinity()), "null");
  // A float needs its own digit search: widened to double first, 0.1f would print as
  // 0.10000000149011612. The switch to an exponent also differs by type, as 1e-6f is written out
  // in full while the double 1e-6 is not.
  EXPECT_EQ(xjson::to_json(0.1f), "0.1");
  EXPECT_EQ(xjson::to_json(16777216.0f), "16777216.0");
  EXPECT_EQ(xjson::to_json(1e13f), "1e13");
  EXPECT_EQ(xjson::to_json(1e-6f), "0.000001");
  EXPECT_EQ(xjson::to_json(1e-7f), "1e-7");
  // Every written float reads back to the same value.
  for (double d : { 0.1, 1.0 / 3, 2.0 / 3e300, 123e-20, 9007199254740993.0 }) {
    EXPECT_EQ(xjson::from_str<double>(xjson::to_json(d)).value(), d);
  }
}

TEST(XjsonWrite, StringsEscapedByteForByte) {
  std::string in = "q\" b\\ \n\r\t\b\f \x01\x1f\x7f / \xc3\xa9 \xf0\x9f\x98\x80 \xe2\x80\xa8";
  EXPECT_EQ(xjson::to_json(in),
            "\"q\\\" b\\\\ \\n\\r\\t\\b\\f \\u0001\\u001f\x7f / \xc3\xa9 \xf0\x9f\x98\x80 \xe2\x80\xa8\"");
  EXPECT_EQ(xjson::parse(xjson::to_json(in)).value().as_string(), in);
}

// Members come out in the order they were read, not sorted, so z stays before a. Spaces are
// dropped and 2.50 shrinks to 2.5.
TEST(XjsonWrite, CompactValueInMemberOrder) {
  auto v = xjson::parse(R"( { "z" : 1 , "a" : [ true , null , -2 , 2.50 ] , "m" : { } } )").value();
  EXPECT_EQ(xjson::to_string(v), R"({"z":1,"a":[true,null,-2,2.5],"m":{}})");
}

// The input mixes an unknown nested key, which is skipped, with null for two optional fields. On
// writing, the null n disappears because of skip_if_none, while score has no such mark and is
// written as null again.
TEST(XjsonRecord, ReadsWritesAndRoundTrips) {
  std::string_view text =
      R"({"unknown":{"deep":[1,{"x":2}]},"id":7,"name":"n","items":[{"text":"a","n":2},{"text":"b","n":null}],)"
      R"("color":"dark_blue","score":null,"tags":["t"],"extra_json":{"k":[1,"2"]}})";
  Rec r = xjson::from_str<Rec>(text).value();
  EXPECT_EQ(r.id, 7u);
  EXPECT_EQ(r.name, "n");
  ASSERT_EQ(r.items.size(), 2u);
  EXPECT_EQ(r.items[0].n, 2u);
  EXPECT_FALSE(r.items[1].n.has_value());
  EXPECT_EQ(r.color, sample::Color::DarkBlue);
  EXPECT_FALSE(r.score.has_value());
  std::string written = xjson::to_json(r);
  EXPECT_EQ(written,
            R"({"id":7,"name":"n","items":[{"text":"a","n":2},{"text":"b"}],"color":"dark_blue","score":null,)"
            R"("tags":["t"],"extra_json":{"k":[1,"2"]}})");
  // The comparison uses the defaulted operator== of Rec, so a field lost on the way out or in
  // would show up here.
  EXPECT_EQ(xjson::from_str<Rec>(written).value(), r);

  Rec minimal = xjson::from_str<Rec>(R"({"id":1,"items":[],"color":"red"})").value();
  EXPECT_TRUE(minimal.tags.empty());
  EXPECT_TRUE(minimal.extra.is_null());
  // An empty tags list is left out, but extra_json is written as null: defaulted lets a key be
  // missing on input and does not suppress it on output.
  EXPECT_EQ(xjson::to_json(minimal), R"({"id":1,"items":[],"color":"red","score":null,"extra_json":null})");
}

// The position depends on the kind of error. A wrong scalar points at its last character and a
// missing field at the closing brace of its record, while the wrong container for items is
// reported at column 16, just before the brace. defaulted covers an absent key only, so
// "tags":null still fails.
TEST(XjsonRecord, ErrorTexts) {
  struct Case {
    std::string text;
    std::string error;
  } cases[] = {
      { R"({"items":[],"color":"red"})", "missing field `id` at line 1 column 26" },
      { R"({"id":1,"id":2,"items":[],"color":"red"})", "duplicate field `id` at line 1 column 12" },
      { R"({"id":"x"})", "invalid type: string \"x\", expected u32 at line 1 column 9" },
      { R"({"id":null})", "invalid type: null, expected u32 at line 1 column 10" },
      { R"({"id":4294967296})", "invalid value: integer `4294967296`, expected u32 at line 1 column 16" },
      { R"({"id":4294967295,"items":[],"color":"red"})", "ok" },
      { R"({"id":-1})", "invalid value: integer `-1`, expected u32 at line 1 column 8" },
      { R"({"id":3.0})", "invalid type: floating point `3.0`, expected u32 at line 1 column 9" },
      { R"({"id":1,"items":[],"color":"Red"})", "unknown variant `Red`, expected `red` or `dark_blue` at line 1 column 32" },
      { R"({"id":1,"items":[],"color":null})", "expected value at line 1 column 28" },
      { R"({"id":1,"items":[{"n":1}],"color":"red"})", "missing field `text` at line 1 column 24" },
      { R"({"id":1,"items":{},"color":"red"})", "invalid type: map, expected a sequence at line 1 column 16" },
      { R"({"id":1,"items":[],"color":"red","tags":null})", "invalid type: null, expected a sequence at line 1 column 44" },
      { R"({"id":1,"items":[],"color":"red","score":3})", "ok" },
      { R"({"id":1,"items":[],"color":"red","extra_json":{"a":1,"b":[{"c":1,"c":2}],"a":3}})", "ok" },
      { "{\n\"id\":1,\n\"items\":[]\n}", "missing field `color` at line 4 column 1" },
      { R"("x")", "invalid type: string \"x\", expected struct Rec at line 1 column 3" },
      { R"({"id":1,"items":[],"color":"red"} x)", "trailing characters at line 1 column 35" },
  };
  for (const Case& c : cases) EXPECT_EQ(read_error<Rec>(c.text), c.error) << c.text;
}

// Repeated keys are refused for the record's own fields but not inside a field that holds free
// JSON. There the later value wins and takes the place of the first, so a reads 3 and still comes
// before b.
TEST(XjsonRecord, JsonValueFieldKeepsLaterOfRepeatedKeys) {
  Rec r = xjson::from_str<Rec>(R"({"id":1,"items":[],"color":"red","extra_json":{"a":1,"b":[{"c":1,"c":2}],"a":3}})").value();
  EXPECT_EQ(xjson::to_string(r.extra), R"({"a":3,"b":[{"c":2}]})");
}

// from_value works on a tree and has no source text to point into, so the message ends without the
// line and column that from_str adds.
TEST(XjsonRecord, ErrorsOfInMemoryValuesHaveNoPosition) {
  auto v = xjson::parse(R"({"id":"x"})").value();
  auto r = xjson::from_value<Rec>(v);
  EXPECT_EQ(r.error().display(), "invalid type: string \"x\", expected u32");
  auto e = xjson::from_value<sample::Color>(xjson::Value(1));
  EXPECT_EQ(e.error().display(), "invalid type: integer `1`, expected string or map");
}

// The tag may follow the fields it governs, so the choice of alternative cannot depend on seeing
// it first. Writing puts the tag in front whatever the input order was.
TEST(XjsonTagged, ReadsByTagAnywhereInTheObject) {
  using sample::Block;
  Block first = xjson::from_str<Block>(R"({"type":"image","url":"u","width":3})").value();
  Block last = xjson::from_str<Block>(R"({"width":3,"url":"u","type":"image"})").value();
  EXPECT_EQ(first, last);
  ASSERT_EQ(first.index(), 1u);
  EXPECT_EQ(std::get<1>(first).width, 3u);
  EXPECT_EQ(xjson::to_json(first), R"({"type":"image","url":"u","width":3})");
  // A unit alternative ignores the remaining members, and they are gone when the value is written
  // back.
  Block stop = xjson::from_str<Block>(R"({"type":"stop","anything":[1]})").value();
  EXPECT_EQ(stop.index(), 2u);
  EXPECT_EQ(xjson::to_json(stop), R"({"type":"stop"})");
}

// Errors about the tag itself carry a position even at the top level. Tags match the JSON names
// exactly, so the debug name "Text" is unknown. An empty array counts as a missing tag, since the
// array form expects the tag as its first element.
TEST(XjsonTagged, ErrorTexts) {
  using sample::Block;
  using sample::Holder;
  struct Case {
    std::string text;
    std::string error;
  } cases[] = {
      { R"({"text":"a"})", "missing field `type` at line 1 column 12" },
      { R"({"type":"text","type":"text","text":"a"})", "duplicate field `type` at line 1 column 21" },
      { R"({"type":"video"})", "unknown variant `video`, expected one of `text`, `image`, `stop` at line 1 column 15" },
      { R"({"type":"Text","text":"a"})", "unknown variant `Text`, expected one of `text`, `image`, `stop` at line 1 column 14" },
      { R"({"type":1})", "invalid type: integer `1`, expected variant identifier at line 1 column 9" },
      { R"("x")", "invalid type: string \"x\", expected internally tagged enum Block at line 1 column 3" },
      { R"([])", "missing field `type` at line 1 column 2" },
      // Fields of the selected variant are read from the buffered object:
      // at the top level they carry no position.
      { R"({"type":"image"})", "missing field `url`" },
      { R"({"type":"image","url":"u","width":"w"})", "invalid type: string \"w\", expected u32" },
  };
  for (const Case& c : cases) EXPECT_EQ(read_error<Block>(c.text), c.error) << c.text;
  // Inside a record they take the end of the tagged object.
  EXPECT_EQ(read_error<Holder>(R"({"block":{"type":"image"},"text":"x"})"), "missing field `url` at line 1 column 25");
}

// The catch-all accepts an unknown tag but does not relax the other rules: a repeated tag is still
// refused, and a known tag still selects its own alternative.
TEST(XjsonTagged, CatchAllTakesUnknownTags) {
  using sample::Event;
  Event e = xjson::from_str<Event>(R"({"type":"response.new_kind","x":1})").value();
  EXPECT_EQ(e.index(), 1u);
  EXPECT_EQ(xjson::to_debug(e), "Unknown");
  EXPECT_EQ(read_error<Event>(R"({"type":"a","type":"b"})"), "duplicate field `type` at line 1 column 18");
  EXPECT_EQ(xjson::from_str<Event>(R"({"type":"text","text":"t"})").value().index(), 0u);
}

// When no alternative fits, the reasons for each failed attempt are dropped in favour of one
// general message. A list whose only block has an unknown tag fails as a whole, even though a list
// is an accepted shape.
TEST(XjsonUntagged, FirstMatchingAlternativeWins) {
  using sample::Content;
  EXPECT_EQ(std::get<0>(xjson::from_str<Content>(R"("hi")").value()), "hi");
  Content parts = xjson::from_str<Content>(R"([{"type":"text","text":"a"},{"type":"stop"}])").value();
  ASSERT_EQ(parts.index(), 1u);
  EXPECT_EQ(std::get<1>(parts).size(), 2u);
  EXPECT_EQ(xjson::to_json(parts), R"([{"type":"text","text":"a"},{"type":"stop"}])");
  EXPECT_EQ(read_error<Content>("5"), "data did not match any variant of untagged enum Content");
  EXPECT_EQ(read_error<Content>(R"([{"type":"x"}])"), "data did not match any variant of untagged enum Content");
  EXPECT_EQ(read_error<sample::Holder>(R"({"block":{"type":"stop"},"content":5,"text":"x"})"),
            "data did not match any variant of untagged enum Content at line 1 column 36");
}

// The members of inner stand directly in the outer object, on either side of block here. They are
// written at the place of inner in the field order, after block and before stamp, and a missing
// one is reported at the end of the outer object.
TEST(XjsonRecord, FlattenReadsAndWritesInline) {
  using sample::Holder;
  Holder h = xjson::from_str<Holder>(R"({"text":"t","block":{"type":"text","text":"b"},"n":4})").value();
  EXPECT_EQ(h.inner.text, "t");
  EXPECT_EQ(h.inner.n, 4u);
  EXPECT_EQ(h.stamp, 0);
  EXPECT_EQ(xjson::to_json(h), R"({"block":{"type":"text","text":"b"},"text":"t","n":4,"stamp":0})");
  EXPECT_EQ(read_error<Holder>(R"({"block":{"type":"stop"}})"), "missing field `text` at line 1 column 25");
}

// The debug form shows each field under its C++ name, so extra appears instead of extra_json. It
// also prints empty and absent fields that the JSON form would skip.
TEST(XjsonDebug, OneLineForm) {
  Rec r = xjson::from_str<Rec>(
              R"({"id":7,"items":[{"text":"a\"\\\n"}],"color":"dark_blue","score":1e-5,"extra_json":{"k":[1.5,"s",null,true]}})")
              .value();
  EXPECT_EQ(xjson::to_debug(r),
            "Rec { id: 7, name: None, items: [Inner { text: \"a\\\"\\\\\\n\", n: None }], color: DarkBlue, "
            "score: Some(1e-5), tags: [], extra: Object {\"k\": Array [Number(1.5), String(\"s\"), Null, Bool(true)]} }");
  sample::Block image = sample::ImageBlock { "u", 3 };
  // fields prints the members directly under the alternative's name, while wraps, checked next,
  // shows the wrapped record with its own type name as well.
  EXPECT_EQ(xjson::to_debug(image), "Image { url: \"u\", width: Some(3) }");
  sample::Block text = sample::TextBlock { "t" };
  EXPECT_EQ(xjson::to_debug(text), "Text(TextBlock { text: \"t\" })");
  EXPECT_EQ(xjson::to_debug(sample::Block(sample::Stop {})), "Stop");
  EXPECT_EQ(xjson::to_debug(sample::Content(std::string("x"))), "Text(\"x\")");
  struct F {
    double v;
    const char* text;
  } floats[] = { { 1.0, "1.0" }, { 1e-5, "1e-5" }, { 1e16, "1e16" }, { 0.25, "0.25" }, { 1.5e-7, "1.5e-7" },
                 { 0.0001, "0.0001" }, { 1e15, "1000000000000000.0" }, { -3.5, "-3.5" } };
  // The debug form switches to an exponent earlier for small numbers than JSON does: 1e-5 stays
  // 1e-5 here but is written as 0.00001 by to_json.
  for (const F& f : floats) EXPECT_EQ(xjson::to_debug(f.v), f.text);
  EXPECT_EQ(xjson::to_debug(std::numeric_limits<double>::quiet_NaN()), "NaN");
  EXPECT_EQ(xjson::to_debug(-std::numeric_limits<double>::infinity()), "-inf");
  // The bytes cc 81 are the combining mark U+0301, which is escaped here so that it cannot merge
  // with the character before it. The single quote needs no escape inside double quotes.
  EXPECT_EQ(xjson::to_debug(std::string("a\tb\x01\xcc\x81'")), "\"a\\tb\\u{1}\\u{301}'\"");
  // The whole form keeps combining marks; non-printable characters stay escaped.
  EXPECT_EQ(xjson::to_debug_whole(std::string("e\xcc\x81\xe2\x80\x8b")), "\"e\xcc\x81\\u{200b}\"");
  // JSON numbers follow the float form.
  EXPECT_EQ(xjson::to_debug(xjson::parse("[0.00005,2.0,3,1e16]").value()),
            "Array [Number(5e-5), Number(2.0), Number(3), Number(1e16)]");
}

TEST(XjsonDebug, CutTextsCountCharacters) {
  std::string accented;
  // Each of these letters takes two bytes, so the text is 192 bytes but 96 characters long. A
  // limit counted in bytes would cut it in half.
  for (int i = 0; i < 96; ++i) accented += "\xc3\xa9";
  std::string out;
  xjson::DebugWriter d(out);
  xjson::debug_cut<96>(d, accented);
  EXPECT_EQ(out, "\"" + accented + "\"");
  // The writer d puts its output into out, so out is emptied before each further check while d
  // itself is reused.
  out.clear();
  xjson::debug_cut_optional<96>(d, std::optional<std::string>());
  EXPECT_EQ(out, "None");
  out.clear();
  xjson::debug_cut<96>(d, accented);
  EXPECT_EQ(out, "\"" + accented + "\"");
  out.clear();
  // The 97th character goes over the limit, so the first 96 are kept and the dots take the place
  // of the rest.
  xjson::debug_cut<96>(d, accented + "x");
  EXPECT_EQ(out, "\"" + accented + "...\"");
}

// Array elements are matched to fields by position, and all of them are needed. Even the optional
// n must be given, which is why ["t"] fails although {"text":"t"} would be accepted.
TEST(XjsonRecord, ArrayForm) {
  using sample::Inner;
  Inner a = xjson::from_value<Inner>(xjson::parse(R"(["t", 3])").value()).value();
  EXPECT_EQ(a.text, "t");
  EXPECT_EQ(a.n, 3u);
  auto short_form = xjson::from_value<Inner>(xjson::parse(R"(["t"])").value());
  EXPECT_EQ(short_form.error().display(), "invalid length 1, expected struct Inner with 2 elements");
  auto long_form = xjson::from_value<Inner>(xjson::parse(R"(["t", 1, 2])").value());
  EXPECT_EQ(long_form.error().display(), "invalid length 3, expected 2 elements in sequence");
  // Tagged: the tag first, then the variant's fields.
  auto image = xjson::from_value<sample::Block>(xjson::parse(R"(["image", "u", null])").value()).value();
  EXPECT_EQ(std::get<1>(image).url, "u");
  // The tag is not counted in the reported length: ["image"] has length 0 against the 2 fields of
  // ImageBlock, and ["stop", 1] has length 1 against none.
  auto bad = xjson::from_value<sample::Block>(xjson::parse(R"(["image"])").value());
  EXPECT_EQ(bad.error().display(), "invalid length 0, expected struct variant Block::Image with 2 elements");
  auto stop = xjson::from_value<sample::Block>(xjson::parse(R"(["stop", 1])").value());
  EXPECT_EQ(stop.error().display(), "invalid length 1, expected 0 elements in sequence");
  EXPECT_EQ(xjson::from_value<sample::Block>(xjson::parse("[]").value()).error().display(), "missing field `type`");
}

// Inside a tree a number may stand for the tag and selects by zero-based index, so 2 is the third
// alternative, stop. With three alternatives 3 is already out of range. Read straight from text, a
// number is refused as a tag.
TEST(XjsonTagged, PositionalTagsOnlyInsideBufferedValues) {
  auto v = xjson::parse(R"({"type":2})").value();
  EXPECT_EQ(xjson::from_value<sample::Block>(v).value().index(), 2u);
  auto out_of_range = xjson::from_value<sample::Block>(xjson::parse(R"({"type":3})").value());
  EXPECT_EQ(out_of_range.error().display(), "invalid value: integer `3`, expected variant index 0 <= i < 3");
  EXPECT_EQ(read_error<sample::Block>(R"({"type":2})"), "invalid type: integer `2`, expected variant identifier at line 1 column 9");
}

// Besides a plain string, an enum accepts an object whose single key is the name, with null or an
// empty object as its value. None or two keys are refused, and names are case-sensitive in both
// forms.
TEST(XjsonEnum, OneKeyObjectForm) {
  using sample::Color;
  auto read = [](std::string_view text) { return xjson::from_value<Color>(xjson::parse(text).value()); };
  EXPECT_EQ(read(R"({"dark_blue":null})").value(), Color::DarkBlue);
  EXPECT_EQ(read(R"({"red":{}})").value(), Color::Red);
  EXPECT_EQ(read("{}").error().display(), "invalid value: map, expected map with a single key");
  EXPECT_EQ(read(R"({"red":null,"dark_blue":null})").error().display(), "invalid value: map, expected map with a single key");
  EXPECT_EQ(read(R"({"blue":null})").error().display(), "unknown variant `blue`, expected `red` or `dark_blue`");
  EXPECT_EQ(read(R"("RED")").error().display(), "unknown variant `RED`, expected `red` or `dark_blue`");
}

// A map has no declared fields to protect, so a repeated key replaces the earlier value, unlike a
// repeated record field, which is an error.
TEST(XjsonMap, LaterKeyWins) {
  auto m = xjson::from_str<std::map<std::string, std::string>>(R"({"a":"1","b":"2","a":"3"})").value();
  EXPECT_EQ(m.size(), 2u);
  EXPECT_EQ(m["a"], "3");
  using Map = std::map<std::string, std::string>;
  EXPECT_EQ(read_error<Map>(R"({"a":1})"),
            "invalid type: integer `1`, expected a string at line 1 column 6");
}

// Member order does not matter for objects, but element order does for arrays. 1 and 1.0 differ
// because one is stored as an integer and the other as a float.
TEST(XjsonValue, EqualityIgnoresMemberOrder) {
  EXPECT_EQ(xjson::parse(R"({"a":1,"b":[1,2]})").value(), xjson::parse(R"({"b":[1,2],"a":1})").value());
  EXPECT_FALSE(xjson::parse("[1,2]").value() == xjson::parse("[2,1]").value());
  EXPECT_FALSE(xjson::parse("1").value() == xjson::parse("1.0").value());
}

// For a repeated key, the values are compared in the order they occur, while its position relative
// to other keys is ignored. That is why moving b to the front keeps the objects equal, but
// swapping the two values of a does not.
TEST(XjsonValue, RepeatedKeysCompareTheirValuesInOrder) {
  xjson::ParseOptions keep;
  keep.keep_duplicate_keys = true;
  auto value = [&](const char* text) { return xjson::parse(text, keep).value(); };
  const struct {
    const char* a;
    const char* b;
    bool equal;
  } cases[] = {
      {R"({"a":1,"a":2})", R"({"a":1,"a":2})", true},
      {R"({"a":1,"a":1})", R"({"a":1,"b":2})", false},
      {R"({"a":1,"b":2})", R"({"a":1,"a":1})", false},
      {R"({"a":1,"a":2})", R"({"a":2,"a":1})", false},
      {R"({"a":1,"b":0,"a":2})", R"({"b":0,"a":1,"a":2})", true},
      {R"({"x":{"a":[1],"a":[2]}})", R"({"x":{"a":[1],"a":[2]}})", true},
      {R"({"x":{"a":[1],"a":[2]}})", R"({"x":{"a":[2],"a":[2]}})", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(value(c.a) == value(c.b), c.equal) << c.a << " vs " << c.b;
    // Comparing in both directions catches a one-sided check. With equal sizes, each a:1 of
    // {"a":1,"a":1} could find a partner in {"a":1,"b":2}, yet b would have none the other way
    // round.
    EXPECT_EQ(value(c.b) == value(c.a), c.equal) << c.b << " vs " << c.a;
  }
}

// 16777217 is 2^24 + 1, which a float cannot hold, so it rounds to 16777216. Values such as 1e39
// fit a double but exceed the float range; they become infinity instead of an error.
TEST(Json, FloatsReadAsTheNearestFloatAndOverflowToInfinity) {
  constexpr float inf = std::numeric_limits<float>::infinity();
  const std::pair<const char*, float> cases[] = {
      {"16777217", 16777216.0f},  // an integer rounds once, straight to float
      {"-3", -3.0f},
      {"0.1", 0.1f},
      {"3.4028235e38", std::numeric_limits<float>::max()},
      {"1e39", inf},
      {"-1e300", -inf},
  };
  for (const auto& [json, expected] : cases) EXPECT_EQ(xjson::from_str<float>(json).value(), expected) << json;
  auto wrong = xjson::from_str<float>("\"1\"");
  ASSERT_TRUE(wrong.is_error());
  // Only the type name is checked, to make sure that the message speaks of a 32-bit float and not
  // of a double.
  EXPECT_NE(wrong.error().display().find("f32"), std::string::npos) << wrong.error().display();
}

}  // namespace

namespace {

// The straight-from-text reader against the tree reader: where the scan
// reads, it reads what the tree reads; it fails wherever the tree fails; the
// only forms it leaves to the tree are records in array form.
template <class T>
std::optional<std::string> by_tree(std::string_view text) {
  // Repeated keys are kept at this stage because whether they are allowed depends on the target: a
  // record field refuses them, a free JSON member takes the later one. Refusing them while parsing
  // would fail inputs that from_str accepts.
  xjson::ParseOptions options;
  options.keep_duplicate_keys = true;
  auto doc = xjson::parse(text, options);
  if (!doc) return std::nullopt;
  xjson::Cx cx(text);
  T out {};
  if (!xjson::read(*doc, out, cx)) return std::nullopt;
  // Results are compared as written JSON, which works for types such as Holder that define no
  // equality of their own.
  return xjson::to_json(out);
}

template <class T>
std::optional<std::string> by_scan(std::string_view text) {
  xjson::Scanner s(text);
  T out {};
  // finish is needed as well as scan: a complete record followed by other text, such as "} x", has
  // to count as a failure, as it does for the tree. A partly filled out is dropped on failure.
  if (!xjson::scan(s, out) || !s.finish()) return std::nullopt;
  return xjson::to_json(out);
}

// left_to_tree marks valid input that the scan declines on purpose. Unmarked cases must give the
// same outcome both ways, which includes failing both ways.
struct ScanCase {
  std::string text;
  bool left_to_tree { false };
};

template <class T>
void expect_scan_agrees(const std::vector<ScanCase>& cases) {
  for (const ScanCase& c : cases) {
    const auto tree = by_tree<T>(c.text);
    const auto scan = by_scan<T>(c.text);
    if (c.left_to_tree) {
      // Requiring the tree to succeed keeps the flag honest: input that is simply invalid cannot
      // be listed as left to the tree.
      EXPECT_TRUE(tree.has_value()) << c.text;
      EXPECT_FALSE(scan.has_value()) << c.text;
    } else {
      // Two empty optionals compare equal, so a shared failure passes, while a success on one side
      // only does not. Error texts are not compared here.
      EXPECT_EQ(scan, tree) << c.text;
    }
    // from_str gives the tree's answer either way.
    auto read = xjson::from_str<T>(c.text);
    // Checks the public entry point as well: the caller must get the tree's result even where the
    // scan alone gives up.
    EXPECT_EQ(read.ok() ? std::optional<std::string>(xjson::to_json(*read)) : std::nullopt, tree) << c.text;
  }
}

std::string nested(int depth) { return std::string(static_cast<std::size_t>(depth), '[') + std::string(static_cast<std::size_t>(depth), ']'); }

TEST(XjsonScan, RecordsReadAsTheTreeReadsThem) {
  expect_scan_agrees<Rec>({
      { R"({"id":7,"name":"n","items":[{"text":"a","n":1},{"text":"b"}],"color":"dark_blue","score":1.5,"tags":["x"],"extra_json":{"k":[1,{"a":null}]}})" },
      { R"( { "id" : 7 , "items" : [ ] , "color" : "red" , "score" : null } )" },
      { R"({"\u0069d":7,"items":[{"text":"caf\u00e9 \ud83d\ude00 \"q\" \\ \/ \n\t","n":4294967295}],"color":"red","score":-0})" },
      { R"({"id":7,"items":[],"color":"red","score":1e-400,"unknown":"x","unknown":[1,2,{"deep":true}]})" },
      { R"({"id":7,"items":[],"color":"red","score":2,"extra_json":{"a":1,"a":2}})" },
      { "{\"id\":7,\"items\":[{\"text\":\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\"}],\"color\":\"red\",\"score\":3}" },
      // Failures.
      { R"({"id":7,"id":8,"items":[],"color":"red","score":1})" },
      { R"({"id":4294967296,"items":[],"color":"red","score":1})" },
      { R"({"id":-1,"items":[],"color":"red","score":1})" },
      { R"({"id":1.0,"items":[],"color":"red","score":1})" },
      { R"({"items":[],"color":"red","score":1})" },
      { R"({"id":7,"items":[],"color":"blue","score":1})" },
      { R"({"id":7,"items":[],"color":"red","score":1,"x":1e400})" },
      { R"({"id":7,"items":[],"color":"red","score":1,"x":)" + nested(128) + "}" },
      { R"({"id":7,"items":[],"color":"red","score":1,"x":[1,]})" },
      { R"({"id":7,"items":[],"color":"red","score":1,"x":"\ud800"})" },
      { "{\"id\":7,\"items\":[],\"color\":\"red\",\"score\":1,\"x\":\"\xff\"}" },
      { "{\"id\":7,\"items\":[],\"color\":\"red\",\"score\":1,\"x\":\"a\x01\"}" },
      { R"({"id":7,"items":[],"color":"red","score":1,"x":01})" },
      { R"({"id":7,"items":[],"color":"red","score":1} x)" },
      { R"({"id":7,"items":[],"color":"red","score":1,})" },
      { R"({"id":7,"items":[],"color":"red","score":1)" },
      { R"({"id":7,"items":[{"text":null}],"color":"red","score":1})" },
      // The array form is left to the tree.
      { R"([7,null,[],"red",1.5])", true },
      { R"({"id":7,"items":[["a",1]],"color":"red","score":1})", true },
  });
  // Depth 127 inside the record is still read by both.
  expect_scan_agrees<Rec>({ { R"({"id":7,"items":[],"color":"red","score":1,"x":)" + nested(126) + "}" } });
}

TEST(XjsonScan, UnionsAndFlattenedRecordsReadAsTheTreeReadsThem) {
  // The first case puts the tag after the text it selects, so the scan has to cope with fields
  // that arrive before their alternative is known. The array ["stop"] as a block is the one form
  // here that it leaves to the tree.
  expect_scan_agrees<sample::Holder>({
      { R"({"block":{"text":"hi","type":"text"},"content":"plain","text":"inner","n":3,"stamp":-9})" },
      { R"({"block":{"type":"image","url":"u","width":null},"content":[{"type":"stop"},{"type":"text","text":"t"}],"text":"i"})" },
      { R"({"block":{"type":"stop","ignored":[1]},"text":"i","content":null})" },
      { R"({"block":{"type":"video"},"text":"i"})" },
      { R"({"block":{"type":"text","type":"text","text":"x"},"text":"i"})" },
      { R"({"block":{"text":"x"},"text":"i"})" },
      { R"({"block":{"type":"stop"}})" },
      { R"({"block":{"type":"stop"},"text":"i","content":5})" },
      { R"({"block":["stop"],"text":"i"})", true },
  });
  // With an unknown tag the other members are not checked against any record, so a number for text
  // does no harm there, although the text alternative would refuse it.
  expect_scan_agrees<sample::Event>({
      { R"({"type":"text","text":"a"})" },
      { R"({"type":"anything","text":5})" },
      { R"({"type":1,"text":"a"})" },
  });
}

}  // namespace
