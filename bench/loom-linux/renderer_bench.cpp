// GlRenderer on Mesa's software rasteriser (llvmpipe), surfaceless EGL: a
// 1280 × 800 frame of 10,000 quads under 20,000 glyph sprites whose tiles
// lie on two atlas textures. Upload alone and the whole frame (upload,
// batches, draws) are timed apart, each ended by glFinish; the counters
// give the texture memory once the buffers have grown. Then the same frame
// kept and drawn again with a caret that blinks: what a partial frame
// costs, the scene's digest and comparison with it. Last, what each kind of
// primitive costs to shade: a 900 × 576 window covered by one kind.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <ctime>

#include <epoxy/gl.h>
#include <fmt/format.h>

#include "loom-linux/renderer/gl_renderer.h"
#include "loom-linux/renderer/shaders.h"
#include "loom/scene/path_builder.h"

namespace {

using loom::geometry::Pixels;
using loom_linux::renderer::GlPipeline;
using loom_linux::renderer::GlRenderer;

constexpr std::uint32_t kWidth = 1280, kHeight = 800;
constexpr int kQuads = 10'000, kGlyphs = 20'000, kDistinctGlyphs = 200;

loom::scene::ScaledBounds box(float x, float y, float w, float h) {
  return {{Pixels {x}, Pixels {y}}, {Pixels {w}, Pixels {h}}};
}

struct Frame {
  std::shared_ptr<loom_linux::gpu::GpuDevices> devices;
  std::unique_ptr<GlRenderer> renderer;
  loom::scene::Scene scene;
};

loom::scene::AtlasTile insert(GlRenderer& r, const std::string& name, int w, int h) {
  loom::platform::AtlasKey key {loom::platform::AtlasKey::Kind::Glyph, loom::platform::AtlasTextureKind::Monochrome,
                                name};
  return *r.atlas()
              ->get_or_insert_with(key,
                                   [&]() -> xstd::Result<std::optional<loom::platform::AtlasPixels>> {
                                     loom::platform::AtlasPixels p;
                                     p.size = {loom::geometry::DevicePixels {w}, loom::geometry::DevicePixels {h}};
                                     for (int i = 0; i < w * h; ++i) p.bytes.push_back(std::uint8_t(i * 37));
                                     return std::optional(std::move(p));
                                   })
              .value();
}

// The process's CPU time: the rasteriser's threads as well as this one, a
// figure that depends less on what else the machine runs than the wall clock.
double process_cpu_ms() {
  timespec t {};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Runs `step` once per iteration, reporting the process's CPU time per step.
template <typename Step>
void timed(benchmark::State& state, Step step) {
  const double start = process_cpu_ms();
  for (auto _ : state) step();
  state.counters["process_cpu_ms"] = (process_cpu_ms() - start) / double(state.iterations());
}

Frame& frame() {
  static Frame* f = [] {
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    auto* made = new Frame;
    made->devices = loom_linux::gpu::GpuDevices::create_headless().value();
    made->renderer =
        GlRenderer::create(made->devices, loom_linux::text::make_text_rendering_params(1.8f, 1.0f, 0.5f)).value();
    (void)made->renderer->resize(kWidth, kHeight);
    made->renderer->set_partial_repaint(false);
    // Glyph tiles: half fill the first texture's first shelf, fillers take
    // the rest of it, the other half lands on a second texture.
    std::vector<loom::scene::AtlasTile> tiles;
    for (int i = 0; i < kDistinctGlyphs / 2; ++i) tiles.push_back(insert(*made->renderer, fmt::format("g{}", i), 8, 12));
    insert(*made->renderer, "filler row", 1024 - 8 * kDistinctGlyphs / 2, 12);
    insert(*made->renderer, "filler rest", 1024, 1008);
    for (int i = kDistinctGlyphs / 2; i < kDistinctGlyphs; ++i)
      tiles.push_back(insert(*made->renderer, fmt::format("g{}", i), 8, 12));

    // 100 × 100 cells of message-like rounded quads, then lines of glyphs.
    const float cw = float(kWidth) / 100, ch = float(kHeight) / 100;
    for (int i = 0; i < kQuads; ++i) {
      loom::scene::Quad q;
      q.bounds = box(float(i % 100) * cw, float(i / 100) * ch, cw - 1, ch - 1);
      q.content_mask = loom::scene::ContentMask::from_bounds(box(0, 0, kWidth, kHeight));
      q.fill = loom::style::Background::solid({float(i % 7) / 7, 0.5f, 0.8f, 1});
      q.corner_radii = {Pixels {2}, Pixels {2}, Pixels {2}, Pixels {2}};
      made->scene.insert_primitive(q);
    }
    for (int i = 0; i < kGlyphs; ++i) {
      loom::scene::MonochromeSprite s;
      // At whole pixels, as the text painter places glyphs.
      s.bounds = box(float(i % 160) * 8, std::floor(float(i / 160) * 6.4f), 8, 12);
      s.content_mask = loom::scene::ContentMask::from_bounds(box(0, 0, kWidth, kHeight));
      s.color = {0, 0, 0.1f, 1};
      // The first half of the lines from the first texture, the rest from the second.
      s.tile = tiles[std::size_t((i < kGlyphs / 2 ? 0 : kDistinctGlyphs / 2) + i % (kDistinctGlyphs / 2))];
      made->scene.insert_primitive(s);
    }
    made->scene.finish();
    return made;
  }();
  (void)f->devices->make_current();
  return *f;
}

void BM_WholeFrame(benchmark::State& state) {
  Frame& f = frame();
  timed(state, [&] {
    auto drawn = f.renderer->draw(f.scene, false);
    if (!drawn) state.SkipWithError(drawn.error().display_chain().c_str());
    glFinish();
  });
  std::size_t buffer_bytes = 0;
  for (auto kind : {loom::scene::PrimitiveKind::Quad, loom::scene::PrimitiveKind::MonochromeSprite})
    buffer_bytes += f.renderer->pipeline(kind).capacity() * (kind == loom::scene::PrimitiveKind::Quad ? 560 : 148);
  state.counters["atlas_MiB"] = double(f.renderer->atlas()->texture_bytes()) / (1 << 20);
  state.counters["instance_buffers_MiB"] = double(buffer_bytes) / (1 << 20);
  // Frame and glass backdrop at RGBA8 and the two quarter-size blur
  // targets, with the resolved path and the 4-sample path buffer once a
  // frame has drawn a path.
  const double target = double(kWidth) * kHeight * 4;
  const double paths = f.renderer->frame_target()->path_msaa_framebuffer() ? target * (1 + 4) : 0;
  state.counters["frame_targets_MiB"] = (target * 2 + paths + 2 * target / 16) / (1 << 20);
  state.counters["quads"] = double(f.scene.quads().size());
  state.counters["glyphs"] = double(f.scene.monochrome_sprites().size());
}
BENCHMARK(BM_WholeFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// Each half of the scene alone: where the frame's time goes.
void draw_part(benchmark::State& state, bool quads) {
  Frame& f = frame();
  static loom::scene::Scene parts[2];
  loom::scene::Scene& part = parts[quads ? 0 : 1];
  if (part.quads().empty() && part.monochrome_sprites().empty()) {
    if (quads)
      for (const auto& q : f.scene.quads()) part.insert_primitive(q);
    else
      for (const auto& s : f.scene.monochrome_sprites()) part.insert_primitive(s);
    part.finish();
  }
  timed(state, [&] {
    (void)f.renderer->draw(part, false);
    glFinish();
  });
}
void BM_QuadsOnly(benchmark::State& state) { draw_part(state, true); }
void BM_GlyphsOnly(benchmark::State& state) { draw_part(state, false); }
BENCHMARK(BM_QuadsOnly)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GlyphsOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

// The uploads of the same lists into pipelines of their own: in place, as
// the renderer writes them once the last frame is done (argument 1), or
// into orphaned storage, as while it may still run (0).
void BM_UploadOnly(benchmark::State& state) {
  const bool in_place = state.range(0) == 1;
  Frame& f = frame();
  const std::int64_t texels = f.devices->limits().max_texture_buffer_size;
  namespace shaders = loom_linux::renderer::shaders;
  auto quads = GlPipeline::build("quad_pipeline", shaders::quad_vertex(), shaders::quad_fragment(), 560, 64,
                                 loom_linux::renderer::Blend::Standard, texels)
                   .value();
  auto glyphs = GlPipeline::build("monochrome_sprite_pipeline", shaders::monochrome_sprite_vertex(),
                                  shaders::monochrome_sprite_fragment(), 148, 512,
                                  loom_linux::renderer::Blend::Standard, texels)
                    .value();
  timed(state, [&] {
    (void)quads.upload(f.scene.quads().data(), f.scene.quads().size(), in_place);
    (void)glyphs.upload(f.scene.monochrome_sprites().data(), f.scene.monochrome_sprites().size(), in_place);
    glFinish();
  });
  state.counters["MiB"] =
      double(f.scene.quads().size() * 560 + f.scene.monochrome_sprites().size() * 148) / (1 << 20);
}
BENCHMARK(BM_UploadOnly)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// The frame kept, a 2 × 20 caret shown and hidden in turn.
void BM_CaretBlinkFrame(benchmark::State& state) {
  Frame& f = frame();
  static loom::scene::Scene with_caret = [&] {
    loom::scene::Scene s;
    for (const auto& q : f.scene.quads()) s.insert_primitive(q);
    for (const auto& g : f.scene.monochrome_sprites()) s.insert_primitive(g);
    loom::scene::Quad caret;
    caret.bounds = box(640, 400, 2, 20);
    caret.content_mask = loom::scene::ContentMask::from_bounds(box(0, 0, kWidth, kHeight));
    caret.fill = loom::style::Background::solid({0, 0, 0, 1});
    s.insert_primitive(caret);
    s.finish();
    return s;
  }();
  f.renderer->set_partial_repaint(true);
  (void)f.renderer->draw(f.scene, false);
  bool shown = false;
  std::uint64_t shaded = 0;
  timed(state, [&] {
    shown = !shown;
    (void)f.renderer->draw(shown ? with_caret : f.scene, false);
    glFinish();
    shaded += f.renderer->shaded_pixels();
  });
  f.renderer->set_partial_repaint(false);
  state.counters["shaded_px"] = double(shaded) / double(state.iterations());
}
BENCHMARK(BM_CaretBlinkFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

namespace {

// A window covered by cells of one kind of primitive, drawn whole.
enum ShadeKind : int { PlainQuads, RoundedQuads, BorderedQuads, Shadows, Glyphs, Icons, Paths, Underlines };

loom::scene::Scene cells_of(ShadeKind kind, GlRenderer& r) {
  constexpr float kW = 900, kH = 576;
  loom::scene::Scene scene;
  const auto all = loom::scene::ContentMask::from_bounds(box(0, 0, kW, kH));
  loom::scene::AtlasTile glyph = insert(r, "shade glyph", 8, 12);
  loom::scene::AtlasTile icon = [&] {
    loom::platform::AtlasKey key {loom::platform::AtlasKey::Kind::Image, loom::platform::AtlasTextureKind::Polychrome,
                                  "shade icon"};
    return *r.atlas()
                ->get_or_insert_with(key,
                                     [&]() -> xstd::Result<std::optional<loom::platform::AtlasPixels>> {
                                       loom::platform::AtlasPixels p;
                                       p.size = {loom::geometry::DevicePixels {16}, loom::geometry::DevicePixels {16}};
                                       for (int i = 0; i < 16 * 16 * 4; ++i) p.bytes.push_back(std::uint8_t(i * 13));
                                       return std::optional(std::move(p));
                                     })
                .value();
  }();
  const float cw = kind == Glyphs ? 8 : kind == Icons ? 16 : 75, ch = kind == Glyphs ? 12 : kind == Icons ? 16 : 72;
  for (float y = 0; y < kH; y += ch)
    for (float x = 0; x < kW; x += cw) {
      switch (kind) {
        case PlainQuads:
        case RoundedQuads:
        case BorderedQuads: {
          loom::scene::Quad q;
          q.bounds = box(x, y, cw, ch);
          q.content_mask = all;
          q.fill = loom::style::Background::solid({x / kW, 0.5f, 0.8f, 1});
          if (kind != PlainQuads) q.corner_radii = {Pixels {6}, Pixels {6}, Pixels {6}, Pixels {6}};
          if (kind == BorderedQuads) {
            q.border_widths = {Pixels {1}, Pixels {1}, Pixels {1}, Pixels {1}};
            q.border_color = {0, 0, 0.5f, 1};
          }
          scene.insert_primitive(q);
          break;
        }
        case Shadows: {
          loom::scene::Shadow sh;
          sh.bounds = box(x + 12, y + 12, cw - 24, ch - 24);
          sh.corner_radii = {Pixels {6}, Pixels {6}, Pixels {6}, Pixels {6}};
          sh.blur_radius = 4;
          sh.color = {0, 0, 0, 0.3f};
          sh.content_mask = all;
          scene.insert_primitive(sh);
          break;
        }
        case Glyphs: {
          loom::scene::MonochromeSprite g;
          g.bounds = box(x, y, 8, 12);
          g.content_mask = all;
          g.color = {0, 0, 0.1f, 1};
          g.tile = glyph;
          scene.insert_primitive(g);
          break;
        }
        case Icons: {
          loom::scene::PolychromeSprite p;
          p.bounds = box(x, y, 16, 16);
          p.content_mask = all;
          p.tile = icon;
          scene.insert_primitive(p);
          break;
        }
        case Paths: {
          loom::scene::PathBuilder b;
          b.move_to({Pixels {x}, Pixels {y}}).line_to({Pixels {x + cw}, Pixels {y + 10}}).line_to({Pixels {x + 20}, Pixels {y + ch}}).close();
          auto path = std::move(b).build().value();
          path.fill = loom::style::Background::solid({0.3f, 0.9f, 0.4f, 1});
          path.content_mask = all;
          scene.insert_primitive(std::move(path));
          break;
        }
        case Underlines: {
          loom::scene::Underline u;
          u.bounds = box(x, y + ch - 3, cw, 2);
          u.content_mask = all;
          u.color = {0.6f, 1, 0.4f, 1};
          u.thickness = 1;
          u.wavy = 1;
          scene.insert_primitive(u);
          break;
        }
      }
    }
  scene.finish();
  return scene;
}

void BM_ShadeKind(benchmark::State& state) {
  Frame& f = frame();
  static auto* shading = [&] {
    auto r = GlRenderer::create(f.devices, loom_linux::text::make_text_rendering_params(1.8f, 1.0f, 0.5f)).value();
    (void)r->resize(900, 576);
    r->set_partial_repaint(false);
    return r.release();
  }();
  const loom::scene::Scene scene = cells_of(ShadeKind(state.range(0)), *shading);
  (void)shading->draw(scene, false);
  glFinish();
  timed(state, [&] {
    (void)shading->draw(scene, false);
    glFinish();
  });
  state.counters["primitives"] = double(scene.primitive_count());
}
BENCHMARK(BM_ShadeKind)
    ->ArgName("kind")
    ->DenseRange(PlainQuads, Underlines)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
