// FtTextSystem::layout_line: one paragraph, unwrapped, shaped run by run.
// Each run is split where its font lacks a character and a fallback face
// has it; every piece is shaped by HarfBuzz over the whole text as context,
// so glyph clusters are UTF-8 byte indices of the text.

#include <algorithm>

#include <fmt/format.h>
#include <unicode/uchar.h>

#include "loom-linux/text/ft_text_system.h"
#include "loom-linux/text/ft_text_system_state.h"
#include "xlog/xlog.h"
#include "xstd/panic.h"
#include "xstd/string_utf.h"

namespace loom_linux::text {

using loom::geometry::Pixels;
using loom::text::FontId;

namespace {
constexpr const char* kLineLayoutLog = "loom_linux::text::ft_line_layout";

bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The code point at `at` and its length; a malformed sequence reads as one
// U+FFFD byte.
std::pair<char32_t, std::size_t> decode_utf8(std::string_view text, std::size_t at) {
  char32_t code = 0;
  const std::size_t length = xstd::string_utf::decode_char(text, at, code);
  return {code, length};
}

// `at` falls inside a well-formed character (malformed bytes never count).
bool cuts_character(std::string_view text, std::size_t at) {
  if (at == 0 || at >= text.size() || !is_continuation(static_cast<unsigned char>(text[at]))) return false;
  for (std::size_t start = at; start-- > 0 && at - start <= 3;) {
    if (is_continuation(static_cast<unsigned char>(text[start]))) continue;
    return start + decode_utf8(text, start).second > at;
  }
  return false;
}

// Characters that never ask for a face of their own: marks, joiners,
// variation selectors, emoji modifiers and tags, controls and format
// characters stay with the face of what they follow.
bool stays_with_previous(char32_t code) {
  if (code >= 0x1F3FB && code <= 0x1F3FF) return true;
  switch (hb_unicode_general_category(hb_unicode_funcs_get_default(), code)) {
    case HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK:
    case HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK:
    case HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK:
    case HB_UNICODE_GENERAL_CATEGORY_FORMAT:
    case HB_UNICODE_GENERAL_CATEGORY_CONTROL:
      return true;
    default:
      return false;
  }
}

// Shown as colour emoji: emoji presentation by default, or asked for by a
// following U+FE0F; U+FE0E asks for text.
bool wants_emoji(std::string_view text, std::size_t at, char32_t code, std::size_t length) {
  if (at + length < text.size()) {
    char32_t next = decode_utf8(text, at + length).first;
    if (next == 0xFE0F) return true;
    if (next == 0xFE0E) return false;
  }
  return code >= 0x80 && u_hasBinaryProperty(static_cast<UChar32>(code), UCHAR_EMOJI_PRESENTATION);
}

struct Piece {
  std::size_t start;
  std::size_t len;
  FontId font_id;
};

struct Segment {
  std::size_t start;
  std::size_t len;
  FontId font_id;
  float font_size;
  float line_height;
};

class BufferHandle {
 public:
  BufferHandle() : m_buffer(hb_buffer_create()) {}
  ~BufferHandle() { hb_buffer_destroy(m_buffer); }
  BufferHandle(const BufferHandle&) = delete;
  BufferHandle& operator=(const BufferHandle&) = delete;
  hb_buffer_t* get() const { return m_buffer; }

 private:
  hb_buffer_t* m_buffer;
};
}  // namespace

loom::text::Line FtTextSystem::layout_line(std::string_view text, std::span<const loom::text::LineLayoutRun> runs) {
  XLOG_DEBUG(kLineLayoutLog, "text={}", text);
  if (xlog::enabled(xlog::Level::Debug)) {
    std::string described;
    for (const auto& run : runs) described += (described.empty() ? "" : ", ") + run.debug();
    XLOG_DEBUG(kLineLayoutLog, "line_layout_runs=[{}]", described);
  }
  loom::text::Line line;
  if (runs.empty()) return line;

  // NOTE: exclusive, since a fallback face may be registered on the way.
  loom::ExclusiveGuard guard(m_state->lock);
  auto& state = *m_state;
  const auto& first = runs.front();
  const FontInfo& first_font = state.info(first.font_id);

  std::vector<Segment> segments;
  std::size_t position = 0;
  for (const auto& run : runs) {
    std::size_t len = std::min(run.len, text.size() - position);
    if (cuts_character(text, position + len))
      xstd::panic("text run does not end on a character boundary");
    segments.push_back({position, len, run.font_id, run.font_size, run.line_height});
    position += len;
  }
  // Text beyond the runs keeps the first run's font.
  if (position < text.size())
    segments.push_back({position, text.size() - position, first.font_id, first.font_size, first.line_height});

  // Ascent and descent come from the first run's face; the descent takes
  // the line gap too, as the rest of the line box below the baseline.
  FT_Face first_face = first_font.face->ft_face();
  float first_scale = first.font_size / static_cast<float>(first_font.face->units_per_em());
  Pixels ascent(static_cast<float>(first_face->ascender) * first_scale);
  Pixels descent(static_cast<float>(first_face->height - first_face->ascender) * first_scale);

  BufferHandle buffer;
  // NOTE: summed in double: a long paragraph's far glyphs would otherwise
  // carry the rounding of every advance before them.
  double pen = 0;
  float height = 0;
  for (const auto& segment : segments) {
    if (segment.len == 0) continue;
    XLOG_DEBUG(kLineLayoutLog, "utf8_offset={}, run.len={}, font_id={}", segment.start, segment.len, segment.font_id.value);
    const FontInfo& run_font = state.info(segment.font_id);

    // Split where the run's face lacks a character that a fallback has.
    std::vector<Piece> pieces;
    for (std::size_t at = segment.start; at < segment.start + segment.len;) {
      auto [code, length] = decode_utf8(text, at);
      FontId chosen = segment.font_id;
      hb_codepoint_t glyph = 0;
      if (!pieces.empty() && stays_with_previous(code)) {
        chosen = pieces.back().font_id;
      } else if (!stays_with_previous(code)) {
        bool has_glyph = hb_font_get_nominal_glyph(run_font.face->hb_font(), code, &glyph);
        std::optional<FontId> fallback;
        // NOTE: a colour face wins for emoji even over a font's own
        // monochrome glyph.
        if (wants_emoji(text, at, code, length) && !run_font.face->is_colour_font())
          fallback = state.fallback_for(first.font_id, code, true);
        if (!fallback && !has_glyph) fallback = state.fallback_for(first.font_id, code, false);
        chosen = fallback.value_or(segment.font_id);
      }
      if (!pieces.empty() && pieces.back().font_id == chosen) {
        pieces.back().len += length;
      } else {
        pieces.push_back({at, length, chosen});
      }
      at += length;
    }

    float scale_to_pixels = 0;
    for (const auto& piece : pieces) {
      const FontInfo& font = state.info(piece.font_id);
      hb_buffer_t* hb = buffer.get();
      hb_buffer_clear_contents(hb);
      hb_buffer_add_utf8(hb, text.data(), static_cast<int>(text.size()), static_cast<unsigned>(piece.start),
                         static_cast<int>(piece.len));
      hb_buffer_guess_segment_properties(hb);
      // NOTE: the run's features hold for its fallback pieces too.
      hb_shape(font.face->hb_font(), hb, run_font.features.data(), static_cast<unsigned>(run_font.features.size()));
      unsigned count = 0;
      const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(hb, &count);
      const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(hb, &count);
      if (count == 0) continue;
      scale_to_pixels = segment.font_size / static_cast<float>(font.face->units_per_em());
      bool colour = font.face->is_colour_font();

      loom::text::GlyphRun run;
      run.font_id = piece.font_id;
      run.start = piece.start;
      run.len = piece.len;
      run.x = Pixels(static_cast<float>(pen));
      std::vector<loom::text::Glyph> glyphs;
      glyphs.reserve(count);
      const double run_start = pen;
      for (unsigned i = 0; i < count; ++i) {
        float advance = static_cast<float>(positions[i].x_advance) * scale_to_pixels;
        glyphs.push_back({
            .id = {infos[i].codepoint},
            .position = {Pixels(static_cast<float>(pen + double(positions[i].x_offset) * scale_to_pixels)),
                         Pixels(static_cast<float>(-positions[i].y_offset) * scale_to_pixels)},
            .utf8_ix = infos[i].cluster,
            .is_emoji = colour && font.face->is_colour_glyph(infos[i].codepoint),
        });
        pen += advance;
      }
      run.glyphs = loom::text::GlyphList(std::move(glyphs));
      run.width = Pixels(static_cast<float>(pen - run_start));
      run.index = line.items.size();
      // NOTE: each run's own size and line height, so glyphs rasterise at the
      // size they were shaped at.
      run.font_size = Pixels(segment.font_size);
      run.line_height = Pixels(segment.line_height);
      run.ascent = ascent;
      run.descent = descent;
      height = std::max(height, segment.line_height);
      line.items.emplace_back(std::move(run));
    }
  }
  XLOG_DEBUG(kLineLayoutLog, "glyph_runs.len={}, font_size={}, line_height={}", line.items.size(), first.font_size, first.line_height);
  line.len = text.size();
  line.size = {Pixels(static_cast<float>(pen)), Pixels(height)};
  return line;
}

}  // namespace loom_linux::text
