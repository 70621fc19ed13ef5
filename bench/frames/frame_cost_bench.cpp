// What a frame costs the real program on a software renderer (Mesa's
// llvmpipe with 6 render threads under Xvfb), measured from outside on the
// Release build beside the bench: one start for all cases (chat_session.h),
// over a home that holds a conversation of 1,000 messages (the top sidebar
// row) and one of 10,000 (the second), driven by xdotool:
//   - a caret blinking in the focused message field, the window still;
//   - the same at rest: the process's CPU share and wake-ups a second;
//   - one key typed into the field, and the frames it causes;
//   - wheel notches up and down the 10,000-message conversation;
//   - a 20,000-token reply streamed from the loopback Ollama server into
//     the 1,000-message conversation, the view following its end: the
//     reply's head comes at once and its last 4,000 tokens at 200 a second,
//     so the figures are those of a streamed token at the end of a long
//     reply (QUORVEL_BENCH_PACED_TOKENS=20000 paces all of it, 100 s).
//
// Each frame's cost comes twice: from the platform's own frame times
// (cpu_*, main_cpu_*, shaded_px_p50: from the frame's request to its
// present) where the build writes them, and from the presents the preloaded
// swap timer sees (present_*: from one present to the next, which counts
// whatever ran between them), which every build gives and which compares
// builds from before the frame times with later ones. *_cpu_ms per key or
// notch and cpu_percent come from /proc.
//
//   build/release/bench/frames/frame_cost_bench
//   QUORVEL_BENCH_PROGRAM=/other/build/app/quorvel-ai-chat/quorvel-ai-chat build/release/bench/frames/frame_cost_bench
//
// QUORVEL_BENCH_BRIEF=1 runs each case on a little work, to check that it
// still runs to its end; QUORVEL_BENCH_SHOTS names a folder for pictures of
// the window at each step and, at the end, the frame lines and the log.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ai/message_content.h"
#include "chat_session.h"
#include "common/brief_run.h"
#include "db/message/content_column.h"
#include "frame_log.h"
#include "long_reply.h"
#include "xdb/sqlite/connection.h"

namespace {

using namespace std::chrono_literals;
using chat_session::ChatSession;
using chat_session::Point;
using frame_log::monotonic_ms;

// Where things are in the window at its default 900 x 576.
constexpr Point kFirstRow {150, 106};     // the sidebar's top row: 1,000 messages
constexpr Point kSecondRow {150, 142};    // the one below: 10,000 messages
constexpr Point kMessageField {410, 499};
constexpr Point kConversation {600, 250};

ChatSession& session() {
  static ChatSession s({{"A thousand messages", brief_run::amount(1000, 100)},
                        {"Ten thousand messages", brief_run::amount(10000, 500)}});
  return s;
}

// The session, or none with the case skipped and why.
ChatSession* ready(benchmark::State& state) {
  ChatSession& s = session();
  if (!s.error().empty()) {
    state.SkipWithError(s.error().c_str());
    return nullptr;
  }
  if (!s.running()) {
    state.SkipWithError(("the program ended: " + s.output()).c_str());
    return nullptr;
  }
  return &s;
}

// The sidebar row's conversation shown, come to rest.
void open_conversation(ChatSession& s, Point row) {
  static std::optional<int> open_row;
  if (open_row == row.y) return;
  s.click(row);
  s.settle();
  open_row = row.y;
}

// The message field focused, the window at rest but for the caret.
void focus_field(ChatSession& s) {
  s.click(kMessageField);
  s.settle(3);
}

void sleep_until(double at_ms) {
  const double left = at_ms - monotonic_ms();
  if (left > 0) std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(left));
}

struct Window {
  double from_ms { 0 };
  double to_ms { 0 };
  double seconds() const { return (to_ms - from_ms) / 1000.0; }
};

// Both sources of frame costs over the window.
void report_frames(benchmark::State& state, ChatSession& s, const Window& w, bool per_second) {
  const std::optional<double> seconds = per_second ? std::optional<double>(w.seconds()) : std::nullopt;
  frame_log::report(state, "", frame_log::ended_within(s.frames(), w.from_ms, w.to_ms), seconds);
  frame_log::report(state, "present_", frame_log::ended_within(s.presents(), w.from_ms, w.to_ms), seconds);
}

double cpu_ms_between(const testing_support::ProcessUsage& before, const testing_support::ProcessUsage& after) {
  return (after.cpu_seconds - before.cpu_seconds) * 1000.0;
}

void BM_CaretBlink(benchmark::State& state) {
  ChatSession* s = ready(state);
  if (!s) return;
  open_conversation(*s, kFirstRow);
  focus_field(*s);
  for (auto _ : state) {
    Window w {monotonic_ms(), 0};
    std::this_thread::sleep_for(brief_run::amount<std::chrono::milliseconds>(10s, 1500ms));
    w.to_ms = monotonic_ms();
    if (frame_log::ended_within(s->presents(), w.from_ms, w.to_ms).empty()) {
      state.SkipWithError("no caret blinked: the message field did not take the focus");
      break;
    }
    report_frames(state, *s, w, true);
    state.SetIterationTime(w.seconds());
  }
  s->shot("caret");
}
BENCHMARK(BM_CaretBlink)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_IdleFocusedField(benchmark::State& state) {
  ChatSession* s = ready(state);
  if (!s) return;
  open_conversation(*s, kFirstRow);
  focus_field(*s);
  for (auto _ : state) {
    const auto before = s->usage();
    Window w {monotonic_ms(), 0};
    std::this_thread::sleep_for(brief_run::amount<std::chrono::milliseconds>(10s, 1s));
    const auto after = s->usage();
    w.to_ms = monotonic_ms();
    state.counters["cpu_percent"] = cpu_ms_between(before, after) / 10.0 / w.seconds();
    state.counters["wakeups_per_s"] = double(after.context_switches - before.context_switches) / w.seconds();
    state.counters["present_frames"] = double(frame_log::ended_within(s->presents(), w.from_ms, w.to_ms).size());
    state.SetIterationTime(w.seconds());
  }
}
BENCHMARK(BM_IdleFocusedField)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_OneKeyTyped(benchmark::State& state) {
  ChatSession* s = ready(state);
  if (!s) return;
  open_conversation(*s, kFirstRow);
  focus_field(*s);
  // Long enough for every frame a key causes, shorter than the caret's
  // first blink after it.
  constexpr double kAfterKeyMs = 450;
  const int count = brief_run::amount(30, 2);
  for (auto _ : state) {
    std::vector<Window> keyed;
    std::vector<double> to_first_frame;
    const auto before = s->usage();
    for (int k = 0; k < count; ++k) {
      const double at = monotonic_ms();
      s->keys({std::string(1, char('a' + k % 26))});
      sleep_until(at + kAfterKeyMs);
      keyed.push_back({at, at + kAfterKeyMs});
    }
    const auto after = s->usage();
    std::vector<frame_log::Frame> frames, presents;
    const auto all_frames = s->frames();
    const auto all_presents = s->presents();
    for (const Window& w : keyed) {
      auto f = frame_log::ended_within(all_frames, w.from_ms, w.to_ms);
      auto p = frame_log::ended_within(all_presents, w.from_ms, w.to_ms);
      if (!p.empty()) to_first_frame.push_back(p.front().at_ms - w.from_ms);
      frames.insert(frames.end(), f.begin(), f.end());
      presents.insert(presents.end(), p.begin(), p.end());
    }
    if (presents.empty()) {
      state.SkipWithError("no key drew a frame: the message field did not take the keys");
      break;
    }
    frame_log::report(state, "", frames, std::nullopt);
    frame_log::report(state, "present_", presents, std::nullopt);
    state.counters["keys"] = count;
    state.counters["present_frames_per_key"] = double(presents.size()) / count;
    state.counters["cpu_per_key_ms"] = cpu_ms_between(before, after) / count;
    // From before xdotool starts: its own start is in it.
    state.counters["key_to_present_p50_ms"] = frame_log::spread(to_first_frame).p50;
    state.SetIterationTime(keyed.size() * kAfterKeyMs / 1000.0);
  }
  s->shot("typed");
  s->keys({"ctrl+a", "BackSpace"});
  s->settle(3);
}
BENCHMARK(BM_OneKeyTyped)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_WheelNotchTenThousandMessages(benchmark::State& state) {
  ChatSession* s = ready(state);
  if (!s) return;
  open_conversation(*s, kSecondRow);
  s->point_at(kConversation);
  s->settle();
  s->shot("long-conversation");
  const int rounds = brief_run::amount(3, 1);
  const int notches = brief_run::amount(40, 3);
  constexpr auto kBetweenNotches = 50ms;
  for (auto _ : state) {
    const auto before = s->usage();
    Window w {monotonic_ms(), 0};
    for (int r = 0; r < rounds; ++r) {
      s->wheel(-notches, kBetweenNotches);
      s->wheel(notches, kBetweenNotches);
    }
    // The last notch's frames.
    std::this_thread::sleep_for(300ms);
    w.to_ms = monotonic_ms();
    const auto after = s->usage();
    report_frames(state, *s, w, true);
    const int total = 2 * rounds * notches;
    state.counters["notches"] = total;
    state.counters["present_frames_per_notch"] =
        double(frame_log::ended_within(s->presents(), w.from_ms, w.to_ms).size()) / total;
    state.counters["cpu_per_notch_ms"] = cpu_ms_between(before, after) / total;
    state.SetIterationTime(w.seconds());
  }
  s->shot("scrolled");
}
BENCHMARK(BM_WheelNotchTenThousandMessages)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

std::size_t chat_requests(ChatSession& s) {
  std::size_t n = 0;
  for (const auto& request : s.ollama().requests()) n += request.method == "POST" && request.path == "/api/chat";
  return n;
}

// The stored text of the newest reply; none when it cannot be read.
std::optional<std::string> last_reply_column(ChatSession& s) {
  xdb::sqlite::ConnectOptions options;
  options.filename = s.db_file().string();
  auto connection = xdb::sqlite::Connection::open(options);
  if (!connection.ok()) return std::nullopt;
  auto rows = connection->fetch_all(xdb::sqlite::Statement(
      xdb::sqlite::Sql("SELECT content FROM messages WHERE role = 'Assistant' ORDER BY id DESC LIMIT 1")));
  if (!rows.ok() || rows->size() != 1) return std::nullopt;
  auto content = (*rows)[0].try_get_string((*rows)[0].column_name(0));
  if (!content.ok()) return std::nullopt;
  return *content;
}

std::size_t paced_tokens(std::size_t tokens) {
  const char* named = std::getenv("QUORVEL_BENCH_PACED_TOKENS");
  const std::size_t paced = named && *named ? std::strtoull(named, nullptr, 10) : brief_run::amount<std::size_t>(4000, 100);
  return std::min(paced, tokens);
}

void BM_StreamedReplyThousandMessages(benchmark::State& state) {
  ChatSession* s = ready(state);
  if (!s) return;
  constexpr std::size_t kTokensPerSecond = 200;
  const std::string reply = long_reply::text(brief_run::amount<std::size_t>(20000, 400));
  const std::size_t tokens = testing_support::reply_pieces(reply).size();
  const std::size_t paced = paced_tokens(tokens);
  testing_support::LocalServerFaults pace;
  pace.pieces_per_second = kTokensPerSecond;
  pace.unpaced_pieces = tokens - paced;
  s->ollama().set_faults(pace);
  s->ollama().set_reply(reply);
  open_conversation(*s, kFirstRow);
  focus_field(*s);
  for (auto _ : state) {
    const std::size_t asked = chat_requests(*s);
    s->keys({"g", "o", "Return"});
    const double guard = monotonic_ms() + 30'000;
    while (chat_requests(*s) == asked && monotonic_ms() < guard) std::this_thread::sleep_for(5ms);
    if (chat_requests(*s) == asked) {
      state.SkipWithError("the message was not sent");
      break;
    }
    // The paced part starts as the request is answered; the reply's head
    // is drawn before the window opens, and its end after it closes.
    const double paced_ms = 1000.0 * double(paced) / double(kTokensPerSecond);
    const double asked_at = monotonic_ms();
    Window w {asked_at + std::min(3000.0, paced_ms / 4), asked_at + paced_ms - std::min(500.0, paced_ms / 8)};
    sleep_until(w.from_ms);
    const auto before = s->usage();
    sleep_until(w.to_ms);
    const auto after = s->usage();
    s->shot("streaming");
    report_frames(state, *s, w, true);
    state.counters["cpu_percent"] = cpu_ms_between(before, after) / 10.0 / w.seconds();
    state.counters["tokens"] = double(tokens);
    state.counters["paced_tokens"] = double(paced);
    state.SetIterationTime(w.seconds());
    // What was stored is what was sent, once the reply has ended.
    (void)s->ollama().wait_for_pours_to_end(std::chrono::milliseconds(static_cast<long>(paced_ms)) + 60s);
    const auto expected = quorvel_ai_chat::db::message::content_column(ai::Content(xstd::SharedString(reply)));
    const double stored_guard = monotonic_ms() + 60'000;
    while (last_reply_column(*s) != expected && monotonic_ms() < stored_guard) std::this_thread::sleep_for(100ms);
    if (last_reply_column(*s) != expected) state.SkipWithError("the stored reply is not the one sent");
  }
  s->settle();
  s->shot("streamed");
}
BENCHMARK(BM_StreamedReplyThousandMessages)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
