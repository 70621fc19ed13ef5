// Crash trials: a child process streams one reply from a loopback server
// (the three stream families in turn) into its database and is killed
// (SIGKILL) at a random instant of the stream. Each time, the database
// opens and is intact, the user's message is there, and the reply is
// either absent (when it was killed before the first save) or a prefix of
// what was sent, no more than about a second behind it, however long the
// reply: a fast one of a second or two, and a slow one of 90 seconds whose
// stored copy is also read every half second while it streams.
//
// Hundreds of child processes take minutes: the trials run only when asked
// for, under their own label (scripts/test -L crash-trials).

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <random>

#include "db/main_db.h"
#include "db/message/read_messages.h"
#include "engine_fixture.h"
#include "reply_family.h"
#include "testing/db_child_process.h"
#include "xdb/sqlite/connection.h"

namespace reply_crash_trials_test {

using namespace test_fixtures;
using Clock = std::chrono::steady_clock;
using quorvel_ai_chat::models::message::MessageRole;

// "About a second", with room for a loaded machine.
constexpr auto kAllowedAge = std::chrono::milliseconds(1500);

// A reply of `pieces` pieces of `bytes` each.
struct CrashReply {
  std::size_t pieces;
  std::size_t bytes;
  std::chrono::milliseconds gap;

  std::vector<std::string> texts() const {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < pieces; ++i) {
      std::string piece = "piece " + std::to_string(i) + " ";
      piece.resize(bytes, 'x');
      out.push_back(std::move(piece));
    }
    return out;
  }
};
// About 120 KB in a second or two.
constexpr CrashReply kFastReply { 1200, 100, std::chrono::milliseconds(1) };
// About 135 KB over 90 seconds: the pace of a slow local model.
constexpr CrashReply kSlowReply { 4500, 30, std::chrono::milliseconds(20) };

std::string env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// The child: one reply streamed from QUORVEL_CRASH_URL by the family
// QUORVEL_CRASH_FAMILY; its data folder is written to QUORVEL_CRASH_REPORT
// before anything is sent. It ends without clean-up, so the parent finds
// its database also when the kill comes after the end.
TEST(ReplyCrashChild, DISABLED_StreamsOneReply) {
  const std::string url = env("QUORVEL_CRASH_URL");
  if (url.empty()) GTEST_SKIP();
  const auto& family = reply_families().at(std::stoul(env("QUORVEL_CRASH_FAMILY")));
  auto* h = new EngineHarness();  // never destroyed: the process dies or _exits
  h->configure(family.kind, url);
  auto thread = h->add_thread(family.kind);
  {
    std::ofstream report(env("QUORVEL_CRASH_REPORT"));
    report << h->db.dir.path().string();
  }
  h->send("Tell me everything");
  const bool done = run_until(h->cx(), [&] { return h->running() == 0; }, std::chrono::seconds(300));
  std::_Exit(done ? 0 : 3);
}

struct Outcome {
  bool ok { true };
  std::string why;
  std::size_t saved { 0 };
};

// The stored copy must hold what was sent a while (kAllowedAge) before.
Outcome check_database(const std::filesystem::path& data_dir, const std::string& reply, std::size_t sent_a_while_before) {
  Outcome out;
  xdb::sqlite::ConnectOptions options;
  options.filename = quorvel_ai_chat::db::main_db::main_db_path(data_dir).string();
  auto opened = xdb::sqlite::Connection::open(options);
  if (opened.is_error()) return { false, "the database does not open: " + opened.error().display_chain() };
  auto& conn = opened.value();
  auto check = conn.fetch_one(xdb::sqlite::Statement(xdb::sqlite::Sql("PRAGMA integrity_check")));
  if (check.is_error() || check->try_get_string("integrity_check").value().value_or("") != "ok") {
    return { false, "integrity_check is not ok" };
  }
  auto thread = conn.fetch_one(xdb::sqlite::Statement(xdb::sqlite::Sql("SELECT max(id) AS id FROM threads")));
  if (thread.is_error()) return { false, "no thread" };
  std::int64_t ids[] = { thread->try_get_i64("id").value().value_or(0) };
  auto messages = quorvel_ai_chat::db::message::read_messages_by_thread_ids(conn, ids);
  if (messages.is_error() || messages->size() != 2) return { false, "the two messages are not both there" };
  const auto& user = (*messages)[0];
  const auto& assistant = (*messages)[1];
  if (user.role != MessageRole::User || text_of(user.content) != "Tell me everything") return { false, "no user message" };
  if (assistant.content) {
    const std::string text = text_of(assistant.content);
    if (!reply.starts_with(text)) return { false, "the stored reply is not what was sent" };
    out.saved = text.size();
  }
  if (out.saved < sent_a_while_before) {
    out.ok = false;
    out.why = "the stored reply lacks " + std::to_string(sent_a_while_before - out.saved) +
              " bytes sent more than 1.5 s before";
  }
  return out;
}

struct Tally {
  int absent = 0, partial = 0, whole = 0;
  std::size_t largest_loss = 0;
  std::size_t samples = 0;
};

// One child streaming `reply` of the family, killed after `delay`; with
// `sample`, its stored copy is checked every half second meanwhile.
void trial(std::size_t family_index, const CrashReply& shape, std::chrono::milliseconds delay, bool sample, Tally& tally) {
  const auto& family = reply_families()[family_index];
  const auto texts = shape.texts();
  std::string reply;
  for (const auto& t : texts) reply += t;
  testing_support::TempDir scratch;
  ReplyServer server(family, { texts, shape.gap, ReplyEnd::Finish });
  auto child = testing_support::start_child_test(
      "ReplyCrashChild.DISABLED_StreamsOneReply",
      { "QUORVEL_CRASH_URL=" + server.base_url(), "QUORVEL_CRASH_FAMILY=" + std::to_string(family_index),
        "QUORVEL_CRASH_REPORT=" + (scratch / "report").string() },
      (scratch / "child.log").string());
  ASSERT_TRUE(child.started());
  const auto deadline = Clock::now() + std::chrono::seconds(60);
  while (!server.log().request_seen && Clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_TRUE(server.log().request_seen) << child.wait().output;
  std::string data_dir;
  {
    std::ifstream report(scratch / "report");
    std::getline(report, data_dir);
  }
  const auto kill_at = Clock::now() + delay;
  while (sample && Clock::now() + std::chrono::milliseconds(500) < kill_at) {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // Read before the bound is taken: what was stored by then.
    const std::size_t sent_before = server.log().at(Clock::now() - kAllowedAge);
    auto outcome = check_database(data_dir, reply, sent_before);
    ++tally.samples;
    EXPECT_TRUE(outcome.ok) << outcome.why << " (streaming, sent " << server.log().total() << ")";
  }
  std::this_thread::sleep_until(kill_at);
  const auto killed_at = Clock::now();
  child.kill();
  auto ended = child.wait();
  const std::size_t sent = server.log().at(killed_at);
  const std::size_t sent_before = server.log().at(killed_at - kAllowedAge);
  ASSERT_FALSE(data_dir.empty()) << ended.output;
  auto outcome = check_database(data_dir, reply, sent_before);
  EXPECT_TRUE(outcome.ok) << outcome.why << " (sent " << sent << ", a while before " << sent_before << ")";
  if (sent > outcome.saved) tally.largest_loss = std::max(tally.largest_loss, sent - outcome.saved);
  if (outcome.saved == 0) ++tally.absent;
  else if (outcome.saved < reply.size()) ++tally.partial;
  else ++tally.whole;
  std::error_code ignored;
  std::filesystem::remove_all(data_dir, ignored);
}

void print(const char* what, int trials, const Tally& t) {
  std::cout << what << ": trials=" << trials << " absent=" << t.absent << " partial=" << t.partial << " whole=" << t.whole
            << " largest_loss_bytes=" << t.largest_loss << " samples=" << t.samples << "\n";
}

TEST(ReplyCrashTrials, DISABLED_AKilledReplyLosesAtMostASecond) {
  const int trials = env("QUORVEL_CRASH_TRIALS").empty() ? 200 : std::stoi(env("QUORVEL_CRASH_TRIALS"));
  std::mt19937 random(52);
  Tally tally;
  for (int trial_index = 0; trial_index < trials; ++trial_index) {
    const std::size_t family_index = trial_index % reply_families().size();
    SCOPED_TRACE("trial " + std::to_string(trial_index) + ", " + reply_families()[family_index].name);
    // Anywhere in the stream, and a little past its end.
    std::uniform_int_distribution<int> delay_ms(0, 3000);
    trial(family_index, kFastReply, std::chrono::milliseconds(delay_ms(random)), false, tally);
  }
  print("fast", trials, tally);
}

// A slow reply of 90 seconds, once per family: read every half second as it
// streams, and killed in its second half, where the stored copy would lag
// furthest if the saves waited for the reply to grow.
TEST(ReplyCrashTrials, DISABLED_ASlowReplyOf90SecondsStaysWithinASecond) {
  std::mt19937 random(90);
  Tally tally;
  const int trials = static_cast<int>(reply_families().size());
  for (int family_index = 0; family_index < trials; ++family_index) {
    SCOPED_TRACE(reply_families()[family_index].name);
    std::uniform_int_distribution<int> delay_ms(45'000, 90'000);
    trial(family_index, kSlowReply, std::chrono::milliseconds(delay_ms(random)), true, tally);
  }
  print("slow", trials, tally);
}

}  // namespace reply_crash_trials_test
