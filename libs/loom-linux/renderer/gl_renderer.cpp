#include "loom-linux/renderer/gl_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <epoxy/gl.h>
#include <fmt/format.h>

#include "loom-linux/renderer/batches.h"
#include "loom-linux/renderer/damage_region.h"
#include "loom-linux/renderer/frame_changes.h"
#include "loom-linux/renderer/shaders.h"
#include "xstd/free_memory.h"
#include "xstd/panic.h"

namespace loom_linux::renderer {

using loom::scene::PrimitiveKind;
using loom::scene::ScaledBounds;

namespace {
// The glass backdrop's blur deviation, in blur-target texels.
constexpr float kGlassBlurSigma = 5.0f;

// A surface as its pipeline reads it.
struct SurfaceInstance {
  ScaledBounds bounds;
  loom::scene::ContentMask content_mask;
  std::uint32_t color_matrix;
};
static_assert(sizeof(SurfaceInstance) == 72);

bool mask_square(const loom::scene::ContentMask& mask) {
  const auto& r = mask.corner_radii;
  return r.top_left.value <= 0 && r.top_right.value <= 0 && r.bottom_right.value <= 0 && r.bottom_left.value <= 0;
}

bool integral(float v) { return std::floor(v) == v; }

// Every pixel centre of the sprite on a texel centre of its tile: an
// untransformed (or whole-pixel shifted) sprite at whole pixels, the
// tile's own size. Glyphs are painted so.
template <class Sprite>
bool texel_aligned(const Sprite& s) {
  const auto& t = s.transformation;
  return t.m00 == 1 && t.m01 == 0 && t.m10 == 0 && t.m11 == 1 && integral(t.tx) && integral(t.ty) &&
         integral(s.bounds.origin.x.value) && integral(s.bounds.origin.y.value) &&
         s.bounds.size.width.value == float(s.tile.width) && s.bounds.size.height.value == float(s.tile.height);
}

// The shader variant that draws a record exactly as the full program
// would, with the fewest branches: quads 1 plain (solid fill, no
// superellipse, square mask), 2 plain without borders, 3 a rectangle of
// whole pixels in one colour (whose coverage is 1 wherever it draws);
// monochrome sprites 1 plain, 2 plain and texel-aligned; polychrome
// sprites 1 texel-aligned with square corners and mask (corner coverage 1).
std::size_t variant(const loom::scene::Quad& q) {
  if (q.fill.fill_type != loom::style::FillType::Solid || q.corner_superellipse != 0 || !mask_square(q.content_mask))
    return 0;
  const auto& w = q.border_widths;
  if (w.top.value > 0 || w.right.value > 0 || w.bottom.value > 0 || w.left.value > 0) return 1;
  const auto& r = q.corner_radii;
  const auto& b = q.bounds;
  const bool rectangle = r.top_left.value <= 0 && r.top_right.value <= 0 && r.bottom_right.value <= 0 &&
                         r.bottom_left.value <= 0 && q.transformation.is_identity() && integral(b.origin.x.value) &&
                         integral(b.origin.y.value) && integral(b.size.width.value) && integral(b.size.height.value);
  return rectangle ? 3 : 2;
}
std::size_t variant(const loom::scene::MonochromeSprite& s) {
  if (!mask_square(s.content_mask)) return 0;
  return texel_aligned(s) ? 2 : 1;
}
std::size_t variant(const loom::scene::PolychromeSprite& s) {
  const auto& r = s.corner_radii;
  const bool square = r.top_left.value <= 0 && r.top_right.value <= 0 && r.bottom_right.value <= 0 &&
                      r.bottom_left.value <= 0 && s.corner_superellipse == 0;
  return square && mask_square(s.content_mask) && texel_aligned(s) ? 1 : 0;
}

// Records drawn between two flushes. The software rasteriser starts on a
// frame's primitives only at a flush: flushing while the frame is still
// being recorded lets its threads draw the first part as the rest is set up.
constexpr std::size_t kRecordsPerFlush = 4096;

// The most rectangles a partial frame draws its scene into: each is a walk
// of the scene and a clear.
constexpr std::size_t kDamagePasses = 8;
// Of the partial frames that shade nothing, one in this many is verified.
constexpr std::uint64_t kQuietFramesVerified = 16;
// A scroll is looked for when the changes reach a sixteenth of the frame,
// and its copy is taken when it and what is left to shade cost less than
// shading the changes: copying a pixel costs about a quarter of shading it.
constexpr std::int64_t kScrollShare = 16;
constexpr std::int64_t kCopyCostShare = 4;

// Draws [first, first + count) in runs of one variant, in order, through
// `draw(first, count, variant)`.
template <typename Record, typename Draw>
void draw_in_runs(std::span<const Record> records, std::size_t first, std::size_t count, Draw draw) {
  std::size_t start = first;
  const std::size_t end = first + count;
  while (start < end) {
    const std::size_t run = variant(records[start]);
    std::size_t stop = start + 1;
    while (stop < end && variant(records[stop]) == run) ++stop;
    draw(start, stop - start, run);
    start = stop;
  }
}

}  // namespace

xstd::Result<std::unique_ptr<GlRenderer>> GlRenderer::create(std::shared_ptr<gpu::GpuDevices> devices,
                                                             text::TextRenderingParams params, Compile compile) {
  std::unique_ptr<GlRenderer> r(new GlRenderer());
  r->m_devices = std::move(devices);
  r->m_params = params;
  TRY(r->m_devices->make_current());
  GLint max_texture = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max_texture);
  r->m_atlas = std::make_shared<GlAtlas>(max_texture > 0 ? max_texture : GlAtlas::kMaxTextureSize);
  TRY(r->build_objects(compile));
  return r;
}

// The pipeline in `slot` (a PrimitiveKind, or kPathSprites) with its
// variants, compiled from its shaders.
xstd::Result<GlPipeline> GlRenderer::make_pipeline(std::size_t slot) const {
  const std::int64_t texels = m_devices->limits().max_texture_buffer_size;
  switch (slot) {
    case std::size_t(PrimitiveKind::Shadow):
      return GlPipeline::build("shadow_pipeline", shaders::shadow_vertex(), shaders::shadow_fragment(), 180, 4,
                               Blend::Standard, texels);
    case std::size_t(PrimitiveKind::Quad): {
      auto quads = TRY(GlPipeline::build("quad_pipeline", shaders::quad_vertex(), shaders::quad_fragment(), 560, 64,
                                         Blend::Standard, texels));
      TRY(quads.add_variant(shaders::quad_vertex(), shaders::plain_quad_fragment()));
      TRY(quads.add_variant(shaders::quad_vertex(), shaders::plain_borderless_quad_fragment()));
      TRY(quads.add_variant(shaders::quad_vertex(), shaders::pixel_rectangle_quad_fragment()));
      return quads;
    }
    case std::size_t(PrimitiveKind::Glass):
      return GlPipeline::build("glass_pipeline", shaders::glass_vertex(), shaders::glass_fragment(), 208, 16,
                               Blend::Standard, texels);
    case std::size_t(PrimitiveKind::Surface):
      return GlPipeline::build("surface_pipeline", shaders::surface_vertex(), shaders::surface_fragment(), 72, 4,
                               Blend::Standard, texels);
    case std::size_t(PrimitiveKind::Path):
      return GlPipeline::build("path_rasterization_pipeline", shaders::path_rasterization_vertex(),
                               shaders::path_rasterization_fragment(), 436, 32, Blend::Premultiplied, texels);
    case std::size_t(PrimitiveKind::Underline):
      return GlPipeline::build("underline_pipeline", shaders::underline_vertex(), shaders::underline_fragment(), 100,
                               4, Blend::Standard, texels);
    case std::size_t(PrimitiveKind::MonochromeSprite): {
      auto sprites = TRY(GlPipeline::build("monochrome_sprite_pipeline", shaders::monochrome_sprite_vertex(),
                                           shaders::monochrome_sprite_fragment(), 148, 512, Blend::Standard, texels));
      TRY(sprites.add_variant(shaders::monochrome_sprite_vertex(), shaders::plain(shaders::monochrome_sprite_fragment())));
      TRY(sprites.add_variant(shaders::monochrome_sprite_vertex(), shaders::texel_aligned_sprite_fragment()));
      return sprites;
    }
    case std::size_t(PrimitiveKind::SubpixelSprite):
      return GlPipeline::build("subpixel_sprite_pipeline", shaders::monochrome_sprite_vertex(),
                               shaders::subpixel_sprite_fragment(), 148, 512, Blend::DualSource, texels);
    case std::size_t(PrimitiveKind::PolychromeSprite):
    {
      auto sprites = TRY(GlPipeline::build("polychrome_sprite_pipeline", shaders::polychrome_sprite_vertex(),
                                           shaders::polychrome_sprite_fragment(), 164, 16, Blend::Standard, texels));
      TRY(sprites.add_variant(shaders::polychrome_sprite_vertex(), shaders::texel_aligned_polychrome_sprite_fragment()));
      return sprites;
    }
    case kPathSprites:
      return GlPipeline::build("path_sprite_pipeline", shaders::path_sprite_vertex(), shaders::path_sprite_fragment(),
                               16, 4, Blend::PathSprite, texels);
    default: xstd::panic("pipeline slot out of range");
  }
}

xstd::Result<GlPipeline*> GlRenderer::built(std::size_t slot) {
  std::optional<GlPipeline>& pipeline = m_pipelines[slot];
  if (!pipeline) {
    if (slot == std::size_t(PrimitiveKind::Glass) && !m_blur_pass.id()) {
      m_blur_downsample = TRY(GlProgram::build("glass_blur_downsample", shaders::fullscreen_vertex(),
                                               shaders::blur_downsample_fragment())
                                  .context("Creating GL render pipelines"));
      m_blur_pass = TRY(GlProgram::build("glass_blur_shader", shaders::fullscreen_vertex(),
                                         shaders::blur_pass_fragment())
                            .context("Creating GL render pipelines"));
    }
    pipeline = TRY(make_pipeline(slot).context("Creating GL render pipelines"));
    m_compiler_held = true;
    m_compiled_this_frame = true;
  }
  return &*pipeline;
}

void GlRenderer::release_compiler() {
  if (m_compiler_releasable) glReleaseShaderCompiler();
  // The library may have been built by the warm-up's threads, into their
  // allocator arenas: the pages go back only when handed back.
  xstd::release_free_memory();
  m_compiler_held = false;
}

xstd::Result<void> GlRenderer::build_objects(Compile compile) {
  m_target = TRY(FrameTarget::create(m_size, m_surface).context("Creating GL resources"));
  // A 3.3 context has the call only through the ES 2 compatibility extension.
  m_compiler_releasable = epoxy_gl_version() >= 41 || epoxy_has_gl_extension("GL_ARB_ES2_compatibility");
  // What every window's first frame draws, boxes and text, is compiled
  // now; the rest when a frame first needs it. On a software driver each
  // program costs tens of milliseconds to compile, over a hundred on a
  // start without a shader cache.
  if (compile == Compile::FirstFrameNow) {
    for (PrimitiveKind kind : {PrimitiveKind::Shadow, PrimitiveKind::Quad, PrimitiveKind::Underline,
                               PrimitiveKind::MonochromeSprite})
      TRY(built(std::size_t(kind)));
  }
  glGenBuffers(1, &m_global_params);
  glBindBuffer(GL_UNIFORM_BUFFER, m_global_params);
  glBufferData(GL_UNIFORM_BUFFER, 32, nullptr, GL_DYNAMIC_DRAW);
  glBindBuffer(GL_UNIFORM_BUFFER, 0);
  glGenVertexArrays(1, &m_vertex_array);
  // The vertex array's only state: the quad index list every record draw uses.
  glBindVertexArray(m_vertex_array);
  glGenBuffers(1, &m_quad_indices);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_quad_indices);
  const auto indices = quad_indices();
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof indices[0]), indices.data(),
               GL_STATIC_DRAW);
  glBindVertexArray(0);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  glGenTextures(2, m_surface_textures);
  for (std::uint32_t texture : m_surface_textures) {
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  }
  glBindTexture(GL_TEXTURE_2D, 0);
  return xstd::ok();
}

void GlRenderer::release_objects() {
  for (auto& pipeline : m_pipelines) pipeline.reset();
  m_target.reset();
  m_verify_target.reset();
  m_kept = false;
  m_blur_downsample = {};
  m_blur_pass = {};
  if (m_surface_textures[0]) glDeleteTextures(2, m_surface_textures);
  m_surface_textures[0] = m_surface_textures[1] = 0;
  if (m_global_params) glDeleteBuffers(1, &m_global_params);
  if (m_vertex_array) glDeleteVertexArrays(1, &m_vertex_array);
  if (m_quad_indices) glDeleteBuffers(1, &m_quad_indices);
  if (m_frame_fence) glDeleteSync(static_cast<GLsync>(m_frame_fence));
  m_frame_fence = nullptr;
  m_global_params = m_vertex_array = m_quad_indices = 0;
}

GlRenderer::~GlRenderer() {
  if (m_devices && m_devices->make_current().ok()) {
    release_objects();
    if (m_atlas) m_atlas->handle_device_lost();
  }
}

xstd::Result<void> GlRenderer::handle_device_lost(std::shared_ptr<gpu::GpuDevices> devices) {
  // The old objects belong to the old context: deleted there, whether or
  // not it still works, never by name in the new one.
  if (m_devices && m_devices->make_current().ok()) {
    glFinish();
    release_objects();
    m_atlas->handle_device_lost();
  } else {
    release_objects();
  }
  m_devices = std::move(devices);
  auto rebuilt = [&]() -> xstd::Result<void> {
    TRY(m_devices->make_current().context("Recreating GL devices"));
    TRY(build_objects(Compile::FirstFrameNow));
    return xstd::ok();
  }();
  TRY(std::move(rebuilt));
  m_skip_draws = true;
  return xstd::ok();
}

const GlPipeline& GlRenderer::pipeline(PrimitiveKind kind) const {
  const auto& pipeline = m_pipelines[std::size_t(kind)];
  if (!pipeline) xstd::panic("pipeline not built");
  return *pipeline;
}

xstd::Result<void> GlRenderer::resize(std::uint32_t width, std::uint32_t height) {
  const DeviceSize size = clamp_device_size(width, height);
  if (size == m_size && m_target) return xstd::ok();
  m_size = size;
  return remake_target();
}

xstd::Result<void> GlRenderer::set_frame_surface(FrameSurface surface) {
  if (surface == m_surface && m_target) return xstd::ok();
  m_surface = surface;
  return remake_target();
}

xstd::Result<void> GlRenderer::remake_target() {
  m_target.reset();
  m_kept = false;
  TRY(m_devices->make_current());
  m_target = TRY(FrameTarget::create(m_size, m_surface));
  return xstd::ok();
}

xstd::Result<void> GlRenderer::draw(const loom::scene::Scene& scene, bool transparent) {
  if (m_skip_draws) return xstd::ok();
  if (!m_target) return xstd::error("missing render target view");
  TRY(m_devices->make_current());
  // The frame after the last one that compiled: a start compiles in its
  // first few frames, one after another.
  if (m_compiler_held && !m_compiled_this_frame) release_compiler();
  m_compiled_this_frame = false;
  m_atlas->upload_pending();
  // Read once: a texture dropped later this frame is deleted only at the
  // next upload, and that frame then sees its epoch.
  const std::uint64_t atlas_epoch = m_atlas->texture_epoch();
  m_next_digest.build(scene, ++m_frame_serial);
  const FramePlan planned = plan(transparent, atlas_epoch);
  std::swap(m_digest, m_next_digest);
  // A frame that fails part way leaves the kept one half drawn.
  m_kept = false;
  m_shaded_pixels = 0;
  for (const DeviceRect& r : planned.rects) m_shaded_pixels += std::uint64_t(r.area());
  m_copied_pixels = planned.copy ? std::uint64_t(planned.copy->to.area()) : 0;
  const DeviceSize size = m_target->size();
  const bool whole = planned.rects.size() == 1 &&
                     planned.rects[0] == DeviceRect {0, 0, std::int32_t(size.width), std::int32_t(size.height)};
  m_drew_whole = true;
  TRY(draw_scene(scene, planned, transparent));
  m_drew_whole = whole;
  m_changed = planned.rects;
  if (planned.copy) m_changed.push_back(planned.copy->to);
  m_kept = true;
  m_kept_transparent = transparent;
  m_kept_atlas_epoch = atlas_epoch;
  // Frames that shade nothing come by the hundred while a test waits; one
  // in so many is checked all the same.
  if (m_verify_partial && !whole &&
      (m_shaded_pixels > 0 || m_copied_pixels > 0 || m_quiet_frames++ % kQuietFramesVerified == 0))
    verify_partial(scene, transparent);
  return xstd::ok();
}

GlRenderer::FramePlan GlRenderer::plan(bool transparent, std::uint64_t atlas_epoch) {
  const DeviceSize size = m_target->size();
  const DeviceRect frame {0, 0, std::int32_t(size.width), std::int32_t(size.height)};
  // Glass blurs what was drawn beneath it, a kept frame holds what lies
  // above it too: such frames, and the one after, are drawn whole.
  const bool whole = !m_partial || !m_kept || m_kept_transparent != transparent ||
                     m_kept_atlas_epoch != atlas_epoch || m_digest.has_glass || m_next_digest.has_glass;
  if (whole) return {std::nullopt, {frame}};
  DamageRegion damage;
  std::vector<std::uint32_t> added;
  add_changes(m_digest.items, m_next_digest.items, damage, &added);
  FramePlan plain {std::nullopt, damage.merged(frame, kDamagePasses)};
  auto area = [](const std::vector<DeviceRect>& rects) {
    std::int64_t a = 0;
    for (const auto& r : rects) a += r.area();
    return a;
  };
  const std::int64_t plain_area = area(plain.rects);
  // A scroll is looked for only where much changed.
  if (plain_area * kScrollShare < frame.area()) return plain;
  FramePlan best = plain;
  std::int64_t best_cost = plain_area;
  for (const ScrollCopy& scroll : find_scrolls(m_digest, m_next_digest, added, frame)) {
    DamageRegion after_copy;
    std::vector<DeviceRect> outside;
    for (const DeviceRect& r : damage.rects()) subtract(r, scroll.to, outside);
    for (const DeviceRect& r : outside) after_copy.add(r);
    DamageRegion inside;
    add_changes_after_copy(m_digest, m_next_digest, scroll, inside);
    for (const DeviceRect& r : inside.rects()) after_copy.add(r.intersect(scroll.to));
    FramePlan copied {scroll, after_copy.merged(frame, kDamagePasses)};
    // A copy costs about a fraction of shading the pixels it spares.
    const std::int64_t cost = area(copied.rects) + scroll.to.area() / kCopyCostShare;
    if (cost < best_cost) {
      best = std::move(copied);
      best_cost = cost;
    }
  }
  return best;
}

void GlRenderer::copy_scrolled(const ScrollCopy& copy) {
  // Through the glass backdrop: a frame buffer cannot be copied onto
  // itself where the two parts overlap. Rows count from the bottom; the
  // scissor would cut the copies.
  glDisable(GL_SCISSOR_TEST);
  const auto h = GLint(m_target->size().height);
  const DeviceRect from = copy.from(), to = copy.to;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, m_target->frame().framebuffer);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_target->glass_backdrop().framebuffer);
  glBlitFramebuffer(from.x0, h - from.y1, from.x1, h - from.y0, from.x0, h - from.y1, from.x1, h - from.y0,
                    GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, m_target->glass_backdrop().framebuffer);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_target->frame().framebuffer);
  glBlitFramebuffer(from.x0, h - from.y1, from.x1, h - from.y0, to.x0, h - to.y1, to.x1, h - to.y0,
                    GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, m_target->frame().framebuffer);
}

xstd::Result<void> GlRenderer::draw_scene(const loom::scene::Scene& scene, const FramePlan& plan, bool transparent) {
  const std::span<const DeviceRect> rects = plan.rects;
  const DeviceSize size = m_target->size();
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
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  if (plan.copy) copy_scrolled(*plan.copy);
  auto drawn = [&]() -> xstd::Result<void> {    if (rects.empty()) return xstd::ok();
    TRY(upload_lists(scene));
    const bool whole = rects.size() == 1 && rects[0] == DeviceRect {0, 0, std::int32_t(size.width),
                                                                    std::int32_t(size.height)};
    for (const DeviceRect& r : rects) {
      if (!whole) {
        glEnable(GL_SCISSOR_TEST);
        // Frame buffer rows count from the bottom.
        glScissor(r.x0, GLint(size.height) - r.y1, r.x1 - r.x0, r.y1 - r.y0);
      }
      if (transparent) glClearColor(0, 0, 0, 0);
      else glClearColor(1, 1, 1, 1);
      glClear(GL_COLOR_BUFFER_BIT);
      TRY(draw_batches(scene, whole ? nullptr : &r));
    }
    return xstd::ok();
  }().with_context([&] {
    return fmt::format("scene too large: {} paths, {} shadows, {} quads, {} glasses, {} underlines, {} mono, "
                       "{} subpixel, {} poly, {} surfaces",
                       scene.paths().size(), scene.shadows().size(), scene.quads().size(), scene.glasses().size(),
                       scene.underlines().size(), scene.monochrome_sprites().size(),
                       scene.subpixel_sprites().size(), scene.polychrome_sprites().size(), scene.surfaces().size());
  });
  glDisable(GL_SCISSOR_TEST);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (m_frame_fence) glDeleteSync(static_cast<GLsync>(m_frame_fence));
  m_frame_fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
  return drawn;
}

void GlRenderer::verify_partial(const loom::scene::Scene& scene, bool transparent) {
  const DeviceSize size = m_target->size();
  const FramePlan whole_frame {std::nullopt, {DeviceRect {0, 0, std::int32_t(size.width), std::int32_t(size.height)}}};
  // Compared on a surface of the same kind: a window's back buffer and a
  // texture may round a blend apart.
  const auto partial_pixels = m_target->read_pixels();
  if (!m_target->in_window()) {
    if (!m_verify_target || m_verify_target->size() != size) {
      auto made = FrameTarget::create(size);
      if (!made) xstd::panic(fmt::format("no target to verify a partial frame: {}", made.error().display_chain()));
      m_verify_target = std::move(*made);
    }
    std::swap(m_target, m_verify_target);
  }
  auto whole = draw_scene(scene, whole_frame, transparent);
  const auto whole_pixels = m_target->read_pixels();
  if (!m_target->in_window()) std::swap(m_target, m_verify_target);
  if (!whole) xstd::panic(fmt::format("the whole frame to verify a partial one failed: {}", whole.error().display_chain()));
  std::size_t differing = 0, first = 0;
  for (std::size_t i = 0; i < partial_pixels.size(); i += 4)
    if (std::memcmp(&partial_pixels[i], &whole_pixels[i], 4) != 0 && differing++ == 0) first = i / 4;
  if (differing > 0)
    xstd::panic(fmt::format("a partial frame differs from the whole one in {} pixels, the first at ({}, {})", differing,
                            first % size.width, first / size.width));
}

xstd::Result<void> GlRenderer::upload_lists(const loom::scene::Scene& scene) {
  // These buffers are written once a frame: with the last frame's draws
  // done, none of them is read any more.
  const bool idle = last_frame_done();
  auto upload = [&](PrimitiveKind kind, const auto& list) -> xstd::Result<void> {
    if (list.empty()) return xstd::ok();
    GlPipeline* pipeline = TRY(built(std::size_t(kind)));
    return pipeline->upload(list.data(), list.size(), idle);
  };
  TRY(upload(PrimitiveKind::Shadow, scene.shadows()));
  TRY(upload(PrimitiveKind::Quad, scene.quads()));
  TRY(upload(PrimitiveKind::Glass, scene.glasses()));
  TRY(upload(PrimitiveKind::Underline, scene.underlines()));
  TRY(upload(PrimitiveKind::MonochromeSprite, scene.monochrome_sprites()));
  TRY(upload(PrimitiveKind::SubpixelSprite, scene.subpixel_sprites()));
  TRY(upload(PrimitiveKind::PolychromeSprite, scene.polychrome_sprites()));
  return xstd::ok();
}

bool GlRenderer::last_frame_done() const {
  if (!m_frame_fence) return true;
  const GLenum status = glClientWaitSync(static_cast<GLsync>(m_frame_fence), 0, 0);
  return status == GL_ALREADY_SIGNALED || status == GL_CONDITION_SATISFIED;
}

xstd::Result<void> GlRenderer::draw_batches(const loom::scene::Scene& scene, const DeviceRect* cull) {
  for (int d = 0; d < 4; ++d) glEnable(GLenum(GL_CLIP_DISTANCE0 + d));
  glBindVertexArray(m_vertex_array);
  m_unflushed_records = 0;
  // Whether any record of [start, start + count) touches the cull rectangle.
  auto touches = [&](PrimitiveKind kind, std::size_t start, std::size_t count) {
    if (!cull) return true;
    const auto& extents = m_digest.extents_of(kind);
    for (std::size_t i = start; i < start + count; ++i)
      if (extents[i].intersects(*cull)) return true;
    return false;
  };
  // `draw(first, count)` for each run of records that touch it.
  auto each_touching_run = [&](PrimitiveKind kind, std::size_t start, std::size_t count, auto draw) {
    if (!cull) return draw(start, count);
    const auto& extents = m_digest.extents_of(kind);
    std::size_t i = start;
    const std::size_t end = start + count;
    while (i < end) {
      while (i < end && !extents[i].intersects(*cull)) ++i;
      std::size_t j = i;
      while (j < end && extents[j].intersects(*cull)) ++j;
      if (j > i) draw(i, j - i);
      i = j;
    }
  };
  BatchIterator batches(SceneLists::of(scene));
  while (auto batch = batches.next()) {
    if (batch->kind == PrimitiveKind::Path) {
      if (touches(batch->kind, batch->start, batch->count))
        TRY(draw_paths(std::span(scene.paths()).subspan(batch->start, batch->count), cull));
      continue;
    }
    if (batch->kind == PrimitiveKind::Surface) {
      if (touches(batch->kind, batch->start, batch->count))
        TRY(draw_surfaces(std::span(scene.surfaces()).subspan(batch->start, batch->count)));
      continue;
    }
    if (batch->kind == PrimitiveKind::Glass) {
      TRY(draw_glass(batch->start, batch->count));
      continue;
    }
    const std::uint32_t texture = batch->texture_id ? m_atlas->texture_view(*batch->texture_id).texture : 0;
    const GlPipeline& drawing = *TRY(built(std::size_t(batch->kind)));
    auto draw = [&](std::size_t first, std::size_t count, std::size_t run) {
      draw_paced(drawing, first, count, texture, run);
    };
    each_touching_run(batch->kind, batch->start, batch->count, [&](std::size_t first, std::size_t count) {
      if (batch->kind == PrimitiveKind::Quad)
        draw_in_runs(std::span(scene.quads()), first, count, draw);
      else if (batch->kind == PrimitiveKind::MonochromeSprite)
        draw_in_runs(std::span(scene.monochrome_sprites()), first, count, draw);
      else if (batch->kind == PrimitiveKind::PolychromeSprite)
        draw_in_runs(std::span(scene.polychrome_sprites()), first, count, draw);
      else
        draw(first, count, 0);
    });
  }
  glBindVertexArray(0);
  for (int d = 0; d < 4; ++d) glDisable(GLenum(GL_CLIP_DISTANCE0 + d));
  return xstd::ok();
}

void GlRenderer::draw_paced(const GlPipeline& pipeline, std::size_t first, std::size_t count, std::uint32_t texture,
                            std::size_t variant) {
  while (count > 0) {
    const std::size_t piece = std::min(count, kRecordsPerFlush - m_unflushed_records);
    pipeline.draw(first, piece, texture, variant);
    first += piece;
    count -= piece;
    m_unflushed_records += piece;
    if (m_unflushed_records == kRecordsPerFlush) {
      glFlush();
      m_unflushed_records = 0;
    }
  }
}

xstd::Result<void> GlRenderer::draw_paths(std::span<const loom::scene::Path> paths, const DeviceRect* cull) {
  if (paths.empty()) return xstd::ok();
  const auto vertices = path_vertices(paths);
  const auto sprites = path_sprites(paths);
  GlPipeline& rasterize = *TRY(built(std::size_t(PrimitiveKind::Path)));
  GlPipeline& sprite = *TRY(built(kPathSprites));
  TRY(rasterize.upload(vertices.data(), vertices.size()));
  TRY(sprite.upload(sprites.data(), sprites.size()));

  // The 4-sample target is cleared, drawn and resolved only where the
  // batch's sprites take it: a whole target costs four samples a pixel.
  const DeviceSize size = m_target->size();
  const auto h = GLint(size.height);
  DeviceRect reach;
  for (const auto& s : sprites) reach = reach.union_with(DeviceRect::covering(s));
  reach = reach.intersect({0, 0, std::int32_t(size.width), std::int32_t(size.height)});
  if (cull) reach = reach.intersect(*cull);
  if (reach.empty()) return xstd::ok();
  TRY(m_target->make_path_targets());
  glEnable(GL_SCISSOR_TEST);
  glScissor(reach.x0, h - reach.y1, reach.x1 - reach.x0, reach.y1 - reach.y0);
  glBindFramebuffer(GL_FRAMEBUFFER, m_target->path_msaa_framebuffer());
  glClearColor(0, 0, 0, 0);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT);
  rasterize.draw_triangles(vertices.size());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, m_target->path_msaa_framebuffer());
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_target->path_resolved().framebuffer);
  glBlitFramebuffer(reach.x0, h - reach.y1, reach.x1, h - reach.y0, reach.x0, h - reach.y1, reach.x1, h - reach.y0,
                    GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, m_target->frame().framebuffer);
  sprite.draw(0, sprites.size(), m_target->path_resolved().texture);
  // Back to the pass's own scissor.
  if (cull) glScissor(cull->x0, h - cull->y1, cull->x1 - cull->x0, cull->y1 - cull->y0);
  else glDisable(GL_SCISSOR_TEST);
  return xstd::ok();
}

void GlRenderer::blur_pass(const GlProgram& program, std::uint32_t source, const GlColorTarget& target, float dx,
                           float dy) {
  glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
  const DeviceSize size = blur_size(m_target->size());
  glViewport(0, 0, GLsizei(size.width), GLsizei(size.height));
  glUseProgram(program.id());
  glUniform1i(glGetUniformLocation(program.id(), "source"), 0);
  glUniform2f(glGetUniformLocation(program.id(), "target_size"), float(size.width), float(size.height));
  glUniform2f(glGetUniformLocation(program.id(), "blur_direction"), dx, dy);
  glUniform1f(glGetUniformLocation(program.id(), "blur_sigma"), kGlassBlurSigma);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, source);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindTexture(GL_TEXTURE_2D, 0);
}

xstd::Result<void> GlRenderer::draw_glass(std::size_t first, std::size_t count) {
  if (count == 0) return xstd::ok();
  const GlPipeline& glass = *TRY(built(std::size_t(PrimitiveKind::Glass)));
  const DeviceSize size = m_target->size();
  // The frame so far, then blurred at a quarter of its size in three passes.
  glBindFramebuffer(GL_READ_FRAMEBUFFER, m_target->frame().framebuffer);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_target->glass_backdrop().framebuffer);
  glBlitFramebuffer(0, 0, GLint(size.width), GLint(size.height), 0, 0, GLint(size.width), GLint(size.height),
                    GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glDisable(GL_BLEND);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  for (int d = 0; d < 4; ++d) glDisable(GLenum(GL_CLIP_DISTANCE0 + d));
  blur_pass(m_blur_downsample, m_target->glass_backdrop().texture, m_target->glass_blur(), 0, 0);
  blur_pass(m_blur_pass, m_target->glass_blur().texture, m_target->glass_blur_scratch(), 1, 0);
  blur_pass(m_blur_pass, m_target->glass_blur_scratch().texture, m_target->glass_blur(), 0, 1);
  for (int d = 0; d < 4; ++d) glEnable(GLenum(GL_CLIP_DISTANCE0 + d));
  glBindFramebuffer(GL_FRAMEBUFFER, m_target->frame().framebuffer);
  glViewport(0, 0, GLsizei(size.width), GLsizei(size.height));
  glass.draw(first, count, m_target->glass_blur().texture);
  return xstd::ok();
}

xstd::Result<void> GlRenderer::draw_surfaces(std::span<const loom::scene::Surface> surfaces) {
  std::vector<SurfaceInstance> instances;
  for (const auto& s : surfaces)
    instances.push_back({s.bounds, s.content_mask, std::uint32_t(s.color_matrix)});
  GlPipeline& surface = *TRY(built(std::size_t(PrimitiveKind::Surface)));
  TRY(surface.upload(instances.data(), instances.size()));
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  for (std::size_t i = 0; i < surfaces.size(); ++i) {
    const loom::scene::VideoPlane* luma = surfaces[i].luma.get();
    const loom::scene::VideoPlane* chroma = surfaces[i].chroma.get();
    // A frame without both planes draws nothing.
    if (!luma || !luma->holds(loom::scene::PlaneFormat::R8) || !chroma ||
        !chroma->holds(loom::scene::PlaneFormat::Rg8))
      continue;
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, m_surface_textures[0]);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, luma->width, luma->height, 0, GL_RED, GL_UNSIGNED_BYTE, luma->bytes.data());
    glActiveTexture(GL_TEXTURE3);
    glBindTexture(GL_TEXTURE_2D, m_surface_textures[1]);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RG8, chroma->width, chroma->height, 0, GL_RG, GL_UNSIGNED_BYTE,
                 chroma->bytes.data());
    surface.draw(i, 1);
  }
  glActiveTexture(GL_TEXTURE3);
  glBindTexture(GL_TEXTURE_2D, 0);
  glActiveTexture(GL_TEXTURE2);
  glBindTexture(GL_TEXTURE_2D, 0);
  glActiveTexture(GL_TEXTURE0);
  return xstd::ok();
}

}  // namespace loom_linux::renderer
