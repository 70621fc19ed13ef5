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
std::string monochrome_sprite_vertex();
std::string monochrome_sprite_fragment();
std::string subpixel_sprite_fragment();
std::string polychrome_sprite_vertex();
std::string polychrome_sprite_fragment();

}  // namespace loom_windows::renderer::shaders
