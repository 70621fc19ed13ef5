/*
 * Feeds small HTML fragments to compute_html and checks the markup items it appends, then checks
 * the two class-string helpers directly. Element tests go through one helper that fixes the start
 * and end indices and leaves the running counter r to the caller. Because r is passed by
 * reference, a test that makes several calls carries it from one to the next.
 */
#include <gtest/gtest.h>

#include <string>

#include "headless/components/rich_text/rich_text/xmarkdown/xhtml/compute_html.h"
#include "headless/components/rich_text/rich_text/xmarkdown/xhtml/xhelper/xobject_fit_from_class.h"
#include "headless/components/rich_text/rich_text/xmarkdown/xhtml/xhelper/xstyle_from_class.h"
#include "markup_lines.h"

namespace headless::components::rich_text::rich_text {
namespace {

using loom::geometry::DefiniteLength;
using loom::geometry::FixedLength;
using loom::geometry::Length;
namespace xhelper = xmarkdown::xhtml::xhelper;

// The start index 10 and end index 40 differ so that a start tag and an end tag can be told apart
// by the first number of their index; r supplies the second.
std::vector<RichTextMarkup> html(std::string_view text, std::size_t& r) {
  std::vector<RichTextMarkup> out;
  xmarkdown::xhtml::compute_html(out, 10, 40, r, text);
  return out;
}

TEST(HtmlMarkup, AnImageTakesItsSizeAttributes) {
  std::size_t r = 3;
  auto items = html("<img src=\"a.png\" width=\"160\" height=\"50%\">", r);
  ASSERT_EQ(items.size(), 2u);
  const auto& image = *markup_if<ImageTag>(std::get<Tag>(items[0]).tag);
  EXPECT_EQ(image.url, "a.png");
  EXPECT_EQ(image.rich_text_ix, (RichTextIx {10, 3}));
  // A bare number is read as pixels, while a percentage becomes a fraction of one, so 50% is 0.5.
  EXPECT_EQ(image.style->size.width, Length(DefiniteLength::pixels(160)));
  EXPECT_EQ(image.style->size.height, Length(DefiniteLength::fraction(0.5f)));
  EXPECT_EQ(image.object_fit, ObjectFit::None);
  EXPECT_EQ(debug(items[1]), "TagEnd(Image(ImageTagEnd { rich_text_ix: (40, 3) }))");
  // An image adds no text, so the counter stays where the caller put it.
  EXPECT_EQ(r, 3u);
}

TEST(HtmlMarkup, ElementsWithoutASourceGiveNothing) {
  std::size_t r = 0;
  EXPECT_TRUE(html("<img alt=\"x\">", r).empty());
  // A class alone is not enough; without a source neither the start nor the end item is produced.
  EXPECT_TRUE(html("<video class=\"a\"></video>", r).empty());
  EXPECT_TRUE(html("<!-- c --><!doctype html>", r).empty());
}

TEST(HtmlMarkup, MediaDivsAudioAndText) {
  std::size_t r = 0;
  auto video = html("<video src=\"v.mp4\" class=\"rounded-lg\"></video>", r);
  ASSERT_EQ(video.size(), 2u);
  const auto& tag = *markup_if<VideoTag>(std::get<Tag>(video[0]).tag);
  ASSERT_TRUE(tag.class_name.has_value());
  EXPECT_EQ(tag.class_name->view(), "rounded-lg");
  EXPECT_EQ(tag.style->corner_radii.top_left, FixedLength::rems(0.5f));
  EXPECT_EQ(tag.style->corner_radii.bottom_right, FixedLength::rems(0.5f));

  EXPECT_EQ(lines_of(html("<audio controls><source src=\"a.mp3\"></audio>", r)),
            "Tag(Audio(AudioTag { tracks: [], rich_text_ix: (10, 0) }))\n"
            "TagEnd(Audio(AudioTagEnd { rich_text_ix: (40, 0) }))\n");

  // Four items: the div's start, the image's start and end, then the div's end.
  auto div = html("<div class=\"flex gap-2\"><img src=\"i.png\"></div>", r);
  ASSERT_EQ(div.size(), 4u);
  const auto& div_tag = *markup_if<DivTag>(std::get<Tag>(div[0]).tag);
  EXPECT_EQ(div_tag.style->display, loom::style::Display::Flex);
  EXPECT_EQ(div_tag.style->gap.width, DefiniteLength::rems(0.5f));
  // The class gap-2 ends in p-2, so it sets the padding as well as the gap, here 2 steps of 0.25
  // rem.
  EXPECT_EQ(div_tag.style->padding.left, DefiniteLength::rems(0.5f));
  EXPECT_FALSE(div_tag.class_name.has_value());

  // Unlike media tags, the paragraph and its text do not carry the 10 and 40 passed in.
  EXPECT_EQ(lines_of(html("<p>Hello</p>", r)),
            "Tag(Paragraph(ParagraphTag { rich_text_range: (0, 0)..(0, 0) }))\n"
            "Text { rich_text_range: (0, 0)..(0, 0) }\n"
            "TagEnd(Paragraph(ParagraphTagEnd { rich_text_ix: (0, 0) }))\n");
  // Compared with the value before the call, since r is shared by the whole test. The newline
  // advances it by one but adds no item beside the div's pair.
  std::size_t before = r;
  EXPECT_TRUE(html("<div>\n", r).size() == 2u);
  EXPECT_EQ(r, before + 1);
}

TEST(StyleFromClass, TheVocabularyAndItsOrder) {
  auto style = [](const char* text) { return xhelper::style_from_class(xstd::SharedString(std::string(text))); };
  EXPECT_FALSE(xhelper::style_from_class(std::nullopt).display.has_value());

  auto card = style("flex items-center gap-2 p-4 rounded-lg border");
  EXPECT_EQ(card.display, loom::style::Display::Flex);
  EXPECT_EQ(card.align_items, loom::style::AlignItems::Center);
  EXPECT_EQ(card.gap.height, DefiniteLength::rems(0.5f));
  EXPECT_EQ(card.padding.top, DefiniteLength::rems(1.0f));
  EXPECT_EQ(card.corner_radii.top_right, FixedLength::rems(0.5f));
  // A bare border names no width, so the field stays unset; border-2 below gives 2 pixels.
  EXPECT_FALSE(card.border_widths.top.has_value());

  EXPECT_EQ(style("inline-flex").display, loom::style::Display::Flex);
  EXPECT_EQ(style("inline-block").display, loom::style::Display::Block);
  EXPECT_EQ(style("grid-cols-3").display, loom::style::Display::Grid);
  // Matched through the p-3 at its end: 3 × 0.25 = 0.75 rem.
  EXPECT_EQ(style("top-3").padding.left, DefiniteLength::rems(0.75f));
  EXPECT_EQ(style("p-2 p-4").padding.right, DefiniteLength::rems(1.0f));
  // Steps outside the vocabulary leave the field unset instead of being computed or rounded.
  EXPECT_FALSE(style("gap-5 p-0").gap.width.has_value());
  EXPECT_FALSE(style("rounded-full border-4").corner_radii.top_left.has_value());
  EXPECT_EQ(style("border-2").border_widths.left, FixedLength::pixels(2));
  // The same two words in both orders show that the later one decides.
  EXPECT_EQ(style("absolute relative").position, loom::style::Position::Relative);
  EXPECT_EQ(style("relative absolute").position, loom::style::Position::Absolute);

  // The min and max forms contain w-[ and h-[ too, so having them in one string checks that they
  // do not overwrite the plain width and height.
  auto sizes = style("w-[320px] h-[50%] max-w-[20rem] min-h-[4px] min-w-[12.5rem]");
  EXPECT_EQ(sizes.size.width, Length(DefiniteLength::pixels(320)));
  EXPECT_EQ(sizes.size.height, Length(DefiniteLength::fraction(0.5f)));
  EXPECT_EQ(sizes.max_size.width, Length(DefiniteLength::rems(20)));
  EXPECT_EQ(sizes.min_size.height, Length(DefiniteLength::pixels(4)));
  EXPECT_EQ(sizes.min_size.width, Length(DefiniteLength::rems(12.5f)));
  // Brackets without a usable length, and a number without brackets, both leave the width unset.
  EXPECT_FALSE(style("w-[auto] w-320").size.width.has_value());
}

TEST(ObjectFitFromClass, AWholeWordAfterObject) {
  EXPECT_EQ(xhelper::object_fit_from_class("rounded object-cover"), std::optional<std::string>("cover"));
  // The value may contain a hyphen itself and must come back whole.
  EXPECT_EQ(xhelper::object_fit_from_class("object-scale-down"), std::optional<std::string>("scale-down"));
  EXPECT_FALSE(xhelper::object_fit_from_class("subject-cover").has_value());
  EXPECT_FALSE(xhelper::object_fit_from_class("object-covers").has_value());
}

}  // namespace
}  // namespace headless::components::rich_text::rich_text
