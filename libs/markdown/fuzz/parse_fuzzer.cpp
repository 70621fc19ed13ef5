// libFuzzer target: parses arbitrary bytes under every option set and checks
// the stream's invariants (ranges inside the source, balanced start and end
// events, texts that are valid views).

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>
#include <vector>

#include "markdown/parser.h"
#include "testing/fuzz_invariant.h"

namespace {

using testing_support::fuzz_fail;

markdown::Options options_from(std::uint8_t bits) {
  markdown::Options o;
  o.tables = bits & 1;
  o.strikethrough = bits & 2;
  o.task_lists = bits & 4;
  o.autolinks = bits & 8;
  o.footnotes = bits & 16;
  o.smart_punctuation = bits & 32;
  o.heading_attributes = o.metadata_blocks = bits & 64;
  o.math = o.alerts = o.definition_lists = bits & 128;
  return o;
}

void check(std::string_view source, const markdown::Events& events) {
  std::vector<markdown::TagKind> open;
  std::size_t checksum = 0;
  for (const markdown::Event& e : events) {
    if (e.range.start > e.range.end || e.range.end > source.size()) fuzz_fail("range outside the source");
    for (char c : e.text) checksum += static_cast<unsigned char>(c);  // touches every byte of every text
    if (e.kind == markdown::EventKind::Start) {
      if (!e.tag) fuzz_fail("start without tag");
      open.push_back(e.tag->kind);
    } else if (e.kind == markdown::EventKind::End) {
      if (!e.tag || open.empty() || open.back() != e.tag->kind) fuzz_fail("unbalanced end");
      open.pop_back();
    }
    (void)markdown::debug_form(e).size();
  }
  if (!open.empty()) fuzz_fail("unclosed start");
  if (checksum == 1) std::fputc(' ', stderr);  // keeps the loop from being optimised away
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::string_view source(reinterpret_cast<const char*>(data) + 1, size - 1);
  markdown::Options options = options_from(data[0]);
  markdown::Events events = markdown::parse(source, options);
  check(source, events);
  // Pulling gives the very same stream, step by step.
  markdown::Parser parser(source, options);
  markdown::Event event;
  std::size_t i = 0;
  while (parser.next(event)) {
    if (i >= events.size() || event.range != events[i].range || markdown::debug_form(event) != markdown::debug_form(events[i]))
      fuzz_fail("pulled events differ from collected ones");
    ++i;
  }
  if (i != events.size()) fuzz_fail("pulling ended early");
  return 0;
}
