/*
 * Draws runs of records with a GLSL program that reads them as 32-bit words from a buffer texture.
 * build compiles the program, assigns its texture units and allocates the buffer; upload writes
 * the records, and draw or draw_triangles then renders from them. Unit 0 carries the sprite
 * texture and unit 1 the records, matching what set_up stored in the program. Both draw calls set
 * their own program, blend state and record binding, so neither relies on what the previous
 * pipeline left behind.
 */
#include "loom-linux/renderer/gl_pipeline.h"

#include <algorithm>
#include <utility>

#include <epoxy/gl.h>
#include <fmt/format.h>

#include "loom-linux/renderer/batches.h"
#include "xlog/xlog.h"

namespace loom_linux::renderer {

namespace {
constexpr const char* kTarget = "loom_linux::gl_renderer";

// The modes differ in alpha too. Drawing alpha 0.5 over 0.75, Standard and PathSprite add them,
// clamped to 1 in a normalised target, while Premultiplied gives 0.5 + 0.75 × 0.5 = 0.875.
void apply_blend(Blend blend) {
  glEnable(GL_BLEND);
  glBlendEquation(GL_FUNC_ADD);
  switch (blend) {
    case Blend::Standard: glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE); break;
    case Blend::Premultiplied:
      glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      break;
    case Blend::PathSprite: glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE); break;
    case Blend::DualSource: glBlendFuncSeparate(GL_SRC1_COLOR, GL_ONE_MINUS_SRC1_COLOR, GL_ONE, GL_ZERO); break;
  }
  // Dual-source blending leaves the target's alpha alone. The mask is GL state that outlasts the
  // draw, so the other modes must switch alpha writes back on.
  if (blend == Blend::DualSource) glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
  else glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}
}  // namespace

std::vector<std::uint16_t> quad_indices() {
  // The last quad's highest index is 4 × 16383 + 3 = 65535, the most 16 bits can hold.
  static_assert(kQuadsPerDraw * 4 <= 65536);
  std::vector<std::uint16_t> indices;
  indices.reserve(kQuadsPerDraw * 6);
  for (std::size_t i = 0; i < kQuadsPerDraw; ++i) {
    const auto v = std::uint16_t(4 * i);
    indices.insert(indices.end(), {v, std::uint16_t(v + 1), std::uint16_t(v + 2), std::uint16_t(v + 2),
                                   std::uint16_t(v + 1), std::uint16_t(v + 3)});
  }
  return indices;
}

// Uniforms a program lacks have location -1, which glUniform1i ignores, so one list serves all
// programs. The values stay with the program, so this runs once per program.
void GlPipeline::set_up(const GlProgram& built) const {
  const GLuint program = built.id();
  glUseProgram(program);
  glUniform1i(glGetUniformLocation(program, "instances"), 1);
  glUniform1i(glGetUniformLocation(program, "atlas"), 0);
  glUniform1i(glGetUniformLocation(program, "y_texture"), 2);
  glUniform1i(glGetUniformLocation(program, "uv_texture"), 3);
  glUniform1i(glGetUniformLocation(program, "stride_words"), GLint(m_stride / 4));
  const GLuint block = glGetUniformBlockIndex(program, "GlobalParams");
  if (block != GL_INVALID_INDEX) glUniformBlockBinding(program, block, 0);
  glUseProgram(0);
}

// A failed build returns before the list changes, so the numbers of earlier variants hold.
xstd::Result<void> GlPipeline::add_variant(std::string_view vertex, std::string_view fragment) {
  auto program = TRY(GlProgram::build(fmt::format("{} variant {}", m_label, m_variants.size() + 1), vertex, fragment));
  set_up(program);
  m_variants.push_back(std::move(program));
  return xstd::ok();
}

xstd::Result<GlPipeline> GlPipeline::build(const char* label, std::string_view vertex, std::string_view fragment,
                                           std::size_t stride, std::size_t capacity, Blend blend,
                                           std::int64_t max_texels) {
  GlPipeline p;
  // Only the pointer is kept, so the label must outlive the pipeline.
  p.m_label = label;
  p.m_program = TRY(GlProgram::build(label, vertex, fragment));
  p.m_stride = stride;
  p.m_capacity = capacity;
  p.m_blend = blend;
  p.m_max_texels = max_texels;
  p.set_up(p.m_program);

  glGenBuffers(1, &p.m_buffer);
  glBindBuffer(GL_TEXTURE_BUFFER, p.m_buffer);
  glBufferData(GL_TEXTURE_BUFFER, GLsizeiptr(stride * capacity), nullptr, GL_STREAM_DRAW);
  glGenTextures(1, &p.m_texture);
  glBindTexture(GL_TEXTURE_BUFFER, p.m_texture);
  glTexBuffer(GL_TEXTURE_BUFFER, GL_R32UI, p.m_buffer);
  glBindTexture(GL_TEXTURE_BUFFER, 0);
  glBindBuffer(GL_TEXTURE_BUFFER, 0);
  return p;
}

// The member initialisers have already set the GL names to 0, so the release inside the assignment
// deletes nothing.
GlPipeline::GlPipeline(GlPipeline&& other) noexcept { *this = std::move(other); }

GlPipeline& GlPipeline::operator=(GlPipeline&& other) noexcept {
  if (this == &other) return *this;
  release();
  m_label = other.m_label;
  m_program = std::move(other.m_program);
  m_variants = std::move(other.m_variants);
  m_stride = other.m_stride;
  m_capacity = other.m_capacity;
  m_blend = other.m_blend;
  m_max_texels = other.m_max_texels;
  m_buffer = std::exchange(other.m_buffer, 0);
  m_texture = std::exchange(other.m_texture, 0);
  return *this;
}

GlPipeline::~GlPipeline() { release(); }

void GlPipeline::release() {
  if (m_texture) glDeleteTextures(1, &m_texture);
  if (m_buffer) glDeleteBuffers(1, &m_buffer);
  m_texture = m_buffer = 0;
}

xstd::Result<void> GlPipeline::upload(const void* records, std::size_t count, bool buffer_idle) {
  if (count == 0) return xstd::ok();
  // Dividing avoids an overflowing product. With a stride of 64 bytes a record takes 16 words, so
  // 65536 texels hold 4096 records.
  if (std::int64_t(count) > m_max_texels / std::int64_t(m_stride / 4))
    return xstd::error(fmt::format("{} records of {} exceed the texture buffer size", count, m_label));
  bool grew = false;
  if (m_capacity < count) {
    const std::size_t grown = grown_capacity(count);
    XLOG_DEBUG(kTarget, "Updating {} buffer size from {} to {}", m_label, m_capacity, grown);
    m_capacity = grown;
    grew = true;
  }
  // Allocating new storage keeps the buffer's name, so the texture attached in build goes on
  // reading it.
  glBindBuffer(GL_TEXTURE_BUFFER, m_buffer);
  // Orphaning: the driver hands out fresh storage while earlier draws read the old.
  if (grew || !buffer_idle) glBufferData(GL_TEXTURE_BUFFER, GLsizeiptr(m_stride * m_capacity), nullptr, GL_STREAM_DRAW);
  glBufferSubData(GL_TEXTURE_BUFFER, 0, GLsizeiptr(m_stride * count), records);
  glBindBuffer(GL_TEXTURE_BUFFER, 0);
  return xstd::ok();
}

// Always uses the full program and starts at the first record; variants and the sprite texture
// play no part.
void GlPipeline::draw_triangles(std::size_t count) const {
  if (count == 0) return;
  glUseProgram(m_program.id());
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_BUFFER, m_texture);
  apply_blend(m_blend);
  glDrawArrays(GL_TRIANGLES, 0, GLsizei(count));
  glBindTexture(GL_TEXTURE_BUFFER, 0);
  glActiveTexture(GL_TEXTURE0);
}

void GlPipeline::draw(std::size_t first, std::size_t count, std::uint32_t texture, std::size_t variant) const {
  if (count == 0) return;
  // A variant number beyond those added falls back to the full program.
  const bool use_variant = variant > 0 && variant <= m_variants.size();
  glUseProgram(use_variant ? m_variants[variant - 1].id() : m_program.id());
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, texture);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_BUFFER, m_texture);
  apply_blend(m_blend);
  // The index list restarts for each piece and the base vertex moves it along. From record 10,
  // 20000 records become 16384 quads at base vertex 40, then 3616 at 4 × 16394 = 65576.
  for (std::size_t done = 0; done < count; done += kQuadsPerDraw) {
    const std::size_t n = std::min(kQuadsPerDraw, count - done);
    glDrawElementsBaseVertex(GL_TRIANGLES, GLsizei(6 * n), GL_UNSIGNED_SHORT, nullptr, GLint(4 * (first + done)));
  }
  glBindTexture(GL_TEXTURE_BUFFER, 0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, 0);
}

}  // namespace loom_linux::renderer
