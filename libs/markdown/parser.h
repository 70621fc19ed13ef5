#pragma once
// The markdown parser: CommonMark 0.31.2 with the extensions of Options,
// turned into an event stream with byte ranges.
//
//   std::string source = ...;   // must outlive the events
//   markdown::Events events = markdown::parse(source, markdown::Options::rich_text());
//   for (const markdown::Event& event : events) log(event);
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
  struct Storage;

  std::vector<Event> m_events;
  std::unique_ptr<Storage> m_storage;
};

Events parse(std::string_view source, const Options& options = Options::commonmark());

}  // namespace markdown
