// The curl engine on its own, driven by blocking waits.
#include "default-http-client/xcurl_engine.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "testing/http_server.h"
#include "testing/raw_http_server.h"
#include "io-runtime/runtime.h"

namespace default_http_client {
namespace {

using namespace std::chrono_literals;
using testing_support::HttpServer;
using testing_support::Reply;
using testing_support::ReplyStream;

// A run-once job that a test thread can wait for.
struct Signal {
  std::mutex mutex;
  std::condition_variable cv;
  bool fired { false };
  io_runtime::Job job() {
    return io_runtime::Job([this] {
      std::lock_guard lock(mutex);
      fired = true;
      cv.notify_all();
    });
  }
  bool wait(std::chrono::milliseconds limit = 10s) {
    std::unique_lock lock(mutex);
    bool ok = cv.wait_for(lock, limit, [&] { return fired; });
    fired = false;
    return ok;
  }
};

xstd::Result<ResponseHead> wait_head(Transfer& t) {
  for (;;) {
    Signal s;
    auto job = s.job();
    if (auto head = t.poll_head(job)) return std::move(*head);
    if (!s.wait()) return xstd::error("test timed out waiting for the head");
  }
}

// The next chunk, "" at the end, or the error.
xstd::Result<std::optional<std::string>> wait_chunk(Transfer& t) {
  for (;;) {
    Signal s;
    auto job = s.job();
    auto poll = t.poll_chunk(job);
    if (auto* c = std::get_if<BodyChunk>(&poll)) return std::optional<std::string>(std::move(c->bytes));
    if (std::holds_alternative<BodyEnd>(poll)) return std::optional<std::string>();
    if (auto* e = std::get_if<xstd::Error>(&poll)) return *e;
    if (!s.wait()) return xstd::error("test timed out waiting for a chunk");
  }
}

std::shared_ptr<Transfer> start(io_runtime::Runtime& rt, std::string url) {
  TransferSpec spec;
  spec.url = url;
  spec.display_url = url;
  auto t = std::make_shared<Transfer>(std::move(spec));
  engine_link(rt)->start(t);
  return t;
}

TEST(CurlEngine, GetsHeadAndBody) {
  auto rt = io_runtime::Runtime::create({.workers = 2, .blocking_threads = 1}).value();
  HttpServer server;
  server.route("GET", "/a", Reply::text("hello").with_header("X-Reply", "yes"));
  auto t = start(*rt, server.url("/a"));
  auto head = wait_head(*t);
  ASSERT_TRUE(head.ok()) << head.error().display_chain();
  EXPECT_EQ(head->status, 200);
  EXPECT_EQ(*head->headers.get("x-reply"), "yes");
  std::string body;
  for (;;) {
    auto chunk = wait_chunk(*t).value();
    if (!chunk) break;
    body += *chunk;
  }
  EXPECT_EQ(body, "hello");
}

TEST(CurlEngine, ChunksArriveBeforeTheBodyEnds) {
  auto rt = io_runtime::Runtime::create({.workers = 2, .blocking_threads = 1}).value();
  HttpServer server;
  std::mutex m;
  std::condition_variable cv;
  bool client_saw_first = false;
  server.route("GET", "/s", Reply::streamed([&](ReplyStream& out) {
                 out.write("first");
                 std::unique_lock lock(m);
                 cv.wait_for(lock, 10s, [&] { return client_saw_first; });
                 lock.unlock();
                 out.write("second");
               }));
  auto t = start(*rt, server.url("/s"));
  ASSERT_TRUE(wait_head(*t).ok());
  EXPECT_EQ(*wait_chunk(*t).value(), "first");
  {
    std::lock_guard lock(m);
    client_saw_first = true;
  }
  cv.notify_all();
  EXPECT_EQ(*wait_chunk(*t).value(), "second");
  EXPECT_FALSE(wait_chunk(*t).value().has_value());
}

TEST(CurlEngine, CancelClosesTheConnection) {
  auto rt = io_runtime::Runtime::create({.workers = 2, .blocking_threads = 1}).value();
  HttpServer server;
  server.route("GET", "/s", Reply::streamed([&](ReplyStream& out) {
                 out.write("first");
                 out.wait_for_client_gone(10s);
               }));
  auto t = start(*rt, server.url("/s"));
  ASSERT_TRUE(wait_head(*t).ok());
  // Bytes that arrived together (here with the server's heartbeat) come as one chunk.
  EXPECT_TRUE(wait_chunk(*t).value()->starts_with("first"));
  t->cancel();
  EXPECT_TRUE(server.wait_for_disconnect(5s));
  for (int i = 0; i < 500 && active_transfers(*rt) != 0; ++i) std::this_thread::sleep_for(1ms);
  EXPECT_EQ(active_transfers(*rt), 0u);
}

TEST(CurlEngine, RefusedConnectionFailsTheHead) {
  auto rt = io_runtime::Runtime::create({.workers = 1, .blocking_threads = 1}).value();
  auto t = start(*rt, "http://127.0.0.1:" + std::to_string(testing_support::unused_loopback_port()) + "/x");
  auto head = wait_head(*t);
  ASSERT_FALSE(head.ok());
  EXPECT_TRUE(head.error().message().starts_with("Request error, ")) << head.error().message();
}

TEST(CurlEngine, LargeBodyWithBackpressure) {
  auto rt = io_runtime::Runtime::create({.workers = 2, .blocking_threads = 1}).value();
  HttpServer server;
  const std::size_t total = 8 * 1024 * 1024;
  server.route("GET", "/big", [&](const testing_support::ServedRequest&) {
    Reply r = Reply::streamed([&](ReplyStream& out) {
      std::string piece(64 * 1024, 'x');
      for (std::size_t sent = 0; sent < total; sent += piece.size())
        if (!out.write(piece)) return;
    });
    return r;
  });
  auto t = start(*rt, server.url("/big"));
  ASSERT_TRUE(wait_head(*t).ok());
  // Let the engine fill its buffer and pause before reading.
  std::this_thread::sleep_for(200ms);
  std::size_t got = 0;
  for (;;) {
    auto chunk = wait_chunk(*t);
    ASSERT_TRUE(chunk.ok()) << chunk.error().display_chain();
    if (!chunk.value()) break;
    got += chunk.value()->size();
  }
  EXPECT_EQ(got, total);
}

}  // namespace
}  // namespace default_http_client

namespace default_http_client {
namespace {

// curl's writes are joined into the buffer the reader takes, and a buffer
// handed back is filled again: at a steady pace no write allocates.
TEST(TransferBody, WritesAreJoinedAndReadBuffersFilledAgain) {
  auto t = std::make_shared<Transfer>(TransferSpec {});
  t->deliver_head(ResponseHead {});
  auto take = [&] {
    io_runtime::Job none;
    ChunkPoll poll = t->poll_chunk(none);
    auto* chunk = std::get_if<BodyChunk>(&poll);
    return chunk ? std::move(chunk->bytes) : std::string("<none>");
  };
  ASSERT_TRUE(t->push_body("ab", 2));
  ASSERT_TRUE(t->push_body("cd", 2));
  std::string first = take();
  EXPECT_EQ(first, "abcd");
  const char* first_bytes = first.data();
  t->recycle(std::move(first));
  ASSERT_TRUE(t->push_body("ef", 2));
  EXPECT_EQ(take(), "ef");
  ASSERT_TRUE(t->push_body("gh", 2));
  std::string third = take();
  EXPECT_EQ(third, "gh");
  EXPECT_EQ(third.data(), first_bytes);
  t->finish(std::nullopt);
  EXPECT_EQ(take(), "<none>");
}

}  // namespace
}  // namespace default_http_client
