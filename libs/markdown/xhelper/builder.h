#pragma once
// The parser's write access to an Events value: the event list, the tag
// records (stable addresses) and a text arena for decoded strings.

#include <cstring>
#include <deque>
#include <memory>
#include <string_view>
#include <vector>

#include "markdown/parser.h"

namespace markdown {

struct Events::Storage {
  std::deque<Tag> tags;
  std::vector<std::unique_ptr<char[]>> blocks;
  char* cursor { nullptr };
  std::size_t left { 0 };
};

namespace detail {

struct EventsBuilder {
  explicit EventsBuilder(Events& events) : events(events), storage(*events.m_storage) {}

  std::vector<Event>& list() { return events.m_events; }

  Tag& new_tag(TagKind kind) {
    Tag& tag = storage.tags.emplace_back();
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

  Events& events;
  Events::Storage& storage;
};

}  // namespace detail
}  // namespace markdown
