#pragma once
// GLSL 330 sources of the pipelines. Instances are read from a texture
// buffer of 32-bit words at the scene records' byte offsets.

#include <string>

namespace loom_linux::renderer::shaders {

std::string quad_vertex();
std::string quad_fragment();
// Without gradients, patterns and superellipse corners: a software
// rasteriser runs every branch of a shader for every pixel, so the quads
// that need none of them draw with this one.
std::string plain_quad_fragment();
// The plain one without borders either.
std::string plain_borderless_quad_fragment();
// For rectangles of whole pixels in one colour: the colour alone.
std::string pixel_rectangle_quad_fragment();
// Prepends PLAIN to a source.
std::string plain(std::string source);
std::string shadow_vertex();
std::string shadow_fragment();
std::string underline_vertex();
std::string underline_fragment();
std::string monochrome_sprite_vertex();
std::string monochrome_sprite_fragment();
// The plain one for sprites whose pixels fall on their tile's texel
// centres: it reads the texels without filtering.
std::string texel_aligned_sprite_fragment();
std::string subpixel_sprite_fragment();
std::string polychrome_sprite_vertex();
std::string polychrome_sprite_fragment();
// For texel-aligned sprites with square corners and mask: no filter, no
// corner coverage.
std::string texel_aligned_polychrome_sprite_fragment();
std::string path_rasterization_vertex();
std::string path_rasterization_fragment();
std::string path_sprite_vertex();
std::string path_sprite_fragment();
std::string surface_vertex();
std::string surface_fragment();
std::string glass_vertex();
std::string glass_fragment();
// The blur's three passes over a whole target: a triangle covering it.
std::string fullscreen_vertex();
// Samples the backdrop bilinearly at the target's texel centres.
std::string blur_downsample_fragment();
// 27 taps along `blur_direction`, weights exp(−x² / 2σ²) normalised.
std::string blur_pass_fragment();

}  // namespace loom_linux::renderer::shaders
