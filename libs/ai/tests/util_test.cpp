#include "ai/provider/util.h"

#include <gtest/gtest.h>

#include "test_printers.h"

#include "ai/provider/anthropic/provider.h"
#include "ai/provider/replicate/provider.h"

namespace util_test {

using namespace ai::provider;

TEST(FileUrl, AbsolutePathsBecomeEncodedFileUrls) {
  struct Case {
    const char* path;
    const char* url;
  };
  const Case cases[] = {
      {"/home/me/files/a.png", "file:///home/me/files/a.png"},
      {"/home/me/My Files/a.png", "file:///home/me/My%20Files/a.png"},
      {"/tmp/100%/#1?.txt", "file:///tmp/100%25/%231%3F.txt"},
      {"/tmp/caf\xC3\xA9.pdf", "file:///tmp/caf%C3%A9.pdf"},
      {"/tmp//./x", "file:///tmp/x"},
      {"/", "file:///"},
      {"C:\\Users\\me\\My Pictures\\a.png", "file:///C:/Users/me/My%20Pictures/a.png"},
      {"D:/data/b.txt", "file:///D:/data/b.txt"},
      {"C:\\", "file:///C:/"},
      {"\\\\server\\share\\a b.txt", "file://server/share/a%20b.txt"},
      // No file URL can be made: the text is passed on as it was.
      {"relative/path.png", "file://relative/path.png"},
      {"a b.png", "file://a b.png"},
      {"", "file://"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(file_url_from_path(c.path), c.url) << c.path;
  }
}

TEST(ReplicatePredictions, PinnedVersionsUseTheShortForm) {
  replicate::ReplicateProvider provider;
  provider.api_url = "https://replicate.example/v1";
  struct Case {
    const char* model;
    const char* url;
  };
  const Case cases[] = {
      {"black-forest-labs/flux-schnell", "https://replicate.example/v1/models/black-forest-labs/flux-schnell/predictions"},
      {"minimax/video-01:6c1e4171-288a-4ca2-a738-894f0e87699d", "https://replicate.example/v1/predictions"},
      {"owner/name:", "https://replicate.example/v1/predictions"},  // a colon anywhere
      {":", "https://replicate.example/v1/predictions"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(replicate::predictions_url(provider, c.model), c.url) << c.model;
  }
}

TEST(AnthropicFamilies, SubstringTestCoversDatedIds) {
  struct Case {
    const char* id;
    bool newer;
  };
  const Case cases[] = {
      {"claude-opus-4-5", true},
      {"claude-opus-4-5-20251101", true},
      {"claude-sonnet-4-5-20250929", true},
      {"claude-haiku-4-5", true},
      {"claude-opus-4-6", true},
      {"claude-sonnet-4-6", true},
      {"us.anthropic.claude-sonnet-4-6-v1", true},
      {"claude-opus-4-1", false},
      {"claude-opus-4-1-20250805", false},
      {"claude-sonnet-4-0", false},
      {"claude-3-haiku-20240307", false},
      {"Claude-Opus-4-5", false},
      {"", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(anthropic::is_claude_4_5_plus_model(c.id), c.newer) << c.id;
  }
}

}  // namespace util_test

namespace util_test {

using ai::provider::collect_links;

std::vector<std::string> links_of(std::string_view text) {
  std::vector<std::string> out;
  for (const auto& link : collect_links(text)) out.push_back(link.into_string());
  return out;
}

TEST(CollectLinks, FindsWebLinksAsWritten) {
  using V = std::vector<std::string>;
  struct Case {
    const char* text;
    V links;
  };
  const Case cases[] = {
      {"", {}},
      {"no links in here, just words. And more.", {}},
      {"Have you seen http://example.com?", {"http://example.com"}},
      {"Look, no scheme: example.org/foo", {"example.org/foo"}},
      {"www.example.com and https://a.example/b?c=1&d=2#frag.", {"www.example.com", "https://a.example/b?c=1&d=2#frag"}},
      {"(http://example.com/) and http://example.com/, too", {"http://example.com/", "http://example.com/"}},
      {"https://en.wikipedia.org/wiki/Link_(The_Legend_of_Zelda)",
       {"https://en.wikipedia.org/wiki/Link_(The_Legend_of_Zelda)"}},
      {"<http://example.com/>", {"http://example.com/"}},
      {"http://example.com/./", {"http://example.com/./"}},
      {"https://localhost:8080/api and https://localhost:8080!", {"https://localhost:8080/api", "https://localhost:8080"}},
      {"https://user:pass@example.com:8080/hi", {"https://user:pass@example.com:8080/hi"}},
      {"see 1.0.0.0/foo or https://127.0.0.1/", {"1.0.0.0/foo", "https://127.0.0.1/"}},
      {"http://\xC3\xBC\xC3\xB1\xC3\xAE.com/\xC3\xA4 ok", {"http://\xC3\xBC\xC3\xB1\xC3\xAE.com/\xC3\xA4"}},
      {"'example.com' \"example.net\"", {"example.com", "example.net"}},
      {"trailing example.com.", {"example.com"}},
      {"[docs](https://x.example/a) and example.com:8080/x).", {"https://x.example/a", "example.com:8080/x"}},
      {"sub.domain.example.co.uk/path?q=a.b;", {"sub.domain.example.co.uk/path?q=a.b"}},
      // Not links: e-mail addresses, version numbers, abbreviations, paths.
      {"mail me@example.com or first.last@mail.example.org", {}},
      {"version v1.2.3 and 3.14", {}},
      {"e.g. this, i.e. that", {}},
      {"https://12-7.0.0.1/ mailto:me@example.com", {}},
      {"open /home/me/notes.txt", {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(links_of(c.text), c.links) << c.text;
  }
}

TEST(CollectLinks, LongDottedRunsStayCheap) {
  std::string text;
  for (int i = 0; i < 20000; ++i) text += "1.";
  text += " and example.com";
  EXPECT_EQ(links_of(text), std::vector<std::string>{"example.com"});
}

}  // namespace util_test

namespace util_test {

using ai::Content;
using ai::Part;

TEST(ContentPlainText, JoinsTextPartsAndSkipsTheRest) {
  using Parts = std::vector<Part>;
  Part image = ai::Base64FilePart { ai::Base64File { "iVBORw0KGgo=" } };
  Part file = ai::FilePart { ai::File { "/d/a.pdf", std::nullopt, ai::FileType::Pdf } };
  Part link = ai::LinkPart { ai::Link { "https://example.com", "page text" } };
  struct Case {
    Content content;
    const char* text;
  };
  const std::vector<Case> cases = {
      {Content(xstd::SharedString("just text")), "just text"},
      {Content(Parts {}), ""},
      {Content(Parts { Part::text("A"), image, Part::text("B") }), "A\n\nB"},
      {Content(Parts { image, file, link }), ""},
      {Content(Parts { Part::text("one") }), "one"},
      {Content(Parts { link, Part::text(""), Part::text("x"), file }), "\n\nx"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ai::provider::content_plain_text(c.content), c.text);
  }
}

TEST(ContentPlainText, TextContentFromAString) {
  Content content = ai::provider::content_text_from_string(std::string("typed"));
  ASSERT_TRUE(content.is_text());
  EXPECT_EQ(*content.text(), "typed");
  EXPECT_EQ(ai::provider::content_plain_text(content), "typed");
}

}  // namespace util_test
