#pragma once
// The scene's batch iterator: the nine sorted primitive lists merged by
// (order, kind) into runs of one kind that the renderer draws together;
// sprite runs also end where the atlas texture changes.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <array>
#include <span>
#include <vector>

#include "loom/scene/scene.h"

namespace loom_linux::renderer {

struct Batch {
  loom::scene::PrimitiveKind kind { loom::scene::PrimitiveKind::Shadow };
  std::size_t start { 0 };
  std::size_t count { 0 };
  // Sprite batches only.
  std::optional<loom::scene::TextureId> texture_id;
  friend bool operator==(const Batch&, const Batch&) = default;
};

// The nine lists of one frame, each sorted by order.
struct SceneLists {
  std::span<const loom::scene::Shadow> shadows;
  std::span<const loom::scene::Quad> quads;
  std::span<const loom::scene::Glass> glasses;
  std::span<const loom::scene::Path> paths;
  std::span<const loom::scene::Underline> underlines;
  std::span<const loom::scene::MonochromeSprite> monochrome_sprites;
  std::span<const loom::scene::SubpixelSprite> subpixel_sprites;
  std::span<const loom::scene::PolychromeSprite> polychrome_sprites;
  std::span<const loom::scene::Surface> surfaces;

  static SceneLists of(const loom::scene::Scene& scene);
};

class BatchIterator {
 public:
  explicit BatchIterator(SceneLists lists) : m_scene(lists) {}
  std::optional<Batch> next();

 private:
  SceneLists m_scene;
  std::array<std::size_t, 9> m_next {};
};

// A path batch's sprites: each path's bounds clipped by its content mask,
// one per path when the batch's first and last paths share an order (they
// cannot overlap), else one covering them all.
std::vector<loom::scene::ScaledBounds> path_sprites(std::span<const loom::scene::Path> paths);
// The batch's vertices as the rasterisation pipeline reads them.
std::vector<loom::scene::PathRasterizationVertex> path_vertices(std::span<const loom::scene::Path> paths);

// The smallest power of two ≥ n (1 for 0 and 1).
std::size_t grown_capacity(std::size_t n);

}  // namespace loom_linux::renderer
