// The relay of a reply's events: read on the runtime, handed over whole and
// in order, bounded, ended by the stream's end or first error, cancelled
// with the relay.

#include "ai/provider/xresponse/event_relay.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "scheduler/block_on.h"
#include "scheduler/manual_executor.h"
#include "scheduler/oneshot.h"
#include "stream_test_support.h"
#include "io-runtime/runtime.h"

namespace {

using ai::provider::xresponse::EventBatch;
using ai::provider::xresponse::EventRelay;
using ai::provider::xresponse::ProviderEventStream;
using ai::provider::xresponse::Response;
using ai::provider::xresponse::StreamItem;

struct Record {
  std::atomic<int> reads { 0 };
  std::atomic<bool> read_off_caller { true };
  std::atomic<bool> dropped { false };
  std::thread::id caller = std::this_thread::get_id();
};

// `count` text events "0", "1", ...; an error in place of the one at
// `error_at`; or no end at all when `endless`.
class CountingStream final : public ProviderEventStream {
 public:
  CountingStream(std::shared_ptr<Record> record, int count, int error_at = -1)
      : m_record(std::move(record)), m_count(count), m_error_at(error_at) {}
  ~CountingStream() override { m_record->dropped = true; }

  scheduler::Task<std::optional<StreamItem>> next() override {
    const int i = m_record->reads++;
    if (std::this_thread::get_id() == m_record->caller) m_record->read_off_caller = false;
    if (i == m_error_at) co_return StreamItem(xstd::error("API error: overloaded"));
    if (i >= m_count) co_return std::nullopt;
    co_return StreamItem(Response::text(xstd::SharedString(std::to_string(i))));
  }

 private:
  std::shared_ptr<Record> m_record;
  int m_count;
  int m_error_at;
};

std::unique_ptr<io_runtime::Runtime> runtime() { return io_runtime::Runtime::create({ .workers = 2 }).value(); }

// Every batch until the end, as the texts of the events and "E:..." for an error.
scheduler::Task<std::vector<std::string>> drain(EventRelay& relay, int& batches) {
  std::vector<std::string> out;
  for (;;) {
    EventBatch batch = co_await relay.next_batch();
    ++batches;
    for (const auto& item : batch.items) out.push_back(stream_test::describe(item));
    if (batch.ended) co_return out;
  }
}

scheduler::Task<EventBatch> batch_of(EventRelay& relay) { co_return co_await relay.next_batch(); }

bool eventually(const std::function<bool()>& done) {
  for (int i = 0; i < 2000 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return done();
}

TEST(EventRelay, EveryEventArrivesInOrderReadOffTheConsumersThread) {
  auto rt = runtime();
  auto record = std::make_shared<Record>();
  EventRelay relay(std::make_unique<CountingStream>(record, 1000), rt->executor(), 16);
  int batches = 0;
  auto texts = scheduler::block_on(drain(relay, batches));
  ASSERT_EQ(texts.size(), 1000u);
  for (int i = 0; i < 1000; ++i) EXPECT_EQ(texts[i], "T:" + std::to_string(i));
  EXPECT_TRUE(record->read_off_caller);
  EXPECT_EQ(record->reads, 1001);
  // The end is reported once, and again to a later wait.
  auto after = scheduler::block_on(batch_of(relay));
  EXPECT_TRUE(after.ended);
  EXPECT_TRUE(after.items.empty());
}

TEST(EventRelay, AFullRelayHoldsTheReaderBack) {
  auto rt = runtime();
  auto record = std::make_shared<Record>();
  EventRelay relay(std::make_unique<CountingStream>(record, 100), rt->executor(), 8);
  ASSERT_TRUE(eventually([&] { return record->reads == 8; }));
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_EQ(record->reads, 8);
  auto first = scheduler::block_on(batch_of(relay));
  EXPECT_EQ(first.items.size(), 8u);
  EXPECT_FALSE(first.ended);
  // Taking the batch lets the reader go on.
  EXPECT_TRUE(eventually([&] { return record->reads >= 16; }));
}

TEST(EventRelay, TheFirstErrorEndsTheReading) {
  auto rt = runtime();
  auto record = std::make_shared<Record>();
  EventRelay relay(std::make_unique<CountingStream>(record, 10, 3), rt->executor());
  int batches = 0;
  auto texts = scheduler::block_on(drain(relay, batches));
  EXPECT_EQ(texts, (std::vector<std::string> { "T:0", "T:1", "T:2", "E:API error: overloaded" }));
  EXPECT_EQ(record->reads, 4);
  EXPECT_TRUE(eventually([&] { return record->dropped.load(); }));
}

TEST(EventRelay, DroppingTheRelayDropsTheStream) {
  auto rt = runtime();
  auto record = std::make_shared<Record>();
  {
    EventRelay relay(std::make_unique<CountingStream>(record, 1'000'000), rt->executor(), 4);
    ASSERT_TRUE(eventually([&] { return record->reads == 4; }));
  }
  EXPECT_TRUE(eventually([&] { return record->dropped.load(); }));
  EXPECT_EQ(record->reads, 4);
}

// A stream whose first event never comes.
class SilentStream final : public ProviderEventStream {
 public:
  SilentStream() {
    auto [tx, rx] = scheduler::oneshot<int>();
    m_tx = std::move(tx);
    m_rx = std::move(rx);
  }
  scheduler::Task<std::optional<StreamItem>> next() override {
    (void)co_await m_rx;
    co_return std::nullopt;
  }

 private:
  scheduler::Sender<int> m_tx;
  scheduler::Receiver<int> m_rx;
};

TEST(EventRelay, APokeEndsAWaitFromAnotherThread) {
  auto rt = runtime();
  EventRelay relay(std::make_unique<SilentStream>(), rt->executor());
  auto poke = relay.poke();
  std::thread later([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    poke();
  });
  auto woken = scheduler::block_on(batch_of(relay));
  later.join();
  EXPECT_FALSE(woken.ended);
  EXPECT_TRUE(woken.items.empty());
  // A poke before the wait ends the next wait at once, and only that one.
  poke();
  auto at_once = scheduler::block_on(batch_of(relay));
  EXPECT_FALSE(at_once.ended);
  auto task = batch_of(relay);
  EXPECT_FALSE(scheduler::block_on_for(task, std::chrono::milliseconds(30)));
}

// A consumer that applies every batch as soon as it can, with a batch
// always ready: the work queued on its executor meanwhile still runs
// between its batches.
TEST(EventRelay, AReadyBatchLetsTheConsumersExecutorRunWhatWasQueuedFirst) {
  auto rt = runtime();
  auto record = std::make_shared<Record>();
  EventRelay relay(std::make_unique<CountingStream>(record, 1'000'000), rt->executor(), 4);
  ASSERT_TRUE(eventually([&] { return record->reads >= 4; }));
  auto executor = std::make_shared<scheduler::ManualExecutor>();
  std::vector<std::string> order;
  auto consumer = [&]() -> scheduler::Task<void> {
    for (int i = 0; i < 3; ++i) {
      (void)eventually([&] { return record->reads >= 4 * (i + 1); });
      EventBatch batch = co_await relay.next_batch();
      order.push_back(batch.items.empty() ? "empty" : "batch");
    }
  };
  auto other = [&]() -> scheduler::Task<void> {
    order.push_back("other");
    co_return;
  };
  auto consuming = scheduler::spawn(*executor, consumer());
  auto queued = scheduler::spawn(*executor, other());
  executor->run_until_idle();
  EXPECT_TRUE(consuming.is_finished());
  EXPECT_EQ(order, (std::vector<std::string> { "other", "batch", "batch", "batch" }));
}

}  // namespace
