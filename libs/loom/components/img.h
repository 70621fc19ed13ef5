#pragma once
// Img: the image element. Shows an ImageSource inside its bounds, sized
// from the image's natural size (pixel size ÷ scale factor) where the
// style leaves width or height open, fitted by an object-fit mode, with
// rounded corners and an optional grayscale look. With an element id it
// also animates images of several frames (while the window is active) and
// shows a loading element once loading has taken longer than 200 ms; a
// fallback element stands in when loading failed.
//
//   auto avatar = components::img(image::ImageSource::url(url))
//                     .with_id(ElementId::name("avatar"))
//                     .object_fit(ObjectFit::Cover)
//                     .with_fallback([] { return components::empty(); })
//                     .into_element();

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "loom/components/interactivity.h"
#include "loom/element/drawable.h"
#include "loom/executor/executor.h"
#include "loom/image/image_cache.h"
#include "loom/image/image_source.h"
#include "loom/platform/dispatcher.h"

namespace loom::components {

enum class ObjectFit : std::uint8_t { Fill = 0, Contain = 1, Cover = 2, ScaleDown = 3, None = 4 };

// The bounds an image of w × h pixels takes inside `bounds`.
Bounds<Pixels> image_fit_bounds(ObjectFit fit, const Bounds<Pixels>& bounds, std::uint32_t w, std::uint32_t h);

// Kept across frames for an img with an id.
struct ImgElementState {
  std::size_t frame_index { 0 };
  std::optional<platform::Instant> last_frame_time;
  // When loading started, and the task that redraws after the delay.
  std::optional<std::pair<platform::Instant, std::shared_ptr<executor::Task<void>>>> started_loading;
};

inline constexpr std::chrono::milliseconds kImageLoadingDelay {200};

class Img {
 public:
  using Builder = std::function<element::AnyElement()>;
  struct RequestLayoutState {
    std::size_t frame_index { 0 };
    std::optional<element::AnyElement> replacement;
  };
  struct PrepaintState {
    std::optional<Hitbox> hitbox;
  };

  explicit Img(image::ImageSource source) : source(std::move(source)) {}

  Interactivity interactivity;
  image::ImageSource source;
  ObjectFit fit { ObjectFit::Fill };
  bool grayscale { false };
  std::shared_ptr<const Builder> loading;
  std::shared_ptr<const Builder> fallback;
  // Resources load through this cache, else through the one a div above
  // offers, else through the app's asset tasks.
  std::optional<image::ImageCacheHandle> image_cache;

  std::optional<element::ElementId> id() const { return interactivity.element_id; }
  std::pair<element::LayoutId, RequestLayoutState> request_layout(const std::optional<GlobalElementId>& id,
                                                                  Window& window, app::App& app);
  PrepaintState prepaint(const std::optional<GlobalElementId>& id, Bounds<Pixels> bounds, RequestLayoutState& state,
                         Window& window, app::App& app);
  void paint(const std::optional<GlobalElementId>& id, Bounds<Pixels> bounds, RequestLayoutState& state,
             PrepaintState& prepaint, Window& window, app::App& app);

  // ---- Builders
  Img&& with_id(element::ElementId id) && {
    interactivity.element_id = std::move(id);
    return std::move(*this);
  }
  Img&& object_fit(ObjectFit value) && {
    fit = value;
    return std::move(*this);
  }
  Img&& with_grayscale(bool value = true) && {
    grayscale = value;
    return std::move(*this);
  }
  Img&& with_loading(Builder builder) && {
    loading = std::make_shared<const Builder>(std::move(builder));
    return std::move(*this);
  }
  Img&& with_fallback(Builder builder) && {
    fallback = std::make_shared<const Builder>(std::move(builder));
    return std::move(*this);
  }
  Img&& with_image_cache(image::ImageCacheHandle cache) && {
    image_cache = std::move(cache);
    return std::move(*this);
  }
  template <class F>
  Img&& style(F&& f) && {
    f(*interactivity.base_style);
    return std::move(*this);
  }
  element::AnyElement into_element() && { return element::make_element(std::move(*this)); }

 private:
  void paint_image(const image::RenderImage& image, std::size_t frame, Bounds<Pixels> bounds, const style::Style& style,
                   Window& window);
};

inline Img img(image::ImageSource source) { return Img(std::move(source)); }

// A frame's delay as a duration: whole nanoseconds of numerator ÷ denominator ms.
std::chrono::nanoseconds frame_delay_duration(std::uint32_t numerator, std::uint32_t denominator);

}  // namespace loom::components
