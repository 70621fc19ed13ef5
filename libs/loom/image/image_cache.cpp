/*
 * Chooses the cache an element loads through; the copy returned shares ownership, so it outlasts
 * changes to the window's stack.
 */
#include "loom/image/image_cache.h"

#include "loom/window/window.h"

namespace loom::image {

std::optional<ImageCacheHandle> image_cache_for_element(const std::optional<ImageCacheHandle>& own,
                                                        const window::Window& window) {
  if (own) return own;
  if (const ImageCacheHandle* top = window.image_cache()) return *top;
  return std::nullopt;
}

}  // namespace loom::image
