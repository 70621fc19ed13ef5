#include "xmath/document_cache.h"

#include "xmath/frame/frame.h"

namespace xmath {

namespace {

std::size_t frame_bytes(const frame::Frame& frame) {
  std::size_t bytes = sizeof(frame::Frame) + frame.items().capacity() * sizeof(std::pair<frame::Point, frame::Item>);
  for (const auto& [position, item] : frame.items()) {
    if (const auto* text = std::get_if<frame::TextItem>(&item)) bytes += text->glyphs.capacity() * sizeof(frame::Glyph);
    if (const auto* group = std::get_if<frame::GroupItem>(&item))
      if (group->frame) bytes += frame_bytes(*group->frame);
    if (const auto* shape = std::get_if<frame::ShapeItem>(&item))
      if (const auto* curve = std::get_if<frame::Curve>(&shape->geometry))
        bytes += curve->items.capacity() * sizeof(frame::CurveItem);
  }
  return bytes;
}

}  // namespace

std::size_t document_bytes(const frame::PagedDocument& document) {
  std::size_t bytes = sizeof(document);
  for (const frame::Page& page : document.pages) bytes += frame_bytes(page.frame);
  return bytes;
}

std::optional<CachedDocument> DocumentCache::find(std::string_view source) {
  std::lock_guard lock(m_mutex);
  const CachedDocument* found = m_map.find(source);
  ++(found ? m_hits : m_misses);
  if (!found) return std::nullopt;
  return *found;
}

void DocumentCache::insert(std::string source, CachedDocument entry) {
  std::size_t bytes = sizeof(CachedDocument) + 2 * sizeof(void*) + source.capacity() + entry.error.capacity();
  if (entry.document) bytes += document_bytes(*entry.document);
  std::lock_guard lock(m_mutex);
  m_map.insert(std::move(source), std::move(entry), bytes);
}

MemoStats DocumentCache::stats() const {
  std::lock_guard lock(m_mutex);
  return {m_hits, m_misses, m_map.size(), m_map.bytes()};
}

}  // namespace xmath
