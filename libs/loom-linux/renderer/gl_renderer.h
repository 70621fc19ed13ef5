#pragma once
// GlRenderer: a window's renderer. Each frame the scene's lists are uploaded
// as they are, merged into batches by order and drawn into the window's
// offscreen frame buffer, which the window then blits to its surface.
// The frame buffer keeps the last frame: a new one shades only the pixels
// whose primitives changed (scene_digest.h, frame_changes.h), clearing and
// drawing the scene anew inside a few rectangles, each record outside them
// skipped.
// One thread only, with its context current: the windows' on the main
// thread, or a surfaceless one of its own (the shader warm-up).

#include <array>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "loom-linux/gpu/gpu_devices.h"
#include "loom-linux/renderer/device_rect.h"
#include "loom-linux/renderer/frame_target.h"
#include "loom-linux/renderer/gl_atlas.h"
#include "loom-linux/renderer/gl_pipeline.h"
#include "loom-linux/renderer/gl_program.h"
#include "loom-linux/renderer/scene_digest.h"
#include "loom-linux/renderer/scroll_copy.h"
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
  // Where frames are drawn (frame_target.h); the next frame is whole.
  xstd::Result<void> set_frame_surface(FrameSurface surface);
  // Draws the scene into the frame target; `transparent` clears to (0, 0, 0, 0)
  // instead of white. Does nothing while draws are skipped.
  xstd::Result<void> draw(const loom::scene::Scene& scene, bool transparent);
  void mark_drawable() { m_skip_draws = false; }
  bool skips_draws() const { return m_skip_draws; }
  // The device pixels the last draw shaded.
  std::uint64_t shaded_pixels() const { return m_shaded_pixels; }
  // The device pixels the last draw copied from the kept frame by a scroll.
  std::uint64_t copied_pixels() const { return m_copied_pixels; }
  // What the last draw changed of the frame: the whole of it, or these
  // rectangles (none when it changed nothing).
  bool drew_whole_frame() const { return m_drew_whole; }
  const std::vector<DeviceRect>& changed_rects() const { return m_changed; }
  // Every frame drawn whole, as without a kept frame (to compare with).
  void set_partial_repaint(bool on) { m_partial = on; }
  // Each partial frame is also drawn whole into a second target and the
  // two compared: a difference stops the program, naming its pixels.
  // For tests.
  void set_verify_partial_repaint(bool on) { m_verify_partial = on; }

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
  // A new frame target at the size and surface kept; no frame is kept.
  xstd::Result<void> remake_target();
  xstd::Result<GlPipeline> make_pipeline(std::size_t slot) const;
  // The pipeline in `slot`, compiled on its first use.
  xstd::Result<GlPipeline*> built(std::size_t slot);
  // Once compiles have settled: a software driver keeps the compiler's
  // library of built-in functions (some megabytes) until it is told that
  // none follows soon, and builds it again for the next one.
  void release_compiler();
  void release_objects();
  // What of the kept frame the scene changes: pixels to copy by a scroll,
  // then the rectangles to shade.
  struct FramePlan {
    std::optional<ScrollCopy> copy;
    std::vector<DeviceRect> rects;
  };
  FramePlan plan(bool transparent, std::uint64_t atlas_epoch);
  xstd::Result<void> draw_scene(const loom::scene::Scene& scene, const FramePlan& plan, bool transparent);
  void copy_scrolled(const ScrollCopy& copy);
  xstd::Result<void> upload_lists(const loom::scene::Scene& scene);
  // Draws the batches whose records touch `cull` (all of them without one).
  xstd::Result<void> draw_batches(const loom::scene::Scene& scene, const DeviceRect* cull);
  void verify_partial(const loom::scene::Scene& scene, bool transparent);
  // Whether every command before the last frame's end has run.
  bool last_frame_done() const;
  // Draws records through `pipeline`, flushing every so many records.
  void draw_paced(const GlPipeline& pipeline, std::size_t first, std::size_t count, std::uint32_t texture,
                  std::size_t variant);
  xstd::Result<void> draw_paths(std::span<const loom::scene::Path> paths, const DeviceRect* cull);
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
  bool m_compiler_releasable { false };
  bool m_compiler_held { false };        // compiled since the last release_compiler()
  bool m_compiled_this_frame { false };  // in this frame (before the first: in build_objects())
  // The kept frame: what it shows, and whether it holds a whole frame.
  SceneDigest m_digest;
  SceneDigest m_next_digest;
  bool m_kept { false };
  bool m_kept_transparent { false };
  std::uint64_t m_kept_atlas_epoch { 0 };
  std::uint64_t m_frame_serial { 0 };
  std::uint64_t m_shaded_pixels { 0 };
  std::uint64_t m_copied_pixels { 0 };
  bool m_drew_whole { true };
  std::vector<DeviceRect> m_changed;
  bool m_partial { true };
  FrameSurface m_surface { FrameSurface::Own };
  bool m_verify_partial { false };
  std::uint64_t m_quiet_frames { 0 };
  std::optional<FrameTarget> m_verify_target;
};

}  // namespace loom_linux::renderer
