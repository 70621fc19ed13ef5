// What a model reads of a stored content: real files made by the test (a
// PDF, a PNG, text, binary), a broken PDF, a deleted file, and pages as markdown.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/xhelper/xai/content/compute_ai_content.h"
#include "app/xhelper/xai/content/html_markdown.h"
#include "pdf_fixture.h"
#include "testing/temp_dir.h"
#include "xlog/xlog.h"

namespace {

using quorvel_ai_chat::app::xhelper::xai::content::compute_ai_content;
using quorvel_ai_chat::app::xhelper::xai::content::html_to_markdown;
using test_fixtures::one_page_pdf;

// The captured log is searched under this target. If it stopped matching the logger's own, the
// check that nothing was logged would pass without proving anything.
constexpr std::string_view kTarget = "quorvel_ai_chat::app::xhelper::xai::content";

// The explicit length of 33 keeps the zero bytes; built from the bare literal, the string would
// end at the first of them, after 8 bytes.
const std::string kPng("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x01\0\0\0\x01\x08\x02\0\0\0\x90wS\xde", 33);

struct Files {
  testing_support::TempDir dir;
  std::string write(const std::string& name, const std::string& bytes) {
    auto path = dir / name;
    // The unnamed stream closes at the end of this statement, so the bytes are on disk before the
    // path is returned. Binary mode keeps line feeds as written.
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }
};

// An absent name stays absent in the part instead of becoming an empty string, so the nameless
// case can be tested.
ai::Part file_part(const std::string& path, std::optional<std::string> name, ai::FileType type) {
  std::optional<xstd::SharedString> shown;
  if (name) shown = xstd::SharedString(*name);
  return ai::FilePart { ai::File { xstd::SharedString(path), shown, type } };
}

// The fallback string lets a part of the wrong kind fail the comparison with a readable message
// instead of an exception.
std::string text_of(const ai::Part& part) {
  const auto* t = std::get_if<ai::TextPart>(&part);
  return t ? std::string(t->text.view()) : "<not text>";
}

TEST(ComputeAiContent, TextStaysTextAndLogsNothing) {
  xlog::ScopedCapture log;
  auto out = compute_ai_content(ai::Content(xstd::SharedString("hi")));
  ASSERT_TRUE(out.is_text());
  EXPECT_EQ(out.text()->view(), "hi");
  EXPECT_FALSE(log.contains(kTarget, "new_parts="));
}

// The declared types and names disagree with the bytes in places, so the result shows which of
// them decides.
TEST(ComputeAiContent, FilesByTheirBytes) {
  Files files;
  const auto pdf = files.write("a.pdf", one_page_pdf("Quarterly figures"));
  const auto png_as_pdf = files.write("b.pdf", kPng);
  const auto notes = files.write("notes.md", "# notes\nline");
  // Here too the length is given because the fourth of the five bytes is zero.
  const auto binary = files.write("blob", std::string("\x01\xff\xfe\x00\x80", 5));
  const auto broken = files.write("broken.pdf", "%PDF-1.4\n1 0 obj garbage");
  xlog::ScopedCapture log;
  std::vector<ai::Part> parts = {
    ai::Part::text(xstd::SharedString("look")),
    file_part(pdf, "a.pdf", ai::FileType::Pdf),
    file_part(png_as_pdf, "b.pdf", ai::FileType::Pdf),
    file_part(notes, std::nullopt, ai::FileType::Txt),
    file_part(binary, "blob", ai::FileType::Unknown),
    file_part(broken, "broken.pdf", ai::FileType::Pdf),
    file_part((files.dir / "gone.txt").string(), "gone.txt", ai::FileType::Txt),
    ai::RemoteFilePart { ai::RemoteFile { xstd::SharedString("http://x/y.png") } },
  };
  auto out = compute_ai_content(ai::Content(parts));
  ASSERT_FALSE(out.is_text());
  const auto& got = *out.parts();
  // Eight parts go in and four come out: the text, a.pdf, b.pdf and the notes. The binary blob,
  // the broken PDF, the deleted file and the remote file leave no part, and the rest keep their
  // order.
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(text_of(got[0]), "look");
  // With a start position of 0, rfind can match only at the beginning, so this is a prefix test.
  // The extracted PDF text is searched separately because its exact white space is not fixed here.
  EXPECT_EQ(text_of(got[1]).rfind("File name: a.pdf:\n\nFile content: ", 0), 0u) << text_of(got[1]);
  EXPECT_NE(text_of(got[1]).find("Quarterly figures"), std::string::npos) << text_of(got[1]);
  // Declared and named as a PDF, b.pdf still comes back as a base64 file, because its bytes are a
  // PNG's.
  const auto* image = std::get_if<ai::Base64FilePart>(&got[2]);
  ASSERT_NE(image, nullptr);
  // Eight base64 characters cover the first six bytes of kPng.
  EXPECT_EQ(image->base64_file.base64.view().substr(0, 8), "iVBORw0K");
  // The notes part had no name, so the space between the two colons is all that stands in its
  // place.
  EXPECT_EQ(text_of(got[3]), "File name: :\n\nFile content: # notes\nline");
  EXPECT_TRUE(log.contains(kTarget, "Check file name=gone.txt in files data, it should be available"));
  EXPECT_TRUE(log.contains(kTarget, "File, pdf content=Err(FormatError"));
}

TEST(ComputeAiContent, OnlyInMemoryPartsGiveAnEmptyList) {
  auto out = compute_ai_content(ai::Content(std::vector<ai::Part> { ai::Base64FilePart { ai::Base64File { xstd::SharedString("AA==") } } }));
  // With nothing left to send, the result is still a list of parts and does not turn into a text.
  ASSERT_FALSE(out.is_text());
  EXPECT_TRUE(out.parts()->empty());
}

TEST(ComputeAiContent, LinksAsMarkdownUnderTheirUrl) {
  // The first page holds only a script and a style, so its content is empty, yet the part with its
  // url remains.
  auto out = compute_ai_content(ai::Content(std::vector<ai::Part> {
      ai::LinkPart { ai::Link { xstd::SharedString("http://127.0.0.1/a"), xstd::SharedString("<script>x()</script><style>p{}</style>") } },
      ai::LinkPart { ai::Link { xstd::SharedString("http://127.0.0.1/b"), xstd::SharedString("<h2>Title</h2><p>body</p>") } } }));
  ASSERT_EQ(out.parts()->size(), 2u);
  EXPECT_EQ(text_of((*out.parts())[0]), "Link url: http://127.0.0.1/a\n\nLink content: ");
  EXPECT_EQ(text_of((*out.parts())[1]), "Link url: http://127.0.0.1/b\n\nLink content: ## Title\nbody");
}

TEST(HtmlToMarkdown, RemovalsAndWhiteSpace) {
  struct Case {
    const char* html;
    const char* markdown;
  };
  // The title, nav, noscript and svg text are dropped, runs of white space shrink to one space,
  // and blocks are joined by one line feed with none at the end.
  const Case cases[] = {
    { "<html><head><title>T</title></head><body><nav>menu</nav><p>a  \t b</p></body></html>", "a b" },
    { "<body><noscript>n</noscript><svg><text>drawn</text></svg><p>kept</p>", "kept" },
    { "<h1>Hi</h1><p>a <a href=\"/x\">b</a> <strong>c</strong> <em>d</em></p>", "# Hi\na [b](/x) **c** *d*" },
    { "<ul><li>one</li><li>two</li></ul>", "- one\n- two" },
    { "", "" },
    { "<p>\n\n  spaced\n\n</p>", "spaced" },
  };
  for (const auto& c : cases) EXPECT_EQ(html_to_markdown(c.html), c.markdown) << c.html;
}

}  // namespace
