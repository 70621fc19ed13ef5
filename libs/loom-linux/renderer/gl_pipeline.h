#pragma once
// One instance pipeline: a GLSL program, a texture buffer of 32-bit words
// holding the frame's records as the scene lays them out, and a blend state.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "loom-linux/renderer/gl_program.h"
#include "xstd/result.h"

namespace loom_linux::renderer {

enum class Blend : std::uint8_t { Standard, Premultiplied, PathSprite, DualSource };

// Records per indexed draw: the shared index list holds this many quads of
// 16-bit indices (4i, 4i + 1, 4i + 2, 4i + 2, 4i + 1, 4i + 3); longer runs
// are drawn in pieces of this size.
inline constexpr std::size_t kQuadsPerDraw = 16384;
std::vector<std::uint16_t> quad_indices();

class GlPipeline {
 public:
  // `stride` in bytes (a multiple of 4); `capacity` in instances.
  static xstd::Result<GlPipeline> build(const char* label, std::string_view vertex, std::string_view fragment,
                                        std::size_t stride, std::size_t capacity, Blend blend,
                                        std::int64_t max_texels);
  GlPipeline(GlPipeline&&) noexcept;
  GlPipeline& operator=(GlPipeline&&) noexcept;
  ~GlPipeline();

  const char* label() const { return m_label; }
  std::size_t capacity() const { return m_capacity; }

  // Grows to the smallest power of two holding `count` records (logged),
  // orphans the buffer and writes them. More words than a texture buffer
  // holds is an error. `buffer_idle`: no draw that may still be running
  // reads the buffer, so it is written in place (a software driver clears
  // every fresh allocation, megabytes per frame).
  xstd::Result<void> upload(const void* records, std::size_t count, bool buffer_idle = false);
  // Binds the program, its instances, blend state and the 2D texture
  // sprites sample (unit 0), and draws `count` records from record `first`
  // as two triangles each, through the quad index list, which the bound
  // vertex array must hold. One indexed draw rather than one instance per
  // record: a software rasteriser runs its whole vertex pipeline once per
  // instance.
  // `variant`: 0 the full program, n the n-th added variant.
  void draw(std::size_t first, std::size_t count, std::uint32_t texture = 0, std::size_t variant = 0) const;
  // Another program over the same instances, for records that need fewer of
  // the shader's branches (a software rasteriser runs every branch for
  // every pixel); numbered from 1 in the order added.
  xstd::Result<void> add_variant(std::string_view vertex, std::string_view fragment);
  // Path rasterisation: `count` vertices as a triangle list, one record each.
  void draw_triangles(std::size_t count) const;

 private:
  GlPipeline() = default;
  void release();
  // Binds the program's units, stride and globals.
  void set_up(const GlProgram& program) const;

  const char* m_label { "" };
  GlProgram m_program;
  std::size_t m_stride { 0 };
  std::size_t m_capacity { 0 };
  Blend m_blend { Blend::Standard };
  std::int64_t m_max_texels { 0 };
  std::uint32_t m_buffer { 0 };
  std::uint32_t m_texture { 0 };
  std::vector<GlProgram> m_variants;
};

}  // namespace loom_linux::renderer
