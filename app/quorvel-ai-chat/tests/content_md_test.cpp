// A message's content as its markdown: texts, file tags by type and role,
// links named by their page's title, and the speech text without tags.

#include "windows/ai_chat_window/xhelper/content/content_md.h"

#include <gtest/gtest.h>

#include "xlog/xlog.h"

namespace {

using namespace quorvel_ai_chat::windows::ai_chat_window::xhelper::content;
using quorvel_ai_chat::models::message::MessageRole;

// Takes the name apart from the path, because a tag's title comes from the name and its src from
// the path.
ai::Part file(std::string path, std::optional<std::string> name, ai::FileType type) {
  std::optional<xstd::SharedString> n;
  if (name) n = xstd::SharedString(*name);
  return ai::FilePart {ai::File {xstd::SharedString(std::move(path)), std::move(n), type}};
}

// The page is the HTML already fetched for the url; an empty string stands for a link with no page
// text to take a title from.
ai::Part link(std::string url, std::string page) {
  return ai::LinkPart {ai::Link {xstd::SharedString(std::move(url)), xstd::SharedString(std::move(page))}};
}

ai::Content parts(std::vector<ai::Part> p) { return ai::Content(std::move(p)); }

// Content that is a bare text skips the piece building: no line feeds are added, and the equal
// data pointers show that the buffer is shared. The same text as a one-part list would gain two
// line feeds, as the first case of the table below shows.
TEST(ContentMd, ASingleTextIsTheSameTextNotACopy) {
  const xstd::SharedString text(std::string("**hello**\nno blank line after"));
  const auto md = content_md(MessageRole::Assistant, ai::Content(text));
  EXPECT_EQ(md.view(), text.view());
  EXPECT_EQ(md.view().data(), text.view().data());
}

// One row of the table: the role picks the class in the file tags, and the description is printed
// when the row fails.
struct Case {
  const char* what;
  MessageRole role;
  std::vector<ai::Part> parts;
  std::string markdown;
};

TEST(ContentMd, EachPartGivesItsPieceInPartOrder) {
  const Case cases[] = {
      {"one text part: two line feeds after it", MessageRole::User, {ai::Part::text("hi")}, "hi\n\n"},
      {"no parts: empty", MessageRole::User, {}, ""},
      {"a named PNG of the user", MessageRole::User, {file("/home/me/files/a b.png", "a b.png", ai::FileType::Png)},
       "<img title=\"a b.png\" src=\"file:///home/me/files/a%20b.png\" class=\"user-content\" />\n\n"},
      {"the same PNG of the assistant", MessageRole::Assistant, {file("/f/a.png", "a.png", ai::FileType::Png)},
       "<img title=\"a.png\" src=\"file:///f/a.png\" class=\"assistant-content\" />\n\n"},
      {"JPG and WEBP are images too", MessageRole::User,
       {file("/f/a.jpg", "a", ai::FileType::Jpg), file("/f/b.webp", "b", ai::FileType::Webp)},
       "<img title=\"a\" src=\"file:///f/a.jpg\" class=\"user-content\" />\n\n"
       "<img title=\"b\" src=\"file:///f/b.webp\" class=\"user-content\" />\n\n"},
      {"a PDF without a name: an empty name, one line feed", MessageRole::User,
       {ai::Part::text("read"), file("/f/r.pdf", std::nullopt, ai::FileType::Pdf)},
       "read\n\n<embed name=\"\" src=\"file:///f/r.pdf\" class=\"user-content\" />\n"},
      {"a video, one line feed", MessageRole::Assistant, {file("/f/v.mp4", "v.mp4", ai::FileType::Mp4)},
       "<video title=\"v.mp4\" src=\"file:///f/v.mp4\" class=\"assistant-content\" />\n"},
      {"WAV, TXT and UNKNOWN give nothing", MessageRole::User,
       {file("/f/a.wav", "a", ai::FileType::Wav), file("/f/a.txt", "a", ai::FileType::Txt),
        file("/f/a.bin", "a", ai::FileType::Unknown)},
       ""},
      {"a relative path: file:// and the path as it is", MessageRole::User, {file("files/a.png", "a", ai::FileType::Png)},
       "<img title=\"a\" src=\"file://files/a.png\" class=\"user-content\" />\n\n"},
      {"name and url unescaped", MessageRole::User, {file("/f/a.png", "say \"hi\" <b>", ai::FileType::Png)},
       "<img title=\"say \"hi\" <b>\" src=\"file:///f/a.png\" class=\"user-content\" />\n\n"},
      {"run-time-only parts give nothing", MessageRole::Assistant,
       {ai::RemoteFilePart {ai::RemoteFile {"https://x/y.png"}}, ai::Base64FilePart {ai::Base64File {"AAAA"}},
        ai::BytesFilePart {ai::BytesFile {{1, 2}}}, ai::Part::text("t")},
       "t\n\n"},
      {"a text after an image keeps part order", MessageRole::User,
       {file("/f/a.png", "a", ai::FileType::Png), ai::Part::text("caption")},
       "<img title=\"a\" src=\"file:///f/a.png\" class=\"user-content\" />\n\ncaption\n\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(content_md(c.role, parts(c.parts)).view(), c.markdown) << c.what;
  }
}

TEST(ContentMd, AFilePartIsLoggedInItsDebugForm) {
  xlog::ScopedCapture log;
  (void)content_md(MessageRole::User, parts({file("/f/a.png", "a", ai::FileType::Png)}));
  // The raw string holds the quotes as they are logged. The whole form is compared, so a change in
  // the field order or in how the optional name is printed fails here.
  EXPECT_TRUE(log.contains(kContentMdTarget, R"(file=File { path: "/f/a.png", name: Some("a"), file_type: Png })"));
}

// One link and the markdown line expected for it; the page is the HTML the label is looked for in.
struct LinkCase {
  const char* what;
  std::string url;
  std::string page;
  std::string piece;
};

TEST(LinkContentMd, TheLabelIsTheHeadsTitleOrTheUrl) {
  // Ten characters over the label's limit of 50, for the cases that must be cut.
  const std::string sixty(60, 'x');
  const LinkCase cases[] = {
      {"a title", "https://a.example/", "<html><head><title>A page</title></head></html>", "[A page](https://a.example/)\n"},
      {"named and numeric references decoded", "https://a/",
       "<head><title>Tom &amp; Jerry &#38; &#x263A; &hearts;</title></head>", "[Tom & Jerry & \u263A \u2665](https://a/)\n"},
      {"a number too large for a character stays", "https://a/", "<head><title>x &#99999999; &#x110000; &bogus; y</title></head>",
       "[x &#99999999; &#x110000; &bogus; y](https://a/)\n"},
      {"white space around the title is trimmed", "https://a/", "<head><title>\n\t Spaced \u00a0\n</title></head>",
       "[Spaced](https://a/)\n"},
      {"the title's case and line breaks in its tag", "https://a/", "<head><TITLE\nlang=en>Upper</TITLE></head>", "[Upper](https://a/)\n"},
      {"the head is found as written: <HEAD> is none", "https://a/", "<HEAD><title>Upper</title></HEAD>", "[https://a/](https://a/)\n"},
      {"60 characters: 50 and ...", "https://a/", "<head><title>" + sixty + "</title></head>",
       "[" + std::string(50, 'x') + "...](https://a/)\n"},
      {"50 characters are kept whole", "https://a/", "<head><title>" + std::string(50, 'y') + "</title></head>",
       "[" + std::string(50, 'y') + "](https://a/)\n"},
      {"</head> before <head>: the url", "https://b.example/page", "</head><head><title>No</title>",
       "[https://b.example/page](https://b.example/page)\n"},
      {"no head: the url", "https://c/", "<title>Outside</title>", "[https://c/](https://c/)\n"},
      {"a title outside the head is not seen", "https://c/", "<head></head><title>Body</title>", "[https://c/](https://c/)\n"},
      {"a long url is cut the same way", "https://d/" + sixty, "", "[https://d/" + std::string(40, 'x') + "...](https://d/" + sixty + ")\n"},
      {"two titles: the greedy part gives the last", "https://e/",
       "<head><title>First</title><title>Second</title></head>", "[Second](https://e/)\n"},
  };
  for (const LinkCase& c : cases) {
    EXPECT_EQ(link_content_md(ai::Link {xstd::SharedString(c.url), xstd::SharedString(c.page)}), c.piece) << c.what;
  }
  // Fifty two-byte characters and one more: cut at a character boundary.
  std::string accented;
  // The character takes two bytes in UTF-8, so 51 of them are 102 bytes. The expected label keeps
  // 100 bytes, which is 50 characters; a limit counted in bytes would keep only 25.
  for (int i = 0; i < 51; ++i) accented += "\u00e9";
  EXPECT_EQ(link_content_md(ai::Link {"https://f/", xstd::SharedString("<head><title>" + accented + "</title></head>")}),
            "[" + accented.substr(0, 100) + "...](https://f/)\n");
}

TEST(LinkContentMd, ALinkPartInAMessageIsItsLine) {
  // The link's piece has the same form link_content_md gives, placed after the text and its two
  // line feeds.
  EXPECT_EQ(content_md(MessageRole::User, parts({ai::Part::text("see"), link("https://a/", "<head><title>T</title></head>")})).view(),
            "see\n\n[T](https://a/)\n");
}

TEST(ContentSpeechText, TextsAndLinksWithoutTheFileTags) {
  // The image and the PDF vanish together with their line feeds, so the speech text starts at once
  // with the words. The link has no page, so its url is the label.
  EXPECT_EQ(content_speech_text(parts({file("/f/a.png", "a", ai::FileType::Png), ai::Part::text("what is this?"),
                                       file("/f/r.pdf", "r", ai::FileType::Pdf), link("https://a/", "")}))
                .view(),
            "what is this?\n\n[https://a/](https://a/)\n");
  // A message of files alone leaves nothing to speak, and the result is an empty text, not an
  // error.
  EXPECT_EQ(content_speech_text(parts({file("/f/a.png", "a", ai::FileType::Png)})).view(), "");
  // Only file parts are left out. A tag typed inside a plain text is part of the text and stays,
  // since the text is not parsed.
  EXPECT_EQ(content_speech_text(ai::Content(xstd::SharedString("plain <img src=x>"))).view(), "plain <img src=x>");
}

}  // namespace
