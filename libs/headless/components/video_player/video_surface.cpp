/*
 * Paints the current frame of a video player into an element that fills its parent. At each paint
 * the canvas callback asks the player for a frame, fits it inside the bounds and adds a surface to
 * the window. Playback advances by redraw requests: each paint asks for the next one while the
 * video plays or has no frame yet.
 */
#include "headless/components/video_player/video_surface.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "loom/app/app.h"
#include "loom/components/paint_callback.h"
#include "loom/window/window.h"
#include "loom/platform/video_playback.h"

namespace headless::components::video_player {

using loom::geometry::Bounds;
using loom::geometry::Pixels;

std::int32_t saturating_pixels(double value) {
  // std::clamp would let NaN through, and converting that to an integer is undefined.
  if (std::isnan(value)) return 0;
  constexpr double lo = std::numeric_limits<std::int32_t>::min(), hi = std::numeric_limits<std::int32_t>::max();
  return std::int32_t(std::clamp(value, lo, hi));
}

Bounds<Pixels> fit_bounds(ObjectFit fit, const Bounds<Pixels>& bounds, loom::geometry::Size<std::int32_t> natural) {
  const float bw = bounds.size.width.value, bh = bounds.size.height.value;
  const float nw = float(natural.width), nh = float(natural.height);
  // A box larger than the bounds gets a negative margin and sticks out equally on both sides.
  auto centred = [&](float w, float h) {
    return Bounds<Pixels> {{Pixels(bounds.origin.x.value + (bw - w) / 2), Pixels(bounds.origin.y.value + (bh - h) / 2)},
                           {Pixels(w), Pixels(h)}};
  };
  auto scaled = [&](float ratio) { return centred(nw * ratio, nh * ratio); };
  // A picture without area fills nothing.
  if (!(nw > 0) || !(nh > 0)) return {bounds.origin, {}};
  switch (fit) {
    case ObjectFit::Fill: return bounds;
    // The smaller ratio fits both sides: 1920x1080 in 400x400 scales by 400 / 1920 to 400x225,
    // starting 87.5 down.
    case ObjectFit::Contain: return scaled(std::min(bw / nw, bh / nh));
    // The larger ratio leaves no gap: the same picture becomes about 711x400 and overflows to the
    // left and right.
    case ObjectFit::Cover: return scaled(std::max(bw / nw, bh / nh));
    case ObjectFit::ScaleDown:
      if (nw <= bw && nh <= bh) return centred(nw, nh);
      return scaled(std::min(bw / nw, bh / nh));
    // Keeps the natural size at the bounds' origin, without centring.
    case ObjectFit::None: return {bounds.origin, {Pixels(nw), Pixels(nh)}};
  }
  return bounds;
}

namespace {
void paint_frame(const Bounds<Pixels>& bounds, loom::platform::VideoPlayback& player, loom::window::Window& window) {
  auto frame = player.transfer_frame();
  if (!frame) {
    (void)player.is_playing();
    // Without this request, nothing here would look again for a frame that arrives later.
    window.schedule_redraw_next_frame();
    return;
  }
  // Capped while still unsigned, so that large sizes do not turn negative in the conversion.
  loom::geometry::Size<std::int32_t> natural {std::int32_t(std::min<std::uint32_t>(frame->width, INT32_MAX)),
                                              std::int32_t(std::min<std::uint32_t>(frame->height, INT32_MAX))};
  // A size reported by the player takes precedence over the frame's own dimensions.
  if (auto size = player.video_size()) natural = {saturating_pixels(size->first), saturating_pixels(size->second)};
  const auto fitted = fit_bounds(ObjectFit::Contain, bounds, natural);
  const float scale = window.scale_factor();
  const auto mask = window.content_mask().scale(scale);
  // Both rectangles are scaled first, so the overlap is computed in the same units.
  const auto clipped = fitted.scale(scale).intersect(mask.bounds);
  if (clipped.size.width.value > 0 && clipped.size.height.value > 0) {
    loom::scene::Surface surface;
    surface.luma = frame->luma;
    surface.chroma = frame->chroma;
    // The surface takes the whole fitted box, not the clipped one; the mask does the cutting, so a
    // partly hidden picture keeps its proportions.
    surface.bounds = fitted.scale(scale);
    surface.content_mask = mask;
    surface.color_matrix =
        frame->color_matrix_type ? loom::scene::YuvColorMatrix::Bt709 : loom::scene::YuvColorMatrix::Bt601;
    window.insert_primitive(std::move(surface));
  }
  // Runs even when the picture was clipped away, so playback resumes showing once it is back in
  // view. A paused video stops asking.
  if (player.is_playing()) window.schedule_redraw_next_frame();
}
}  // namespace

loom::element::AnyElement video_surface(std::shared_ptr<loom::platform::VideoPlayback> player) {
  // The first callback has nothing to prepare and returns a placeholder; the second holds the
  // shared player and paints, or draws nothing when it is null.
  auto element = loom::components::canvas<bool>(
      [](Bounds<Pixels>, loom::window::Window&, loom::app::App&) { return true; },
      [player = std::move(player)](Bounds<Pixels> bounds, bool&, loom::window::Window& window, loom::app::App&) {
        if (player) paint_frame(bounds, *player, window);
      });
  element.style.size.width = loom::geometry::Length(loom::geometry::DefiniteLength::fraction(1));
  element.style.size.height = loom::geometry::Length(loom::geometry::DefiniteLength::fraction(1));
  return loom::element::make_element(std::move(element));
}

}  // namespace headless::components::video_player
