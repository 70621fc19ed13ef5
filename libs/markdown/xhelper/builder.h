#pragma once
// The parser's write access to an Events value: the event list, the tag
// records (stable addresses) and a text arena for decoded strings.

#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "markdown/parser.h"

namespace markdown {

struct Events::Storage {
  static constexpr std::size_t kTagChunk = 256;
  std::vector<std::unique_ptr<Tag[]>> tag_chunks;
  std::size_t tags_used { kTagChunk };
  std::deque<HeadingAttributes> heading_attributes;
  std::deque<std::vector<Alignment>> alignments;
  std::vector<std::unique_ptr<char[]>> blocks;
  char* cursor { nullptr };
  std::size_t left { 0 };
};

namespace detail {

struct EventsBuilder {
  explicit EventsBuilder(Events& events) : events(events), storage(*events.m_storage) {}

  std::vector<Event>& list() { return events.m_events; }

  // A fresh tag with a stable address.
  Tag& new_tag(TagKind kind) {
    if (storage.tags_used == Events::Storage::kTagChunk) {
      storage.tag_chunks.push_back(std::make_unique<Tag[]>(Events::Storage::kTagChunk));
      storage.tags_used = 0;
    }
    Tag& tag = storage.tag_chunks.back()[storage.tags_used++];
    tag.kind = kind;
    return tag;
  }

  // Copies `text` into storage that lives as long as the events.
  std::string_view store(std::string_view text) {
    if (text.empty()) return {};
    if (text.size() > storage.left) {
      std::size_t size = text.size() > 16384 ? text.size() : 16384;
      storage.blocks.push_back(std::make_unique<char[]>(size));
      storage.cursor = storage.blocks.back().get();
      storage.left = size;
    }
    char* out = storage.cursor;
    std::memcpy(out, text.data(), text.size());
    storage.cursor += text.size();
    storage.left -= text.size();
    return {out, text.size()};
  }

  // `text` with every U+0000 replaced by U+FFFD, as CommonMark asks; the
  // view itself when it holds none (the common case costs one scan).
  std::string_view replace_nul(std::string_view text) {
    if (!source_has_nul || text.empty()) return text;
    return replace_nul_slow(text);
  }

  std::string_view replace_nul_slow(std::string_view text) {
    if (std::memchr(text.data(), '\0', text.size()) == nullptr) return text;
    std::string clean;
    clean.reserve(text.size() + 8);
    for (char c : text) {
      if (c == '\0') clean += kReplacementCharacter;
      else clean += c;
    }
    return store(clean);
  }

  static constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

  Events& events;
  Events::Storage& storage;
  // False while the lines read so far hold no U+0000, which spares
  // replace_nul its scan.
  bool source_has_nul { true };
};

}  // namespace detail
}  // namespace markdown
