/*
 * Lets provider code run against scripted answers and then shows what it sent. A test hands a
 * client to make_provider, runs the code's task with run, then compares the client's sent() list,
 * or the content turned into strings by describe, with what it expects. Requests reach
 * RecordingClient through send, which logs each one and picks its answer by the number logged so
 * far, so the order of requests decides who gets which answer. The file helpers and real_client
 * serve tests that write to disk or talk to a loopback server.
 */
#pragma once
// Helpers of the image and video tests: a client that records what would
// be sent and answers from a script, providers of every kind, and running
// a task to its end.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ai/provider/provider.h"
#include "http-client/http_client.h"
#include "loopback_client.h"
#include "scheduler/block_on.h"

namespace media_test {

// One request as the client saw it. headers and sensitive run in parallel: sensitive[i] tells
// whether the value of headers[i] was marked sensitive, so both must grow together.
struct Sent {
  std::string method;
  std::string uri;
  std::vector<std::pair<std::string, std::string>> headers;
  std::vector<bool> sensitive;
  std::string body;

  // Returns the first match under header_name_equals. A header that was not sent gives "<absent>",
  // which a test can tell from one sent with an empty value.
  std::string header(std::string_view name) const {
    for (const auto& [n, v] : headers)
      if (http_client::header_name_equals(n, name)) return v;
    return "<absent>";
  }
  // Names stay in the order of the request, and a repeated header shows up as often as it was
  // sent.
  std::vector<std::string> header_names() const {
    std::vector<std::string> names;
    for (const auto& [n, v] : headers) names.push_back(n);
    return names;
  }
};

struct Answer {
  std::uint16_t status { 200 };
  std::string body;
};

// Records each request (its body read whole) and answers the scripted
// answers in turn; the last one repeats.
class RecordingClient final : public http_client::HttpClient {
 public:
  // The list needs at least one answer, since record looks one up for each request and at() throws
  // on an empty list. By default each request gets status 200 and an empty JSON object.
  explicit RecordingClient(std::vector<Answer> answers = { { 200, "{}" } }) : m_answers(std::move(answers)) {}

  std::optional<http_client::HeaderValue> user_agent() const override { return std::nullopt; }
  std::optional<http_client::Uri> proxy() const override { return std::nullopt; }
  http_client::SendTask send(http_client::Request request) override { return record(std::move(request)); }

  // Returns a copy taken under the lock, so a test can look through it while further requests are
  // being logged.
  std::vector<Sent> sent() const {
    std::lock_guard lock(m_mutex);
    return m_sent;
  }

 private:
  // The request is taken by value so that it lives in the coroutine frame: the body is still being
  // read after the first suspension, when a reference to the caller's request might be gone.
  http_client::SendTask record(http_client::Request request) {
    Sent sent;
    sent.method = request.method;
    sent.uri = request.uri.text();
    for (const auto& [name, value] : request.headers) {
      sent.headers.emplace_back(name, value.bytes());
      sent.sensitive.push_back(value.is_sensitive());
    }
    // The body is read before the lock is taken, so the mutex is never held across a suspension.
    // Requests are therefore logged in the order their bodies finish. A read that fails is logged
    // as "<unreadable>" and the request is still answered.
    auto body = co_await request.body.read_to_string(http_client::kJsonAnswerBytes);
    sent.body = body ? *body : "<unreadable>";
    Answer answer;
    {
      std::lock_guard lock(m_mutex);
      // The count before this request is logged is its index: with two answers, the first request
      // takes 0, the second 1, and a third min(2, 1) = 1 again. Lookup and push share one lock, or
      // two requests at once could take the same answer. The answer is copied because the last one
      // may be needed again.
      answer = m_answers.at(std::min(m_sent.size(), m_answers.size() - 1));
      m_sent.push_back(std::move(sent));
    }
    http_client::Response response;
    response.status = answer.status;
    response.body = http_client::AsyncBody(std::move(answer.body));
    co_return response;
  }

  // Mutable because the const sent() has to lock it too.
  mutable std::mutex m_mutex;
  std::vector<Answer> m_answers;
  std::vector<Sent> m_sent;
};

// Builds a provider of kind K whose id is that kind's own id, while the display name is free.
// Passing nullopt as key leaves api_key unset, for tests of a provider without a key; leaving the
// argument out gives the test key.
template <ai::provider::ProviderKind K>
ai::provider::Provider make_provider(std::string name, std::string base, std::shared_ptr<http_client::HttpClient> client,
                                     std::optional<std::string> key = std::string("test-key-123456")) {
  typename ai::provider::Provider::Record<K> record;
  record.id = xstd::SharedString(std::string(ai::provider::provider_kind_id(K)));
  record.name = xstd::SharedString(std::move(name));
  record.api_url = xstd::SharedString(std::move(base));
  if (key) record.api_key = xstd::SharedString(std::move(*key));
  record.http_client = std::move(client);
  return ai::provider::Provider::make<K>(std::move(record));
}

using ai::testing_loopback::run;

// "T:<text>", "B64:<data>", "R:<url>", "BYTES:<n>", "F:<type>" per part.
inline std::vector<std::string> describe(const ai::Content& content) {
  std::vector<std::string> out;
  // Plain text content gives a single "TEXT:" entry, so it can't be mistaken for a part list
  // holding one text part, which gives "T:". Content that is not text holds parts, which is why
  // the loop can dereference parts().
  if (const auto* text = content.text()) return { "TEXT:" + text->into_string() };
  for (const ai::Part& part : *content.parts()) {
    if (const auto* t = std::get_if<ai::TextPart>(&part)) out.push_back("T:" + t->text.into_string());
    if (const auto* b = std::get_if<ai::Base64FilePart>(&part)) out.push_back("B64:" + b->base64_file.base64.into_string());
    if (const auto* r = std::get_if<ai::RemoteFilePart>(&part)) out.push_back("R:" + r->remote_file.url.into_string());
    // The bytes themselves are written as characters, so the bytes of "ab" give "BYTES:ab". A part
    // of a kind not tested for here, such as LinkPart, adds no entry, and the result can be
    // shorter than the part list.
    if (const auto* y = std::get_if<ai::BytesFilePart>(&part))
      out.push_back("BYTES:" + std::string(y->bytes_file.bytes.begin(), y->bytes_file.bytes.end()));
    if (const auto* f = std::get_if<ai::FilePart>(&part)) out.push_back("F:" + xjson::to_json(f->file.file_type));
  }
  return out;
}

inline ai::Content parts(std::vector<ai::Part> list) { return ai::Content(std::move(list)); }
inline ai::Part text_part(std::string text) { return ai::TextPart { xstd::SharedString(std::move(text)) }; }
inline ai::Part base64_part(std::string data) { return ai::Base64FilePart { ai::Base64File { xstd::SharedString(std::move(data)) } }; }
inline ai::Part remote_part(std::string url) { return ai::RemoteFilePart { ai::RemoteFile { xstd::SharedString(std::move(url)) } }; }

}  // namespace media_test

#include <filesystem>
#include <fstream>
#include <sstream>

#include "default-http-client/default_http_client.h"

namespace media_test {

// The empty proxy settings keep the process's proxy variables from sending loopback requests
// elsewhere. The base pointer type fits make_provider directly.
inline std::shared_ptr<http_client::HttpClient> real_client() {
  default_http_client::DefaultHttpClientOptions options;
  options.proxy_environment = default_http_client::ProxyEnvironment {};
  options.timeout = std::chrono::seconds(20);
  return default_http_client::DefaultHttpClient::create(std::move(options));
}

// Binary mode keeps line endings and media bytes unchanged on each platform. A file that can't be
// opened gives an empty string, the same as an empty file.
inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream out;
  out << in.rdbuf();
  return out.str();
}

// Every entry of a folder, by file name, sorted; none when it does not exist.
inline std::vector<std::string> entries(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  // The error_code overload turns a missing folder into an empty range instead of an exception.
  // Directory order is unspecified, so the names are sorted to make comparisons stable; the order
  // is bytewise, with "B" before "a".
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace media_test
