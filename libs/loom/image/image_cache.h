#pragma once
// ImageCacheHandle: an image cache offered to img elements, by an element
// of its own or by a div for every img below it (the window's image-cache
// stack). It holds the cache's entity, keeping the cache alive, and the
// function that loads a resource through it; how a cache keeps what it
// loads is its own affair. Images resolved through a cache never enter the
// app's asset tasks.
//
//   ImageCacheHandle cache(entity, [](const ImageCacheHandle& self, const ImageResource& r, Window& w, App& a) {
//     return load_through(self.entity(), r, w, a);
//   });
//   components::div().image_cache_provider([=](Window&, App&) { return std::optional(cache); })

#include <functional>
#include <memory>
#include <optional>

#include "loom/entity/any_entity.h"
#include "loom/image/image_source.h"

namespace loom::image {

class ImageCacheHandle {
 public:
  // Nothing yet, or the decoded image or why it failed.
  using LoadFn = std::function<std::optional<ImageLoadResult>(const ImageCacheHandle&, const ImageResource&,
                                                              window::Window&, app::App&)>;

  ImageCacheHandle(entity::AnyEntity cache, LoadFn load)
      : m_entity(std::move(cache)), m_load(std::make_shared<const LoadFn>(std::move(load))) {}

  const entity::AnyEntity& entity() const { return m_entity; }
  std::optional<ImageLoadResult> load(const ImageResource& resource, window::Window& window, app::App& app) const {
    return (*m_load)(*this, resource, window, app);
  }

 private:
  entity::AnyEntity m_entity;
  std::shared_ptr<const LoadFn> m_load;
};

// A copy of the element's own cache when it has one, else of the cache on
// top of the window's image-cache stack, else none.
std::optional<ImageCacheHandle> image_cache_for_element(const std::optional<ImageCacheHandle>& own,
                                                        const window::Window& window);

}  // namespace loom::image
