// The URL check of the settings' base URL fields: absolute URLs by the
// WHATWG rules pass, everything a base cannot be fails with the context
// "API base should be a valid URL"; the check stores nothing.

#include "ai/provider/provider_like.h"

#include <gtest/gtest.h>

#include "ai/provider/xurl/absolute_url.h"
#include "loopback_client.h"

namespace {

using ai::provider::xurl::check_absolute_url;

TEST(AbsoluteUrl, TheStandardsAbsoluteUrlsPassAndTheRestFail) {
  struct Case {
    const char* text;
    bool ok;
  };
  const Case cases[] = {
      {"http://localhost:11434", true},
      {"http://127.0.0.1:1234/", true},
      {"https://example.com/v1?x=1#f", true},
      {"HTTP://EXAMPLE.COM", true},
      {"  http://example.com  ", true},  // outer blanks go
      {"http://[::1]:11434", true},
      {"http://[2001:db8::ff00:42:8329]/", true},
      {"http://[::ffff:192.168.0.1]", true},
      {"http://user:pass@host:80", true},
      {"http:example.com", true},  // special schemes skip missing slashes
      {"http://0x7f.1", true},     // an IPv4 address in hex and shortened
      {"http://host:00080", true},
      {"http://host:", true},  // an empty port is none
      {"localhost:1234", true},  // "localhost" is the scheme
      {"mailto:me@example.com", true},
      {"custom://", true},
      {"file:///tmp/x", true},
      {"", false},
      {"word", false},
      {"//host:1234", false},
      {"/path", false},
      {"1http://host", false},
      {"http://", false},
      {"http:///", false},
      {"http://host:65536", false},
      {"http://host:-1", false},
      {"http://host:12ab", false},
      {"http://ho st", false},
      {"http://host%20name", false},
      {"http://a<b", false},
      {"http://[::1", false},
      {"http://[1:2:3:4:5:6:7:8:9]", false},
      {"http://[1::2::3]", false},
      {"http://256.0.0.1", false},
      {"http://1.2.3.4.5", false},
      {"http://user@", false},
      {"custom://ho st", false},
      {"custom://:80", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(check_absolute_url(c.text).ok(), c.ok) << '"' << c.text << '"';
  }
}

TEST(ValidateApiUrl, AFailureCarriesTheSettingsContext) {
  ai::provider::Provider::Record<ai::provider::ProviderKind::Ollama> record;
  record.api_url = xstd::SharedString("http://127.0.0.1:11434");
  auto provider = ai::provider::Provider::make<ai::provider::ProviderKind::Ollama>(std::move(record));
  for (const char* bad : {"", "word", "//host:1"}) {
    auto result = ai::testing_loopback::run(ai::provider::validate_api_url(provider, xstd::SharedString(std::string(bad))));
    ASSERT_TRUE(result.is_error()) << bad;
    EXPECT_TRUE(result.error().display_chain().starts_with("API base should be a valid URL")) << result.error().display_chain();
  }
  auto ok = ai::testing_loopback::run(ai::provider::validate_api_url(provider, xstd::SharedString("http://[::1]:8080/ollama")));
  EXPECT_TRUE(ok.ok());
  EXPECT_EQ(provider.api_url(), "http://127.0.0.1:11434") << "nothing stored";
}

}  // namespace
