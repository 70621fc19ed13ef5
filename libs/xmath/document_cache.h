#pragma once
// The engine's memo of compiled formulas: the document (or the error text)
// of each full source text compiled lately, so that a formula laid out at
// every frame is compiled once. Bounded by a count of documents and by the
// bytes they and their sources take; the least recently used goes first.
// Thread-safe; documents are immutable and shared.
//
//   if (auto hit = cache.find(source)) return *hit;
//   cache.insert(std::move(source), compiled);

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "xmath/lru_map.h"

namespace xmath::frame {
struct PagedDocument;
}

namespace xmath {

struct CachedDocument {
  std::shared_ptr<const frame::PagedDocument> document;
  // Empty when the document is there.
  std::string error;
};

class DocumentCache {
 public:
  static constexpr std::size_t kDefaultEntries = 2048;
  static constexpr std::size_t kDefaultBytes = 32 << 20;

  explicit DocumentCache(std::size_t max_entries = kDefaultEntries, std::size_t max_bytes = kDefaultBytes)
      : m_map(max_entries, max_bytes) {}
  DocumentCache(const DocumentCache&) = delete;
  DocumentCache& operator=(const DocumentCache&) = delete;

  // Counts a hit or a miss.
  std::optional<CachedDocument> find(std::string_view source);
  void insert(std::string source, CachedDocument entry);
  MemoStats stats() const;

 private:
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
  };

  mutable std::mutex m_mutex;
  LruMap<std::string, CachedDocument, Hash> m_map;
  std::size_t m_hits { 0 };
  std::size_t m_misses { 0 };
};

// The bytes a document takes in memory, near enough for the cache's bound.
std::size_t document_bytes(const frame::PagedDocument& document);

}  // namespace xmath
