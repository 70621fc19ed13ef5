#pragma once
// Layout fixtures: a small text form of a tree of styled nodes and the box
// each node is expected to get, for table-driven layout tests.
//
//   === flex: two items share the free space
//   space 300 max
//   root display=flex width=300 => 0 0 300 0
//     a flex-grow=1 => 0 0 150 0
//     b flex-grow=1 => 150 0 150 0
//
// A case starts with "=== title". `space W H` gives the available space
// (a number, `min` or `max`; default 800 600), `rounding off` turns rounding
// off. Each node line is its name, `property=value` pairs and optionally
// `=> x y width height`; two more spaces of indentation make a child.
// `text=N,W,L` makes a measured leaf of N words W wide in lines L high;
// `measure=WxH` one of a fixed content size. '#' starts a comment.

#include <array>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "layout/tree.h"
#include "xstd/result.h"

namespace layout_fixture {

struct Measure {
  enum class Kind { Fixed, Text };
  Kind kind { Kind::Fixed };
  float width { 0 };
  float height { 0 };
  int words { 0 };
};

struct FixtureNode {
  std::string name;
  layout::Style style;
  std::optional<Measure> measure;
  std::optional<std::array<float, 4>> expected;
  std::optional<std::array<float, 2>> expected_content;
  std::vector<FixtureNode> children;
  int line { 0 };
};

struct FixtureCase {
  std::string file;
  std::string title;
  int line { 0 };
  layout::Size<layout::AvailableSpace> space { layout::AvailableSpace::definite(800),
                                               layout::AvailableSpace::definite(600) };
  bool rounding { true };
  FixtureNode root;
};

// For test names in failure messages.
void PrintTo(const FixtureCase& c, std::ostream* os);

xstd::Result<std::vector<FixtureCase>> parse_fixtures(const std::string& text, const std::string& file);

// The content size a measured leaf reports.
layout::Size<float> measure_content(const Measure& m, const layout::MeasureInput& in);

struct Mismatch {
  std::string node;
  int line { 0 };
  // x, y, width, height, or for a content size its width and height.
  std::string what;
  std::vector<float> expected {};
  std::vector<float> actual {};
};

// Builds the tree, lays it out and compares every expected box.
xstd::Result<std::vector<Mismatch>> run_fixture(const FixtureCase& c);

}  // namespace layout_fixture
