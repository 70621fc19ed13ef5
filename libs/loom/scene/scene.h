#pragma once
// Scene: one frame's painted output. Primitives go into one list per kind
// with a draw order from the bounds tree (or from the open layer); the
// renderer draws the sorted lists and merges them by order, so the order
// decides what covers what. The paint operations name each primitive in
// paint order (its kind and place in its list) so that an unchanged range
// can be replayed into the next frame.

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "bounds-tree/bounds_tree.h"
#include "loom/scene/primitives.h"

namespace loom::scene {

using Primitive = std::variant<Shadow, Quad, Glass, Path, Underline, MonochromeSprite, SubpixelSprite,
                               PolychromeSprite, Surface>;

enum class PrimitiveKind : std::uint8_t {
  Shadow,
  Quad,
  Glass,
  Path,
  Underline,
  MonochromeSprite,
  SubpixelSprite,
  PolychromeSprite,
  Surface
};

const ScaledBounds& primitive_bounds(const Primitive& p);
const ContentMask& primitive_content_mask(const Primitive& p);
std::uint32_t primitive_order(const Primitive& p);

// A recorded primitive: its kind and its place in that kind's list (kept
// up to date when `finish` sorts the list).
struct PrimitiveRef {
  PrimitiveKind kind { PrimitiveKind::Quad };
  std::uint32_t index { 0 };
};
struct StartLayer {
  ScaledBounds bounds;
};
struct EndLayer {};
using PaintOperation = std::variant<PrimitiveRef, StartLayer, EndLayer>;

class Scene {
 public:
  // Drops a primitive clipped to nothing; otherwise orders and records it.
  void insert_primitive(Primitive primitive);
  void push_layer(const ScaledBounds& bounds);
  void pop_layer();
  // Sorts every list by draw order (sprites by order, then tile), stably.
  void finish();
  // Empties everything, keeping the storage.
  void clear();
  // Inserts again the operations [start, end) of an earlier scene, in order.
  void replay(std::size_t start, std::size_t end, const Scene& previous);

  const std::vector<PaintOperation>& paint_operations() const { return m_operations; }
  const std::vector<Shadow>& shadows() const { return m_shadows; }
  const std::vector<Quad>& quads() const { return m_quads; }
  const std::vector<Glass>& glasses() const { return m_glasses; }
  const std::vector<Path>& paths() const { return m_paths; }
  const std::vector<Underline>& underlines() const { return m_underlines; }
  const std::vector<MonochromeSprite>& monochrome_sprites() const { return m_monochrome_sprites; }
  const std::vector<SubpixelSprite>& subpixel_sprites() const { return m_subpixel_sprites; }
  const std::vector<PolychromeSprite>& polychrome_sprites() const { return m_polychrome_sprites; }
  const std::vector<Surface>& surfaces() const { return m_surfaces; }
  std::size_t primitive_count() const;

  // One line per primitive in draw order (kinds at equal order in list
  // order): "<order> <kind> x,y wxh" plus " clip x,y wxh" when the clip does
  // not hold the primitive whole. Device pixels.
  std::string text() const;

 private:
  // Orders and records a primitive already known to show.
  template <class P>
  void record(P&& primitive);
  // The list of primitives of type T, in this scene or a const one.
  template <class T, class Self>
  static auto& list_in(Self& self);
  template <class T>
  void sort_and_renumber();

  std::vector<PaintOperation> m_operations;
  bounds_tree::BoundsTree m_tree;
  std::vector<std::uint32_t> m_layers;
  std::vector<Shadow> m_shadows;
  std::vector<Quad> m_quads;
  std::vector<Glass> m_glasses;
  std::vector<Path> m_paths;
  std::vector<Underline> m_underlines;
  std::vector<MonochromeSprite> m_monochrome_sprites;
  std::vector<SubpixelSprite> m_subpixel_sprites;
  std::vector<PolychromeSprite> m_polychrome_sprites;
  std::vector<Surface> m_surfaces;
};

}  // namespace loom::scene
