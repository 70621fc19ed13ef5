/*
 * Turns a text log of frame costs into benchmark counters. A caller reads the log with
 * read_frames, cuts it to a time window with ended_within and hands the result to report, which
 * sends each figure's values through spread. The window's bounds must come from the clock that
 * stamped at_ms, the one monotonic_ms reads. Nothing is kept between calls, so each read starts
 * again at the top of the file.
 */
#include "frame_log.h"

#include <time.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <string_view>

namespace frame_log {

namespace {

// The number after "name=" in the line; none without it.
std::optional<double> field(std::string_view line, std::string_view name) {
  std::size_t at = 0;
  // cpu_ms also occurs inside main_cpu_ms, so a hit counts only at the line's start or after a
  // space, with '=' right behind it; otherwise the search goes on.
  while ((at = line.find(name, at)) != std::string_view::npos) {
    const bool starts_word = at == 0 || line[at - 1] == ' ';
    const std::size_t value = at + name.size();
    if (starts_word && value < line.size() && line[value] == '=') {
      double out = 0;
      const auto [end, error] = std::from_chars(line.data() + value + 1, line.data() + line.size(), out);
      if (error == std::errc()) return out;
      return std::nullopt;
    }
    at = value;
  }
  return std::nullopt;
}

}  // namespace

double monotonic_ms() {
  timespec t {};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

std::vector<Frame> read_frames(const std::filesystem::path& file) {
  std::vector<Frame> frames;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    // A line still being written has no end yet.
    if (in.eof()) break;
    const auto wall = field(line, "wall_ms");
    const auto cpu = field(line, "cpu_ms");
    const auto main_cpu = field(line, "main_cpu_ms");
    const auto at = field(line, "at_ms");
    // A line lacking one of these four is dropped whole; shaded_px may be absent and then stays
    // empty.
    if (!wall || !cpu || !main_cpu || !at) continue;
    frames.push_back({*wall, *cpu, *main_cpu, field(line, "shaded_px"), *at});
  }
  return frames;
}

std::vector<Frame> ended_within(const std::vector<Frame>& frames, double from_ms, double to_ms) {
  std::vector<Frame> out;
  for (const Frame& f : frames)
    if (f.at_ms >= from_ms && f.at_ms < to_ms) out.push_back(f);
  return out;
}

Spread spread(std::vector<double> values) {
  if (values.empty()) return {};
  std::sort(values.begin(), values.end());
  const auto at = [&](double q) {
    // The index is q times the count, rounded down: of 10 sorted values, p50 is index 5 and p99
    // index 9.
    return values[std::min(values.size() - 1, static_cast<std::size_t>(q * static_cast<double>(values.size())))];
  };
  return {at(0.5), at(0.99), values.back()};
}

void report(benchmark::State& state, const std::string& prefix, const std::vector<Frame>& frames,
            std::optional<double> seconds) {
  state.counters[prefix + "frames"] = static_cast<double>(frames.size());
  if (seconds && *seconds > 0) state.counters[prefix + "fps"] = static_cast<double>(frames.size()) / *seconds;
  // With no frames the count above still stands at 0, but no cost counters appear, so zeros can't
  // pass for measured costs.
  if (frames.empty()) return;
  std::vector<double> cpu, main_cpu, shaded;
  for (const Frame& f : frames) {
    cpu.push_back(f.cpu_ms);
    main_cpu.push_back(f.main_cpu_ms);
    if (f.shaded_px) shaded.push_back(*f.shaded_px);
  }
  const auto put = [&](const std::string& name, const Spread& s) {
    state.counters[prefix + name + "_p50_ms"] = s.p50;
    state.counters[prefix + name + "_p99_ms"] = s.p99;
    state.counters[prefix + name + "_max_ms"] = s.max;
  };
  put("cpu", spread(std::move(cpu)));
  put("main_cpu", spread(std::move(main_cpu)));
  if (!shaded.empty()) state.counters[prefix + "shaded_px_p50"] = spread(std::move(shaded)).p50;
}

}  // namespace frame_log
