/*
 * Checks the link finder by turning what it finds into strings, so one comparison covers kind,
 * bytes and order. Two tests compare result lists under different option sets, and the last one
 * feeds long repetitive input where repeated scanning would show as running time.
 */
#include "link-finder/link_finder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using link_finder::LinkKind;

// The kind becomes a prefix, so a link with the right bytes but the wrong kind still fails.
std::vector<std::string> links_of(std::string_view text, link_finder::Options options = {}) {
  std::vector<std::string> found;
  for (const auto& link : link_finder::find_links(text, options)) {
    std::string piece(text.substr(link.start, link.end - link.start));
    found.push_back((link.kind == LinkKind::Email ? "mail:" : "url:") + piece);
  }
  return found;
}

TEST(LinkFinder, RichTextDefaultsNeedASchemeAndADottedMailHost) {
  struct Case {
    const char* text;
    std::vector<std::string> links;
  } cases[] = {
      {"see https://example.com/a?b=1.", {"url:https://example.com/a?b=1"}},
      {"example.com and www.example.org", {}},
      {"write to ann@example.org, please", {"mail:ann@example.org"}},
      {"ann@localhost is no address", {}},
      {"first.last+tag@mail.example.co.uk!", {"mail:first.last+tag@mail.example.co.uk"}},
      {"(https://example.com/wiki/A_(b))", {"url:https://example.com/wiki/A_(b)"}},
      {"(see https://example.com/x)", {"url:https://example.com/x"}},
      {"https://例え.jp/パス and more", {"url:https://例え.jp/パス"}},
      {"http://localhost:8080/api", {"url:http://localhost:8080/api"}},
      {"ftp://files.example.com/a.zip; then", {"url:ftp://files.example.com/a.zip"}},
      {"https://user@example.com/x", {"url:https://user@example.com/x"}},
      {"a@b.c@d.e", {"mail:b.c@d.e"}},
      {"@example.com", {}},
      {"", {}},
      {"two: https://a.example/1 https://b.example/2", {"url:https://a.example/1", "url:https://b.example/2"}},
  };
  for (const auto& c : cases) EXPECT_EQ(links_of(c.text), c.links) << c.text;
}

TEST(LinkFinder, BareDomainsWithoutMailForReplies) {
  link_finder::Options replies {.bare_domains = true, .emails = false};
  EXPECT_EQ(links_of("Visit example.com, or https://a.example/b?c=1.", replies),
            (std::vector<std::string> {"url:example.com", "url:https://a.example/b?c=1"}));
  // With mail off, the dot leads back to "example", which is refused because an '@' stands before
  // it.
  EXPECT_EQ(links_of("ann@example.org", replies), std::vector<std::string> {});
  EXPECT_EQ(links_of("e.g. this", replies), std::vector<std::string> {});
}

TEST(LinkFinder, LongRunsStayLinear) {
  std::string dots(200000, '.');
  std::string ats(200000, '@');
  std::string mixed;
  // Each name is followed by '@', so the bare-domain and mail attempts both read a host and then
  // refuse it.
  for (int i = 0; i < 50000; ++i) mixed += "a.b@";
  EXPECT_TRUE(link_finder::find_links(dots, {.bare_domains = true}).empty());
  EXPECT_TRUE(link_finder::find_links(ats).empty());
  link_finder::find_links(mixed, {.bare_domains = true});
}

}  // namespace
