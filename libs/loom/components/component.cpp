/*
 * Runs prepaint over a span of elements front to back, dropping each result.
 */
#include "loom/components/component.h"

namespace loom::components {

void prepaint_elements(std::span<element::AnyElement> children, window::Window& window, app::App& app) {
  for (auto& child : children) (void)child.prepaint(window, app);
}

}  // namespace loom::components
