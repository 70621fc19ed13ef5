// The rope on a 1 MB, 20,000-line text: a UTF-16 conversion near its end,
// a keystroke in its middle, a grapheme step, and select-all replaced.

#include <benchmark/benchmark.h>

#include <string>

#include "rope/rope.h"

namespace {

// 20,000 lines of 53 bytes, about 1 MB, with some two- and four-byte
// characters.
std::string megabyte() {
  std::string text;
  for (int line = 0; line < 20000; ++line) {
    text += "line of text with caf\u00e9 and \U0001F600 written here ";
    text += "\n";
  }
  return text;
}

void BM_Utf8ToUtf16NearTheEnd(benchmark::State& state) {
  rope::Rope rope(megabyte());
  std::size_t offset = rope.size() - 100;
  for (auto _ : state) benchmark::DoNotOptimize(rope.utf8_to_utf16(offset));
}
BENCHMARK(BM_Utf8ToUtf16NearTheEnd);

void BM_Utf16ToUtf8NearTheEnd(benchmark::State& state) {
  rope::Rope rope(megabyte());
  std::size_t offset = rope.utf16_size() - 100;
  for (auto _ : state) benchmark::DoNotOptimize(rope.utf16_to_utf8(offset));
}
BENCHMARK(BM_Utf16ToUtf8NearTheEnd);

void BM_KeystrokeInTheMiddle(benchmark::State& state) {
  rope::Rope rope(megabyte());
  std::size_t offset = rope.size() / 2;
  for (auto _ : state) {
    rope::Rope edited = rope;  // the editor edits a clone and swaps it in
    edited.replace(offset, offset, "k");
    benchmark::DoNotOptimize(edited.size());
    rope = std::move(edited);
  }
}
BENCHMARK(BM_KeystrokeInTheMiddle);

void BM_GraphemeStepInTheMiddle(benchmark::State& state) {
  rope::Rope rope(megabyte());
  std::size_t offset = rope.size() / 2;
  for (auto _ : state) benchmark::DoNotOptimize(rope.next_grapheme_boundary(offset));
}
BENCHMARK(BM_GraphemeStepInTheMiddle);

void BM_ReplaceAllAndRestore(benchmark::State& state) {
  std::string text = megabyte();
  rope::Rope rope(text);
  for (auto _ : state) {
    std::string cut = rope.to_string();  // the cut copies the selection
    rope::Rope edited = rope;
    edited.replace(0, edited.size(), "");
    edited.replace(0, 0, cut);  // and undo puts it back
    benchmark::DoNotOptimize(edited.size());
  }
}
BENCHMARK(BM_ReplaceAllAndRestore)->Unit(benchmark::kMillisecond);

}  // namespace
