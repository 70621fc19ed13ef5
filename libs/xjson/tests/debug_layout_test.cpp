// The two layouts of the diagnostic form and the cut and mask helpers.
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "xjson/codec.h"
#include "xjson/record.h"

namespace layout_sample {

struct Point {
  float x { 0 };
  float y { 0 };
};
XJSON_DECLARE_RECORD(Point);

struct Empty {};
XJSON_DECLARE_RECORD(Empty);

// The members cover quoted text, an optional record, a list of numbers, a map, a list that stays
// empty and a record without fields, so one sample exercises each bracket style of the output.
struct Shape {
  std::string name;
  std::optional<Point> at;
  std::vector<std::uint8_t> bytes;
  std::map<std::string, std::string> labels;
  std::vector<Point> points;
  Empty marker;
};
XJSON_DECLARE_RECORD(Shape);

struct Secretive {
  std::string data;
  std::optional<std::string> token;
  std::optional<std::map<std::string, std::string>> headers;
  std::vector<std::string> blobs;
};
XJSON_DECLARE_RECORD(Secretive);

// The inherited constructors let a Wrapper be built straight from a Point or an Empty. The
// alternatives stand in the same order as the XJSON_TAGGED entries, which is why Point prints as
// At and Empty as Nowhere.
struct Wrapper : std::variant<Point, Empty> {
  using variant::variant;
};
XJSON_DECLARE(Wrapper);

// Fields print in the order listed here. debug_with swaps the printing of a single field: data is
// cut after 4 characters and each blob after 2, while token and the header values give way to
// three dots.
XJSON_RECORD(Point, "Point", XJSON_FIELD(x), XJSON_FIELD(y))
XJSON_RECORD(Empty, "Empty")
XJSON_RECORD(Shape, "Shape", XJSON_FIELD(name), XJSON_FIELD(at), XJSON_FIELD(bytes), XJSON_FIELD(labels),
             XJSON_FIELD(points), XJSON_FIELD(marker))
XJSON_RECORD(Secretive, "Secretive", XJSON_FIELD(data).debug_with(xjson::debug_cut<4>),
             XJSON_FIELD(token).debug_with(xjson::debug_masked_optional),
             XJSON_FIELD(headers).debug_with(xjson::debug_masked_values_optional),
             XJSON_FIELD(blobs).debug_with(xjson::debug_cut_list<2>))
XJSON_TAGGED(Wrapper, "Wrapper", "type", xjson::wraps("point", "At"), xjson::unit("empty", "Nowhere"))

}  // namespace layout_sample

namespace {

using layout_sample::Point;
using layout_sample::Shape;

Shape sample_shape() {
  Shape s;
  s.name = "tri";
  s.at = Point { 1, -2.5f };
  s.bytes = { 0, 255 };
  s.labels = { { "k", "v" } };
  s.points = {};
  return s;
}

TEST(XjsonDebugLayout, OneLine) {
  EXPECT_EQ(xjson::to_debug(sample_shape()),
            "Shape { name: \"tri\", at: Some(Point { x: 1.0, y: -2.5 }), bytes: [0, 255], labels: {\"k\": \"v\"}, "
            "points: [], marker: Empty }");
  // The value is printed with the fewest digits that identify the float, so 1e-5f does not show
  // the longer digits it would have as a double.
  EXPECT_EQ(xjson::to_debug(layout_sample::Wrapper(Point { 0, 1e-5f })), "At(Point { x: 0.0, y: 1e-5 })");
  EXPECT_EQ(xjson::to_debug(layout_sample::Wrapper(layout_sample::Empty {})), "Nowhere");
}

TEST(XjsonDebugLayout, MultiLine) {
  // Each nested level indents by four spaces and the last entry also ends in a comma. An empty
  // list and a record without fields stay on one line, as points and marker show.
  EXPECT_EQ(xjson::to_debug_multiline(sample_shape()),
            "Shape {\n"
            "    name: \"tri\",\n"
            "    at: Some(\n"
            "        Point {\n"
            "            x: 1.0,\n"
            "            y: -2.5,\n"
            "        },\n"
            "    ),\n"
            "    bytes: [\n"
            "        0,\n"
            "        255,\n"
            "    ],\n"
            "    labels: {\n"
            "        \"k\": \"v\",\n"
            "    },\n"
            "    points: [],\n"
            "    marker: Empty,\n"
            "}");
  EXPECT_EQ(xjson::to_debug_multiline(layout_sample::Wrapper(layout_sample::Empty {})), "Nowhere");
  // A parsed JSON value names the kind of each node in its debug form, so it differs from a
  // record: object keys are quoted and numbers are wrapped in Number.
  xjson::Value json = xjson::parse(R"({"a":[1,"s"],"b":{}})").value();
  EXPECT_EQ(xjson::to_debug_multiline(json),
            "Object {\n"
            "    \"a\": Array [\n"
            "        Number(1),\n"
            "        String(\"s\"),\n"
            "    ],\n"
            "    \"b\": Object {},\n"
            "}");
  EXPECT_EQ(xjson::to_debug(json), "Object {\"a\": Array [Number(1), String(\"s\")], \"b\": Object {}}");
}

TEST(XjsonDebugLayout, CutAndMaskedFields) {
  layout_sample::Secretive s;
  // Both limits are met exactly here: "abcd" has 4 characters and "xy" has 2, so neither gets
  // dots. One character more, as in "xyz", is cut to "xy...".
  s.data = "abcd";
  s.blobs = { "xy", "xyz" };
  EXPECT_EQ(xjson::to_debug(s),
            "Secretive { data: \"abcd\", token: None, headers: None, blobs: [\"xy\", \"xy...\"] }");
  s.data = "abcde";
  s.token = "sk-live-123";
  // Masking a map keeps its keys readable and hides only the values, however short: even the
  // one-letter value of X-Key becomes three dots.
  s.headers = std::map<std::string, std::string> { { "Authorization", "Bearer sk-live-123" }, { "X-Key", "k" } };
  std::string text = xjson::to_debug(s);
  EXPECT_EQ(text,
            "Secretive { data: \"abcd...\", token: Some(\"...\"), headers: Some({\"Authorization\": \"...\", "
            "\"X-Key\": \"...\"}), blobs: [\"xy\", \"xy...\"] }");
  // The search does not depend on the exact layout, so it also covers the multi-line form, which
  // has no full expected text here.
  EXPECT_EQ(text.find("sk-live"), std::string::npos);
  EXPECT_EQ(xjson::to_debug_multiline(s).find("sk-live"), std::string::npos);
}

}  // namespace
