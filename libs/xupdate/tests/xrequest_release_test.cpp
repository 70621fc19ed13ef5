/*
 * Checks the release request from three sides: the URL built from a query, the parser's verdict on
 * reply bodies, and the whole exchange with a loopback server. The first three tests call the
 * library directly, without an application. The last one goes through ReleaseHarness, which spawns
 * the request on the application's foreground executor and drives it until a result has arrived,
 * so the URL and the error wording are seen as a caller would see them.
 */
#include "xupdate/xrequest_release.h"

#include <gtest/gtest.h>

#include "update_fixture.h"

namespace {

using testing_support::Reply;
using xupdate::Release;
using xupdate::SemanticVersion;

// The expected string is spelled out in full, so a change in key order, key names or the path
// shows up here even if the service would accept it.
TEST(ReleaseCheck, TheUrlCarriesTheFourKeysInOrder) {
  xupdate::ReleaseQuery query {"https://updates.example.com", "5f0c3a8e-1b7d-4c2e-9a6f-3d8b2e7c4a19", "BETA", "linux",
                               "x86_64"};
  EXPECT_EQ(xupdate::release_url(query),
            "https://updates.example.com/release?app_id=5f0c3a8e-1b7d-4c2e-9a6f-3d8b2e7c4a19&app_channel=BETA&os=linux&arch=x86_64");
}

const std::string kDigest(64, 'a');
const std::string kSignature = "c2lnbmF0dXJl";
// The checks' members, appended to a record's version and URL.
const std::string kChecks = R"(,"size":41231093,"sha256":")" + kDigest + R"(","signature":")" + kSignature + R"(")";

TEST(ReleaseCheck, ReadsTheObjectAndTheArrayForms) {
  const Release expected {SemanticVersion::parse("0.16.0-beta.1").value(), "https://cdn.example.com/a.tar.gz", 41231093,
                          kDigest, kSignature};
  // The bodies cover, in turn, the usual member order, the version placed last, an unknown member
  // holding nested values, the array form whose fields are told apart by position alone, and white
  // space around the object. All must give the same Release.
  for (const std::string body : {
           R"({"appVersion":"0.16.0-beta.1","url":"https://cdn.example.com/a.tar.gz")" + kChecks + "}",
           R"({"url":"https://cdn.example.com/a.tar.gz")" + kChecks + R"(,"appVersion":"0.16.0-beta.1"})",
           R"({"appVersion":"0.16.0-beta.1","notes":[1,{"a":[]}],"url":"https://cdn.example.com/a.tar.gz")" + kChecks + "}",
           R"(["0.16.0-beta.1","https://cdn.example.com/a.tar.gz",41231093,")" + kDigest + R"(",")" + kSignature + R"("])",
           " \n{\"appVersion\":\"0.16.0-beta.1\",\"url\":\"https://cdn.example.com/a.tar.gz\"" + kChecks + "}\n ",
       }) {
    SCOPED_TRACE(body);
    auto release = xupdate::parse_release(body);
    ASSERT_TRUE(release.ok()) << release.error().display_chain();
    EXPECT_EQ(*release, expected);
  }
}

TEST(ReleaseCheck, RefusesBodiesThatAreNoRelease) {
  // The brackets balance, 200 opened and 200 closed, so this is well-formed JSON and must be
  // refused for its depth or its shape.
  std::string deep = std::string(200, '[') + std::string(200, ']');
  // The cases cover missing members, a negative or quoted size, versions that are not strictly
  // three plain numbers (a "v" prefix, "0.16", the leading zero in "0.016.0"), a repeated url,
  // arrays cut short, text after the object, a bare string and an empty body.
  for (std::string body : {
           std::string(R"({"appVersion":"0.16.0")") + kChecks + "}",
           std::string(R"({"url":"https://x")") + kChecks + "}",
           std::string(R"({"appVersion":"0.16.0","url":"https://x"})"),
           std::string(R"({"appVersion":"0.16.0","url":"https://x","sha256":"a","signature":"b"})"),
           std::string(R"({"appVersion":"0.16.0","url":"https://x","size":-1,"sha256":"a","signature":"b"})"),
           std::string(R"({"appVersion":"0.16.0","url":"https://x","size":"10","sha256":"a","signature":"b"})"),
           std::string(R"({"appVersion":"v0.16.0","url":"https://x")") + kChecks + "}",
           std::string(R"({"appVersion":"0.16","url":"https://x")") + kChecks + "}",
           std::string(R"({"appVersion":"0.016.0","url":"https://x")") + kChecks + "}",
           std::string(R"({"appVersion":16,"url":"https://x")") + kChecks + "}",
           std::string(R"({"appVersion":"0.16.0","url":"https://x","url":"https://y")") + kChecks + "}",
           std::string(R"(["0.16.0"])"),
           std::string(R"(["0.16.0","https://x"])"),
           std::string(R"({"appVersion":"0.16.0","url":"https://x")") + kChecks + "} x",
           std::string(R"("0.16.0")"),
           std::string(""),
           deep,
       }) {
    SCOPED_TRACE(body.substr(0, 60));
    EXPECT_TRUE(xupdate::parse_release(body).is_error());
  }
}

struct ReleaseHarness : update_fixture::UpdaterHarness {
  xstd::Result<Release> request() {
    xupdate::ReleaseQuery query {releases.url(), "5f0c3a8e-1b7d-4c2e-9a6f-3d8b2e7c4a19", "STABLE", "linux", "x86_64"};
    auto task = cx.update([&](loom::app::App& app) {
      return app.foreground_executor().spawn(
          xupdate::xrequest_release(app.to_async(), update_fixture::loopback_client(), query, xupdate::UrlPolicy {true}));
    });
    // Stays empty until the coroutine below writes through its pointer, so this frame has to
    // outlive that write.
    std::optional<xstd::Result<Release>> out;
    auto awaiting = cx.update([&](loom::app::App& app) {
      // The lambda captures nothing and takes the task and the pointer as parameters: parameters
      // are kept in the coroutine's frame, while captures would die with the temporary lambda at
      // the first suspension.
      return app.foreground_executor().spawn([](scheduler::Task<xstd::Result<Release>> t,
                                                std::optional<xstd::Result<Release>>* out) -> scheduler::Task<void> {
        *out = co_await t;
      }(std::move(task), &out));
    });
    EXPECT_TRUE(run_until([&] { return out.has_value(); }));
    return std::move(*out);
  }
};

TEST(ReleaseCheck, AsksTheServiceAndWordsItsFailures) {
  ReleaseHarness h;
  // The extra "channel" member shows that an unknown array does not spoil a real reply either.
  h.releases.server().route(
      "GET", "/release", Reply::json(R"({"appVersion":"0.16.0","url":"https://cdn.example.com/a","channel":["x"])" + kChecks + "}"));
  auto found = h.request();
  ASSERT_TRUE(found.ok()) << found.error().display_chain();
  EXPECT_EQ(found->app_version.to_string(), "0.16.0");
  ASSERT_EQ(h.releases.server().requests().size(), 1u);
  EXPECT_EQ(h.releases.server().requests()[0].target,
            "/release?app_id=5f0c3a8e-1b7d-4c2e-9a6f-3d8b2e7c4a19&app_channel=STABLE&os=linux&arch=x86_64");

  // has_cause tells the two kinds of failure apart: a refused status is an error by itself, while
  // a body that cannot be parsed wraps the parser's error as its cause.
  struct Case {
    Reply reply;
    std::string message;
    bool has_cause;
  };
  std::vector<Case> cases;
  cases.push_back({Reply::text("no release for linux", 404), "request release, body=no release for linux", false});
  // A 204 counts as success, so the empty body gets as far as the parser and fails there, not as a
  // failed request.
  cases.push_back({Reply::text("", 204), "deserialize release, body=", true});
  cases.push_back({Reply::json(R"({"appVersion":"0.16.0"})"), R"(deserialize release, body={"appVersion":"0.16.0"})", true});
  // The byte 0xFF is never valid UTF-8; the message must hold U+FFFD, the bytes EF BF BD, in its
  // place.
  cases.push_back({Reply::text("bad \xff byte", 500), "request release, body=bad \xEF\xBF\xBD byte", false});
  for (Case& c : cases) {
    SCOPED_TRACE(c.message);
    // Registers the same method and path again on each pass, relying on the newest route to
    // answer. The reply is moved out, which is why the loop takes its cases by non-const
    // reference.
    h.releases.server().route("GET", "/release", std::move(c.reply));
    auto failed = h.request();
    ASSERT_TRUE(failed.is_error());
    EXPECT_EQ(failed.error().display(), c.message);
    EXPECT_EQ(failed.error().cause() != nullptr, c.has_cause);
  }
}

}  // namespace
