/*
 * Asks the release service for the current release and turns the answer into a Release.
 * xrequest_release builds the address, has fetch run through xruntime::spawn_runtime and awaits
 * the status and body together; the status is judged first, and only then is the body parsed.
 * SemanticVersion has its own JSON hooks, so a malformed version fails the whole record during
 * parsing.
 */
#include "xupdate/xrequest_release.h"

#include <fmt/format.h>

#include "xjson/record.h"
#include "xlog/xlog.h"
#include "xruntime/xruntime.h"
#include "xstd/string_utf.h"

namespace xupdate {

// A version in JSON: its text, read strictly.
XJSON_SCAN_THROUGH_TREE(SemanticVersion)

bool xjson_read(const xjson::Value& value, SemanticVersion& out, xjson::Cx& cx) {
  // The type is checked before as_string is called, so a JSON number such as 1.2 is refused and
  // not turned into text.
  if (!value.is_string()) return cx.invalid_type(value, "a semantic version string");
  auto parsed = SemanticVersion::parse(value.as_string());
  if (parsed.is_error()) return cx.fail(parsed.error().message());
  out = std::move(parsed).value();
  return true;
}

void xjson_write(xjson::Writer& writer, const SemanticVersion& value) { writer.string(value.to_string()); }

void xjson_debug(xjson::DebugWriter& writer, const SemanticVersion& value) { writer.text(value.to_string()); }

XJSON_DECLARE_RECORD(Release);
// The field order matters as well as the names, since the service may also send the five values as
// a bare array.
XJSON_RECORD(Release, "Release", XJSON_FIELD(app_version).rename("appVersion"), XJSON_FIELD(url), XJSON_FIELD(size),
             XJSON_FIELD(sha256), XJSON_FIELD(signature))

namespace {

// The status and the whole body, read before the status is looked at.
struct ReleaseAnswer {
  std::uint16_t status { 0 };
  std::string body;
};

scheduler::Task<xstd::Result<ReleaseAnswer>> fetch(std::shared_ptr<http_client::HttpClient> client, std::string url,
                                                   UrlPolicy policy) {
  auto getting = checked_get(std::move(client), std::move(url), policy);
  xstd::Result<http_client::Response> got = co_await getting;
  http_client::Response response = CO_TRY(std::move(got));
  // The bound applies to the read itself, so an oversized answer ends as an error here and never
  // reaches the status check or the parser.
  auto reading = response.read_to_string(kMaxReleaseBodyBytes);
  xstd::Result<std::string> read = co_await reading;
  std::string body = CO_TRY(std::move(read));
  co_return ReleaseAnswer {response.status, std::move(body)};
}

}  // namespace

std::string release_url(const ReleaseQuery& query) {
  return fmt::format("{}/release?app_id={}&app_channel={}&os={}&arch={}", query.base_url, query.app_id, query.channel,
                     query.os, query.arch);
}

xstd::Result<Release> parse_release(std::string_view body) { return xjson::from_str<Release>(body); }

scheduler::Task<xstd::Result<Release>> xrequest_release(loom::app::WeakApp app,
                                                        std::shared_ptr<http_client::HttpClient> client,
                                                        ReleaseQuery query, UrlPolicy policy) {
  std::string url = release_url(query);
  XLOG_DEBUG(kReleaseTarget, "path={}", url);
  auto started = app.update([&](loom::app::App& cx) {
    return xruntime::spawn_runtime(cx, [client = std::move(client), url, policy]() mutable {
      return fetch(std::move(client), std::move(url), policy);
    });
  });
  auto request = CO_TRY(std::move(started));
  xstd::Result<ReleaseAnswer> fetched = co_await request;
  ReleaseAnswer answer = CO_TRY(std::move(fetched));
  // The converted text is for the error messages only; parse_release below gets the bytes as they
  // came.
  const std::string text = xstd::string_utf::to_valid_utf8(answer.body);
  // A 204 with an empty body passes this test and then fails as a deserialize error, because empty
  // text is no JSON value.
  if (answer.status < 200 || answer.status > 299) co_return xstd::error(fmt::format("request release, body={}", text));
  auto release = parse_release(answer.body);
  if (release.is_error())
    co_return xstd::Error(fmt::format("deserialize release, body={}", text)).with_cause(std::move(release).error());
  co_return std::move(release).value();
}

}  // namespace xupdate
