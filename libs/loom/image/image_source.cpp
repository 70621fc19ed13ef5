/*
 * Resolves an image source by dispatching on the variant it holds. Resources and encoded bytes are
 * polled, so callers ask again until a result arrives, while a decoded image answers immediately.
 */
#include "loom/image/image_source.h"

#include "loom/asset/poll_asset.h"
#include "loom/image/image_cache.h"
#include "loom/image/image_loaders.h"
#include "xstd/overloaded.h"

namespace loom::image {

std::optional<ImageLoadResult> ImageSource::resolve(window::Window& window, app::App& app) const {
  // Without a cache, resources fall through to the app's asset tasks.
  return resolve(std::nullopt, window, app);
}

std::optional<ImageLoadResult> ImageSource::resolve(std::optional<ImageCacheHandle> cache, window::Window& window,
                                                    app::App& app) const {
  return std::visit(
      xstd::Overloaded {
          [&](const ImageResource& resource) {
            // A given cache replaces the asset poll entirely, even when it answers "nothing yet";
            // the other variants ignore it.
            if (cache) return cache->load(resource, window, app);
            return asset::poll_asset<ImageResourceAsset>(window, resource, app);
          },
          [](const std::shared_ptr<const RenderImage>& image) {
            return std::optional(ImageLoadResult::success(image));
          },
          [&](const std::shared_ptr<const EncodedImage>& bytes) {
            return asset::poll_asset<ImageBytesAsset>(window, bytes, app);
          },
          [&](const std::shared_ptr<const ImageLoaderFn>& loader) { return (*loader)(window, app); },
      },
      m_value);
}

}  // namespace loom::image
