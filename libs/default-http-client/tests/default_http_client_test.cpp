/*
 * Tests the client end to end against loopback servers that run inside the test program: a
 * scripted HTTP server for ordinary replies and a raw one for broken or unusual bytes. Tests build
 * a client that ignores the process's proxy variables, send a request with a blocking helper on
 * the test thread, and then check both the response and what the server saw. Since that thread has
 * no runtime of its own, those requests use the fallback runtime. Gates hold a server script at a
 * chosen point, and polling waits for effects that arrive later on other threads.
 */
#include "default-http-client/default_http_client.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "default-http-client/xcurl_engine.h"
#include "default-http-client/xfallback_runtime.h"
#include "http-client/multipart.h"
#include "http-client/redirect_policy.h"
#include "http-client/silence_limit.h"
#include "scheduler/block_on.h"
#include "scheduler/manual_executor.h"
#include "testing/http_server.h"
#include "testing/raw_http_server.h"
#include "io-runtime/runtime.h"
#include "xruntime/xruntime.h"
#include "xstd/base64.h"

namespace default_http_client {
namespace {

using namespace std::chrono_literals;
using http_client::AsyncBody;
using http_client::Request;
using http_client::RequestBuilder;
using http_client::Response;
using testing_support::HttpServer;
using testing_support::RawConnection;
using testing_support::RawHttpServer;
using testing_support::Reply;
using testing_support::ReplyStream;
using testing_support::ServedRequest;

// Runs a task to its end on this thread, bounded.
template <class T>
T run(scheduler::Task<T> task, std::chrono::seconds limit = 20s) {
  // On a timeout there is no T to return, so the program stops instead of going on with a made-up
  // value. The limit turns a hang into a failure.
  if (!scheduler::block_on_for(task, limit)) {
    ADD_FAILURE() << "task did not finish in time";
    std::abort();
  }
  return task.take_output();
}

// A client that ignores the process's proxy variables.
std::shared_ptr<DefaultHttpClient> make_client(DefaultHttpClientOptions options = {}) {
  // An environment given by the caller is kept. The empty one counts as given, so the client does
  // not go on to read the process environment.
  if (!options.proxy_environment) options.proxy_environment = ProxyEnvironment{};
  return DefaultHttpClient::create(std::move(options));
}

Response send_ok(http_client::HttpClient& client, Request request) {
  auto response = run(client.send(std::move(request)));
  // ADD_FAILURE records the failure without leaving the test, so the caller carries on with an
  // empty response and its own checks run too.
  if (!response) {
    ADD_FAILURE() << response.error().display_chain();
    return Response{};
  }
  return std::move(response).value();
}

std::string body_of(Response& response) {
  // Reads what is left of the body, so chunks a test has already taken with next_chunk are not in
  // the text. The size argument bounds the read.
  auto text = run(response.body.read_to_string(http_client::kJsonAnswerBytes));
  if (!text) {
    ADD_FAILURE() << text.error().display_chain();
    return {};
  }
  return std::move(text).value();
}

// No method is set, and the routes it is used with show that GET is the default. Bad URLs pass
// here and are refused only by send.
Request get_request(std::string url) { return RequestBuilder().uri(url).body(AsyncBody()).value(); }

// A gate a server script waits on until the test opens it.
struct Gate {
  std::mutex mutex;
  std::condition_variable cv;
  bool open_flag { false };
  void open() {
    {
      // Setting the flag under the lock means a waiter cannot check it, miss the change and then
      // sleep through the notification.
      std::lock_guard lock(mutex);
      open_flag = true;
    }
    cv.notify_all();
  }
  bool wait(std::chrono::milliseconds limit = 10s) {
    std::unique_lock lock(mutex);
    // The predicate makes a gate opened before the wait count too, and ignores spurious wake-ups.
    // False means the limit passed with the gate still shut, which lets a server script end by
    // itself.
    return cv.wait_for(lock, limit, [&] { return open_flag; });
  }
};

bool wait_until(const std::function<bool()>& condition, std::chrono::milliseconds limit = 5s) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(2ms);
  }
  return true;
}

// ---- requests and responses ----

TEST(DefaultHttpClient, SendsDefaultHeadersOnce) {
  HttpServer server;
  server.route("GET", "/a", Reply::text("hello").with_header("X-Reply", "yes"));
  auto client = make_client();
  Response response = send_ok(*client, get_request(server.url("/a?q=1")));
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(*response.headers.get("x-reply"), "yes");
  EXPECT_EQ(body_of(response), "hello");

  auto served = server.requests().at(0);
  EXPECT_EQ(served.target, "/a?q=1");
  // A count is checked beside the value because a default added next to an existing header would
  // leave the value right and the request wrong.
  EXPECT_EQ(served.header_count("Accept"), 1u);
  EXPECT_EQ(served.header("Accept"), "*/*");
  EXPECT_EQ(served.header_count("User-Agent"), 1u);
  EXPECT_EQ(served.header("User-Agent"), kDefaultUserAgent);
  EXPECT_EQ(served.header_count("Expect"), 0u);
  // These report what the options hold, so the default agent that was just sent does not appear.
  EXPECT_FALSE(client->user_agent());
  EXPECT_FALSE(client->proxy());
}

TEST(DefaultHttpClient, RequestHeadersReplaceDefaults) {
  HttpServer server;
  server.route("GET", "/a", Reply::text("ok"));
  auto client = make_client();
  // The lower-case "accept" must also displace the default "Accept", since header names ignore
  // case. The two X-Multi lines are both the caller's own and must both arrive.
  auto request = RequestBuilder()
                     .uri(server.url("/a"))
                     .header("User-Agent", "mine/1")
                     .header("accept", "text/plain")
                     .header("X-Multi", "1")
                     .header("X-Multi", "2")
                     .body(AsyncBody())
                     .value();
  Response response = send_ok(*client, std::move(request));
  body_of(response);
  auto served = server.requests().at(0);
  EXPECT_EQ(served.header_count("User-Agent"), 1u);
  EXPECT_EQ(served.header("User-Agent"), "mine/1");
  EXPECT_EQ(served.header_count("Accept"), 1u);
  EXPECT_EQ(served.header("Accept"), "text/plain");
  EXPECT_EQ(served.header_count("X-Multi"), 2u);
}

TEST(DefaultHttpClient, EmptyHeaderValuesAreSent) {
  std::string head;
  // The script sets head before it replies, so the value is in place once the response is back. If
  // the header does not arrive, head stays empty and differs from the bracketed text, which tells
  // a missing header from an empty one.
  RawHttpServer server([&](RawConnection& c) {
    for (const auto& [name, value] : c.request().headers)
      if (name == "X-Empty") head = "X-Empty=[" + value + "]";
    c.write("HTTP/1.1 204 No Content\r\nConnection: close\r\n\r\n");
    c.close();
  });
  auto client = make_client();
  Response response = send_ok(*client, RequestBuilder().uri(server.url("/")).header("X-Empty", "").body(AsyncBody()).value());
  EXPECT_EQ(response.status, 204);
  EXPECT_EQ(head, "X-Empty=[]");
}

TEST(DefaultHttpClient, PostJsonSendsOneContentType) {
  HttpServer server;
  server.route("POST", "/v1/chat", [](const ServedRequest& req) { return Reply::json("{\"echo\":" + req.body + "}"); });
  auto client = make_client();
  auto response = run(client->post_json(server.url("/v1/chat"), AsyncBody("{\"a\":1}")));
  ASSERT_TRUE(response.ok()) << response.error().display_chain();
  EXPECT_EQ(body_of(*response), "{\"echo\":{\"a\":1}}");
  auto served = server.requests().at(0);
  EXPECT_EQ(served.method, "POST");
  EXPECT_EQ(served.header_count("Content-Type"), 1u);
  EXPECT_EQ(served.header("Content-Type"), "application/json");
  // libcurl can add "Expect: 100-continue" to an upload by itself, which would hold the body back
  // while it waits for the server.
  EXPECT_EQ(served.header_count("Expect"), 0u);
  // The body {"a":1} is 7 bytes; a body of known length goes out with that length and not in
  // chunks.
  EXPECT_EQ(served.header("Content-Length"), "7");
}

TEST(DefaultHttpClient, MethodsAndBodies) {
  struct Case {
    const char* method;
    const char* body;
  };
  HttpServer server;
  for (const char* method : {"PUT", "PATCH", "DELETE", "POST"})
    server.route(method, "/m", [](const ServedRequest& req) { return Reply::text(req.method + ":" + req.body); });
  server.route("GET", "/head", Reply::text("not for HEAD"));
  auto client = make_client();
  // DELETE and POST go with empty bodies, and POST must stay last, since the check after the loop
  // looks at the last request.
  for (Case c : {Case{"PUT", "one"}, Case{"PATCH", "two"}, Case{"DELETE", ""}, Case{"POST", ""}}) {
    auto request = RequestBuilder().method(c.method).uri(server.url("/m")).body(AsyncBody(c.body)).value();
    Response response = send_ok(*client, std::move(request));
    EXPECT_EQ(body_of(response), std::string(c.method) + ":" + c.body);
  }
  auto served = server.requests();
  // For an empty POST libcurl would by itself send a form content type.
  EXPECT_EQ(served.back().header_count("Content-Type"), 0u);  // nothing curl would invent
}

TEST(DefaultHttpClient, ErrorStatusIsAResponse) {
  HttpServer server;
  server.route("GET", "/missing", Reply::json("{\"error\":{\"message\":\"nope\"}}", 404));
  auto client = make_client();
  // send_ok fails the test on an error result, so passing it with a 404 shows that an HTTP error
  // status is a normal response with a readable body.
  Response response = send_ok(*client, get_request(server.url("/missing")));
  EXPECT_EQ(response.status, 404);
  EXPECT_FALSE(response.is_success());
  EXPECT_EQ(body_of(response), "{\"error\":{\"message\":\"nope\"}}");
}

TEST(DefaultHttpClient, UserInfoBecomesBasicAuthorization) {
  HttpServer server;
  server.route("GET", "/auth", Reply::text("ok"));
  auto client = make_client();
  std::string url = server.url("/auth");
  std::string with_user = "http://u:p%40ss@" + url.substr(7);

  Response plain = send_ok(*client, get_request(with_user));
  body_of(plain);
  auto served = server.requests().at(0);
  EXPECT_EQ(served.target, "/auth");
  EXPECT_EQ(served.header("Authorization"), "Basic " + xstd::base64::encode(std::string_view("u:p@ss")));

  auto own = RequestBuilder().uri(with_user).header("Authorization", "Bearer mine").body(AsyncBody()).value();
  Response overridden = send_ok(*client, std::move(own));
  body_of(overridden);
  served = server.requests().at(1);
  EXPECT_EQ(served.header_count("Authorization"), 1u);
  EXPECT_EQ(served.header("Authorization"), "Bearer mine");
}

TEST(DefaultHttpClient, BadRequestsFailBeforeSending) {
  // No server is started, because each request is refused while it is being prepared.
  auto client = make_client();
  struct Case {
    Request request;
    const char* message;
  };
  std::vector<Case> cases;
  cases.push_back({get_request("/relative"), "Request error, relative URL without a base"});
  cases.push_back({get_request("ftp://127.0.0.1/x"), "Request error, URL scheme is not allowed"});
  Request injected = get_request("http://127.0.0.1:1/");
  // Sent as it is, the CR LF would end the header line and make the rest a header of its own.
  injected.headers.append("X-Evil", http_client::HeaderValue("a\r\nInjected: 1"));
  cases.push_back({std::move(injected), "Request error, failed to parse header value"});
  for (auto& c : cases) {
    auto response = run(client->send(std::move(c.request)));
    ASSERT_FALSE(response.ok());
    EXPECT_EQ(response.error().display(), c.message);
  }
}

// ---- streaming ----

TEST(DefaultHttpClient, ChunksReachTheReaderBeforeTheBodyEnds) {
  HttpServer server;
  Gate first_seen;
  server.route("GET", "/events", Reply::streamed([&](ReplyStream& out) {
                 out.write("data: 1\n\n");
                 // If the gate does not open, the script returns after its limit, the body ends
                 // early and the last check fails instead of hanging.
                 if (!first_seen.wait()) return;
                 out.write("data: 2\n\n");
               }));
  auto client = make_client();
  Response response = send_ok(*client, get_request(server.url("/events")));
  EXPECT_EQ(*response.headers.get("content-type"), "text/event-stream");
  // The server holds the rest of the body until the first chunk arrives here.
  auto first = run(response.body.next_chunk());
  ASSERT_TRUE(first.ok() && first.value());
  // Only the first write has happened by now, so the chunk cannot hold any of the second.
  EXPECT_EQ(*first.value(), "data: 1\n\n");
  first_seen.open();
  EXPECT_EQ(body_of(response), "data: 2\n\n");
}

TEST(DefaultHttpClient, HeadArrivesBeforeAnyBodyByte) {
  HttpServer server;
  Gate head_seen;
  server.route("GET", "/slow", Reply::streamed([&](ReplyStream& out) {
                 // A client that waited for body bytes before returning the head would sit out the
                 // gate's ten seconds; the script then writes nothing and the check for "late"
                 // fails.
                 if (!head_seen.wait()) return;
                 out.write("late");
               }));
  auto client = make_client();
  Response response = send_ok(*client, get_request(server.url("/slow")));
  EXPECT_EQ(response.status, 200);
  head_seen.open();
  EXPECT_EQ(body_of(response), "late");
}

TEST(DefaultHttpClient, ReadCopiesAcrossChunks) {
  HttpServer server;
  server.route("GET", "/bytes", Reply::text("0123456789"));
  auto client = make_client();
  Response response = send_ok(*client, get_request(server.url("/bytes")));
  std::vector<std::size_t> counts;
  // The temporary lambda holds the references the coroutine uses. It lives until the end of this
  // statement, and run returns only once the coroutine has finished, so they stay valid.
  run([&]() -> scheduler::Task<void> {
    std::string dest(4, '\0');
    for (;;) {
      auto n = co_await response.body.read(dest);
      // Zero bytes means the end of the body. An error stops the loop too and shows up as a total
      // below 10.
      if (!n || n.value() == 0) break;
      counts.push_back(n.value());
    }
  }());
  std::size_t total = 0;
  for (auto n : counts) {
    EXPECT_LE(n, 4u);
    total += n;
  }
  EXPECT_EQ(total, 10u);
}

TEST(DefaultHttpClient, AHundredThousandReadyReadsRunOnTheDefaultStack) {
  HttpServer server;
  const std::string sent(100'000, 'r');
  server.route("GET", "/bytes", Reply::text(sent));
  auto client = make_client();
  Response response = send_ok(*client, get_request(server.url("/bytes")));
  // The whole body is buffered first, so that no read below has to wait.
  ASSERT_TRUE(wait_until([] { return active_transfers(fallback_runtime()) == 0; }));
  // One-byte reads make 100,000 awaits that are ready at once. If each one resumed its caller from
  // a nested call, the stack would grow with the number of reads. The lambda captures nothing and
  // takes the body as a parameter, so the coroutine does not depend on the lambda object.
  auto read_bytewise = [](AsyncBody& body) -> scheduler::Task<xstd::Result<std::string>> {
    std::string out;
    char byte = 0;
    for (;;) {
      auto n = co_await body.read(std::span<char>(&byte, 1));
      if (!n) co_return std::move(n).error();
      if (n.value() == 0) co_return out;
      out.push_back(byte);
    }
  };
  auto received = run(read_bytewise(response.body));
  ASSERT_TRUE(received.ok()) << received.error().display_chain();
  EXPECT_EQ(received.value(), sent);
}

TEST(DefaultHttpClient, StreamedRequestBodyGoesInChunksOfAtMost4096) {
  // A body source without a known length: it hands out 'z' until the count is used up, then
  // returns 0, the end mark.
  class Pieces final : public http_client::AsyncRead {
   public:
    explicit Pieces(std::size_t total) : m_left(total) {}
    scheduler::Task<xstd::Result<std::size_t>> read(std::span<char> dest) override {
      std::size_t n = std::min(dest.size(), m_left);
      std::fill_n(dest.data(), n, 'z');
      m_left -= n;
      co_return n;
    }

   private:
    std::size_t m_left;
  };
  std::vector<std::string> chunks;
  RawHttpServer server([&](RawConnection& c) {
    auto body = c.read_chunked_body(10s);
    if (body) chunks = *body;
    c.write("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok");
    c.close();
  });
  auto client = make_client();
  auto request = RequestBuilder().method("POST").uri(server.url("/upload")).body(AsyncBody(std::make_unique<Pieces>(10'000))).value();
  Response response = send_ok(*client, std::move(request));
  EXPECT_EQ(body_of(response), "ok");
  std::size_t total = 0;
  for (const auto& chunk : chunks) {
    EXPECT_LE(chunk.size(), 4096u);
    total += chunk.size();
  }
  EXPECT_EQ(total, 10'000u);
  // 10,000 bytes at 4,096 a chunk need at least three, 4,096 + 4,096 + 1,808.
  EXPECT_GE(chunks.size(), 3u);
}

TEST(DefaultHttpClient, FailingRequestBodyFailsTheRequest) {
  // The first read succeeds and the second fails, so the error comes when part of the body has
  // already been handed over.
  class Broken final : public http_client::AsyncRead {
   public:
    scheduler::Task<xstd::Result<std::size_t>> read(std::span<char> dest) override {
      if (m_sent) co_return xstd::error("disk read failed");
      m_sent = true;
      std::fill_n(dest.data(), 10, 'a');
      co_return std::size_t { 10 };
    }

   private:
    bool m_sent { false };
  };
  // The server sends no reply, so the error cannot come from a response; it only waits for the
  // client to hang up.
  RawHttpServer server([&](RawConnection& c) { c.wait_for_client_close(10s); });
  auto client = make_client();
  auto request = RequestBuilder().method("POST").uri(server.url("/u")).body(AsyncBody(std::make_unique<Broken>())).value();
  auto response = run(client->send(std::move(request)));
  ASSERT_FALSE(response.ok());
  EXPECT_NE(response.error().display().find("Request error, the request body could not be read: disk read failed"),
            std::string::npos)
      << response.error().display();
}

// ---- redirects ----

class Redirects : public ::testing::Test {
 protected:
  void SetUp() override {
    // /r/N redirects to /r/N-1; /r/0 answers.
    server.route("GET", "*", [this](const ServedRequest& req) {
      if (req.path == "/moved") return Reply::redirect(server.url("/r/0"), 301);
      if (!req.path.starts_with("/r/")) return Reply::text("no", 404);
      // substr(3) drops "/r/", so "/r/11" gives 11. stoi throws on text that does not start with a
      // number, so tests must keep to that form.
      int n = std::stoi(req.path.substr(3));
      if (n == 0) return Reply::text("arrived");
      return Reply::redirect("/r/" + std::to_string(n - 1), 302);
    });
  }
  HttpServer server;
  std::shared_ptr<DefaultHttpClient> client = make_client();
};

TEST_F(Redirects, FlagOffReturnsTheRedirectItself) {
  auto response = run(client->get(server.url("/moved"), AsyncBody(), false));
  ASSERT_TRUE(response.ok()) << response.error().display_chain();
  EXPECT_EQ(response->status, 301);
  EXPECT_EQ(*response->headers.get("location"), server.url("/r/0"));
  EXPECT_EQ(server.request_count(), 1u);
}

TEST_F(Redirects, FlagOnFollowsUpToAHundred) {
  // Eleven redirects are one more than the default limit of ten, so arriving shows that the flag
  // replaces that limit.
  auto response = run(client->get(server.url("/r/11"), AsyncBody(), true));
  ASSERT_TRUE(response.ok()) << response.error().display_chain();
  EXPECT_EQ(response->status, 200);
  EXPECT_EQ(body_of(*response), "arrived");
  EXPECT_EQ(server.request_count(), 12u);
}

TEST_F(Redirects, WithoutAPolicyTheEleventhRedirectFails) {
  // Ten is the last count that passes, and the eleventh is the first that fails, which pins the
  // limit from both sides.
  auto ten = send_ok(*client, get_request(server.url("/r/10")));
  EXPECT_EQ(ten.status, 200);
  auto eleven = run(client->send(get_request(server.url("/r/11"))));
  ASSERT_FALSE(eleven.ok());
  EXPECT_TRUE(eleven.error().display().starts_with("Request error, ")) << eleven.error().display();
  EXPECT_NE(eleven.error().display().find("redirects"), std::string::npos) << eleven.error().display();
}

TEST_F(Redirects, LimitedPolicyCounts) {
  // limited(2) follows two redirects: /r/2 arrives with the second, while /r/3 would need a third.
  auto within = RequestBuilder().uri(server.url("/r/2")).extension(http_client::RedirectPolicy::limited(2)).body(AsyncBody());
  EXPECT_EQ(send_ok(*client, std::move(within).value()).status, 200);
  auto beyond = RequestBuilder().uri(server.url("/r/3")).extension(http_client::RedirectPolicy::limited(2)).body(AsyncBody());
  EXPECT_FALSE(run(client->send(std::move(beyond).value())).ok());
}

// ---- multipart ----

TEST(DefaultHttpClient, MultipartUploadIsParsedByTheServer) {
  HttpServer server;
  server.route("POST", "/v1/images/edits", Reply::json("{}"));
  auto client = make_client();
  // The length is given because the data holds a zero byte; without it the string would stop after
  // 8 bytes and the test would miss the rest.
  std::string png("\x89PNG\r\n\x1a\n\0binary", 15);
  std::vector<http_client::FormPart> parts{{"prompt", "a red cat", std::nullopt, std::nullopt},
                                           {"image", png, "a.png", "image/png"}};
  auto request = RequestBuilder()
                     .method("POST")
                     .uri(server.url("/v1/images/edits"))
                     .header("Content-Type", http_client::multipart_content_type("XyZbound"))
                     .body(http_client::multipart_form_body("XyZbound", parts))
                     .value();
  Response response = send_ok(*client, std::move(request));
  EXPECT_EQ(response.status, 200);
  auto served = server.requests().at(0);
  ASSERT_EQ(served.form.size(), 2u);
  // Looks parts up by name, so the order in which the server lists them does not matter.
  for (const auto& part : served.form) {
    if (part.name == "prompt") {
      EXPECT_EQ(part.content, "a red cat");
      EXPECT_EQ(part.file_name, "");
    } else {
      EXPECT_EQ(part.name, "image");
      EXPECT_EQ(part.file_name, "a.png");
      EXPECT_EQ(part.content_type, "image/png");
      EXPECT_EQ(part.content, png);
    }
  }
}

// ---- proxies ----

TEST(DefaultHttpClient, HttpProxyFromTheProxyVariables) {
  HttpServer proxy;
  proxy.route("GET", "*", [](const ServedRequest& req) { return Reply::text("via proxy " + req.target); });
  auto env = ProxyEnvironment::from_lookup([&](std::string_view name) -> std::optional<std::string> {
    if (name == "http_proxy") return proxy.url("");
    return std::nullopt;
  });
  auto client = make_client({.proxy_environment = env});
  // The proxy resolves the upstream name; the client never looks it up.
  Response response = send_ok(*client, get_request("http://upstream.invalid/models?x=1"));
  // A plain HTTP request to a proxy carries the whole URL in its request line, and the reply shows
  // that target.
  EXPECT_EQ(body_of(response), "via proxy http://upstream.invalid/models?x=1");
  auto served = proxy.requests().at(0);
  EXPECT_EQ(served.header("Host"), "upstream.invalid");
  // proxy() reports the explicit option only, so a proxy taken from the variables does not appear,
  // even though it was used.
  EXPECT_FALSE(client->proxy());
}

TEST(DefaultHttpClient, NoProxyHostsGoDirect) {
  HttpServer proxy;
  HttpServer origin;
  origin.route("GET", "/direct", Reply::text("direct"));
  auto client = make_client({.proxy_environment = ProxyEnvironment{proxy.url(""), "", "", "127.0.0.1"}});
  Response response = send_ok(*client, get_request(origin.url("/direct")));
  EXPECT_EQ(body_of(response), "direct");
  EXPECT_EQ(proxy.request_count(), 0u);
}

TEST(DefaultHttpClient, ExplicitProxyOverridesTheVariables) {
  HttpServer proxy;
  proxy.route("GET", "*", Reply::text("explicit"));
  HttpServer other;
  // Both sources name a proxy, each a different server, so the reply and the request count show
  // which one was used.
  auto client = make_client({.proxy = http_client::Uri::parse(proxy.url("")).value(),
                             .proxy_environment = ProxyEnvironment{other.url(""), "", "", ""}});
  EXPECT_EQ(client->proxy()->text(), proxy.url("/"));
  Response response = send_ok(*client, get_request("http://upstream.invalid/x"));
  EXPECT_EQ(body_of(response), "explicit");
  EXPECT_EQ(other.request_count(), 0u);
}

TEST(ProxyEnvironment, ReadsTheStandardVariables) {
  struct Case {
    std::map<std::string, std::string> vars;
    std::string http, https, no_proxy;
  };
  // The rows cover the order of the two spellings, the CGI case that drops HTTP_PROXY, and
  // all_proxy as the fallback. In the last row https has its own proxy while http falls back.
  std::vector<Case> cases{
      {{{"http_proxy", "http://lower:1"}, {"HTTP_PROXY", "http://upper:1"}}, "http://lower:1", "", ""},
      {{{"HTTP_PROXY", "http://upper:1"}}, "http://upper:1", "", ""},
      {{{"HTTP_PROXY", "http://upper:1"}, {"REQUEST_METHOD", "GET"}}, "", "", ""},
      {{{"HTTPS_PROXY", "http://s:1"}, {"NO_PROXY", "localhost,.corp"}}, "", "http://s:1", "localhost,.corp"},
      {{{"all_proxy", "socks5://a:1"}}, "socks5://a:1", "socks5://a:1", ""},
      {{{"all_proxy", "socks5://a:1"}, {"https_proxy", "http://s:1"}}, "socks5://a:1", "http://s:1", ""},
  };
  for (const auto& c : cases) {
    // A missing name must give nullopt and not an empty string, because the mere presence of
    // REQUEST_METHOD counts as running under CGI.
    auto env = ProxyEnvironment::from_lookup([&](std::string_view name) -> std::optional<std::string> {
      auto it = c.vars.find(std::string(name));
      if (it == c.vars.end()) return std::nullopt;
      return it->second;
    });
    EXPECT_EQ(env.proxy_for("http"), c.http);
    EXPECT_EQ(env.proxy_for("https"), c.https);
    EXPECT_EQ(env.no_proxy, c.no_proxy);
  }
}

// ---- runtimes ----

TEST(DefaultHttpClient, RequestsFromOtherThreadsShareOneFallbackRuntime) {
  HttpServer server;
  server.route("GET", "/a", Reply::text("a"));
  auto client = make_client();
  // The test thread belongs to no runtime, so both requests need the fallback, and the second must
  // find the first one's runtime.
  for (int i = 0; i < 2; ++i) {
    Response response = send_ok(*client, get_request(server.url("/a")));
    EXPECT_EQ(body_of(response), "a");
  }
  EXPECT_EQ(fallback_runtime_creations(), 1u);
}

TEST(DefaultHttpClient, RequestsFromARuntimeRunOnIt) {
  HttpServer server;
  Gate finish;
  server.route("GET", "/held", Reply::streamed([&](ReplyStream& out) {
                 // The script writes a part and then holds the reply open, so the transfer is
                 // still active when the test counts it.
                 out.write("part");
                 finish.wait();
               }));
  auto runtime = io_runtime::Runtime::create({.workers = 2, .blocking_threads = 1}).value();
  auto client = make_client();
  auto task = runtime->spawn([&]() -> scheduler::Task<std::string> {
    // Sent from a worker of this runtime, so the client picks it and not the fallback.
    auto response = co_await client->send(get_request(server.url("/held")));
    if (!response) co_return response.error().display();
    auto text = co_await response->body.read_to_string(http_client::kJsonAnswerBytes);
    co_return text ? *text : text.error().display();
  });
  EXPECT_TRUE(wait_until([&] { return active_transfers(*runtime) == 1; }));
  finish.open();
  EXPECT_EQ(run(std::move(task)), "part");
  EXPECT_TRUE(wait_until([&] { return active_transfers(*runtime) == 0; }));
}

// ---- cancellation ----

TEST(DefaultHttpClient, DroppingTheBodyMidStreamClosesTheConnection) {
  HttpServer server;
  server.route("GET", "/endless", Reply::streamed([](ReplyStream& out) {
                 out.write("first");
                 out.wait_for_client_gone(10s);
               }));
  auto client = make_client();
  {
    // The response lives in this block only; its destructor drops the body after one chunk was
    // read.
    Response response = send_ok(*client, get_request(server.url("/endless")));
    auto first = run(response.body.next_chunk());
    ASSERT_TRUE(first.ok() && first.value());
  }  // the body goes unread
  EXPECT_TRUE(server.wait_for_disconnect(5s));
  EXPECT_TRUE(wait_until([] { return active_transfers(fallback_runtime()) == 0; }));
}

TEST(DefaultHttpClient, DroppingTheSendTaskBeforeTheHeadClosesTheConnection) {
  // Written on the server's thread and read here, hence atomic. Declared before the server, so it
  // is destroyed after it.
  std::atomic<bool> closed { false };
  RawHttpServer server([&](RawConnection& c) { closed = c.wait_for_client_close(10s); });
  auto client = make_client();
  auto task = client->send(get_request(server.url("/stall")));
  EXPECT_FALSE(scheduler::block_on_for(task, 200ms));  // cancelled here, before any answer
  EXPECT_TRUE(wait_until([&] { return closed.load(); }));
}

TEST(DefaultHttpClient, DroppingTheAwaitingUiTaskCancelsTheTransfer) {
  HttpServer server;
  Gate first_sent;
  server.route("GET", "/stream", Reply::streamed([&](ReplyStream& out) {
                 out.write("data: 1\n\n");
                 // Opened after the first write, so the drop below happens while the reply is
                 // streaming.
                 first_sent.open();
                 out.wait_for_client_gone(10s, "data: keep\n\n");
               }));
  xruntime::AsyncRuntime runtime(io_runtime::Runtime::create({.workers = 2, .blocking_threads = 1}).value());
  // This executor works only when the test calls run_until_idle, so the test decides when
  // background work happens.
  auto background = std::make_shared<scheduler::ManualExecutor>();
  auto client = make_client();
  {
    auto ui_task = xruntime::spawn_runtime(runtime, *background, [&]() -> scheduler::Task<std::size_t> {
      auto response = co_await client->send(get_request(server.url("/stream")));
      std::size_t bytes = 0;
      if (!response) co_return bytes;
      for (;;) {
        auto chunk = co_await response->body.next_chunk();
        if (!chunk || !chunk.value()) co_return bytes;
        bytes += chunk.value()->size();
      }
    });
    ASSERT_TRUE(first_sent.wait());
    EXPECT_TRUE(wait_until([&] { return active_transfers(runtime.runtime()) == 1; }));
    background->run_until_idle();
  }  // the UI drops its task mid-stream
  // Lets the executor handle whatever the drop has queued on it.
  background->run_until_idle();
  EXPECT_TRUE(server.wait_for_disconnect(5s));
  EXPECT_TRUE(wait_until([&] { return active_transfers(runtime.runtime()) == 0; }));
}

// ---- faults ----

struct Fault {
  const char* name;
  // Server behaviour after reading the request.
  std::function<void(RawConnection&)> script;
  // Where the error shows: in the send (head) or in the body read.
  bool in_body;
  const char* text;  // part of the message
};

class Faults : public ::testing::TestWithParam<Fault> {};

TEST_P(Faults, EndAsErrorsWithContext) {
  const Fault& fault = GetParam();
  RawHttpServer server(fault.script);
  // Short enough to end the stalling rows before the servers stop waiting at 10 s, so the client's
  // own limit is what ends them.
  auto client = make_client({.timeout = 1500ms});
  auto started = std::chrono::steady_clock::now();
  auto response = run(client->send(get_request(server.url("/fault?key=secret"))));
  xstd::Result<std::string> outcome = xstd::error("unset");
  if (!response) {
    EXPECT_FALSE(fault.in_body) << response.error().display();
    outcome = std::move(response).error();
  } else {
    EXPECT_TRUE(fault.in_body) << "status " << response->status;
    outcome = run(response->body.read_to_string(http_client::kJsonAnswerBytes));
  }
  ASSERT_FALSE(outcome.ok());
  std::string text = outcome.error().display_chain();
  EXPECT_TRUE(text.starts_with(fault.in_body ? "error reading response body: " : "Request error, ")) << text;
  // An empty text is found in any string, so rows that leave it empty check only the stage, the
  // prefix and the URL.
  EXPECT_NE(text.find(fault.text), std::string::npos) << text;
  EXPECT_NE(text.find(server.url("/fault")), std::string::npos) << text;
  EXPECT_EQ(text.find("secret"), std::string::npos) << text;  // queries may hold keys
  EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
}

INSTANTIATE_TEST_SUITE_P(
    Server, Faults,
    ::testing::Values(
        Fault{"StallBeforeHead", [](RawConnection& c) { c.wait_for_client_close(10s); }, false, "timed out"},
        Fault{"ResetBeforeHead", [](RawConnection& c) { c.reset(); }, false, ""},
        Fault{"CloseBeforeHead", [](RawConnection& c) { c.close(); }, false, "Empty reply"},
        Fault{"StallMidBody",
              [](RawConnection& c) {
                // Seven of the promised 100 bytes arrive, so the head succeeds and the read that
                // waits for the rest fails.
                c.write("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\npartial");
                c.wait_for_client_close(10s);
              },
              true, "timed out"},
        Fault{"ResetMidBody",
              [](RawConnection& c) {
                c.write("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\npartial");
                // Gives the head and first bytes time to be delivered; a reset may discard data
                // still on its way, and then the send would fail and not the read.
                c.pause(50ms);
                c.reset();
              },
              true, ""},
        Fault{"TruncatedChunkedBody",
              [](RawConnection& c) {
                // The five-byte chunk is complete, but the closing zero-size chunk does not come,
                // so the end of the connection is not the end of the body.
                c.write("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n");
                c.pause(50ms);
                c.close();
              },
              true, ""},
        Fault{"BadChunkFraming",
              [](RawConnection& c) {
                // "zz" is no hex chunk size, so the framing breaks after a good head.
                c.write("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nhello\r\n0\r\n\r\n");
                c.close();
              },
              true, ""},
        Fault{"OversizeHead",
              [](RawConnection& c) {
                std::string head = "HTTP/1.1 200 OK\r\n";
                // 400 headers of a little over 1,000 bytes each come to about 406,000 bytes, past
                // the limit of 256 * 1024 = 262,144.
                for (int i = 0; i < 400; ++i) head += "X-Filler-" + std::to_string(i) + ": " + std::string(1000, 'a') + "\r\n";
                c.write(head + "Content-Length: 0\r\n\r\n");
                c.wait_for_client_close(5s);
              },
              false, "the response head is larger than 262144 bytes"},
        Fault{"OversizeHeaderLine",
              [](RawConnection& c) {
                c.write("HTTP/1.1 200 OK\r\nX-Huge: " + std::string(1 << 20, 'a') + "\r\nContent-Length: 0\r\n\r\n");
                c.wait_for_client_close(5s);
              },
              false, "response head"},
        Fault{"GarbageHead",
              [](RawConnection& c) {
                c.write("SSH-2.0-OpenSSH\r\n\r\n");
                c.close();
              },
              false, ""}),
    [](const ::testing::TestParamInfo<Fault>& info) { return std::string(info.param.name); });

TEST(DefaultHttpClient, ConnectionRefusedIsAnError) {
  auto client = make_client();
  std::string url = "http://127.0.0.1:" + std::to_string(testing_support::unused_loopback_port()) + "/x";
  auto response = run(client->send(get_request(url)));
  ASSERT_FALSE(response.ok());
  EXPECT_TRUE(response.error().display().starts_with("Request error, ")) << response.error().display();
  EXPECT_NE(response.error().display().find("127.0.0.1"), std::string::npos);
}

TEST(DefaultHttpClient, UnresolvableHostIsAnError) {
  // A label longer than 63 bytes cannot be put in a DNS query: the resolver
  // fails without sending anything.
  auto client = make_client();
  auto response = run(client->send(get_request("http://" + std::string(64, 'a') + ".invalid/x")));
  ASSERT_FALSE(response.ok());
  EXPECT_TRUE(response.error().display().starts_with("Request error, ")) << response.error().display();
  EXPECT_NE(response.error().display().find("resolve"), std::string::npos) << response.error().display();
}

TEST(DefaultHttpClient, TlsFailureIsAnError) {
  HttpServer plain;  // speaks plain HTTP to a TLS handshake
  // Bounds the test if both sides wait for each other, the server for a request and the client for
  // a TLS answer.
  auto client = make_client({.timeout = 5s});
  std::string url = "https://127.0.0.1:" + std::to_string(plain.port()) + "/x";
  auto response = run(client->send(get_request(url)));
  ASSERT_FALSE(response.ok());
  EXPECT_TRUE(response.error().display().starts_with("Request error, ")) << response.error().display();
  EXPECT_NE(response.error().display().find("SSL"), std::string::npos) << response.error().display();
}

TEST(DefaultHttpClient, InvalidStatusIsABodyError) {
  RawHttpServer server([](RawConnection& c) {
    // Two digits where a status line has three. The test asks only for an error with a message,
    // whichever stage refuses the status.
    c.write("HTTP/1.1 42 Odd\r\nContent-Length: 0\r\n\r\n");
    c.close();
  });
  auto client = make_client();
  auto response = run(client->send(get_request(server.url("/x"))));
  ASSERT_FALSE(response.ok());
  EXPECT_FALSE(response.error().display().empty());
}

TEST(DefaultHttpClient, ReplyStillArrivingAtTheTimeLimitFailsAtTheNextRead) {
  HttpServer server;
  server.route("GET", "/drip", Reply::streamed([](ReplyStream& out) {
                 // Ticks until a write or pause fails, so the reply does not end on the server's
                 // side.
                 while (out.write("tick\n") && out.pause(50ms)) {
                 }
               }));
  auto client = make_client({.timeout = 600ms});
  Response response = send_ok(*client, get_request(server.url("/drip")));
  // The clock starts after the head, so this measures the body only; 5 s leaves ample room above
  // the 600 ms limit.
  auto started = std::chrono::steady_clock::now();
  auto body = run(response.body.read_to_string(http_client::kJsonAnswerBytes));
  ASSERT_FALSE(body.ok());
  EXPECT_TRUE(body.error().display().starts_with("error reading response body: ")) << body.error().display();
  EXPECT_NE(body.error().display().find("timed out"), std::string::npos) << body.error().display();
  EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
}

// ---- silence limit ----

Request silence_request(std::string url, std::chrono::milliseconds silence) {
  return RequestBuilder().uri(url).extension(http_client::SilenceLimit { silence }).body(AsyncBody()).value();
}

TEST(SilenceLimit, AReplyStillArrivingOutlivesTheOverallLimit) {
  HttpServer server;
  server.route("GET", "/drip", Reply::streamed([](ReplyStream& out) {
                 for (int i = 0; i < 30; ++i)
                   if (!out.write("tick\n") || !out.pause(50ms)) return;
               }));
  auto client = make_client({.timeout = 600ms});  // the drip takes 1.5 s
  // A tick each 50 ms is far inside the 1 s silence limit, while the whole reply takes more than
  // twice the overall limit of 600 ms.
  Response response = send_ok(*client, silence_request(server.url("/drip"), 1s));
  auto body = run(response.body.read_to_string(http_client::kJsonAnswerBytes));
  ASSERT_TRUE(body.ok()) << body.error().display_chain();
  std::string expected;
  for (int i = 0; i < 30; ++i) expected += "tick\n";
  EXPECT_EQ(body.value(), expected);
}

TEST(SilenceLimit, AServerFallingSilentMidReplyFailsTheNextRead) {
  HttpServer server;
  server.route("GET", "/silent", Reply::streamed([](ReplyStream& out) {
                 out.write("data: 1\n\n");
                 out.pause(60s);  // ends early when the server stops
               }));
  auto client = make_client();  // an overall limit of 300 s would hold it
  Response response = send_ok(*client, silence_request(server.url("/silent?key=secret"), 300ms));
  auto first = run(response.body.next_chunk());
  ASSERT_TRUE(first.ok() && first.value());
  EXPECT_EQ(*first.value(), "data: 1\n\n");
  auto next = run(response.body.next_chunk());
  ASSERT_FALSE(next.ok());
  // The text is compared whole: the limit is printed as 300 ms, and the query with the key is left
  // out of the URL.
  EXPECT_EQ(next.error().display_chain(),
            "error reading response body: the server sent nothing for 300 ms for url (" + server.url("/silent") + ")");
}

TEST(SilenceLimit, AServerSilentBeforeTheHeadFailsTheRequest) {
  RawHttpServer server([](RawConnection& c) { c.wait_for_client_close(30s); });
  auto client = make_client();
  auto response = run(client->send(silence_request(server.url("/stall"), 2s)));
  ASSERT_FALSE(response.ok());
  EXPECT_EQ(response.error().display_chain(),
            "Request error, the server sent nothing for 2 seconds for url (" + server.url("/stall") + ")");
}

TEST(SilenceLimit, AReaderFallingBehindIsNoSilence) {
  HttpServer server;
  // 4 << 20 is 4,194,304 bytes. If the client could buffer it all, the transfer would finish and
  // no pause would be tested.
  const std::string big(4 << 20, 'b');  // far more than the client buffers before it pauses
  server.route("GET", "/big", Reply::text(big));
  auto client = make_client();
  // The limit leaves a loaded machine time to send the head; the pause is
  // well past it.
  Response response = send_ok(*client, silence_request(server.url("/big"), 1s));
  // Three times the limit passes while nothing is read, so counting a paused transfer as silent
  // would make the read below fail.
  std::this_thread::sleep_for(3s);  // the transfer stays paused meanwhile
  auto body = run(response.body.read_to_string(http_client::kJsonAnswerBytes));
  ASSERT_TRUE(body.ok()) << body.error().display_chain();
  EXPECT_EQ(body->size(), big.size());
}

}  // namespace
}  // namespace default_http_client
