/*
 * Drives the test servers through a real httplib client, so routing, reply framing and request
 * recording are checked over a loopback socket. The routed server gets its replies by method and
 * path before the client calls; the raw one hands a connection to a callback that writes the
 * response bytes itself.
 */
#include "testing/http_server.h"

#include <httplib.h>
#include <gtest/gtest.h>

#include "testing/raw_http_server.h"

namespace testing_support {
namespace {

using namespace std::chrono_literals;

TEST(HttpServer, FixedAndStreamedReplies) {
  HttpServer server;
  server.route("GET", "/hello", Reply::text("hi").with_header("X-Test", "1"));
  server.route("POST", "/echo", [](const ServedRequest& req) { return Reply::json(req.body, 201); });
  server.route("GET", "/stream", Reply::streamed([](ReplyStream& out) {
                 out.write("a");
                 out.pause(10ms);
                 out.write("b");
               }));

  httplib::Client client("127.0.0.1", server.port());
  // The query plays no part in matching the route, but the record keeps it in target.
  auto hello = client.Get("/hello?x=1");
  ASSERT_TRUE(hello);
  EXPECT_EQ(hello->body, "hi");
  EXPECT_EQ(hello->get_header_value("X-Test"), "1");
  auto echo = client.Post("/echo", "{}", "application/json");
  ASSERT_TRUE(echo);
  EXPECT_EQ(echo->status, 201);
  auto stream = client.Get("/stream");
  ASSERT_TRUE(stream);
  EXPECT_EQ(stream->body, "ab");
  EXPECT_EQ(client.Get("/missing")->status, 404);

  auto requests = server.requests();
  // A request that matched no route is recorded too, so /missing makes the fourth. The client
  // waits for each reply, which fixes the order.
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_EQ(requests[0].path, "/hello");
  EXPECT_EQ(requests[0].target, "/hello?x=1");
  EXPECT_EQ(requests[1].body, "{}");
  // The client sends this name as Content-Type, so the lookup must not depend on case.
  EXPECT_EQ(requests[1].header("content-type"), "application/json");
}

TEST(HttpServer, ChunkedPiecesAndCutStreams) {
  HttpServer server;
  server.route("GET", "/sse", Reply::chunks({"data: a\n\n", "data: b\n\n"}, 5ms));
  server.route("GET", "/cut", Reply::chunks({"data: a\n\n"}, 0ms, true));
  httplib::Client client("127.0.0.1", server.port());
  auto sse = client.Get("/sse");
  ASSERT_TRUE(sse);
  EXPECT_EQ(sse->body, "data: a\n\ndata: b\n\n");
  // No type was given to chunks(), so this is its default.
  EXPECT_EQ(sse->get_header_value("Content-Type"), "text/event-stream");
  EXPECT_FALSE(client.Get("/cut"));  // no last chunk: the client sees a broken body
}

TEST(RawHttpServer, ReadsRequestAndWritesRawBytes) {
  RawHttpServer server([](RawConnection& c) {
    // The callback does its own framing: for "payload" it announces 7 bytes, which tells the
    // client where the body ends.
    c.write("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(c.request().body.size()) + "\r\n\r\n" +
            c.request().body);
    c.close();
  });
  httplib::Client client("127.0.0.1", server.port());
  auto res = client.Post("/x", "payload", "text/plain");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->body, "payload");
  EXPECT_EQ(server.connections(), 1);
}

TEST(RawHttpServer, UnusedPortRefusesConnections) {
  httplib::Client client("127.0.0.1", unused_loopback_port());
  // Bounds the wait should the connect hang instead of being refused.
  client.set_connection_timeout(1s);
  EXPECT_FALSE(client.Get("/"));
}

}  // namespace
}  // namespace testing_support
