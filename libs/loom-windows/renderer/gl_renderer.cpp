/*
 * Draws a scene into a FrameTarget with one GL pipeline per primitive kind. Creation makes the
 * shared context current, then makes the atlas and the GL objects; each draw uploads pending atlas
 * data, writes the shared uniforms, clears the target and hands the scene to draw_batches. That
 * step uploads whole primitive lists first and then draws slices of them in the order
 * BatchIterator gives. When the device is lost, the objects are dropped and built again in the new
 * context, after which m_skip_draws makes draw return early.
 */
#include "loom-windows/renderer/gl_renderer.h"

#include <epoxy/gl.h>
#include <fmt/format.h>

#include "loom-windows/renderer/batches.h"
#include "loom-windows/renderer/shaders.h"
#include "xstd/panic.h"

namespace loom_windows::renderer {

using loom::scene::PrimitiveKind;

xstd::Result<std::unique_ptr<GlRenderer>> GlRenderer::create(std::shared_ptr<gpu::GpuDevices> devices,
                                                             text::TextRenderingParams params) {
  std::unique_ptr<GlRenderer> r(new GlRenderer());
  r->m_devices = std::move(devices);
  r->m_params = params;
  // The context must be current before the texture size query and before build_objects, as both
  // issue GL calls.
  TRY(r->m_devices->make_current());
  GLint max_texture = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max_texture);
  r->m_atlas = std::make_shared<GlAtlas>(max_texture > 0 ? max_texture : GlAtlas::kMaxTextureSize);
  TRY(r->build_objects());
  return r;
}

xstd::Result<void> GlRenderer::build_objects() {
  m_target = TRY(FrameTarget::create(m_size).context("Creating GL resources"));
  const std::int64_t texels = m_devices->limits().max_texture_buffer_size;
  // The table is indexed by the numeric value of the kind, and -1 marks a kind without a pipeline.
  // draw_batches skips such kinds, while pipeline() panics on them.
  m_pipeline_of_kind.assign(9, -1);
  auto add = [&](PrimitiveKind kind, xstd::Result<GlPipeline> built) -> xstd::Result<void> {
    if (!built) return std::move(built).error();
    // The index is taken before the push, so the first pipeline gets 0. A failed build returns
    // earlier and leaves its entry at -1.
    m_pipeline_of_kind[std::size_t(kind)] = int(m_pipelines.size());
    m_pipelines.push_back(std::move(built).value());
    return xstd::ok();
  };
  auto pipelines = [&]() -> xstd::Result<void> {
    TRY(add(PrimitiveKind::Shadow, GlPipeline::build("shadow_pipeline", shaders::shadow_vertex(),
                                                     shaders::shadow_fragment(), 180, 4, Blend::Standard, texels)));
    TRY(add(PrimitiveKind::Quad, GlPipeline::build("quad_pipeline", shaders::quad_vertex(), shaders::quad_fragment(),
                                                   560, 64, Blend::Standard, texels)));
    TRY(add(PrimitiveKind::Underline,
            GlPipeline::build("underline_pipeline", shaders::underline_vertex(), shaders::underline_fragment(), 100, 4,
                              Blend::Standard, texels)));
    TRY(add(PrimitiveKind::MonochromeSprite,
            GlPipeline::build("monochrome_sprite_pipeline", shaders::monochrome_sprite_vertex(),
                              shaders::monochrome_sprite_fragment(), 148, 512, Blend::Standard, texels)));
    // Uses the monochrome vertex shader, so both sprite kinds must keep the same record layout.
    // Dual-source blending lets the fragment shader give each colour channel its own blend factor.
    TRY(add(PrimitiveKind::SubpixelSprite,
            GlPipeline::build("subpixel_sprite_pipeline", shaders::monochrome_sprite_vertex(),
                              shaders::subpixel_sprite_fragment(), 148, 512, Blend::DualSource, texels)));
    TRY(add(PrimitiveKind::PolychromeSprite,
            GlPipeline::build("polychrome_sprite_pipeline", shaders::polychrome_sprite_vertex(),
                              shaders::polychrome_sprite_fragment(), 164, 16, Blend::Standard, texels)));
    return xstd::ok();
  };
  TRY(pipelines().context("Creating GL render pipelines"));
  glGenBuffers(1, &m_global_params);
  glBindBuffer(GL_UNIFORM_BUFFER, m_global_params);
  // 32 bytes hold the eight 4-byte floats that draw writes. glBufferSubData cannot enlarge a
  // buffer, so the two sizes must change together.
  glBufferData(GL_UNIFORM_BUFFER, 32, nullptr, GL_DYNAMIC_DRAW);
  glBindBuffer(GL_UNIFORM_BUFFER, 0);
  // A core profile context rejects draw calls without a bound vertex array, even though the
  // instances come from a texture buffer.
  glGenVertexArrays(1, &m_vertex_array);
  return xstd::ok();
}

// The owning context must be current, because GL deletes names in whichever context is current.
// Zeroing the names and resetting the table lets build_objects start afresh.
void GlRenderer::release_objects() {
  m_pipelines.clear();
  m_pipeline_of_kind.assign(9, -1);
  m_target.reset();
  if (m_global_params) glDeleteBuffers(1, &m_global_params);
  if (m_vertex_array) glDeleteVertexArrays(1, &m_vertex_array);
  m_global_params = m_vertex_array = 0;
}

GlRenderer::~GlRenderer() {
  // This also runs for a renderer that create abandons halfway, so the atlas may not exist yet. GL
  // objects are released here only if their context can be made current.
  if (m_devices && m_devices->make_current().ok()) {
    release_objects();
    if (m_atlas) m_atlas->handle_device_lost();
  }
}

xstd::Result<void> GlRenderer::handle_device_lost(std::shared_ptr<gpu::GpuDevices> devices) {
  // The old objects belong to the old context: deleted there, whether or
  // not it still works, never by name in the new one.
  if (m_devices && m_devices->make_current().ok()) {
    // Waits until the commands already submitted have finished before their objects are deleted.
    glFinish();
    release_objects();
    m_atlas->handle_device_lost();
  } else {
    m_pipelines.clear();
    m_target.reset();
    m_global_params = m_vertex_array = 0;
  }
  m_devices = std::move(devices);
  auto rebuilt = [&]() -> xstd::Result<void> {
    TRY(m_devices->make_current().context("Recreating GL devices"));
    TRY(build_objects());
    return xstd::ok();
  }();
  TRY(std::move(rebuilt));
  // Set only after a successful rebuild. From here draw reports success without touching the
  // target.
  m_skip_draws = true;
  return xstd::ok();
}

const GlPipeline& GlRenderer::pipeline(PrimitiveKind kind) const {
  const int index = m_pipeline_of_kind[std::size_t(kind)];
  // Callers may ask only for kinds that build_objects has registered; a negative index would
  // otherwise become a huge one in the cast below.
  if (index < 0) xstd::panic("pipeline not built");
  return m_pipelines[std::size_t(index)];
}

xstd::Result<void> GlRenderer::resize(std::uint32_t width, std::uint32_t height) {
  const DeviceSize size = clamp_device_size(width, height);
  // Compares clamped sizes, so two different requests that clamp alike keep the target. The
  // m_target test lets the same size be tried again after a failed creation, since m_size is
  // stored before the target is made.
  if (size == m_size && m_target) return xstd::ok();
  m_size = size;
  m_target.reset();
  TRY(m_devices->make_current());
  m_target = TRY(FrameTarget::create(size));
  return xstd::ok();
}

xstd::Result<void> GlRenderer::draw(const loom::scene::Scene& scene, bool transparent) {
  if (m_skip_draws) return xstd::ok();
  if (!m_target) return xstd::error("missing render target view");
  TRY(m_devices->make_current());
  // Comes before the batches so that the sprites drawn below sample textures that already hold
  // their pixels.
  m_atlas->upload_pending();
  const DeviceSize size = m_target->size();
  // The order is the layout of the uniform block: floats 0 to 3 are the gamma ratios, 4 and 5 the
  // target size, 6 and 7 the contrasts. The shaders must read them in this order.
  const float global[8] = {m_params.gamma_ratios[0],         m_params.gamma_ratios[1],
                           m_params.gamma_ratios[2],         m_params.gamma_ratios[3],
                           float(size.width),                float(size.height),
                           m_params.grayscale_enhanced_contrast, m_params.subpixel_enhanced_contrast};
  glBindBuffer(GL_UNIFORM_BUFFER, m_global_params);
  glBufferSubData(GL_UNIFORM_BUFFER, 0, sizeof global, global);
  glBindBuffer(GL_UNIFORM_BUFFER, 0);
  glBindBufferBase(GL_UNIFORM_BUFFER, 0, m_global_params);

  glBindFramebuffer(GL_FRAMEBUFFER, m_target->frame().framebuffer);
  glViewport(0, 0, GLsizei(size.width), GLsizei(size.height));
  // glClear obeys the colour mask, so a channel left masked would keep its values from the
  // previous frame.
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  if (transparent) glClearColor(0, 0, 0, 0);
  else glClearColor(1, 1, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  auto drawn = draw_batches(scene).with_context([&] {
    return fmt::format("scene too large: {} paths, {} shadows, {} quads, {} glasses, {} underlines, {} mono, "
                       "{} subpixel, {} poly, {} surfaces",
                       scene.paths().size(), scene.shadows().size(), scene.quads().size(), scene.glasses().size(),
                       scene.underlines().size(), scene.monochrome_sprites().size(),
                       scene.subpixel_sprites().size(), scene.polychrome_sprites().size(), scene.surfaces().size());
  });
  // The result is held in a variable so that the framebuffer is unbound on failure too.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  return drawn;
}

xstd::Result<void> GlRenderer::draw_batches(const loom::scene::Scene& scene) {
  for (int d = 0; d < 4; ++d) glEnable(GLenum(GL_CLIP_DISTANCE0 + d));
  glBindVertexArray(m_vertex_array);
  // Uploads a list whole, once per frame, so that a batch's start and count can index straight
  // into it. Empty lists and kinds without a pipeline count as success.
  auto upload = [&](PrimitiveKind kind, const auto& list) -> xstd::Result<void> {
    const int index = m_pipeline_of_kind[std::size_t(kind)];
    if (index < 0 || list.empty()) return xstd::ok();
    return m_pipelines[std::size_t(index)].upload(list.data(), list.size());
  };
  TRY(upload(PrimitiveKind::Shadow, scene.shadows()));
  TRY(upload(PrimitiveKind::Quad, scene.quads()));
  TRY(upload(PrimitiveKind::Underline, scene.underlines()));
  TRY(upload(PrimitiveKind::MonochromeSprite, scene.monochrome_sprites()));
  TRY(upload(PrimitiveKind::SubpixelSprite, scene.subpixel_sprites()));
  TRY(upload(PrimitiveKind::PolychromeSprite, scene.polychrome_sprites()));
  BatchIterator batches(SceneLists::of(scene));
  while (auto batch = batches.next()) {
    const int index = m_pipeline_of_kind[std::size_t(batch->kind)];
    // NOTE: kinds whose pipeline is not built yet are skipped whole.
    if (index < 0) continue;
    // Batches without a texture id pass 0, GL's name for no texture.
    const std::uint32_t texture = batch->texture_id ? m_atlas->texture_view(*batch->texture_id).texture : 0;
    m_pipelines[std::size_t(index)].draw(batch->start, batch->count, texture);
  }
  glBindVertexArray(0);
  for (int d = 0; d < 4; ++d) glDisable(GLenum(GL_CLIP_DISTANCE0 + d));
  return xstd::ok();
}

}  // namespace loom_windows::renderer
