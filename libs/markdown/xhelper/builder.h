#pragma once
// The parser's write access to an Events value: the event list, the tag
// records (stable addresses) and a text arena for decoded strings.

#include <cstdint>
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

  // A tag that is needed only while its element is open (a link, an
  // image, a footnote definition), and a name for it. Collected events keep
  // every tag; while events are pulled, a tag whose End event is out
  // (`reusable_tag_done`) is reused once the events written with it have all
  // been pulled (`reuse_done_tags`).
  struct ReusableTag {
    static constexpr std::uint32_t kKept = 0xffffffffu;
    Tag* tag { nullptr };
    std::uint32_t id { kKept };
  };
  ReusableTag reusable_tag(TagKind kind) {
    if (keep_all_tags) return { &new_tag(kind), ReusableTag::kKept };
    if (free_tags.empty()) {
      free_tags.push_back(static_cast<std::uint32_t>(pooled_tags.size()));
      pooled_tags.emplace_back();
      pooled_texts.emplace_back();
    }
    std::uint32_t id = free_tags.back();
    free_tags.pop_back();
    Tag& tag = pooled_tags[id];
    tag = Tag {};
    tag.kind = kind;
    return { &tag, id };
  }
  // `prefix` and `text` joined, for a text of the tag (a www. link's
  // destination): kept with the events, or owned with the reused tag.
  std::string_view joined_link_text(ReusableTag tag, std::string_view prefix, std::string_view text) {
    std::string* owned = &scratch_text;
    if (tag.id != ReusableTag::kKept) owned = &pooled_texts[tag.id];
    owned->assign(prefix);
    owned->append(text);
    return tag.id == ReusableTag::kKept ? store(*owned) : std::string_view(*owned);
  }
  void reusable_tag_done(std::uint32_t id) {
    if (id != ReusableTag::kKept) done_tags.push_back(id);
  }
  // The events written so far have all been pulled.
  void reuse_done_tags() {
    free_tags.insert(free_tags.end(), done_tags.begin(), done_tags.end());
    done_tags.clear();
  }
  bool keeps_all_tags() const { return keep_all_tags; }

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
  // All events are collected, so every tag stays.
  bool keep_all_tags { false };
  // Else reusable tags are reused, by their index here, each with a text
  // it may own.
  std::deque<Tag> pooled_tags {};
  std::deque<std::string> pooled_texts {};
  std::vector<std::uint32_t> free_tags {};
  std::vector<std::uint32_t> done_tags {};
  std::string scratch_text {};
};

}  // namespace detail
}  // namespace markdown
