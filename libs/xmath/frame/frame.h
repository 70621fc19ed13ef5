#pragma once
// The typeset document: pages of frames, each a list of positioned items
// (nested groups, text runs, shapes, and the image, link and tag items the
// painter passes over). Lengths are typesetting points, x to the right and
// y downwards from the frame's top-left corner; a glyph's advances and
// offsets are in em of its run's size. A finished frame is immutable.
//
//   Frame f({20, 16}, 12);
//   f.push({0, 12}, TextItem {font, 16, Solid {black}, {{glyph, 0.5, 0, 0, 0}}});
//   f.push({0, 6}, ShapeItem {Rect {20, 0.6}, Solid {black}});

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

namespace xmath::font {
class Font;
}

namespace xmath::frame {

struct Point {
  double x { 0 };
  double y { 0 };
  friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
  double width { 0 };
  double height { 0 };
  friend bool operator==(const Size&, const Size&) = default;
};

// An affine map: (x, y) -> (sx x + kx y + tx, ky x + sy y + ty).
struct Transform {
  double sx { 1 };
  double ky { 0 };
  double kx { 0 };
  double sy { 1 };
  double tx { 0 };
  double ty { 0 };
  static Transform translate(double x, double y) { return {1, 0, 0, 1, x, y}; }
  friend bool operator==(const Transform&, const Transform&) = default;
};

// Channels in 0..1, sRGB.
struct Solid {
  float r { 0 };
  float g { 0 };
  float b { 0 };
  float a { 1 };
  friend bool operator==(const Solid&, const Solid&) = default;
};
struct Gradient {
  std::vector<std::pair<Solid, double>> stops;
  friend bool operator==(const Gradient&, const Gradient&) = default;
};
struct Tiling {
  friend bool operator==(const Tiling&, const Tiling&) = default;
};
using Paint = std::variant<Solid, Gradient, Tiling>;

struct Stroke {
  Paint paint;
  double thickness { 1 };
};

struct Glyph {
  std::uint16_t id { 0 };
  double x_advance { 0 };
  double x_offset { 0 };
  double y_advance { 0 };
  double y_offset { 0 };
};

// A run of glyphs of one face and size; its position is the baseline's start.
struct TextItem {
  std::shared_ptr<const font::Font> font;
  double size { 0 };
  Paint fill;
  std::vector<Glyph> glyphs;
  std::optional<Stroke> stroke;
};

struct Line {
  double dx { 0 };
  double dy { 0 };
};
struct Rect {
  double width { 0 };
  double height { 0 };
};
struct MoveTo {
  Point to;
};
struct LineTo {
  Point to;
};
struct CubicTo {
  Point control_1;
  Point control_2;
  Point to;
};
struct ClosePath {};
using CurveItem = std::variant<MoveTo, LineTo, CubicTo, ClosePath>;
struct Curve {
  std::vector<CurveItem> items;
};
using Geometry = std::variant<Line, Rect, Curve>;

struct ShapeItem {
  Geometry geometry;
  std::optional<Paint> fill;
  std::optional<Stroke> stroke;
};

class Frame;

struct GroupItem {
  std::shared_ptr<const Frame> frame;
  Transform transform;
  bool clip { false };
};
struct ImageItem {
  Size size;
};
struct LinkItem {
  Size size;
};
struct TagItem {};

using Item = std::variant<GroupItem, TextItem, ShapeItem, ImageItem, LinkItem, TagItem>;

class Frame {
 public:
  Frame() = default;
  // `baseline`: from the top; the layout aligns frames on it.
  Frame(Size size, double baseline) : m_size(size), m_baseline(baseline) {}

  Size size() const { return m_size; }
  double width() const { return m_size.width; }
  double height() const { return m_size.height; }
  double baseline() const { return m_baseline; }
  const std::vector<std::pair<Point, Item>>& items() const { return m_items; }

  void set_size(Size size) { m_size = size; }
  void set_baseline(double baseline) { m_baseline = baseline; }
  void push(Point at, Item item) { m_items.emplace_back(at, std::move(item)); }
  // While the frame is being built: its items in place.
  std::vector<std::pair<Point, Item>>& mutable_items() { return m_items; }
  // The other frame's items, moved by `at`: nested frames of the layout
  // are flattened into their parent.
  void push_frame(Point at, const Frame& frame);
  void push_frame(Point at, Frame&& frame);
  // Moves every item by `by` (the size stays).
  void translate(Point by);

 private:
  Size m_size;
  double m_baseline { 0 };
  std::vector<std::pair<Point, Item>> m_items;
};

struct Page {
  Frame frame;
};

struct PagedDocument {
  std::vector<Page> pages;
};

}  // namespace xmath::frame
