/*
 * Turns SVG bytes in memory into a pixmap: librsvg parses the document and draws it on a cairo
 * image surface, whose native words are then unpacked into bytes. A document that may hold text
 * first makes the shared state build its fontconfig database, once, and install a Pango font map
 * over it on the calling thread. The font queries go through the same lazily built database, so
 * whichever call needs it first pays for it. A generation number, unique to each state, tells a
 * thread whether its installed map belongs to this renderer.
 */
#include "loom/svg/svg_renderer.h"

#include <atomic>
#include <cmath>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <mutex>
#include <unordered_set>

#include <cairo.h>
#include <fmt/format.h>
#include <fontconfig/fontconfig.h>
#include <librsvg/rsvg.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include "loom/image/render_image.h"
#include "xlog/xlog.h"

namespace loom::svg {

namespace {

constexpr std::string_view kTarget = "loom::svg::svg_renderer";
// cairo's limit for one side of an image surface.
constexpr std::uint32_t kMaxSide = 32767;

// fontconfig takes unsigned characters; the cast changes the pointer's type and leaves the bytes
// alone.
const FcChar8* fc_text(const char* text) { return reinterpret_cast<const FcChar8*>(text); }

// The generic families, in the order they are checked, with the built-in
// family each falls back on.
struct Generic {
  const char* name;
  const char* fallback;
};
// The table order is also the order of the names in the remapped list, since build_fonts walks it
// from front to back.
constexpr Generic kGenerics[] = {{"sans-serif", "IBM Plex Sans"},
                                 {"serif", "IBM Plex Sans"},
                                 {"monospace", "Lilex"},
                                 {"cursive", "IBM Plex Sans"},
                                 {"fantasy", "IBM Plex Sans"}};

// Builds the query for a regular, normal-width, upright face of one family. The caller owns the
// pattern and must destroy it.
FcPattern* regular_pattern(std::string_view family) {
  FcPattern* pattern = FcPatternCreate();
  // The temporary string supplies the terminating zero a string_view may lack. fontconfig copies
  // the value, so the temporary may end with this statement.
  FcPatternAddString(pattern, FC_FAMILY, fc_text(std::string(family).c_str()));
  FcPatternAddInteger(pattern, FC_WEIGHT, FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_WIDTH, FC_WIDTH_NORMAL);
  FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
  return pattern;
}

// Collects the family names in preference order by asking for index 0, 1, 2 and so on until
// fontconfig has no more. The names belong to the pattern, so they are copied out before a caller
// destroys it.
std::vector<std::string> families_of(FcPattern* pattern) {
  std::vector<std::string> out;
  FcChar8* name = nullptr;
  for (int i = 0; FcPatternGetString(pattern, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
    out.emplace_back(reinterpret_cast<const char*>(name));
  }
  return out;
}

// Answers which family a request ends up with. The configuration's rules must run first, then the
// defaults for whatever is still unset, and only then the match; without the substitutions the
// aliases and remapped generics would have no effect.
std::optional<std::string> match_family(FcConfig* config, std::string_view family) {
  FcPattern* pattern = regular_pattern(family);
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  // The match is a new pattern separate from the query, so each is destroyed on its own.
  FcPattern* match = FcFontMatch(config, pattern, &result);
  FcPatternDestroy(pattern);
  if (!match) return std::nullopt;
  auto names = families_of(match);
  FcPatternDestroy(match);
  if (names.empty()) return std::nullopt;
  return names.front();
}

// NOTE: fontconfig always answers a query with some face. A generic family
// counts as served when the face it matches is one of the families the
// configuration prefers for that generic (they stand before the generic's
// own name in the substituted list); a face reached only through the
// general fallback does not count.
bool generic_is_served(FcConfig* config, const char* generic) {
  FcPattern* pattern = regular_pattern(generic);
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  std::unordered_set<std::string> preferred;
  // Keeps just the names standing before the generic. If the list reads "DejaVu Sans",
  // "sans-serif", "Noto Sans", then "DejaVu Sans" alone is preferred. If the generic stands first,
  // the set is empty and the answer is false.
  for (const auto& name : families_of(pattern)) {
    if (name == generic) break;
    preferred.insert(name);
  }
  FcResult result;
  FcPattern* match = FcFontMatch(config, pattern, &result);
  FcPatternDestroy(pattern);
  if (!match) return false;
  bool served = false;
  // A face can carry several family names; one of them being preferred is enough.
  for (const auto& name : families_of(match)) served = served || preferred.contains(name);
  FcPatternDestroy(match);
  return served;
}

// Writes the fontconfig XML installed on top of the loaded configuration. Each generic in the list
// gets a rule placing its built-in family ahead of it with strong binding. For example,
// "monospace" gets "Lilex", which the alias below then leads to "IBM Plex Mono". The aliases are
// written even when the list is empty.
std::string family_rules(const std::vector<std::string>& remapped) {
  std::string xml = "<?xml version=\"1.0\"?><!DOCTYPE fontconfig SYSTEM \"fonts.dtd\"><fontconfig>";
  for (const auto& generic : remapped) {
    const char* fallback = "IBM Plex Sans";
    for (const auto& g : kGenerics) {
      if (generic == g.name) fallback = g.fallback;
    }
    xml += fmt::format(
        "<match target=\"pattern\"><test name=\"family\"><string>{}</string></test>"
        "<edit name=\"family\" mode=\"prepend\" binding=\"strong\"><string>{}</string></edit></match>",
        generic, fallback);
  }
  // The code font is packaged as IBM Plex Mono under the Lilex name; the
  // emoji and symbol families documents name come from the system's fonts.
  xml +=
      "<alias binding=\"same\"><family>Lilex</family><prefer><family>IBM Plex Mono</family></prefer></alias>"
      "<alias binding=\"same\"><family>Segoe UI Emoji</family><prefer><family>Noto Color Emoji</family></prefer></alias>"
      "<alias binding=\"same\"><family>Segoe UI Symbol</family><prefer><family>DejaVu Sans</family>"
      "<family>Noto Color Emoji</family></prefer></alias>"
      "</fontconfig>";
  return xml;
}

// Starts at 1 because a thread's record uses 0 for "nothing installed".
std::atomic<std::uint64_t> g_next_generation {1};

// Whether the document may set text. Icons never do, and they skip the
// font database (the system's configuration read, the built-in fonts
// written out), which is most of what a first icon costs. Compressed
// documents and documents declaring entities are not looked into.
bool may_set_text(std::span<const std::uint8_t> bytes) {
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  // 1f 8b are the two bytes a gzip stream begins with. Tags cannot be found in compressed data, so
  // such a document is assumed to have text. A needless yes, such as "<text" inside a comment,
  // costs only the font setup.
  const bool gzip = bytes.size() >= 2 && bytes[0] == 0x1f && bytes[1] == 0x8b;
  return gzip || text.find("<text") != std::string_view::npos || text.find("<!ENTITY") != std::string_view::npos;
}

}  // namespace

// What all copies of a renderer share. The config, folder and remapped list are filled in by
// build_fonts, so they must be read after a call to fonts().
struct SvgRenderer::State {
  std::shared_ptr<const asset::AssetSource> assets;
  SvgRendererOptions options;
  const std::uint64_t generation { g_next_generation.fetch_add(1) };

  // Guards build_fonts, so that threads drawing their first text at once build a single database.
  std::once_flag fonts_once;
  FcConfig* config { nullptr };
  // Empty until a built-in font has to be written out; the destructor removes the folder with
  // everything in it.
  std::filesystem::path font_dir;
  std::vector<std::string> remapped;

  // Gives up this state's reference to the configuration, then deletes the font files. The
  // error_code overload is used so that a failed removal does not throw out of a destructor.
  ~State() {
    if (config) FcConfigDestroy(config);
    if (!font_dir.empty()) {
      std::error_code ignored;
      std::filesystem::remove_all(font_dir, ignored);
    }
  }

  // Concurrent first callers wait here until the build is finished; later calls return the same
  // pointer at once.
  FcConfig* fonts() {
    std::call_once(fonts_once, [this] { build_fonts(); });
    return config;
  }

  // The order matters. The built-in fonts go in before the generics are tested, so the test sees
  // every face. The rules go in last: installed earlier, they would put the built-in family among
  // the preferred ones and make an unserved generic look served.
  void build_fonts() {
    if (options.fontconfig_file) {
      config = FcConfigCreate();
      // A pinned file starts from an empty configuration, so the system's fonts come in only if
      // the file names them. A failure is logged and the build goes on with the built-in fonts.
      if (!FcConfigParseAndLoad(config, fc_text(options.fontconfig_file->c_str()), FcTrue) ||
          !FcConfigBuildFonts(config)) {
        XLOG_WARN(kTarget, "Failed to load the font configuration {}", *options.fontconfig_file);
      }
    } else {
      // If the system's configuration cannot be loaded, an empty one takes its place and the
      // built-in fonts are all there is.
      config = FcInitLoadConfigAndFonts();
      if (!config) config = FcConfigCreate();
    }
    for (std::string_view path : kBuiltinFontPaths) add_builtin_font(path);
    for (const auto& generic : kGenerics) {
      if (!generic_is_served(config, generic.name)) remapped.emplace_back(generic.name);
    }
    const std::string rules = family_rules(remapped);
    if (!FcConfigParseAndLoadFromMemory(config, fc_text(rules.c_str()), FcTrue)) {
      XLOG_WARN(kTarget, "Failed to install the font family rules");
    }
  }

  // Copies one bundled font to disk and registers it. Failures are logged and skipped, so a
  // missing font does not stop the other fonts or the rendering.
  void add_builtin_font(std::string_view path) {
    if (!assets) {
      XLOG_WARN(kTarget, "Bundled font not found: {}", path);
      return;
    }
    auto loaded = assets->load(path);
    if (loaded.is_error()) {
      XLOG_WARN(kTarget, "Failed to load bundled font {}: {}", path, loaded.error().display_chain());
      return;
    }
    // A load can succeed and still hold nothing, which means there is no asset at that path.
    if (!loaded.value()) {
      XLOG_WARN(kTarget, "Bundled font not found: {}", path);
      return;
    }
    // NOTE: Pango opens faces by file name, so the font's bytes go to a
    // private folder that lives as long as this database.
    if (font_dir.empty() && !make_font_dir()) return;
    // Drops the asset's folders: "fonts/lilex/Lilex-Regular.ttf" becomes "Lilex-Regular.ttf".
    // Built-in fonts therefore need distinct file names, or a later one would overwrite an earlier
    // one.
    const auto file = font_dir / std::filesystem::path(std::string(path)).filename();
    const auto& bytes = loaded.value()->bytes;
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the data, so a late write error shows in the stream's state below and
    // fontconfig reads a complete file.
    out.close();
    if (!out || !FcConfigAppFontAddFile(config, fc_text(file.c_str()))) {
      XLOG_WARN(kTarget, "Failed to load bundled font {}: the font could not be added", path);
    }
  }

  // Creates the folder and records it in font_dir only on success. After a failure font_dir stays
  // empty, so the next font tries again and the destructor has nothing to remove.
  bool make_font_dir() {
    std::error_code error;
    auto base = std::filesystem::temp_directory_path(error);
    if (error) base = "/tmp";
    std::string pattern = (base / "quorvel-svg-fonts-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, hence the writable string; afterwards it
    // holds the folder's real name.
    if (!mkdtemp(pattern.data())) {
      XLOG_WARN(kTarget, "Failed to make a folder for the bundled fonts: {}", std::strerror(errno));
      return false;
    }
    font_dir = pattern;
    return true;
  }

  // Makes this database the one Pango sets this thread's SVG text with.
  void use_on_this_thread() {
    // NOTE: the thread's font map holds the database; it is let go when the
    // thread ends, so that nothing of it outlives the thread.
    struct Installed {
      // The generation of the state whose map is installed, or 0 when this thread has none.
      std::uint64_t generation { 0 };
      ~Installed() {
        if (generation) pango_cairo_font_map_set_default(nullptr);
      }
    };
    // One record per thread, shared by all renderers. If renderers of generations 1 and 2 take
    // turns on a thread, each turn installs a new map.
    thread_local Installed installed;
    FcConfig* fc = fonts();
    if (installed.generation == generation) return;
    // The FreeType kind is asked for explicitly because the fontconfig setter below works only on
    // such a map.
    PangoFontMap* map = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
    if (!map) return;
    pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(map), fc);
    pango_cairo_font_map_set_default(PANGO_CAIRO_FONT_MAP(map));
    // Pango keeps its own reference to the default map, so the one from creation is released here.
    g_object_unref(map);
    installed.generation = generation;
  }
};

namespace {

// These deleters let render leave early at any step without leaking a librsvg or cairo object.
struct HandleDeleter {
  void operator()(RsvgHandle* handle) const { g_object_unref(handle); }
};
struct SurfaceDeleter {
  void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct CairoDeleter {
  void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};

// Takes ownership of the GError: the message is copied, then the error is freed, so callers must
// not touch it again. The fallback is used when there is no error or no message.
xstd::Error gerror(GError* error, std::string_view fallback) {
  std::string message = error && error->message ? error->message : std::string(fallback);
  if (error) g_error_free(error);
  return xstd::Error(std::move(message));
}

// Truncates toward zero into 0..u32 max; NaN and negative sizes give 0.
std::uint32_t saturate_u32(double value) {
  // Written as a negation because any comparison with NaN is false, so NaN lands here too.
  if (!(value > 0)) return 0;
  // Must come before the cast, since converting a double beyond the integer's range is undefined
  // behaviour.
  if (value >= double(std::numeric_limits<std::uint32_t>::max())) return std::numeric_limits<std::uint32_t>::max();
  return static_cast<std::uint32_t>(value);
}

// Prefers the size given by the document's width and height. When that cannot be had in pixels,
// the viewBox supplies it: viewBox="0 0 24 24" alone gives 24 by 24. Returns false with neither;
// the caller still has to check the values.
bool document_size(RsvgHandle* handle, double& width, double& height) {
  if (rsvg_handle_get_intrinsic_size_in_pixels(handle, &width, &height)) return true;
  gboolean has_width = FALSE;
  gboolean has_height = FALSE;
  gboolean has_viewbox = FALSE;
  RsvgLength w {};
  RsvgLength h {};
  RsvgRectangle viewbox {};
  rsvg_handle_get_intrinsic_dimensions(handle, &has_width, &w, &has_height, &h, &has_viewbox, &viewbox);
  if (!has_viewbox) return false;
  width = viewbox.width;
  height = viewbox.height;
  return true;
}

}  // namespace

// Only stores its arguments; the font work waits for the first call that needs it.
SvgRenderer::SvgRenderer(std::shared_ptr<const asset::AssetSource> assets, SvgRendererOptions options)
    : m_state(std::make_shared<State>()) {
  m_state->assets = std::move(assets);
  m_state->options = std::move(options);
}

const std::shared_ptr<const asset::AssetSource>& SvgRenderer::asset_source() const { return m_state->assets; }

std::optional<std::string> SvgRenderer::matched_family(std::string_view family) const {
  return match_family(m_state->fonts(), family);
}

std::vector<std::string> SvgRenderer::remapped_generic_families() const {
  // Called for its effect: the list is filled during the build and not changed afterwards.
  m_state->fonts();
  return m_state->remapped;
}

xstd::Result<Pixmap> SvgRenderer::render(std::span<const std::uint8_t> bytes, RenderSize size) const {
  // Has to happen before the drawing below, as Pango takes this thread's default font map when it
  // sets text.
  if (may_set_text(bytes)) m_state->use_on_this_thread();
  // An empty span may have a null data pointer; this byte gives librsvg a valid address to go with
  // the zero length.
  static const std::uint8_t kEmpty = 0;
  GError* error = nullptr;
  std::unique_ptr<RsvgHandle, HandleDeleter> handle(
      rsvg_handle_new_from_data(bytes.empty() ? &kEmpty : bytes.data(), bytes.size(), &error));
  if (!handle) return gerror(error, "the SVG document could not be parsed");
  // Set before the size is asked for, because physical units depend on it: at 96 dots per inch,
  // width="1in" is 96 pixels.
  rsvg_handle_set_dpi(handle.get(), 96.0);

  double doc_width = 0;
  double doc_height = 0;
  // The negated comparisons refuse zero, negative and NaN sizes, and isfinite refuses infinity, so
  // the division below has a usable divisor.
  if (!document_size(handle.get(), doc_width, doc_height) || !(doc_width > 0) || !(doc_height > 0) ||
      !std::isfinite(doc_width) || !std::isfinite(doc_height)) {
    return xstd::Error("SVG has an invalid size");
  }
  // One factor serves both axes, which keeps the aspect ratio. A 24 by 12 document at target width
  // 48 gets scale 2 and becomes 48 by 24. A negative width or scale ends as 0 pixels and is
  // refused next.
  const double scale = size.kind == RenderSize::Kind::Width ? double(size.width) / doc_width : double(size.scale);
  const std::uint32_t width = saturate_u32(doc_width * scale);
  const std::uint32_t height = saturate_u32(doc_height * scale);
  if (width == 0 || height == 0) {
    return xstd::Error(fmt::format("can't create a pixmap of {} x {} pixels", width, height));
  }
  // The sides are tested first, so the byte count is worked out, in 64 bits, only for sides cairo
  // accepts; both then also fit the int casts below.
  if (width > kMaxSide || height > kMaxSide || std::uint64_t(width) * height * 4 > image::kMaxDecodedBytes) {
    return xstd::Error(fmt::format("a pixmap of {} x {} pixels is too large", width, height));
  }

  std::unique_ptr<cairo_surface_t, SurfaceDeleter> surface(
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(width), int(height)));
  // cairo reports failure through the status of the returned surface, not through a null pointer.
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
    return xstd::Error(fmt::format("can't create a pixmap of {} x {} pixels", width, height));
  }
  {
    // The context lives in its own block so that it is gone before the pixels are read.
    std::unique_ptr<cairo_t, CairoDeleter> cr(cairo_create(surface.get()));
    cairo_scale(cr.get(), scale, scale);
    // The viewport is in document units; the scale set on the context maps it onto the whole
    // surface.
    RsvgRectangle viewport {0, 0, doc_width, doc_height};
    if (!rsvg_handle_render_document(handle.get(), cr.get(), &viewport, &error)) {
      return gerror(error, "the SVG document could not be rendered");
    }
  }
  // cairo requires a flush before the surface's memory is read directly.
  cairo_surface_flush(surface.get());

  // cairo's ARGB32 is one native 32-bit word per pixel; the pixmap is bytes.
  Pixmap pixmap;
  pixmap.width = width;
  pixmap.height = height;
  pixmap.data.resize(std::size_t(width) * height * 4);
  const unsigned char* rows = cairo_image_surface_get_data(surface.get());
  // A surface row may be longer than width * 4 bytes, so rows are located by stride while the
  // output is packed without gaps.
  const int stride = cairo_image_surface_get_stride(surface.get());
  std::uint8_t* out = pixmap.data.data();
  for (std::uint32_t y = 0; y < height; ++y) {
    const unsigned char* row = rows + std::size_t(y) * std::size_t(stride);
    for (std::uint32_t x = 0; x < width; ++x, out += 4) {
      std::uint32_t word;
      // Copying into a word avoids alignment and aliasing trouble with the byte pointer.
      std::memcpy(&word, row + std::size_t(x) * 4, sizeof word);
      // Shifting the word's value works for either byte order. The word 0x80402010 becomes the
      // bytes 40, 20, 10, 80 in hexadecimal; the alpha stays premultiplied.
      out[0] = std::uint8_t(word >> 16);
      out[1] = std::uint8_t(word >> 8);
      out[2] = std::uint8_t(word);
      out[3] = std::uint8_t(word >> 24);
    }
  }
  return pixmap;
}

}  // namespace loom::svg
