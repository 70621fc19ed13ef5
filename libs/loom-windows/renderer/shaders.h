#pragma once
// GLSL 330 sources of the pipelines. Instances are read from a texture
// buffer of 32-bit words at the scene records' byte offsets.

#include <string>

namespace loom_windows::renderer::shaders {

std::string quad_vertex();
std::string quad_fragment();
std::string shadow_vertex();
std::string shadow_fragment();
std::string underline_vertex();
std::string underline_fragment();

}  // namespace loom_windows::renderer::shaders
