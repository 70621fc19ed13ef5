/*
 * Builds the GLSL 3.30 source of each pipeline stage as a string and leaves compiling and drawing
 * to the caller. Most vertex stages find their record through gl_VertexID, read its fields by byte
 * offset from the `instances` buffer texture, place a corner and hand flat per-record values to
 * the pixel stage, which turns signed distances into coverage. Cheaper variants are the same text
 * with defines put in after the version line. The two stages of a pipeline must agree on the names
 * and types of what passes between them, and the offsets written as numbers must match the records
 * uploaded. Paths take two steps, rasterised to a target and then copied from it, and glass reads
 * a backdrop that has already been blurred.
 */
#include "loom-linux/renderer/shaders.h"

namespace loom_linux::renderer::shaders {

namespace {
// Shared by every stage: the frame's parameters, the instance words and
// the colour, transform and rounded-rectangle helpers.
constexpr const char* kPrelude = R"(#version 330 core
layout(std140) uniform GlobalParams {
  vec4 gamma_ratios;
  vec2 global_viewport_size;
  float grayscale_enhanced_contrast;
  float subpixel_enhanced_contrast;
};
uniform usamplerBuffer instances;
uniform int stride_words;

uint word_at(int instance, int offset) { return texelFetch(instances, instance * stride_words + offset / 4).r; }
float float_at(int instance, int offset) { return uintBitsToFloat(word_at(instance, offset)); }
vec2 vec2_at(int instance, int offset) { return vec2(float_at(instance, offset), float_at(instance, offset + 4)); }
vec4 vec4_at(int instance, int offset) {
  return vec4(float_at(instance, offset), float_at(instance, offset + 4), float_at(instance, offset + 8),
              float_at(instance, offset + 12));
}

vec4 hsla_to_rgba(vec4 hsla) {
  float h = hsla.x * 6.0;
  float c = (1.0 - abs(2.0 * hsla.z - 1.0)) * hsla.y;
  float x = c * (1.0 - abs(mod(h, 2.0) - 1.0));
  float m = hsla.z - c / 2.0;
  vec3 rgb;
  if (h < 1.0) rgb = vec3(c, x, 0.0);
  else if (h < 2.0) rgb = vec3(x, c, 0.0);
  else if (h < 3.0) rgb = vec3(0.0, c, x);
  else if (h < 4.0) rgb = vec3(0.0, x, c);
  else if (h < 5.0) rgb = vec3(x, 0.0, c);
  else rgb = vec3(c, 0.0, x);
  return vec4(rgb + m, hsla.w);
}

// radii: top-left, top-right, bottom-right, bottom-left.
float rounded_distance(vec2 p, vec4 bounds, vec4 radii, float superellipse) {
  vec2 half_size = bounds.zw * 0.5;
  vec2 d = p - (bounds.xy + half_size);
  float r = d.x < 0.0 ? (d.y < 0.0 ? radii.x : radii.w) : (d.y < 0.0 ? radii.y : radii.z);
  vec2 q = abs(d) - half_size + r;
#ifndef PLAIN
  if (superellipse > 0.0) {
    if (r <= 0.0) return max(q.x, q.y);
    float n = exp2(2.0 * superellipse + 1.0);
    vec2 m = max(q, 0.0);
    return pow(pow(m.x, n) + pow(m.y, n), 1.0 / n) + min(max(q.x, q.y), 0.0) - r;
  }
#endif
  return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}

bool mask_rounded(int instance, int mask_offset) {
  vec4 radii = vec4_at(instance, mask_offset + 32);
  return max(max(radii.x, radii.y), max(radii.z, radii.w)) > 0.0;
}

// The content mask at a device position: 1 inside a square-cornered mask
// (the clip distances already cut it), the rounded coverage otherwise.
float mask_alpha(int instance, int mask_offset, vec2 p) {
  vec4 radii = vec4_at(instance, mask_offset + 32);
  if (max(max(radii.x, radii.y), max(radii.z, radii.w)) <= 0.0) return 1.0;
  float distance = rounded_distance(p, vec4_at(instance, mask_offset + 16), radii, float_at(instance, mask_offset + 48));
  return clamp(0.5 - distance, 0.0, 1.0);
}
)";

// emit() is the one place that writes the shared outputs, the position and the clip distances.
// transformed() must run before it for the same vertex, because it sets the g_transformed flag
// that emit() passes on; emit_box() gets this order by calling it in emit()'s arguments. Device y
// grows downwards and clip space y upwards, hence the flip: in an 800 by 600 viewport, (200, 150)
// lands at (-0.5, 0.5). The clip distances only cut while GL_CLIP_DISTANCE0 to 3 are enabled.
constexpr const char* kVertexCommon = R"(
flat out int v_instance;
flat out int v_transformed;
out vec2 v_local;
out vec2 v_device;
// Set by transformed() for the record being emitted.
bool g_transformed = false;

// Records are drawn as an indexed triangle list of four vertices each, the
// first record's vertices offset by the base vertex: vertex 4i + c is
// corner c of record i.
int record_index() { return gl_VertexID >> 2; }
vec2 unit_corner() { return vec2(float(gl_VertexID & 1), float((gl_VertexID & 2) / 2)); }

vec2 transformed(int instance, int offset, vec2 p) {
  if (offset < 0) return p;
  vec4 m = vec4_at(instance, offset);
  vec2 t = vec2_at(instance, offset + 16);
  g_transformed = m != vec4(1.0, 0.0, 0.0, 1.0) || t != vec2(0.0);
  return vec2(m.x * p.x + m.y * p.y, m.z * p.x + m.w * p.y) + t;
}

void emit(int instance, vec2 local, vec2 device, int mask_offset);

// The corner of the instance's bounds (at `bounds_offset`), transformed
// when `transform_offset` is not negative, clipped by the mask.
vec4 emit_box(int instance, int bounds_offset, int mask_offset, int transform_offset) {
  vec4 bounds = vec4_at(instance, bounds_offset);
  vec2 local = bounds.xy + unit_corner() * bounds.zw;
  emit(instance, local, transformed(instance, transform_offset, local), mask_offset);
  return bounds;
}

void emit(int instance, vec2 local, vec2 device, int mask_offset) {
  v_instance = instance;
  v_transformed = g_transformed ? 1 : 0;
  v_local = local;
  v_device = device;
  gl_Position = vec4(device.x / global_viewport_size.x * 2.0 - 1.0, 1.0 - device.y / global_viewport_size.y * 2.0,
                     0.0, 1.0);
  vec4 mask = vec4_at(instance, mask_offset);
  gl_ClipDistance[0] = device.x - mask.x;
  gl_ClipDistance[1] = device.y - mask.y;
  gl_ClipDistance[2] = mask.x + mask.z - device.x;
  gl_ClipDistance[3] = mask.y + mask.w - device.y;
}
)";

// The inputs pair by name with the outputs of kVertexCommon, and the integers must be flat since
// GLSL does not interpolate them. gl_FragCoord counts rows from the bottom, so in a viewport 600
// high the top row's 599.5 becomes 0.5. A transformed record has to take the interpolated v_local,
// as no inverse transform is at hand in the pixel stage.
constexpr const char* kFragmentCommon = R"(
flat in int v_instance;
flat in int v_transformed;
in vec2 v_local;
in vec2 v_device;
out vec4 out_color;
// The pixel's centre in device pixels, exact. Interpolated positions
// round a little apart where the same record is drawn some rows away, and
// a scroll's copy of the kept frame must equal the record drawn anew.
vec2 pixel_device() { return vec2(gl_FragCoord.x, global_viewport_size.y - gl_FragCoord.y); }
// In the record's own space, which is the device's unless transformed.
vec2 pixel_local() { return v_transformed != 0 ? v_local : pixel_device(); }
)";

// The fill of a quad or path at a position inside `bounds`.
constexpr const char* kFill = R"(
vec3 srgb_to_linear(vec3 c) { return mix(c / 12.92, pow((c + 0.055) / 1.055, vec3(2.4)), step(0.04045, c)); }
vec3 linear_to_srgb(vec3 c) { return mix(c * 12.92, 1.055 * pow(c, vec3(1.0 / 2.4)) - 0.055, step(0.0031308, c)); }
vec3 linear_to_oklab(vec3 c) {
  vec3 lms = vec3(0.4122214708 * c.r + 0.5363325363 * c.g + 0.0514459929 * c.b,
                  0.2119034982 * c.r + 0.6806995451 * c.g + 0.1073969566 * c.b,
                  0.0883024619 * c.r + 0.2817188376 * c.g + 0.6299787005 * c.b);
  lms = sign(lms) * pow(abs(lms), vec3(1.0 / 3.0));
  return vec3(0.2104542553 * lms.x + 0.7936177850 * lms.y - 0.0040720468 * lms.z,
              1.9779984951 * lms.x - 2.4285922050 * lms.y + 0.4505937099 * lms.z,
              0.0259040371 * lms.x + 0.7827717662 * lms.y - 0.8086757660 * lms.z);
}
vec3 oklab_to_linear(vec3 lab) {
  vec3 lms = vec3(lab.x + 0.3963377774 * lab.y + 0.2158037573 * lab.z,
                  lab.x - 0.1055613458 * lab.y - 0.0638541728 * lab.z,
                  lab.x - 0.0894841775 * lab.y - 1.2914855480 * lab.z);
  lms = lms * lms * lms;
  return vec3(4.0767416621 * lms.x - 3.3077115913 * lms.y + 0.2309699292 * lms.z,
              -1.2684380046 * lms.x + 2.6097574011 * lms.y - 0.3413193965 * lms.z,
              -0.0041960863 * lms.x - 0.7034186147 * lms.y + 1.7076147010 * lms.z);
}
vec4 mix_colors(vec4 a, vec4 b, float t, uint color_space) {
  if (color_space == 1u) {
    vec3 lab = mix(linear_to_oklab(srgb_to_linear(a.rgb)), linear_to_oklab(srgb_to_linear(b.rgb)), t);
    return vec4(linear_to_srgb(clamp(oklab_to_linear(lab), 0.0, 1.0)), mix(a.a, b.a, t));
  }
  return mix(a, b, t);
}
// Stops start at `stops`, 20 bytes each.
vec4 gradient_color(int instance, int stops, uint count, uint color_space, float t) {
  count = min(count, 8u);
  if (count == 0u) return vec4(0.0);
  vec4 color = hsla_to_rgba(vec4_at(instance, stops + 4));
  float previous = float_at(instance, stops);
  if (t <= previous) return color;
  for (uint i = 1u; i < count; ++i) {
    int at = stops + int(i) * 20;
    float position = float_at(instance, at);
    vec4 next = hsla_to_rgba(vec4_at(instance, at + 4));
    if (t <= position) {
      float span = max(position - previous, 1e-6);
      return mix_colors(color, next, clamp((t - previous) / span, 0.0, 1.0), color_space);
    }
    color = next;
    previous = position;
  }
  return color;
}
float grain(vec2 p) { return fract(sin(dot(p, vec2(12.9898, 78.233))) * 43758.5453) - 0.5; }

vec4 fill_color(int instance, int fill, vec2 p, vec4 bounds) {
  uint type = word_at(instance, fill);
  vec2 half_size = bounds.zw * 0.5;
  vec2 d = p - (bounds.xy + half_size);
  if (type == 1u) {
    float angle = radians(float_at(instance, fill + 20));
    vec2 direction = vec2(sin(angle), -cos(angle));
    float reach = max(abs(half_size.x * direction.x) + abs(half_size.y * direction.y), 1e-6);
    float t = dot(d, direction) / (2.0 * reach) + 0.5;
    vec4 c = gradient_color(instance, fill + 32, word_at(instance, fill + 28), word_at(instance, fill + 24), t);
    return vec4(c.rgb + grain(p) / 255.0, c.a);
  }
  if (type == 2u) {
    int base = fill + 192;
    vec2 r = word_at(instance, base + 168) == 1u ? vec2(min(half_size.x, half_size.y)) : half_size;
    float t = length(d / max(r, vec2(1e-6)));
    vec4 c = gradient_color(instance, base + 8, word_at(instance, base + 4), word_at(instance, base), t);
    return vec4(c.rgb + grain(p) / 255.0, c.a);
  }
  if (type == 3u) {
    float height = max(float_at(instance, fill + 380), 1.0);
    float band = mod(p.x + p.y, 2.0 * height);
    vec4 c = hsla_to_rgba(vec4_at(instance, fill + 364));
    return band < height ? c : vec4(c.rgb, 0.0);
  }
  if (type == 4u) {
    float size = max(float_at(instance, fill + 400), 1.0);
    vec2 cell = floor((p - bounds.xy) / size);
    vec4 c = hsla_to_rgba(vec4_at(instance, fill + 384));
    return mod(cell.x + cell.y, 2.0) < 1.0 ? c : vec4(c.rgb, 0.0);
  }
  return hsla_to_rgba(vec4_at(instance, fill + 4));
}
)";

// Joins the parts in the order given. kPrelude goes first because its version line must open the
// source, and a part must follow whatever it uses, since GLSL wants declarations before use:
// kSpriteVertex calls emit_box() from kVertexCommon, and kGlyphCoverage reads gamma_ratios from
// kPrelude. The later parts open with a newline, so none runs into the line before it.
std::string join(std::initializer_list<const char*> parts) {
  std::string out;
  for (const char* p : parts) out += p;
  return out;
}
}  // namespace

// Reads a quad record once per vertex. The fields follow one another, so a change of size in one
// moves all those behind it: the mask at 24 takes 52 bytes (clip rectangle, rounded rectangle,
// radii, superellipse) and ends at 76 where the fill starts, and the fill takes 404 and ends at
// 480 where the border colour starts.
std::string quad_vertex() {
  // The fill's solid colour is converted here whatever the fill type; the pixel stage uses it for
  // type 0 and works other types out per pixel. Hue is a fraction of a turn: (1/3, 1, 0.5) gives h
  // = 2, c = 1 and x = 0, which is pure green.
  return join({kPrelude, kVertexCommon, R"(
// Per-instance values go to the pixel stage once per vertex, not once per
// pixel: on a software rasteriser every buffer fetch per pixel counts.
flat out vec4 v_bounds;
flat out vec4 v_radii;
flat out vec4 v_widths;
flat out vec4 v_fill_color;
flat out vec4 v_border_color;
flat out vec4 v_params;  // superellipse, fill type, border style, rounded mask
void main() {
  int instance = record_index();
  v_bounds = emit_box(instance, 8, 24, 536);
  v_radii = vec4_at(instance, 496);
  v_widths = vec4_at(instance, 512);
  v_fill_color = hsla_to_rgba(vec4_at(instance, 80));
  v_border_color = hsla_to_rgba(vec4_at(instance, 480));
  v_params = vec4(float_at(instance, 528), float(word_at(instance, 76)), float(word_at(instance, 4)),
                  mask_rounded(instance, 24) ? 1.0 : 0.0);
}
)"});
}

// `defines` must end in a newline, or its last line would swallow the first line of the source.
// The source needs its version line to end in one too: without any newline, npos + 1 wraps to 0
// and the defines would land in front of it.
std::string with_defines(std::string source, std::string_view defines) {
  // After the version line, which must come first.
  return source.insert(source.find('\n') + 1, defines);
}
// PLAIN takes out the mask test, the superellipse corners and the fill types other than solid. It
// therefore fits only records with a square-cornered mask, a solid fill and a superellipse of zero
// or less; for others it would draw a different picture from the full program.
std::string plain(std::string source) { return with_defines(std::move(source), "#define PLAIN\n"); }

// Works from the outside in: mask, fill, border, then the coverage of the outer shape. The inner
// edge of the border is the bounds less the widths, each corner radius less the wider of the two
// sides that meet there. With bounds of 100 by 40, widths of 2 and radii of 8, the inner shape is
// 96 by 36 with radii of 6. A pixel 1 inside the left edge is then 1 outside the inner shape and
// takes the border colour; one 2.5 inside takes the fill. The output is straight alpha, not
// premultiplied.
std::string quad_fragment() {
  // Coverage is 0.5 minus the signed distance, clamped, so an edge through a pixel's centre gives
  // one half. Dashes repeat every four widths: a border of 2 shows 4 pixels and leaves out 4. A
  // linear gradient measures along its angle, 0 pointing up and 90 to the right, scaled so that
  // the box's extent spans 0 to 1: at 90 degrees in a box 100 wide, x = 25 gives t = 0.25. The
  // grain of at most half a colour step breaks up banding.
  return join({kPrelude, kFragmentCommon, kFill, R"(
flat in vec4 v_bounds;
flat in vec4 v_radii;
flat in vec4 v_widths;  // top, right, bottom, left
flat in vec4 v_fill_color;
flat in vec4 v_border_color;
flat in vec4 v_params;
void main() {
  int i = v_instance;
#ifdef PLAIN
  float mask = 1.0;
#else
  float mask = v_params.w > 0.5 ? mask_alpha(i, 24, pixel_device()) : 1.0;
  if (mask < 0.001) { out_color = vec4(0.0); return; }
#endif
  vec4 bounds = v_bounds;
  vec4 radii = v_radii;
  vec4 widths = v_widths;
  float superellipse = v_params.x;
#ifdef PLAIN
  vec4 color = v_fill_color;
#else
  vec4 color = v_params.y < 0.5 ? v_fill_color : fill_color(i, 76, pixel_local(), bounds);
#endif
#ifndef NO_BORDER
  if (max(max(widths.x, widths.y), max(widths.z, widths.w)) > 0.0) {
    vec4 inner = vec4(bounds.x + widths.w, bounds.y + widths.x, bounds.z - widths.y - widths.w,
                      bounds.w - widths.x - widths.z);
    vec4 inner_radii = max(radii - vec4(max(widths.x, widths.w), max(widths.x, widths.y),
                                        max(widths.z, widths.y), max(widths.z, widths.w)), 0.0);
    float inside = inner.z > 0.0 && inner.w > 0.0
        ? clamp(0.5 - rounded_distance(pixel_local(), inner, inner_radii, superellipse), 0.0, 1.0) : 0.0;
    vec4 border = v_border_color;
    // Dashed borders (style 1) leave every other stretch of the edge out.
    if (v_params.z > 0.5 && v_params.z < 1.5) {
      float width = max(max(widths.x, widths.y), max(widths.z, widths.w));
      float along = (abs(pixel_local().x - bounds.x - bounds.z * 0.5) > abs(pixel_local().y - bounds.y - bounds.w * 0.5) *
                     bounds.z / max(bounds.w, 1e-6)) ? pixel_local().y - bounds.y : pixel_local().x - bounds.x;
      if (mod(along, 4.0 * width) >= 2.0 * width) border.a = 0.0;
    }
    // Border over fill, straight alpha.
    float a = border.a * (1.0 - inside) + color.a * inside;
    vec3 rgb = a > 0.0 ? (border.rgb * border.a * (1.0 - inside) + color.rgb * color.a * inside) / a : color.rgb;
    color = vec4(rgb, a);
  }
#endif
#ifdef PIXEL_RECTANGLE
  float coverage = 1.0;
#else
  float coverage = clamp(0.5 - rounded_distance(pixel_local(), bounds, radii, superellipse), 0.0, 1.0);
#endif
  out_color = vec4(color.rgb, color.a * coverage * mask);
}
)"});
}

// For plain quads that may still have a border, solid or dashed; rounded corners are kept as
// circular arcs.
std::string plain_quad_fragment() { return plain(quad_fragment()); }
// NO_BORDER compiles the whole border branch out, so the quad's four widths must be zero, or its
// border would be missing. Rounded corners still get their antialiased edge.
std::string plain_borderless_quad_fragment() {
  return with_defines(quad_fragment(), "#define PLAIN\n#define NO_BORDER\n");
}
// PIXEL_RECTANGLE sets coverage to 1 for each pixel the rasteriser produces. That equals the
// distance formula only for square corners and edges on whole pixels: an edge at x = 10.5 would
// come out hard instead of half covered, and a radius would not show at all.
std::string pixel_rectangle_quad_fragment() {
  return with_defines(quad_fragment(), "#define PLAIN\n#define NO_BORDER\n#define PIXEL_RECTANGLE\n");
}

// Draws an outer shadow's shape grown by three sigmas on each side, beyond which the pixel stage's
// blur is zero. With a sigma of 4, a shape at (10, 10) of 40 by 20 becomes a box at (-2, -2) of 64
// by 44. An inset shadow shows only within its element, so the element's bounds are enough.
std::string shadow_vertex() {
  // The box is computed rather than read from the record, so emit_box() cannot serve here; the
  // corner goes through transformed() and emit() directly, in that order. The element and the
  // shape travel separately because the pixel stage cuts the one out of the blur of the other.
  return join({kPrelude, kVertexCommon, R"(
// What every pixel of the shadow reads, once per vertex (see the quads').
flat out vec4 v_color;
flat out vec4 v_element;
flat out vec4 v_element_radii;
flat out vec4 v_shape;
flat out vec4 v_shape_radii;
flat out vec4 v_params;  // blur sigma, inset, element superellipse, rounded mask
void main() {
  int instance = record_index();
  bool inset = word_at(instance, 4) != 0u;
  float sigma = float_at(instance, 8);
  vec4 bounds = inset ? vec4_at(instance, 16) : vec4_at(instance, 48);
  if (!inset) {
    float grow = 3.0 * sigma;
    bounds = vec4(bounds.xy - grow, bounds.zw + 2.0 * grow);
  }
  vec2 local = bounds.xy + unit_corner() * bounds.zw;
  emit(instance, local, transformed(instance, 156, local), 80);
  v_color = hsla_to_rgba(vec4_at(instance, 132));
  v_element = vec4_at(instance, 16);
  v_element_radii = vec4_at(instance, 32);
  v_shape = vec4_at(instance, 48);
  v_shape_radii = vec4_at(instance, 64);
  v_params = vec4(sigma, inset ? 1.0 : 0.0, float_at(instance, 148), mask_rounded(instance, 80) ? 1.0 : 0.0);
}
)"});
}

// Blurs the shape without a texture, then keeps what lies outside the element, or inside it for an
// inset shadow. Both exclusions are partial along the element's edge, so the shadow meets it
// without a hard step. The early return matters for cost: past it, a blurred pixel takes eight
// rows of two error functions each.
std::string shadow_fragment() {
  // A row in the corner zone is narrower: with half sizes (50, 20) and a radius of 8, rows up to
  // 12 from the centre have half width 50, and the row at 20 has 42. The radius is first held to
  // the smaller half size, so neither term goes negative. More than three sigmas above or below
  // the shape, `start` and `end` clamp to the same value and the sum is 0. A sigma under 0.01
  // skips the integral, which would divide by nearly zero, and uses the plain antialiased edge.
  return join({kPrelude, kFragmentCommon, R"(
flat in vec4 v_color;
flat in vec4 v_element;
flat in vec4 v_element_radii;
flat in vec4 v_shape;
flat in vec4 v_shape_radii;
flat in vec4 v_params;
// Abramowitz and Stegun 7.1.27.
float erf_approx(float x) {
  float s = sign(x), a = abs(x);
  float d = 1.0 + a * (0.278393 + a * (0.230389 + a * (0.000972 + a * 0.078108)));
  d *= d;
  return s - s / (d * d);
}
// Coverage of a rounded rectangle blurred by a Gaussian: exact along x
// (the error function over the row's width, narrowed by the corner curve),
// integrated over y in steps across ±3σ, clamped to the rows the shape has
// so that no step switches on or off as the pixel moves.
float blurred_row(float x, float y, float sigma, float r, vec2 half_size) {
  float delta = min(half_size.y - r - abs(y), 0.0);
  float curved = half_size.x - r + sqrt(max(0.0, r * r - delta * delta));
  float s = sqrt(0.5) / sigma;
  return 0.5 * (erf_approx((x + curved) * s) - erf_approx((x - curved) * s));
}
float blurred_rounded_rect(vec2 p, vec4 bounds, vec4 radii, float sigma) {
  if (sigma < 0.01) return clamp(0.5 - rounded_distance(p, bounds, radii, 0.0), 0.0, 1.0);
  vec2 half_size = bounds.zw * 0.5;
  vec2 d = p - (bounds.xy + half_size);
  float r = min(d.x < 0.0 ? (d.y < 0.0 ? radii.x : radii.w) : (d.y < 0.0 ? radii.y : radii.z),
                min(half_size.x, half_size.y));
  float low = d.y - half_size.y, high = d.y + half_size.y;
  float start = clamp(-3.0 * sigma, low, high), end = clamp(3.0 * sigma, low, high);
  const int steps = 8;
  float step_size = (end - start) / float(steps);
  float total = 0.0;
  for (int k = 0; k < steps; ++k) {
    float y = start + (float(k) + 0.5) * step_size;
    float weight = exp(-(y * y) / (2.0 * sigma * sigma)) / (sigma * 2.5066283);
    total += blurred_row(d.x, d.y - y, sigma, r, half_size) * weight * step_size;
  }
  return total;
}
void main() {
  int i = v_instance;
  float mask = v_params.w > 0.5 ? mask_alpha(i, 80, pixel_device()) : 1.0;
  if (mask < 0.001) { out_color = vec4(0.0); return; }
  vec4 color = v_color;
  float sigma = v_params.x;
  float element_inside = clamp(0.5 - rounded_distance(pixel_local(), v_element, v_element_radii, v_params.z), 0.0, 1.0);
  bool inset = v_params.y > 0.5;
  // Where the element hides an outer shadow, or an inset one has no
  // element, nothing shows: the blur is not worked out.
  if (inset ? element_inside <= 0.0 : element_inside >= 1.0) { out_color = vec4(color.rgb, 0.0); return; }
  float alpha;
  if (inset) {
    // Inset: the shadow is where the blurred inner shape does not reach.
    alpha = (1.0 - blurred_rounded_rect(pixel_local(), v_shape, v_shape_radii, sigma)) * element_inside;
  } else {
    alpha = blurred_rounded_rect(pixel_local(), v_shape, v_shape_radii, sigma) * (1.0 - element_inside);
  }
  out_color = vec4(color.rgb, color.a * alpha * mask);
}
)"});
}

// The -1 means that the record has no transform: transformed() returns the point as it is and
// g_transformed stays false, so the pixel stage takes its position from gl_FragCoord.
std::string underline_vertex() {
  return join({kPrelude, kVertexCommon, R"(
void main() { emit_box(record_index(), 8, 24, -1); }
)"});
}

// A straight underline is its box in one colour. A nonzero word at 96 draws a sine wave about the
// box's middle instead, with positions in units of the box height. A height of 6 and a thickness
// of 2 give a period of 18 pixels and an amplitude of 1.6, so the stroke reaches 2.6 from the
// middle and stays within the 3 available.
std::string underline_fragment() {
  // Dividing by sqrt(1 + slope²) turns the vertical gap to the curve into roughly the
  // perpendicular one; without it the stroke would look thinner where the wave is steep. The
  // maximum of the two signed terms is the distance from a band of the given thickness around the
  // curve.
  return join({kPrelude, kFragmentCommon, R"(
void main() {
  int i = v_instance;
  vec4 color = hsla_to_rgba(vec4_at(i, 76));
  if (word_at(i, 96) == 0u) { out_color = color; return; }
  vec4 bounds = vec4_at(i, 8);
  float thickness = float_at(i, 92);
  float height = max(bounds.w, 1e-6);
  vec2 st = (pixel_local() - bounds.xy) / height - vec2(0.0, 0.5);
  float frequency = 6.28318530718 * thickness / height;
  float amplitude = 0.8 * thickness / height;
  float slope = amplitude * frequency * cos(st.x * frequency);
  float distance = (st.y - amplitude * sin(st.x * frequency)) / sqrt(1.0 + slope * slope) * height;
  float alpha = clamp(0.5 - max(distance - thickness / 2.0, -(distance + thickness / 2.0)), 0.0, 1.0);
  out_color = vec4(color.rgb, alpha * color.a);
}
)"});
}


namespace {
// Sprites sample their tile: the corner's texel over the texture's size.
constexpr const char* kSpriteVertex = R"(
uniform sampler2D atlas;
out vec2 v_uv;
void emit_sprite(int instance, int bounds_offset, int mask_offset, int tile_offset, int transform_offset) {
  emit_box(instance, bounds_offset, mask_offset, transform_offset);
  vec2 c = unit_corner();
  vec4 tile = vec4(ivec4(word_at(instance, tile_offset + 16), word_at(instance, tile_offset + 20),
                         word_at(instance, tile_offset + 24), word_at(instance, tile_offset + 28)));
  v_uv = (tile.xy + c * tile.zw) / vec2(textureSize(atlas, 0));
}
)";

// Glyph coverage sharpened for dark text, then corrected for gamma.
constexpr const char* kGlyphCoverage = R"(
float text_luminance(vec3 color) { return dot(color, vec3(0.3, 0.59, 0.11)); }
// What glyph_alpha needs of the colour, the same for every pixel of a
// sprite: the contrast factor k and the two gamma terms.
vec3 glyph_terms(float luminance, float contrast) {
  float k = clamp((0.75 - luminance) * 4.0, 0.0, 1.0) * contrast;
  vec4 g = gamma_ratios;
  return vec3(k, g.x * luminance + g.y, g.z * luminance + g.w);
}
// enhance_contrast(a, k) = a (k + 1) / (a k + 1), then the alpha correction
// a + a (1 - a) ((g.x L + g.y) a + (g.z L + g.w)).
float glyph_alpha_with(float a, vec3 terms) {
  float e = a * (terms.x + 1.0) / (a * terms.x + 1.0);
  return e + e * (1.0 - e) * (terms.y * e + terms.z);
}
float glyph_alpha(float a, float luminance, float contrast) {
  return glyph_alpha_with(a, glyph_terms(luminance, contrast));
}
)";
}  // namespace

// Works out the contrast and gamma terms per vertex, as they depend only on the text colour and
// the frame's parameters. Black text has luminance 0 and gets the full contrast factor; from
// luminance 0.75 up the factor is 0. The tile's texel rectangle lies 16 bytes into the tile, at
// 108, and the transform follows it at 124.
std::string monochrome_sprite_vertex() {
  return join({kPrelude, kVertexCommon, kSpriteVertex, kGlyphCoverage, R"(
flat out vec4 v_color;
flat out float v_mask_rounded;
// glyph_terms for the grayscale and the subpixel contrast: each pipeline
// reads one of them.
flat out vec3 v_grayscale_terms;
flat out vec3 v_subpixel_terms;
void main() {
  int instance = record_index();
  emit_sprite(instance, 8, 24, 92, 124);
  v_color = hsla_to_rgba(vec4_at(instance, 76));
  v_mask_rounded = mask_rounded(instance, 24) ? 1.0 : 0.0;
  float luminance = text_luminance(v_color.rgb);
  v_grayscale_terms = glyph_terms(luminance, grayscale_enhanced_contrast);
  v_subpixel_terms = glyph_terms(luminance, subpixel_enhanced_contrast);
}
)"});
}

std::string monochrome_sprite_fragment() {
  // In the aligned variant, v_uv times the atlas size falls on texel centres: 34.5 is cut to texel
  // 34. Off the grid, the cut would pick one neighbour where the filter blends them.
  return join({kPrelude, kFragmentCommon, kGlyphCoverage, R"(
uniform sampler2D atlas;
in vec2 v_uv;
flat in vec4 v_color;
flat in float v_mask_rounded;
flat in vec3 v_grayscale_terms;
// A sprite whose pixels fall on its tile's texel centres (TEXEL_ALIGNED)
// reads them directly: the filter would return the same texels.
float coverage() {
#ifdef TEXEL_ALIGNED
  return texelFetch(atlas, ivec2(v_uv * vec2(textureSize(atlas, 0))), 0).r;
#else
  return texture(atlas, v_uv).r;
#endif
}
void main() {
  int i = v_instance;
#ifdef PLAIN
  float mask = 1.0;
#else
  float mask = v_mask_rounded > 0.5 ? mask_alpha(i, 24, pixel_device()) : 1.0;
  if (mask < 0.001) { out_color = vec4(0.0); return; }
#endif
  vec4 color = v_color;
  float a = glyph_alpha_with(coverage(), v_grayscale_terms);
  out_color = vec4(color.rgb, color.a * a * mask);
}
)"});
}

// PLAIN comes along because an aligned glyph under a rounded mask still needs mask_alpha(); such a
// sprite has to use the full program.
std::string texel_aligned_sprite_fragment() {
  return with_defines(monochrome_sprite_fragment(), "#define PLAIN\n#define TEXEL_ALIGNED\n");
}

// Gives each colour channel its own coverage, through dual-source blending: the second output
// holds the blend factors for red, green and blue. A channel with corrected coverage 0.5 under a
// colour alpha of 0.8 gets a factor of 0.4. The blend function must take its factors from the
// second source, or they have no effect.
std::string subpixel_sprite_fragment() {
  // kFragmentCommon is left out because it declares out_color without a blend index, which would
  // clash with the pair of outputs here. The inputs needed from it are declared again and must
  // keep matching kVertexCommon.
  return join({kPrelude, kGlyphCoverage, R"(
flat in int v_instance;
in vec2 v_local;
in vec2 v_device;
uniform sampler2D atlas;
in vec2 v_uv;
flat in vec4 v_color;
flat in vec3 v_subpixel_terms;
layout(location = 0, index = 0) out vec4 out_color;
layout(location = 0, index = 1) out vec4 out_blend;
void main() {
  vec4 color = v_color;
  vec3 texel = texture(atlas, v_uv).rgb;
  vec3 coverage = vec3(glyph_alpha_with(texel.r, v_subpixel_terms), glyph_alpha_with(texel.g, v_subpixel_terms),
                       glyph_alpha_with(texel.b, v_subpixel_terms));
  out_color = vec4(color.rgb, 1.0);
  out_blend = vec4(coverage * color.a, 1.0);
}
)"});
}

// Only the low byte of the word at 8 counts as the grayscale flag; the mask keeps the other three
// bytes from switching it on. The record is laid out differently from a monochrome sprite's:
// bounds start at 16, the mask at 32, the radii at 84 and the tile at 100.
std::string polychrome_sprite_vertex() {
  return join({kPrelude, kVertexCommon, kSpriteVertex, R"(
flat out vec4 v_bounds;
flat out vec4 v_radii;
flat out vec4 v_params;  // grayscale, opacity, superellipse, rounded mask
void main() {
  int instance = record_index();
  emit_sprite(instance, 16, 32, 100, 136);
  v_bounds = vec4_at(instance, 16);
  v_radii = vec4_at(instance, 84);
  v_params = vec4((word_at(instance, 8) & 0xffu) != 0u ? 1.0 : 0.0, float_at(instance, 12), float_at(instance, 132),
                  mask_rounded(instance, 32) ? 1.0 : 0.0);
}
)"});
}

// Corner coverage, opacity and mask multiply only the alpha, so the colour goes out straight.
// Grayscale replaces the colour by its weighted luminance and leaves alpha alone.
std::string polychrome_sprite_fragment() {
  return join({kPrelude, kFragmentCommon, R"(
uniform sampler2D atlas;
in vec2 v_uv;
flat in vec4 v_bounds;
flat in vec4 v_radii;
flat in vec4 v_params;
void main() {
#ifdef TEXEL_ALIGNED
  vec4 texel = texelFetch(atlas, ivec2(v_uv * vec2(textureSize(atlas, 0))), 0);
  float corner = 1.0, mask = 1.0;
#else
  int i = v_instance;
  float mask = v_params.w > 0.5 ? mask_alpha(i, 32, pixel_device()) : 1.0;
  if (mask < 0.001) { out_color = vec4(0.0); return; }
  vec4 texel = texture(atlas, v_uv);
  float corner = clamp(0.5 - rounded_distance(pixel_local(), v_bounds, v_radii, v_params.z), 0.0, 1.0);
#endif
  vec3 rgb = texel.rgb;
  if (v_params.x > 0.5) rgb = vec3(dot(rgb, vec3(0.2126, 0.7152, 0.0722)));
  out_color = vec4(rgb, texel.a * corner * v_params.y * mask);
}
)"});
}

// TEXEL_ALIGNED alone is enough here, as its branch already sets corner and mask to 1. It suits
// sprites with square corners under a square mask; grayscale and opacity still apply.
std::string texel_aligned_polychrome_sprite_fragment() {
  return with_defines(polychrome_sprite_fragment(), "#define TEXEL_ALIGNED\n");
}

// Here a record is a vertex, not a box, so gl_VertexID indexes it directly without the shift by
// two. The flat v_instance comes from one vertex of the triangle, so all three must carry the same
// fill and bounds. Those bounds, at 420 behind the fill, also serve as the clip rectangle.
std::string path_rasterization_vertex() {
  return join({kPrelude, kVertexCommon, R"(
out vec2 v_st;
void main() {
  int vertex = gl_VertexID;
  vec2 p = vec2_at(vertex, 0);
  v_st = vec2_at(vertex, 8);
  emit(vertex, p, p, 420);
}
)"});
}

// Curved edges are the zero line of f = s² - t, inside where f is negative. Dividing f by the
// length of its screen gradient gives the distance in pixels, so a pixel on the curve gets one
// half. Triangles whose st does not vary have near-zero derivatives and are solid.
std::string path_rasterization_fragment() {
  // The colour is multiplied by its alpha here, unlike in the quad and sprite stages: red at alpha
  // 0.5 is written as (0.5, 0, 0, 0.5). Blending into this target, and later from it, has to treat
  // the colour as premultiplied.
  return join({kPrelude, kFragmentCommon, kFill, R"(
in vec2 v_st;
void main() {
  int i = v_instance;
  vec2 dx = dFdx(v_st), dy = dFdy(v_st);
  float coverage = 1.0;
  if (length(dx) >= 0.001 || length(dy) >= 0.001) {
    float f = v_st.x * v_st.x - v_st.y;
    vec2 gradient = vec2(2.0 * v_st.x * dx.x - dx.y, 2.0 * v_st.x * dy.x - dy.y);
    coverage = clamp(0.5 - f / max(length(gradient), 1e-6), 0.0, 1.0);
  }
  vec4 color = fill_color(i, 16, v_local, vec4_at(i, 420));
  float a = color.a * coverage;
  out_color = vec4(color.rgb * a, a);
}
)"});
}

// Bounds and mask are both read at 0, so the box is clipped by itself, which cuts nothing off.
std::string path_sprite_vertex() {
  return join({kPrelude, kVertexCommon, R"(
void main() { emit_box(record_index(), 0, 0, -1); }
)"});
}

// Needs no texture coordinates, and no flip of y either, since target and frame both count rows
// from the bottom. The texels are passed on unchanged and so remain premultiplied.
std::string path_sprite_fragment() {
  return join({kPrelude, kFragmentCommon, R"(
uniform sampler2D atlas;
// The resolved path target has the frame's own layout: same pixel, same texel.
void main() { out_color = texelFetch(atlas, ivec2(gl_FragCoord.xy), 0); }
)"});
}

// The mask at 16 ends at 68, where the pixel stage finds the word that chooses the colour matrix.
std::string surface_vertex() {
  return join({kPrelude, kVertexCommon, R"(
void main() { emit_box(record_index(), 0, 16, -1); }
)"});
}

std::string surface_fragment() {
  return join({kPrelude, kFragmentCommon, R"(
uniform sampler2D y_texture;
uniform sampler2D uv_texture;
void main() {
  int i = v_instance;
  vec4 bounds = vec4_at(i, 0);
  vec2 uv = (v_local - bounds.xy) / max(bounds.zw, vec2(1e-6));
  float y = texture(y_texture, uv).r;
  vec2 chroma = texture(uv_texture, uv).rg;
  float u = chroma.x, v = chroma.y;
  vec3 rgb;
  if (word_at(i, 68) == 0u)
    rgb = vec3(y + 1.402 * v - 0.701, y - 0.3441 * u - 0.7141 * v + 0.5291, y + 1.772 * u - 0.886);
  else
    rgb = vec3(y + 1.5748 * v - 0.7874, y - 0.1873 * u - 0.4681 * v + 0.3277, y + 1.8556 * u - 0.9278);
  out_color = vec4(clamp(rgb, 0.0, 1.0), 1.0);
}
)"});
}

// Writes the shared outputs itself instead of through emit(), which would clip by the mask.
// v_transformed is not written, so the pixel stage must keep to v_local and v_device;
// pixel_local() would need it set here first. The clip distances still get a value because they
// are undefined when enabled but unwritten.
std::string glass_vertex() {
  return join({kPrelude, kVertexCommon, R"(
void main() {
  int instance = record_index();
  vec4 bounds = vec4_at(instance, 8);
  vec2 local = bounds.xy + unit_corner() * bounds.zw;
  v_instance = instance;
  v_local = local;
  vec2 device = transformed(instance, 184, local);
  v_device = device;
  gl_Position = vec4(device.x / global_viewport_size.x * 2.0 - 1.0, 1.0 - device.y / global_viewport_size.y * 2.0,
                     0.0, 1.0);
  // Glass clips by its own clip bounds in the pixel stage.
  gl_ClipDistance[0] = 1.0;
  gl_ClipDistance[1] = 1.0;
  gl_ClipDistance[2] = 1.0;
  gl_ClipDistance[3] = 1.0;
}
)"});
}

// Runs from geometry to colour: clip and shape, the backdrop position, then saturation,
// brightness, tint, grain and light. The order shows: light is added after the tint and so is not
// coloured by it, and the clamp comes last. The normal is the direction from the centre, set to
// zero right at the centre where normalize() has no answer.
std::string glass_fragment() {
  // With a thickness of 10 and an index of 1.5, a pixel 5 inside the edge has edge = 0.5 and
  // samples 0.25 × 10 × 1/3 = 0.83 pixels nearer the centre; an index of 1 bends nothing. A zoom
  // of 2 samples at half the distance from the centre, and zero or less counts as 1. grain() is
  // defined here because kFill is not joined in; adding kFill would define it twice.
  return join({kPrelude, kFragmentCommon, R"(
uniform sampler2D atlas;  // the blurred backdrop, a quarter of the frame
float grain(vec2 p) { return fract(sin(dot(p, vec2(12.9898, 78.233))) * 43758.5453) - 0.5; }
vec3 backdrop(vec2 device) {
  vec2 uv = vec2(device.x / global_viewport_size.x, 1.0 - device.y / global_viewport_size.y);
  return texture(atlas, clamp(uv, vec2(0.0), vec2(1.0))).rgb;
}
void main() {
  int i = v_instance;
  vec4 bounds = vec4_at(i, 8);
  vec4 clip = vec4_at(i, 92);
  if (v_device.x < clip.x || v_device.y < clip.y || v_device.x > clip.x + clip.z || v_device.y > clip.y + clip.w) {
    out_color = vec4(0.0);
    return;
  }
  float distance = rounded_distance(v_local, bounds, vec4_at(i, 76), float_at(i, 176));
  float shape = clamp(0.5 - distance, 0.0, 1.0);
  if (shape < 0.001) { out_color = vec4(0.0); return; }

  vec2 centre = bounds.xy + bounds.zw * 0.5;
  vec2 from_centre = v_local - centre;
  vec2 normal = length(from_centre) > 1e-4 ? normalize(from_centre) : vec2(0.0);
  float inside = max(-distance, 0.0);
  float thickness = max(float_at(i, 152), 0.0);
  // Liquid glass (type 1) bends the backdrop near its edge, more with a
  // higher refractive index; frosted glass only blurs it.
  vec2 offset = vec2(0.0);
  if (word_at(i, 4) == 1u && thickness > 0.0) {
    float edge = 1.0 - clamp(inside / thickness, 0.0, 1.0);
    float index = max(float_at(i, 156), 1.0);
    offset = -normal * edge * edge * thickness * (1.0 - 1.0 / index);
  }
  float zoom = float_at(i, 180);
  vec2 sample_at = centre + (v_local - centre) / (zoom > 0.0 ? zoom : 1.0) + offset;
  float aberration = float_at(i, 148);
  vec3 color = vec3(backdrop(sample_at + normal * aberration).r, backdrop(sample_at).g,
                    backdrop(sample_at - normal * aberration).b);

  float luma = dot(color, vec3(0.2126, 0.7152, 0.0722));
  color = mix(vec3(luma), color, float_at(i, 128));
  color *= float_at(i, 132);
  vec4 tint = hsla_to_rgba(vec4_at(i, 108));
  color = mix(color, tint.rgb, clamp(float_at(i, 144) * tint.a, 0.0, 1.0));
  color += grain(v_device) * float_at(i, 136);

  // Light: a rim along the edge facing the light, an outline all round and
  // an ambient lift.
  float angle = radians(float_at(i, 140));
  vec2 light = vec2(cos(angle), -sin(angle));
  float rim = 1.0 - clamp(inside / 2.0, 0.0, 1.0);
  color += rim * (max(dot(normal, light), 0.0) * float_at(i, 160) + float_at(i, 164));
  color += float_at(i, 168) * 0.1;
  color = mix(color, vec3(1.0), clamp(float_at(i, 172), 0.0, 1.0));

  float mask = mask_alpha(i, 24, v_device);
  out_color = vec4(clamp(color, 0.0, 1.0), shape * mask);
}
)"});
}

// Three vertices with no buffer behind them: ids 0, 1 and 2 give (-1, -1), (3, -1) and (-1, 3),
// one triangle that covers the whole viewport. Draw exactly three.
std::string fullscreen_vertex() {
  return R"(#version 330 core
void main() {
  vec2 p = vec2(float((gl_VertexID * 2) & 2), float(gl_VertexID & 2));
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";
}

// target_size must be the size of the target being drawn, so that its pixels span the source from
// 0 to 1. At a quarter of the width, the first pixel's centre falls at 2.0 source texels, on the
// border between two, where a linear filter averages the neighbours.
std::string blur_downsample_fragment() {
  return R"(#version 330 core
uniform sampler2D source;
uniform vec2 target_size;
out vec4 out_color;
void main() { out_color = texture(source, gl_FragCoord.xy / target_size); }
)";
}

// One direction of a separable Gaussian; run it once across and once down for the full blur. The
// direction is cut to whole texels, so it should be (1, 0) or (0, 1): a fraction would become 0
// and sample one texel 27 times.
std::string blur_pass_fragment() {
  // Dividing by the summed weights keeps the brightness even though the kernel stops at 13 texels,
  // which covers three sigmas up to a sigma of about 4.3. Positions past the border repeat the
  // edge texel. The floor on sigma avoids 0 / 0 at the centre; at that floor the other weights
  // vanish and the pass is a plain copy.
  return R"(#version 330 core
uniform sampler2D source;
uniform vec2 blur_direction;
uniform float blur_sigma;
out vec4 out_color;
void main() {
  float sigma = max(blur_sigma, 0.0001);
  ivec2 size = textureSize(source, 0);
  ivec2 at = ivec2(gl_FragCoord.xy);
  vec4 sum = vec4(0.0);
  float total = 0.0;
  for (int x = -13; x <= 13; ++x) {
    float w = exp(-float(x * x) / (2.0 * sigma * sigma));
    ivec2 p = clamp(at + ivec2(blur_direction) * x, ivec2(0), size - 1);
    sum += texelFetch(source, p, 0) * w;
    total += w;
  }
  out_color = sum / total;
}
)";
}

}  // namespace loom_linux::renderer::shaders
