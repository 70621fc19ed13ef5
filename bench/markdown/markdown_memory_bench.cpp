// Peak heap use of the parser on inputs built to make it hold much: deep
// nesting, long delimiter runs, many small blocks, at 1 MB and 10 MB. The
// counter "peak_per_byte" is the peak of live heap bytes per input byte:
// with the events pulled and dropped ("Pull") it is the parser's working
// memory; with them collected ("Collect") it includes the event array, which
// "events_per_byte" gives on its own (while growing it briefly holds its old
// and new storage).
//
// Every allocation of this program goes through the counting operator new
// below, so it is a separate executable from the speed benchmarks.

#include <malloc.h>

#include <cstdlib>
#include <functional>
#include <new>
#include <string>

#include <benchmark/benchmark.h>

#include "common/brief_run.h"
#include "markdown/parser.h"

namespace {

// live is the heap in use now, and peak its highest value since the benchmark last reset it. Both
// are in usable block sizes, not in requested bytes.
struct HeapCount {
  std::size_t live { 0 };
  std::size_t peak { 0 };
};

// A function-local static is ready for whichever allocation comes first, even one made while other
// globals are still being initialised.
HeapCount& heap() {
  static HeapCount count;
  return count;
}

// Ordinary requests pass an alignment of 0 and go to malloc, with at least one byte since operator
// new must not return null. Over-aligned ones have their size rounded up to a multiple of the
// alignment, as aligned_alloc expects: 100 bytes at alignment 64 become 128.
void* counted_alloc(std::size_t size, std::size_t align) {
  void* p = align > alignof(std::max_align_t) ? std::aligned_alloc(align, (size + align - 1) / align * align)
                                              : std::malloc(size ? size : 1);
  if (!p) throw std::bad_alloc();
  HeapCount& h = heap();
  // Counts what malloc really set aside. The same figure can be read back from the pointer alone,
  // so counted_free subtracts exactly what was added here, even for deletes that carry no size.
  h.live += malloc_usable_size(p);
  if (h.live > h.peak) h.peak = h.live;
  return p;
}

void counted_free(void* p) {
  if (!p) return;
  // The size has to be read before the block is freed.
  heap().live -= malloc_usable_size(p);
  std::free(p);
}

}  // namespace

// Replacement allocation functions must be at global scope, which is why the unnamed namespace
// closes above and opens again below. The single, array, sized and aligned forms all lead to the
// same two functions, so every block comes from malloc or aligned_alloc, goes back through free
// and is counted both ways.
void* operator new(std::size_t size) { return counted_alloc(size, 0); }
void* operator new[](std::size_t size) { return counted_alloc(size, 0); }
void* operator new(std::size_t size, std::align_val_t a) { return counted_alloc(size, static_cast<std::size_t>(a)); }
void* operator new[](std::size_t size, std::align_val_t a) { return counted_alloc(size, static_cast<std::size_t>(a)); }
void operator delete(void* p) noexcept { counted_free(p); }
void operator delete[](void* p) noexcept { counted_free(p); }
void operator delete(void* p, std::size_t) noexcept { counted_free(p); }
void operator delete[](void* p, std::size_t) noexcept { counted_free(p); }
void operator delete(void* p, std::align_val_t) noexcept { counted_free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { counted_free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { counted_free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { counted_free(p); }

namespace {

// `piece` repeated to about `bytes`, or `open` and `close` repeated to about
// half of it each (nesting).
std::string repeat(std::string_view piece, std::size_t bytes) {
  // Only whole pieces are added, so the result may pass the target by less than one piece: "_a "
  // repeated to 10 bytes gives 12. The reserve covers that excess. The piece must not be empty, or
  // the loop would never end.
  std::string out;
  out.reserve(bytes + piece.size());
  while (out.size() < bytes) out += piece;
  return out;
}

std::string nest(std::string_view open, std::string_view middle, std::string_view close, std::size_t bytes) {
  // The number of open and close pairs, rounded down; the two must not both be empty. For "[" and
  // "]" at 1,048,576 bytes this is 524,288 levels. The middle comes on top of the target size.
  std::size_t n = bytes / (open.size() + close.size());
  std::string out;
  out.reserve(bytes + middle.size());
  for (std::size_t i = 0; i < n; ++i) out += open;
  out += middle;
  for (std::size_t i = 0; i < n; ++i) out += close;
  return out;
}

// A named input generator. make receives the target size in bytes and returns Markdown of about
// that size.
struct Shape {
  const char* name;
  std::function<std::string(std::size_t)> make;
};

// Some shapes add a fixed prefix or suffix to the target size, so the counters divide by the real
// length of the source. The array has to stay above kRegistered, whose initialiser walks through
// it; within one file globals are initialised in order of definition.
const Shape kShapes[] = {
    { "NestedStrong", [](std::size_t b) { return nest("**a ", "b", " a**", b); } },
    { "NestedEmphasis", [](std::size_t b) { return nest("*a **a ", "b", " a** a*", b); } },
    { "UnmatchedOpeners", [](std::size_t b) { return repeat("_a ", b); } },
    { "IntrawordUnderscores", [](std::size_t b) { return repeat("a_", b); } },
    { "NestedBrackets", [](std::size_t b) { return nest("[", "a", "]", b); } },
    { "NestedLinks", [](std::size_t b) { return nest("[a", "", "](b)", b); } },
    { "SoftBreaks", [](std::size_t b) { return repeat("a\n", b); } },
    { "EntityReferences", [](std::size_t b) { return repeat("&amp;", b); } },
    { "CodeSpans", [](std::size_t b) { return repeat("`a` ", b); } },
    { "NestedBlockQuotes", [](std::size_t b) { return repeat(">", b) + " a\n"; } },
    { "NestedLists", [](std::size_t b) { return repeat("- ", b) + "a\n"; } },
    { "NestedOrderedLists", [](std::size_t b) { return repeat("1. ", b) + "a\n"; } },
    { "QuotedLines", [](std::size_t b) { return repeat("> a\n", b); } },
    { "ManyParagraphs", [](std::size_t b) { return repeat("a\n\n", b); } },
    { "TableCells", [](std::size_t b) { return "|a|\n|-|\n" + repeat("|a", b); } },
    { "NestedMixed", [](std::size_t b) { return repeat("> - 1. ", b) + "a\n"; } },
    { "NestedLazyLines", [](std::size_t b) { return repeat(">", b / 2) + " a\n" + repeat("b\n", b / 2); } },
    { "EmptyItems", [](std::size_t b) { return repeat("-\n", b); } },
    { "ShortItems", [](std::size_t b) { return repeat("- a\n", b); } },
    { "LooseItems", [](std::size_t b) { return repeat("- a\n\n", b); } },
    { "EmptyHeadings", [](std::size_t b) { return repeat("#\n", b); } },
    { "ThematicBreaks", [](std::size_t b) { return repeat("***\n", b); } },
    { "BlankCodeLines", [](std::size_t b) { return "```\n" + repeat("\n", b); } },
    { "BlankHtmlLines", [](std::size_t b) { return "<!--\n" + repeat("\n", b); } },
    { "FootnoteDefinitions", [](std::size_t b) { return repeat("[^a]:\n", b); } },
    { "DefinitionTerms", [](std::size_t b) { return repeat("a\n: b\n", b); } },
    { "NestedFootnotes", [](std::size_t b) { return repeat("[^a]: ", b) + "b\n"; } },
    { "FencedBlocks", [](std::size_t b) { return repeat("```\n```\n", b); } },
    { "TableRows", [](std::size_t b) { return "|a|\n|-|\n" + repeat("|a\n", b); } },
    { "ManyTables", [](std::size_t b) { return repeat("|a|\n|-|\n\n", b); } },
    { "WideHeadRow", [](std::size_t b) { return "|" + repeat("a|", b / 2) + "\n|" + repeat("-|", b / 2) + "\n"; } },
    { "WideTable",
      [](std::size_t b) {
        // 8,000 bytes of "a|" are 4,000 cells, so a row with its newline takes 8,002 bytes. A 1
        // MiB input then has 132 body rows.
        std::string row = "|" + repeat("a|", 8000);
        return row + "\n|" + repeat("-|", 8000) + "\n" + repeat(row + "\n", b);
      } },
    { "ShortEmphases", [](std::size_t b) { return repeat("*a* ", b); } },
    { "LongCell", [](std::size_t b) { return "|a|\n|-|\n|" + repeat("*a* ", b) + "\n"; } },
    { "ManyTitles", [](std::size_t b) { return repeat("a\n", b) + ": b\n"; } },
    { "IntrawordStars", [](std::size_t b) { return repeat("a*", b); } },
    { "MixedRuns", [](std::size_t b) { return repeat("*_", b); } },
    { "UnclosedBracketEmphases", [](std::size_t b) { return "[" + repeat("*a* ", b); } },
    { "BracketedEmphases", [](std::size_t b) { return "[" + repeat("*a* ", b) + "]"; } },
    { "LinkedEmphases", [](std::size_t b) { return "[" + repeat("*a* ", b) + "](x)"; } },
    { "LinkedEmphasesAfterACloser", [](std::size_t b) { return "[b* " + repeat("*a* ", b) + "](x)"; } },
    { "OpenerThenLinkedEmphases", [](std::size_t b) { return "*x [b* " + repeat("*a* ", b) + "](x)"; } },
    { "LinkedEmphasesAfterOpenersAndACloser",
      [](std::size_t b) { return repeat("_a ", b / 2) + "[b* " + repeat("*a* ", b / 2) + "](x)"; } },
    { "AddressLikeEmphases", [](std::size_t b) { return repeat("_a_.", b); } },
    { "ShortStrikethroughs", [](std::size_t b) { return repeat("~a~ ", b); } },
    { "ShortQuotes", [](std::size_t b) { return repeat("\"a\" ", b); } },
    { "Apostrophes", [](std::size_t b) { return repeat("'", b); } },
    { "Escapes", [](std::size_t b) { return repeat("\\*", b); } },
    { "EnDashes", [](std::size_t b) { return repeat("a--", b); } },
    { "HardBreaks", [](std::size_t b) { return repeat("a\\\n", b); } },
    { "InlineLinks", [](std::size_t b) { return repeat("[a](b) ", b); } },
    { "Images", [](std::size_t b) { return repeat("![a](b) ", b); } },
    { "AddressAutolinks", [](std::size_t b) { return repeat("a@b.cd ", b); } },
    { "WwwAutolinks", [](std::size_t b) { return repeat("www.a.b ", b); } },
    { "LinksInParagraphs", [](std::size_t b) { return repeat("[a](b) [c](d)\n\n", b); } },
    { "DistinctFootnoteDefinitions",
      [](std::size_t b) {
        std::string out;
        // The counter makes every label different, unlike FootnoteDefinitions, which repeats a
        // single label.
        for (std::size_t i = 0; out.size() < b; ++i) out += "[^" + std::to_string(i) + "]:\n";
        return out;
      } },
    { "DistinctLinkDestinations",
      [](std::size_t b) {
        std::string out;
        for (std::size_t i = 0; out.size() < b; ++i) out += "[a](" + std::to_string(i) + ") ";
        return out;
      } },
    { "ReferenceLinks", [](std::size_t b) { return "[r]: /u\n\n" + repeat("[a][r] ", b); } },
};

// Runs one shape in one mode. The source and the options are made before the loop, so they belong
// to the baseline and not to the measured peak.
void BM_PeakMemory(benchmark::State& state, const Shape& shape, bool collect) {
  // Mebibytes, kibibytes in a brief run.
  std::string source = shape.make(static_cast<std::size_t>(state.range(0)) << brief_run::amount(20, 10));
  markdown::Options options = markdown::Options::all();
  std::size_t peak = 0;
  std::size_t events = 0;
  for (auto _ : state) {
    HeapCount& h = heap();
    // live already includes the source and whatever the benchmark library holds. Starting the peak
    // from this base discards earlier highs, such as those from building the input, and leaves
    // only what parsing adds.
    std::size_t base = h.live;
    h.peak = base;
    if (collect) {
      // The array is freed at the end of this block, before the peak is read. That does not
      // matter, because freeing lowers live and leaves peak alone.
      markdown::Events all = markdown::parse(source, options);
      events = all.size();
    } else {
      markdown::Parser parser(source, options);
      markdown::Event event;
      // Restarted in each iteration, so the count is that of one parse and not a running total.
      events = 0;
      while (parser.next(event)) ++events;
    }
    // Overwritten by each iteration, so the counters report the last one.
    peak = h.peak - base;
  }
  auto n = static_cast<double>(source.size());
  state.counters["peak_per_byte"] = static_cast<double>(peak) / n;
  state.counters["peak_MB"] = static_cast<double>(peak) / (1 << 20);
  // Covers the elements of the event array only, without spare capacity or the parser's own
  // memory. In pull mode no array exists, so the counter is left out.
  if (collect) state.counters["events_per_byte"] = static_cast<double>(events * sizeof(markdown::Event)) / n;
}

// The initialiser runs before main and registers every shape in both modes; the bool exists only
// to trigger it. With two sizes each, a shape gives four runs, under names that start like
// "Pull/NestedLists".
const bool kRegistered = [] {
  for (const Shape& shape : kShapes) {
    for (bool collect : { false, true }) {
      std::string name = std::string(collect ? "Collect/" : "Pull/") + shape.name;
      // The shape is passed by reference, which holds because kShapes lives as long as the
      // program. The name is a local string, needed only during the call.
      benchmark::RegisterBenchmark(name.c_str(), BM_PeakMemory, std::cref(shape), collect)
          ->Arg(1)
          ->Arg(10)
          ->Iterations(brief_run::iterations(1))
          ->Unit(benchmark::kMillisecond);
    }
  }
  return true;
}();

}  // namespace
