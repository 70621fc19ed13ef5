// The window's image-cache stack, kept while a div's subtree is laid out,
// prepainted and painted.

#include "loom/image/image_cache.h"
#include "loom/window/window.h"

namespace loom::window {

const image::ImageCacheHandle* Window::image_cache() const {
  return m_image_cache_stack.empty() ? nullptr : &m_image_cache_stack.back();
}

void Window::push_image_cache(const image::ImageCacheHandle& cache) { m_image_cache_stack.push_back(cache); }

void Window::pop_image_cache() { m_image_cache_stack.pop_back(); }

}  // namespace loom::window
