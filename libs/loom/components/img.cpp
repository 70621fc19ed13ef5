/*
 * Draws an image through three phases that share one RequestLayoutState. Layout resolves the
 * source, picks the frame, completes open sizes from the image, or builds a loading or fallback
 * element in its place; prepaint and paint then work on that same choice. Animation position and
 * loading start live in ImgElementState, which exists just for elements with an id and is moved
 * out of the window and back during layout. Paint resolves the source again, because no image is
 * held between phases.
 */
#include "loom/components/img.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "loom/app/app.h"
#include "loom/image/render_image.h"
#include "loom/platform/atlas.h"
#include "xlog/xlog.h"
#include "xstd/panic.h"
#include "xstd/total_order.h"

namespace loom::components {

namespace {

constexpr std::string_view kImgTarget = "loom::components::img";

// A length given in pixels or rems, as pixels; none for auto and fractions.
std::optional<float> absolute_pixels(const geometry::Length& length, Pixels rem) {
  // A fraction depends on the parent's size, which isn't known before layout has run, so the
  // caller has to treat it like a missing length.
  if (length.is_auto || length.definite.is_fraction()) return std::nullopt;
  return length.definite.fixed().to_pixels(rem).value;
}

// The parameters are taken by value because the coroutine resumes after its caller has returned.
executor::Task<void> loading_delay_task(app::AsyncWindowContext cx, std::optional<entity::EntityId> view,
                                        executor::BackgroundExecutor background) {
  co_await background.timer(kImageLoadingDelay);
  // The window may be gone by now; then nothing happens.
  (void)cx.update([view](Window& w, app::App& app) {
    // Notifying the view repeats its rendering, which gives request_layout the chance to show the
    // loading element. An element outside any view falls back to redrawing the window.
    if (view) {
      app.notify(*view);
    } else {
      w.request_redraw();
    }
  });
}

}  // namespace

std::chrono::nanoseconds frame_delay_duration(std::uint32_t numerator, std::uint32_t denominator) {
  // A zero denominator gives no delay instead of a division by zero, so an animation with such a
  // frame moves on at the next layout pass.
  if (denominator == 0) return std::chrono::nanoseconds(0);
  const std::uint64_t whole_ms = numerator / denominator;
  const std::uint64_t rest = numerator % denominator;
  // Splitting off the whole milliseconds keeps precision: 100 / 3 gives 33 ms plus 1 * 1,000,000 /
  // 3 = 333,333 ns. The rest is below 2^32, so its product fits in 64 bits.
  return std::chrono::milliseconds(whole_ms) + std::chrono::nanoseconds(rest * 1'000'000 / denominator);
}

Bounds<Pixels> image_fit_bounds(ObjectFit fit, const Bounds<Pixels>& bounds, std::uint32_t w, std::uint32_t h) {
  const float iw = float(w);
  const float ih = float(h);
  const float W = bounds.size.width.value;
  const float H = bounds.size.height.value;
  // True when the image is slimmer than the box, which makes height the limiting side for Contain
  // and width the side to fill for Cover.
  const bool narrower = iw / ih < W / H;
  auto centred = [&](float width, float height) {
    return Bounds<Pixels> {{Pixels(bounds.origin.x.value + (W - width) * 0.5f),
                            Pixels(bounds.origin.y.value + (H - height) * 0.5f)},
                           {Pixels(width), Pixels(height)}};
  };
  // A 200 x 100 image in a 100 x 100 box is not narrower, so it becomes 100 x 50 and starts 25
  // below the top. Cover swaps the two branches and gives 200 x 100, starting 50 left of the box.
  auto contain = [&] { return narrower ? centred(H / ih * iw, H) : centred(W, W / iw * ih); };
  switch (fit) {
    case ObjectFit::Fill: return bounds;
    case ObjectFit::Contain: return contain();
    case ObjectFit::Cover: return narrower ? centred(W, W / iw * ih) : centred(H / ih * iw, H);
    case ObjectFit::ScaleDown:
      // An image that fits on both sides keeps its size and is centred; equal sides count as
      // fitting. If either side is too large, the image shrinks as in Contain.
      if (!xstd::total_less(W, iw) && !xstd::total_less(H, ih)) return centred(iw, ih);
      return contain();
    // Keeps the box's origin, unlike the centred modes, and may reach beyond the box.
    case ObjectFit::None: return {bounds.origin, {Pixels(iw), Pixels(ih)}};
  }
  return bounds;
}

std::pair<element::LayoutId, Img::RequestLayoutState> Img::request_layout(const std::optional<GlobalElementId>& id,
                                                                          Window& window, app::App& app) {
  RequestLayoutState out;
  auto layout_id = interactivity.request_layout(id, window, app, [&](const style::Style& base, Window& w, app::App& a) {
    style::Style style = base;
    w.with_optional_element_state<ImgElementState>(id, [&](std::optional<std::optional<ImgElementState>> slot,
                                                           Window& win) {
      std::optional<ImgElementState> state;
      // An absent slot means there is no id, so state stays empty and both animation and the
      // delayed loading element are skipped. A present but empty slot is the first frame and gets
      // fresh state.
      if (slot) state = slot->has_value() ? std::move(**slot) : ImgElementState {};
      // Read before the animation advances below: this pass shows the old frame and the next one
      // shows the new index.
      out.frame_index = state ? state->frame_index : 0;
      auto resolved = source.resolve(image::image_cache_for_element(image_cache, win), win, a);
      if (resolved && resolved->ok()) {
        const image::RenderImage& image = *resolved->image;
        // A source replaced by one with fewer frames starts from the first.
        if (state && state->frame_index >= image.frame_count()) {
          state->frame_index = 0;
          state->last_frame_time.reset();
        }
        if (out.frame_index >= image.frame_count()) out.frame_index = 0;
        if (state && image.frame_count() > 1) {
          if (win.is_window_active()) {
            const platform::Instant now = a.background_executor().now();
            if (state->last_frame_time) {
              // Clamped to zero so that a last_frame_time later than now can't give a negative
              // elapsed time.
              const auto elapsed = std::max(now - *state->last_frame_time, platform::Instant::duration::zero());
              const auto delay = image.delay(state->frame_index);
              const auto wait = frame_delay_duration(delay.numerator, delay.denominator);
              if (elapsed >= wait) {
                // At most one frame is advanced per pass, however late it comes. With a 100 ms
                // delay and 130 ms elapsed, the start is set 30 ms back, leaving 70 ms to the next
                // switch.
                state->frame_index = (state->frame_index + 1) % image.frame_count();
                // NOTE: the next switch counts from when this one was due,
                // so the cadence keeps the overshoot.
                state->last_frame_time = now - std::chrono::duration_cast<platform::Instant::duration>(elapsed - wait);
              }
            } else {
              state->last_frame_time = now;
            }
          } else {
            // Forgetting the time while the window is inactive keeps the pause from counting as
            // elapsed time; on return the current frame gets its full delay.
            state->last_frame_time.reset();
          }
        }
        // Clearing this after a result lets a later load start its own delay.
        if (state) state->started_loading.reset();
        const auto size = image.size(out.frame_index);
        const float nw = float(size.width.value) / image.scale_factor();
        const float nh = float(size.height.value) / image.scale_factor();
        style.aspect_ratio = nw / nh;
        const Pixels rem = win.rem_base_size();
        if (style.size.width.is_auto) {
          const auto height = absolute_pixels(style.size.height, rem);
          // A natural size of 400 x 200 with a height of 100 gives a width of 200. With the height
          // auto or a fraction, the natural width is used.
          const float width = height ? *height * nw / nh : nw;
          style.size.width = geometry::Length(Pixels(width));
          if (style.size.height.is_auto) style.size.height = geometry::Length(Pixels(nh * width / nw));
        } else if (style.size.height.is_auto) {
          const auto width = absolute_pixels(style.size.width, rem);
          // The mirror case: a fixed width scales the height, while a fractional width leaves the
          // natural height.
          style.size.height = geometry::Length(Pixels(width ? nh * *width / nw : nh));
        }
        // Keeps passes coming so that the elapsed time is checked again, even when no frame
        // switched in this one.
        if (state && image.frame_count() > 1 && win.is_window_active()) win.schedule_redraw_next_frame();
      } else if (resolved) {
        if (fallback) out.replacement = (*fallback)();
        if (state) state->started_loading.reset();
      } else if (state) {
        const platform::Instant now = a.background_executor().now();
        // The first pass without a result records the start and spawns the delayed redraw; later
        // passes compare against that start, so the task is spawned once per load.
        if (!state->started_loading) {
          auto task = a.foreground_executor().spawn(loading_delay_task(app::AsyncWindowContext {win.handle(), a.to_async()},
                                                                       win.current_view_if_any(), a.background_executor()));
          state->started_loading.emplace(now, std::make_shared<executor::Task<void>>(std::move(task)));
        } else if (now - state->started_loading->first > kImageLoadingDelay && loading) {
          out.replacement = (*loading)();
        }
      }
      return std::pair(std::monostate {}, std::move(state));
    });
    std::vector<element::LayoutId> children;
    // The replacement must be laid out here, as a child of the image's node, before its prepaint
    // and paint may run.
    if (out.replacement) children.push_back(out.replacement->request_layout(w, a));
    return w.request_layout(style, children, a);
  });
  return {layout_id, std::move(out)};
}

Img::PrepaintState Img::prepaint(const std::optional<GlobalElementId>& id, Bounds<Pixels> bounds,
                                 RequestLayoutState& state, Window& window, app::App& app) {
  PrepaintState out;
  // The bounds' own size is passed as the content size, since an image has no content that extends
  // past its box.
  out.hitbox = interactivity.prepaint(id, bounds, bounds.size, window, app,
                                      [&](const style::Style&, Point<Pixels>, const std::optional<Hitbox>&, Window& w,
                                          app::App& a) {
                                        if (state.replacement) (void)state.replacement->prepaint(w, a);
                                      });
  return out;
}

void Img::paint(const std::optional<GlobalElementId>& id, Bounds<Pixels> bounds, RequestLayoutState& state,
                PrepaintState& prepaint, Window& window, app::App& app) {
  interactivity.paint(id, bounds, prepaint.hitbox, window, app, [&](const style::Style& style, Window& w, app::App& a) {
    auto resolved = source.resolve(image::image_cache_for_element(image_cache, w), w, a);
    if (resolved && resolved->ok()) {
      const image::RenderImage& image = *resolved->image;
      // The source may resolve differently than it did in layout, so the index is checked against
      // the image at hand and falls back to the first frame.
      paint_image(image, state.frame_index < image.frame_count() ? state.frame_index : 0, bounds, style, w);
    } else if (state.replacement) {
      state.replacement->paint(w, a);
    }
  });
}

void Img::paint_image(const image::RenderImage& image, std::size_t frame, Bounds<Pixels> bounds,
                      const style::Style& style, Window& window) {
  // Guards the frame lookups below; paint keeps this by replacing an index out of range with 0.
  if (frame >= image.frame_count()) xstd::panic("It's the caller's job to pass a valid frame index");
  const auto size = image.size(frame);
  const auto fitted = image_fit_bounds(fit, bounds, std::uint32_t(size.width.value), std::uint32_t(size.height.value));
  const Pixels rem = window.rem_base_size();
  // Caps each radius at half the shorter side of the fitted image, not of the element: a 40 x 20
  // image allows at most 10.
  const float half = std::min(fitted.size.width.value, fitted.size.height.value) / 2.0f;
  auto radius = [&](const geometry::AbsoluteLength& r) { return Pixels(std::min(r.to_pixels(rem).value, half)); };
  const float s = window.scale_factor();
  auto atlas = window.sprite_atlas();
  if (!atlas) return;
  // The key holds image id and frame, so each frame has its own tile, while fit, opacity and
  // grayscale stay out of it and are set on the sprite.
  platform::AtlasKey key {platform::AtlasKey::Kind::Image, platform::AtlasTextureKind::Polychrome,
                          fmt::format("{}:{}", image.id(), frame)};
  auto tile = atlas->get_or_insert_with(key, [&image, frame]() -> xstd::Result<std::optional<platform::AtlasPixels>> {
    const auto bytes = image.bytes(frame);
    return std::optional(platform::AtlasPixels {image.size(frame), std::vector<std::uint8_t>(bytes.begin(), bytes.end())});
  });
  if (tile.is_error()) {
    XLOG_ERROR(kImgTarget, "{}", tile.error().display_chain());
    return;
  }
  if (!tile.value()) xstd::panic("Callback above only returns Some");
  scene::PolychromeSprite sprite;
  sprite.grayscale = grayscale ? 1 : 0;
  sprite.opacity = window.element_opacity();
  // Converts to whole device pixels, origin down and size up. At scale 1.5, x = 3 and width = 5
  // become 4 and 8.
  sprite.bounds = {{Pixels(std::floor(fitted.origin.x.value * s)), Pixels(std::floor(fitted.origin.y.value * s))},
                   {Pixels(std::ceil(fitted.size.width.value * s)), Pixels(std::ceil(fitted.size.height.value * s))}};
  sprite.content_mask = window.content_mask().scale(s);
  const auto& c = style.corner_radii;
  // Radii are capped in logical pixels first and scaled afterwards, in the order top left, top
  // right, bottom right, bottom left.
  sprite.corner_radii = {Pixels(radius(c.top_left).value * s), Pixels(radius(c.top_right).value * s),
                         Pixels(radius(c.bottom_right).value * s), Pixels(radius(c.bottom_left).value * s)};
  sprite.tile = *tile.value();
  sprite.corner_superellipse = style.corner_superellipse.value_or(0.0f);
  sprite.transformation = window.transformation();
  window.insert_primitive(sprite);
}

}  // namespace loom::components
