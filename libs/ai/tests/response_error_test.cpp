/*
 * These tests check how HTTP replies become either a value or an error message. They start with
 * the parser for error bodies, go on to the routine that falls back to the status text when a body
 * cannot be parsed, and end with json_response and bytes_response, which take that path for
 * statuses such as 302 or 403. Responses are built in memory by response_of, and body_of scripts a
 * body from chunks and read errors, so no server is involved.
 */
#include "ai/provider/xresponse/response_error.h"

#include <gtest/gtest.h>

#include "ai/provider/open_ai/language_model/chat_completions_api/response/response_string_error.h"
#include "ai/provider/xresponse/response.h"
#include "stream_test_support.h"
#include "xjson/record.h"
#include "xlog/xlog.h"

namespace ai::provider::xresponse {
namespace response_error_test {

using namespace stream_test;

// Log targets under which the captured records are looked up. They must equal the targets used by
// the code under test, or the lookups find nothing.
constexpr const char* kErrorTarget = "ai::provider::xresponse::response_error::response_error_from_http_response";
constexpr const char* kResponseTarget = "ai::provider::xresponse::response";

http_client::Response response_of(std::uint16_t status, http_client::AsyncBody body) {
  http_client::Response response;
  response.status = status;
  response.body = std::move(body);
  return response;
}

// The routine yields an error object rather than a result that may fail, so the message can be
// taken without a check.
std::string message_of(std::uint16_t status, http_client::AsyncBody body) {
  return run(response_error_from_http_response(response_of(status, std::move(body)))).message().into_string();
}

// Parses the text alone, with no status to fall back on, so the reader's own errors become
// visible.
TEST(ResponseErrorBody, Reads) {
  struct Case {
    const char* text;
    const char* result;  // the message, or the reader's error
  };
  // A struct may also come as an array with its fields by position, hence the two array rows; an
  // empty array lacks the one field needed. Columns count from 1 and point at where reading
  // stopped: in {"error":"bare"} the key and colon take 9 characters and the string 6, which gives
  // column 15.
  const Case cases[] = {
      { R"({"error":{"message":"Invalid key","type":"invalid_request_error","code":null}})", "Invalid key" },
      { R"({"type":"error","error":{"type":"overloaded_error","message":"Overloaded"}})", "Overloaded" },
      { R"([{"message":"in an array"}])", "in an array" },
      { R"({"error":["inner array"]})", "inner array" },
      { " \n{\"error\":{\"message\":\"blanks\"}}\n", "blanks" },
      { R"({"error":"bare"})", "invalid type: string \"bare\", expected struct Error at line 1 column 15" },
      { R"({"error":{"code":401}})", "missing field `message` at line 1 column 21" },
      { R"({"message":"top"})", "missing field `error` at line 1 column 17" },
      { R"({"error":{"message":null}})", "invalid type: null, expected a string at line 1 column 24" },
      { R"({"error":{"message":"a","message":"b"}})", "duplicate field `message` at line 1 column 33" },
      { "[]", "invalid length 0, expected struct ResponseError with 1 element at line 1 column 2" },
      { R"({"error":{"message":"m"}} {"x":1})", "trailing characters at line 1 column 27" },
      { "<html>", "expected value at line 1 column 1" },
  };
  for (const Case& c : cases) {
    auto read = deserialize_response_error(c.text);
    EXPECT_EQ(read ? read.value().message().into_string() : read.error().display(), c.result) << c.text;
  }
  // Nesting inside skipped members counts.
  std::string deep = R"({"x":)" + std::string(128, '[') + std::string(128, ']') + R"(,"error":{"message":"m"}})";
  // The object and its 128 arrays make 129 levels. The text is well formed and holds a good
  // message, yet it is refused for its depth.
  EXPECT_FALSE(deserialize_response_error(deep).ok());
}

TEST(ResponseErrorFromHttpResponse, MessageOrStatusText) {
  xlog::ScopedCapture capture;
  // The status plays no part in the message once the body supplies one.
  EXPECT_EQ(message_of(401, R"({"error":{"message":"Incorrect API key provided"}})"), "Incorrect API key provided");
  EXPECT_EQ(message_of(404, "<html><body>Not here</body></html>"), "404 Not Found");
  EXPECT_TRUE(capture.contains(kErrorTarget, ", body=<html><body>Not here</body></html>"));
  EXPECT_TRUE(capture.contains(kErrorTarget, "response_error=ResponseError { error: Error { message: \"404 Not Found\" } }"));
  EXPECT_EQ(message_of(500, ""), "500 Internal Server Error");
  EXPECT_EQ(message_of(599, "oops"), "599 <unknown status code>");
  // Text after the JSON value spoils the whole body, so "slow down" is lost and the status text is
  // used.
  EXPECT_EQ(message_of(429, R"({"error":{"message":"slow down"}} and more)"), "429 Too Many Requests");
  EXPECT_EQ(message_of(302, ""), "302 Found");
  // Not UTF-8: read as empty.
  EXPECT_EQ(message_of(400, "{\"error\":{\"message\":\"\xff\"}}"), "400 Bad Request");
  // A read that fails keeps what came before it.
  EXPECT_EQ(message_of(503, body_of({ R"({"error":{"message":"down"}})", xstd::error("reset") })), "down");
  // The piece after the error is never joined on. What remains, {"error":{"mess, does not parse,
  // and the status text takes over.
  EXPECT_EQ(message_of(503, body_of({ R"({"error":{"mess)", xstd::error("reset"), "age\":\"x\"}}" })),
            "503 Service Unavailable");
}

// The template argument selects the body's shape. Here "error" must itself be a string, so the
// nested object that the default form accepts ends in the status text.
TEST(ResponseErrorFromHttpResponse, TheStringFormWithTheSameRoutine) {
  using open_ai::language_model::chat_completions_api::response::ResponseStringError;
  auto read = [](std::uint16_t status, http_client::AsyncBody body) {
    return run(response_error_from_http_response<ResponseStringError>(response_of(status, std::move(body))));
  };
  struct Case {
    std::uint16_t status;
    std::string body;
    const char* message;
    const char* logged;
  };
  const Case cases[] = {
      { 401, R"({"error":"Invalid key","code":401})", "Invalid key", R"(response_error=ResponseStringError { error: "Invalid key" }, body={"error":"Invalid key","code":401})" },
      { 400, R"({"error":{"message":"nested"}})", "400 Bad Request", R"(, body={"error":{"message":"nested"}})" },
      { 404, "", "404 Not Found", R"(response_error=ResponseStringError { error: "404 Not Found" }, body=)" },
      { 599, "<html>busy</html>", "599 <unknown status code>", ", body=<html>busy</html>" },
      { 429, "{\"error\":\"\xff\"}", "429 Too Many Requests", ", body=" },
      { 500, R"({"error":"a","error":"b"})", "500 Internal Server Error", "" },
  };
  for (const Case& c : cases) {
    // A new capture for each row keeps a record logged by an earlier row from satisfying this
    // one's check.
    xlog::ScopedCapture capture;
    EXPECT_EQ(read(c.status, c.body).message(), c.message) << c.body;
    EXPECT_TRUE(capture.contains(kErrorTarget, c.logged)) << c.body;
  }
}

// A non-empty detail wins, then a non-empty error, then a fixed text. That fixed text is for
// bodies that parse but say nothing, such as {"title":"x"}; a body that does not parse gives the
// status text instead.
TEST(ResponseErrorFromHttpResponse, Replicate) {
  auto replicate = [](std::uint16_t status, std::string body) {
    return run(replicate_response_error_from_http_response(response_of(status, std::move(body))));
  };
  EXPECT_EQ(replicate(422, R"({"detail":"Invalid version","status":422})").message(), "Invalid version");
  EXPECT_EQ(replicate(422, R"({"detail":"","error":"bad input"})").message(), "bad input");
  EXPECT_EQ(replicate(422, R"({"detail":null,"error":""})").message(), "unknown replicate error");
  EXPECT_EQ(replicate(422, R"({"title":"x"})").message(), "unknown replicate error");
  ReplicateDetailError html = replicate(502, "<html>");
  EXPECT_EQ(html, (ReplicateDetailError { xstd::SharedString("502 Bad Gateway"), std::nullopt, "502 Bad Gateway" }));
}

}  // namespace response_error_test

// Both members are required in the JSON. The default of count does not stand in for a missing one,
// as the "missing field" case below shows.
struct TestItem {
  std::string name;
  std::uint32_t count { 0 };
};
XJSON_DECLARE_RECORD(TestItem);
XJSON_RECORD(TestItem, "TestItem", XJSON_FIELD(name), XJSON_FIELD(count))

namespace response_error_test {

// Folds both outcomes into one string, "a/2" for an item or "E:" and the error text for a failure,
// so a single comparison also tells which of the two happened.
std::string json_result(std::uint16_t status, http_client::AsyncBody body) {
  auto r = run(json_response<TestItem>(response_of(status, std::move(body))));
  return r ? r.value().name + "/" + std::to_string(r.value().count) : "E:" + r.error().display();
}

TEST(JsonResponse, ReadsSuccessesAndReportsFailures) {
  xlog::ScopedCapture capture;
  EXPECT_EQ(json_result(200, R"({"name":"a","count":2})"), "a/2");
  EXPECT_EQ(json_result(201, " {\"name\":\"b\",\"count\":0}\n"), "b/0");
  EXPECT_EQ(json_result(200, ""), "E:EOF while parsing a value at line 1 column 0");
  EXPECT_TRUE(capture.contains(kResponseTarget, "response format error="));
  EXPECT_EQ(json_result(200, R"({"name":"a"})"), "E:missing field `count` at line 1 column 12");
  // With a success status, bad UTF-8 is reported as an error, and so is the broken read below. In
  // an error body the same faults are tolerated, since the status text can replace the message.
  EXPECT_EQ(json_result(200, "{\"name\":\"\xff\",\"count\":1}"), "E:stream did not contain valid UTF-8");
  EXPECT_EQ(json_result(200, body_of({ "{\"name\"", xstd::error("connection reset") })), "E:connection reset");
  EXPECT_EQ(json_result(403, R"({"error":{"message":"Forbidden model"}})"), "E:Forbidden model");
  EXPECT_EQ(json_result(302, ""), "E:302 Found");
  EXPECT_TRUE(capture.contains(kResponseTarget, "http_status=403"));
  EXPECT_TRUE(capture.contains(kResponseTarget, "response_error_message=Forbidden model"));
  // The second template argument sets the shape expected of the error body; by default it is the
  // one with a nested message.
  auto replicate = run(json_response<TestItem, ReplicateDetailError>(response_of(404, R"({"detail":"Not found."})")));
  EXPECT_EQ(replicate.error().display(), "Not found.");
}

// On success the body is passed on without being read, so a broken stream still gives an ok result
// and the failure appears at the later read. On an error status the body is read at once to obtain
// the message.
TEST(BytesResponse, HandsOverTheBodyUnread) {
  auto ok = run(bytes_response(response_of(200, "image bytes")));
  ASSERT_TRUE(ok.ok());
  EXPECT_EQ(run(ok.value().read_to_string(http_client::kJsonAnswerBytes)).value(), "image bytes");
  // A 204 with a default-built body counts as a success and reads as empty text.
  auto no_content = run(bytes_response(response_of(204, http_client::AsyncBody())));
  ASSERT_TRUE(no_content.ok());
  EXPECT_EQ(run(no_content.value().read_to_string(http_client::kJsonAnswerBytes)).value(), "");
  // Read failures surface to whoever reads the body later.
  auto later = run(bytes_response(response_of(200, body_of({ "ab", xstd::error("reset") }))));
  ASSERT_TRUE(later.ok());
  EXPECT_EQ(run(later.value().read_to_string(http_client::kJsonAnswerBytes)).error().display(), "reset");
  EXPECT_EQ(run(bytes_response(response_of(401, R"({"error":{"message":"No key"}})"))).error().display(), "No key");
  EXPECT_EQ(run(bytes_response(response_of(301, ""))).error().display(), "301 Moved Permanently");
}

TEST(StatusText, Phrases) {
  EXPECT_EQ(status_text(404), "404 Not Found");
  EXPECT_EQ(status_text(429), "429 Too Many Requests");
  EXPECT_EQ(status_text(418), "418 I'm a teapot");
  // A code without a known phrase keeps its number and gets a placeholder.
  EXPECT_EQ(status_text(999), "999 <unknown status code>");
}

}  // namespace response_error_test
}  // namespace ai::provider::xresponse
