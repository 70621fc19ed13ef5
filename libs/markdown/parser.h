#pragma once
// The markdown parser: CommonMark 0.31.2 with the extensions of Options,
// turned into an event stream with byte ranges.
//
//   std::string source = ...;   // must outlive the events
//   markdown::Events events = markdown::parse(source, markdown::Options::rich_text());
//   for (const markdown::Event& event : events) log(event);
//
// or, pulling one event at a time without keeping the whole stream:
//
//   markdown::Parser parser(source, markdown::Options::rich_text());
//   markdown::Event event;
//   while (parser.next(event)) handle(event);
//
// Every input is valid markdown, so parsing cannot fail. Time is linear in
// the input's length and stack use is bounded, whatever the nesting.

#include <compare>
#include <cstddef>
#include <iterator>
#include <deque>
#include <memory>
#include <string_view>
#include <vector>

#include "markdown/event.h"
#include "markdown/options.h"

namespace markdown {

namespace detail {
struct EventsBuilder;
}

class Parser;

// The parsed events. Their texts point into the source (which must outlive
// them) or into storage owned here; moving keeps every pointer valid. They
// are kept in chunks, filled once each: a long document's events are never
// copied to a larger array as they grow.
class Events {
 public:
  Events();
  Events(Events&&) noexcept;
  Events& operator=(Events&&) noexcept;
  Events(const Events&) = delete;
  Events& operator=(const Events&) = delete;
  ~Events();

  class Iterator {
   public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = Event;
    using difference_type = std::ptrdiff_t;
    using pointer = const Event*;
    using reference = const Event&;

    Iterator() = default;
    Iterator(const Events* owner, std::size_t i) : m_owner(owner), m_i(i) {}
    const Event& operator*() const { return (*m_owner)[m_i]; }
    const Event* operator->() const { return &**this; }
    const Event& operator[](difference_type d) const { return *(*this + d); }
    Iterator& operator++() { return ++m_i, *this; }
    Iterator& operator--() { return --m_i, *this; }
    Iterator operator++(int) { Iterator old = *this; ++m_i; return old; }
    Iterator operator--(int) { Iterator old = *this; --m_i; return old; }
    Iterator& operator+=(difference_type d) { return m_i = static_cast<std::size_t>(static_cast<difference_type>(m_i) + d), *this; }
    Iterator& operator-=(difference_type d) { return *this += -d; }
    friend Iterator operator+(Iterator it, difference_type d) { return it += d; }
    friend Iterator operator+(difference_type d, Iterator it) { return it += d; }
    friend Iterator operator-(Iterator it, difference_type d) { return it -= d; }
    friend difference_type operator-(const Iterator& a, const Iterator& b) {
      return static_cast<difference_type>(a.m_i) - static_cast<difference_type>(b.m_i);
    }
    friend bool operator==(const Iterator& a, const Iterator& b) { return a.m_i == b.m_i; }
    friend auto operator<=>(const Iterator& a, const Iterator& b) { return a.m_i <=> b.m_i; }

   private:
    const Events* m_owner { nullptr };
    std::size_t m_i { 0 };
  };

  std::size_t size() const { return m_size; }
  bool empty() const { return m_size == 0; }
  const Event& operator[](std::size_t i) const { return m_chunks[i >> kChunkBits][i & (kChunk - 1)]; }
  Iterator begin() const { return { this, 0 }; }
  Iterator end() const { return { this, m_size }; }

 private:
  friend struct detail::EventsBuilder;
  friend Events parse(std::string_view, const Options&);
  struct Storage;
  static constexpr std::size_t kChunkBits = 14;
  static constexpr std::size_t kChunk = std::size_t { 1 } << kChunkBits;

  // Appends the events written since the last call and empties `m_events`.
  void collect_written();

  // The events of the current step (all events, for a parser's own store
  // while pulling).
  std::vector<Event> m_events;
  std::vector<std::unique_ptr<Event[]>> m_chunks;
  std::size_t m_size { 0 };
  std::unique_ptr<Storage> m_storage;
};

// Pulls events one by one. The block structure is read when the parser is
// made (link reference definitions may follow their uses); inline content is
// parsed as the events are pulled. Texts and tags of the events stay valid as
// long as the parser (and the source) live, but for the tag of a link, an
// image or a footnote definition and the texts it holds: those stay valid
// until the event after its End event is pulled (a paragraph of many links
// holds few at once).
class Parser {
 public:
  explicit Parser(std::string_view source, const Options& options = Options::commonmark());
  Parser(Parser&&) noexcept;
  Parser& operator=(Parser&&) noexcept;
  ~Parser();

  // Writes the next event and returns true, or returns false at the end.
  bool next(Event& event) {
    if (m_cursor == m_end && !refill()) return false;
    event = *m_cursor++;
    return true;
  }

  // Whether the document defines link references. A definition reaches
  // links anywhere in the document, before it too.
  bool has_link_references() const;

  // Empty cells made up so far to fill short table rows. A document may
  // have `padding_allowance` of them; past that, short rows stay short.
  std::size_t padded_cells() const;
  static constexpr std::size_t padding_allowance(std::size_t source_size) { return 2 * source_size + 1024; }

 private:
  friend Events parse(std::string_view, const Options&);
  struct Impl;
  // Runs the parser on to its next events; false at the end.
  bool refill();

  std::unique_ptr<Impl> m_impl;
  // The events made by the last step and not pulled yet.
  const Event* m_cursor { nullptr };
  const Event* m_end { nullptr };
};

// All events of `source` at once.
Events parse(std::string_view source, const Options& options = Options::commonmark());

}  // namespace markdown
