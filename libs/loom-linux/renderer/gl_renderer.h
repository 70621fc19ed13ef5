#pragma once
// GlRenderer: a window's renderer. Each frame the scene's lists are uploaded
// as they are, merged into batches by order and drawn into the window's
// offscreen frame buffer, which the window then blits to its surface.
// One thread only, with its context current: the windows' on the main
// thread, or a surfaceless one of its own (the shader warm-up).

#include <array>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "loom-linux/gpu/gpu_devices.h"
#include "loom-linux/renderer/frame_target.h"
#include "loom-linux/renderer/gl_atlas.h"
#include "loom-linux/renderer/gl_pipeline.h"
#include "loom-linux/renderer/gl_program.h"
#include "loom-linux/text/text_rendering_params.h"
#include "loom/scene/scene.h"
#include "xstd/result.h"

namespace loom_linux::renderer {

class GlRenderer {
 public:
  // When its pipelines are compiled: those of a first frame (boxes and
  // text) at once and the rest on first use, or each on first use.
  enum class Compile { FirstFrameNow, OnFirstUse };
  static xstd::Result<std::unique_ptr<GlRenderer>> create(std::shared_ptr<gpu::GpuDevices> devices,
                                                          text::TextRenderingParams params,
                                                          Compile compile = Compile::FirstFrameNow);
  ~GlRenderer();

  // Sizes below 1 become 1; the current size does nothing. A failure leaves
  // the renderer without a frame target until the next resize.
  xstd::Result<void> resize(std::uint32_t width, std::uint32_t height);
  // Draws the scene into the frame target; `transparent` clears to (0, 0, 0, 0)
  // instead of white. Does nothing while draws are skipped.
  xstd::Result<void> draw(const loom::scene::Scene& scene, bool transparent);
  void mark_drawable() { m_skip_draws = false; }
  bool skips_draws() const { return m_skip_draws; }

  // One attempt at rebuilding every GL object from new devices at the
  // stored size: the old objects go with the old context current, the
  // atlas drops all its textures and tiles, and draws are skipped until
  // mark_drawable().
  xstd::Result<void> handle_device_lost(std::shared_ptr<gpu::GpuDevices> devices);

  // Null between a failed resize and the next good one.
  const FrameTarget* frame_target() const { return m_target ? &*m_target : nullptr; }
  DeviceSize size() const { return m_size; }
  const GlPipeline& pipeline(loom::scene::PrimitiveKind kind) const;
  const std::shared_ptr<GlAtlas>& atlas() const { return m_atlas; }
  const std::shared_ptr<gpu::GpuDevices>& devices() const { return m_devices; }

 private:
  GlRenderer() = default;
  // Pipeline slots: one per PrimitiveKind, then the path sprites that
  // draw what the path rasterisation left.
  static constexpr std::size_t kPathSprites = 9;
  xstd::Result<void> build_objects(Compile compile);
  xstd::Result<GlPipeline> make_pipeline(std::size_t slot) const;
  // The pipeline in `slot`, compiled on its first use.
  xstd::Result<GlPipeline*> built(std::size_t slot);
  void release_objects();
  xstd::Result<void> draw_batches(const loom::scene::Scene& scene);
  // Whether every command before the last frame's end has run.
  bool last_frame_done() const;
  // Draws records through `pipeline`, flushing every so many records.
  void draw_paced(const GlPipeline& pipeline, std::size_t first, std::size_t count, std::uint32_t texture,
                  std::size_t variant);
  xstd::Result<void> draw_paths(std::span<const loom::scene::Path> paths);
  xstd::Result<void> draw_glass(std::size_t first, std::size_t count);
  xstd::Result<void> draw_surfaces(std::span<const loom::scene::Surface> surfaces);
  void blur_pass(const GlProgram& program, std::uint32_t source, const GlColorTarget& target, float dx, float dy);

  std::shared_ptr<gpu::GpuDevices> m_devices;
  text::TextRenderingParams m_params {};
  std::shared_ptr<GlAtlas> m_atlas;
  std::optional<FrameTarget> m_target;
  DeviceSize m_size {};
  std::array<std::optional<GlPipeline>, kPathSprites + 1> m_pipelines;  // by slot, once built
  GlProgram m_blur_downsample;
  GlProgram m_blur_pass;
  std::uint32_t m_surface_textures[2] {};  // luma, chroma
  std::uint32_t m_global_params { 0 };
  std::uint32_t m_vertex_array { 0 };
  std::uint32_t m_quad_indices { 0 };
  std::size_t m_unflushed_records { 0 };
  void* m_frame_fence { nullptr };  // GLsync after the last frame's commands
  bool m_skip_draws { false };
};

}  // namespace loom_linux::renderer
