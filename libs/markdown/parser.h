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

#include <cstddef>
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
// them) or into storage owned here; moving keeps every pointer valid.
class Events {
 public:
  Events();
  Events(Events&&) noexcept;
  Events& operator=(Events&&) noexcept;
  Events(const Events&) = delete;
  Events& operator=(const Events&) = delete;
  ~Events();

  const std::vector<Event>& list() const { return m_events; }
  std::size_t size() const { return m_events.size(); }
  bool empty() const { return m_events.empty(); }
  const Event& operator[](std::size_t i) const { return m_events[i]; }
  auto begin() const { return m_events.begin(); }
  auto end() const { return m_events.end(); }

 private:
  friend struct detail::EventsBuilder;
  friend Events parse(std::string_view, const Options&);
  struct Storage;

  std::vector<Event> m_events;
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
