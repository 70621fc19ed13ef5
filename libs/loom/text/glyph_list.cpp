/*
 * Stores a run of glyphs in the smallest of three forms that can reproduce it: Whole keeps the
 * glyphs as they are, Compact keeps parallel arrays, and Coded keeps one byte per glyph into a
 * table of repeated steps. The constructor takes the lowest cluster offset out as m_base and
 * encode picks the form; reading goes through at, which decodes one glyph, and adds the base back.
 * Copies share the buffer, so a change first makes sure it works on a buffer no other list holds.
 */
#include "loom/text/glyph_list.h"

#include <algorithm>
#include <array>
#include <bit>
#include <limits>
#include <optional>
#include <utility>

namespace loom::text {

namespace {
constexpr std::uint32_t kMaxCompact = std::numeric_limits<std::uint16_t>::max();
// Shorter runs are kept compact: the steps' table would outweigh them.
constexpr std::size_t kShortestCoded = 32;
// A code is a single byte, so table indexes run from 0 to 255.
constexpr std::size_t kMostSteps = 256;

// Glyphs the compact and coded forms hold: on the baseline, ids of sixteen
// bits, all painted alike.
bool fits_plain(const std::vector<Glyph>& glyphs) {
  // Needs at least one glyph; the constructor and shift_x both return early for an empty list.
  const bool emoji = glyphs.front().is_emoji;
  return std::all_of(glyphs.begin(), glyphs.end(), [&](const Glyph& glyph) {
    return glyph.position.y.value == 0 && glyph.id.value <= kMaxCompact && glyph.is_emoji == emoji;
  });
}

// Rounds up, so a last, partly filled group still gets a checkpoint: 33 glyphs in groups of 16
// need (33 + 15) / 16 = 3.
std::size_t checkpoints(std::size_t glyphs, std::size_t every) { return (glyphs + every - 1) / every; }

template <class T>
std::vector<T> first_of(const std::vector<T>& items, std::size_t n) {
  // The min matters for Compact, whose offsets are empty when they equal the index: an empty array
  // must stay empty.
  return {items.begin(), items.begin() + static_cast<std::ptrdiff_t>(std::min(n, items.size()))};
}
template <class T>
void keep_first(std::vector<T>& items, std::size_t n) {
  if (items.size() > n) items.resize(n);
}
}  // namespace

// The coded form of plain glyphs, or none where they take more than 256
// steps, a step moves the cluster further than sixteen bits hold or an x
// would not read back.
std::optional<GlyphList::Coded> GlyphList::code(const std::vector<Glyph>& glyphs) {
  constexpr std::size_t kEvery = Coded::kEvery;
  // Compares the bits of dx, so 0.0 and -0.0 remain separate steps and a read gives back the exact
  // x.
  auto same = [](const Coded::Step& a, const Coded::Step& b) {
    return std::bit_cast<std::uint64_t>(a.dx) == std::bit_cast<std::uint64_t>(b.dx) && a.id == b.id &&
           a.d_offset == b.d_offset;
  };
  auto slot_of = [](const Coded::Step& s) {
    const std::uint64_t key = std::bit_cast<std::uint64_t>(s.dx) ^
                              (std::uint64_t(s.id) << 16 | std::uint16_t(s.d_offset));
    // Shifting by 55 leaves the top 9 bits, 0 to 511, which matches the 512 slots.
    return std::size_t((key * 0x9E3779B97F4A7C15ull) >> 55);
  };
  // Zero marks a free slot. With at most 256 steps in 512 slots there is always a free one, so the
  // probe loop ends.
  std::array<std::uint16_t, 512> slots {};  // a step's index + 1, open addressing
  Coded c;
  c.codes.reserve(glyphs.size());
  c.x.reserve(checkpoints(glyphs.size(), kEvery));
  c.offsets.reserve(checkpoints(glyphs.size(), kEvery));
  double sum = 0;  // as a read sums it
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    const Glyph& glyph = glyphs[i];
    const double x = glyph.position.x.value;
    Coded::Step step {.dx = 0, .id = static_cast<std::uint16_t>(glyph.id.value), .d_offset = 0};
    // A checkpoint stores x and offset outright, which bounds how far a read has to sum. Its step
    // only supplies the id; its zero dx and d_offset are never added.
    if (i % kEvery == 0) {
      c.x.push_back(glyph.position.x.value);
      c.offsets.push_back(glyph.utf8_ix);
      sum = x;
    } else {
      // The difference of two floats of like size is exact in a double, so
      // adding it back gives the float again; the check covers the rest.
      step.dx = x - double(glyphs[i - 1].position.x.value);
      sum += step.dx;
      if (std::bit_cast<std::uint32_t>(static_cast<float>(sum)) != std::bit_cast<std::uint32_t>(glyph.position.x.value))
        return std::nullopt;
      // Widened to signed first, because clusters can run backwards: 7 followed by 5 gives -2.
      const auto d_offset = std::int64_t(glyph.utf8_ix) - std::int64_t(glyphs[i - 1].utf8_ix);
      if (d_offset < std::numeric_limits<std::int16_t>::min() || d_offset > std::numeric_limits<std::int16_t>::max())
        return std::nullopt;
      step.d_offset = static_cast<std::int16_t>(d_offset);
    }
    std::size_t slot = slot_of(step);
    while (slots[slot] && !same(c.steps[slots[slot] - 1], step)) slot = (slot + 1) % slots.size();
    if (!slots[slot]) {
      if (c.steps.size() == kMostSteps) return std::nullopt;
      c.steps.push_back(step);
      slots[slot] = static_cast<std::uint16_t>(c.steps.size());
    }
    c.codes.push_back(static_cast<std::uint8_t>(slots[slot] - 1));
  }
  c.steps.shrink_to_fit();
  return c;
}

// Expects a non-empty list whose offsets are already relative to the base.
GlyphList::Buffer GlyphList::encode(std::vector<Glyph>&& glyphs) {
  Buffer b;
  // Read before the glyphs can be moved into the buffer.
  b.size = glyphs.size();
  if (!fits_plain(glyphs)) {
    b.form = Whole {std::move(glyphs)};
    return b;
  }
  b.emoji = glyphs.front().is_emoji;
  bool sequential = true;
  bool offsets_fit = true;  // clusters are from the list's base
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    // When each offset equals its index, Compact leaves the offsets out and at returns the index.
    sequential = sequential && glyphs[i].utf8_ix == i;
    offsets_fit = offsets_fit && glyphs[i].utf8_ix <= kMaxCompact;
  }
  // Compact takes 4 bytes of x and 2 of id per glyph, plus 2 if offsets are stored, so 100 glyphs
  // take 600 or 800 bytes. If an offset needs more than sixteen bits, the rival is Whole.
  const std::size_t compact_bytes = offsets_fit ? glyphs.size() * (sequential ? 6 : 8) : glyphs.size() * sizeof(Glyph);
  if (glyphs.size() >= kShortestCoded) {
    if (std::optional<Coded> coded = code(glyphs)) {
      // The form is set before bytes_of can measure it. If it isn't strictly smaller, one of the
      // assignments below replaces it; glyphs is still intact, as code only reads it.
      b.form = std::move(*coded);
      if (bytes_of(b) < compact_bytes) return b;
    }
  }
  if (!offsets_fit) {
    b.form = Whole {std::move(glyphs)};
    return b;
  }
  Compact c;
  c.x.reserve(glyphs.size());
  c.ids.reserve(glyphs.size());
  for (const Glyph& glyph : glyphs) {
    c.x.push_back(glyph.position.x.value);
    c.ids.push_back(static_cast<std::uint16_t>(glyph.id.value));
  }
  if (!sequential) {
    c.offsets.reserve(glyphs.size());
    for (const Glyph& glyph : glyphs) c.offsets.push_back(static_cast<std::uint16_t>(glyph.utf8_ix));
  }
  b.form = std::move(c);
  return b;
}

GlyphList::GlyphList(std::vector<Glyph>&& glyphs) {
  if (glyphs.empty()) return;
  // The lowest offset need not come first, since clusters can run backwards; using the minimum
  // keeps the subtraction below from wrapping. Offsets 1000, 1001, 1002 become 0, 1, 2 with base
  // 1000.
  m_base = std::min_element(glyphs.begin(), glyphs.end(), [](const Glyph& a, const Glyph& b) {
             return a.utf8_ix < b.utf8_ix;
           })->utf8_ix;
  for (Glyph& glyph : glyphs) glyph.utf8_ix = glyph.utf8_ix - m_base;
  m_buffer = std::make_shared<Buffer>(encode(std::move(glyphs)));
}

// Offsets returned here are still relative to the base, and i must be below b.size, as nothing
// checks it.
Glyph GlyphList::at(const Buffer& b, std::size_t i) {
  if (const auto* whole = std::get_if<Whole>(&b.form)) return whole->glyphs[i];
  Glyph glyph;
  glyph.is_emoji = b.emoji;
  if (const auto* c = std::get_if<Compact>(&b.form)) {
    glyph.id = {c->ids[i]};
    glyph.position.x = geometry::Pixels(c->x[i]);
    glyph.utf8_ix = static_cast<std::uint32_t>(c->offsets.empty() ? i : c->offsets[i]);
    return glyph;
  }
  const auto& c = std::get<Coded>(b.form);
  // For i = 2 * kEvery + 3 this is 2 * kEvery: the read starts at checkpoint 2 and adds three
  // steps. The sum stays a double until the end, exactly as code checked it; rounding in between
  // could change the result.
  const std::size_t first = i - i % Coded::kEvery;
  double x = c.x[first / Coded::kEvery];
  std::int64_t offset = c.offsets[first / Coded::kEvery];
  for (std::size_t j = first + 1; j <= i; ++j) {
    const Coded::Step& step = c.steps[c.codes[j]];
    x += step.dx;
    offset += step.d_offset;
  }
  glyph.id = {c.steps[c.codes[i]].id};
  glyph.position.x = geometry::Pixels(static_cast<float>(x));
  glyph.utf8_ix = static_cast<std::uint32_t>(offset);
  return glyph;
}

Glyph GlyphList::operator[](std::size_t i) const {
  Glyph glyph = at(*m_buffer, i);
  glyph.utf8_ix = glyph.utf8_ix + m_base;
  return glyph;
}

// Counts the stored elements, not spare capacity or the Buffer itself.
std::size_t GlyphList::bytes_of(const Buffer& b) {
  if (std::holds_alternative<Whole>(b.form)) return b.size * sizeof(Glyph);
  if (const auto* c = std::get_if<Compact>(&b.form)) return b.size * (c->offsets.empty() ? 6 : 8);
  const auto& c = std::get<Coded>(b.form);
  return c.codes.size() + c.steps.size() * sizeof(Coded::Step) +
         c.x.size() * (sizeof(float) + sizeof(std::uint32_t));
}

std::size_t GlyphList::bytes() const { return m_buffer ? bytes_of(*m_buffer) : 0; }

// Needs a buffer, so callers rule out the empty list first.
GlyphList::Buffer& GlyphList::own() {
  if (m_buffer.use_count() > 1) m_buffer = std::make_shared<Buffer>(*m_buffer);
  return *m_buffer;
}

void GlyphList::truncate(std::size_t n) {
  if (n >= size()) return;
  if (n == 0) {
    m_buffer.reset();
    return;
  }
  // A shared buffer is left whole: the copy made here keeps only the prefix.
  if (m_buffer.use_count() > 1) {
    auto cut = std::make_shared<Buffer>();
    // Copies just the prefix, where own() would copy the whole buffer only to cut it.
    std::visit([&](const auto& form) { cut->form = form.prefix(n); }, m_buffer->form);
    cut->emoji = m_buffer->emoji;
    m_buffer = std::move(cut);
  } else {
    std::visit([&](auto& form) { form.keep(n); }, m_buffer->form);
  }
  // Both branches rely on this: the new buffer has no size yet and the trimmed one still has the
  // old.
  m_buffer->size = n;
}

void GlyphList::shift_x(float dx) {
  // Returning on a zero shift also keeps a shared buffer shared.
  if (empty() || dx == 0) return;
  Buffer& b = own();
  // The same float sum as a whole glyph's.
  auto shifted = [dx](float x) { return (geometry::Pixels(x) + geometry::Pixels(dx)).value; };
  if (auto* whole = std::get_if<Whole>(&b.form)) {
    for (Glyph& glyph : whole->glyphs) glyph.position.x = geometry::Pixels(shifted(glyph.position.x.value));
  } else if (auto* c = std::get_if<Compact>(&b.form)) {
    for (float& x : c->x) x = shifted(x);
  } else {
    // Rounding moves each x its own way: the steps are taken again.
    std::vector<Glyph> glyphs;
    glyphs.reserve(b.size);
    for (std::size_t i = 0; i < b.size; ++i) {
      Glyph glyph = at(b, i);
      glyph.position.x = geometry::Pixels(shifted(glyph.position.x.value));
      glyphs.push_back(glyph);
    }
    // The glyphs from at carry relative offsets, so m_base still holds. The new x values may lead
    // encode to another form.
    b = encode(std::move(glyphs));
  }
}

GlyphList::Whole GlyphList::Whole::prefix(std::size_t n) const { return {first_of(glyphs, n)}; }
void GlyphList::Whole::keep(std::size_t n) { keep_first(glyphs, n); }

GlyphList::Compact GlyphList::Compact::prefix(std::size_t n) const {
  return {first_of(x, n), first_of(ids, n), first_of(offsets, n)};
}
void GlyphList::Compact::keep(std::size_t n) {
  keep_first(x, n);
  keep_first(ids, n);
  keep_first(offsets, n);
}

GlyphList::Coded GlyphList::Coded::prefix(std::size_t n) const {
  const std::size_t whole = checkpoints(n, kEvery);
  // The step table is kept whole because the remaining codes index into it.
  return {steps, first_of(codes, n), first_of(x, whole), first_of(offsets, whole)};
}
void GlyphList::Coded::keep(std::size_t n) {
  keep_first(codes, n);
  keep_first(x, checkpoints(n, kEvery));
  keep_first(offsets, checkpoints(n, kEvery));
}

bool operator==(const GlyphList& a, const GlyphList& b) {
  // The base has to match too, since one buffer under two bases describes different offsets.
  // Otherwise decoded glyphs are compared, so lists in different forms can be equal.
  if (a.m_buffer == b.m_buffer && a.m_base == b.m_base) return true;
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

}  // namespace loom::text
