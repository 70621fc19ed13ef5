/*
 * Checks two clipboard and file dialog helpers, then the test platform that stands in for the
 * desktop. Other tests depend on that platform's rules: which clipboard entry wins, how scripted
 * dialog answers are used up, and which shell requests are recorded. Each test makes its own
 * platform, so no state carries over. Scripted answers are set before the prompts that consume
 * them.
 */
#include <gtest/gtest.h>

#include "loom-testing/test_platform.h"

namespace loom::tests {

using platform::ClipboardItem;
using platform::ClipboardPaths;
using platform::ClipboardString;
using loom_testing::TestPlatform;

TEST(AcceptedExtensions, KeepsPlainExtensionsInOrder) {
  struct Case {
    std::string_view text;
    std::vector<std::string> expected;
  };
  // Spaces and leading dots are stripped and case is lowered, so "..tar" gives "tar". Entries that
  // end up empty, or that hold a slash or a plus, are dropped without affecting the others.
  const Case cases[] = {
      {" .PNG , jpg,image/png,,a+b,..", {"png", "jpg"}},
      {"", {}},
      {"..tar, Mp4,/x,x/,a/b/c", {"tar", "mp4"}},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::accepted_extensions(c.text), c.expected) << c.text;
}

TEST(ClipboardImageId, DependsOnEveryByte) {
  std::vector<std::uint8_t> a {1, 2, 3, 4, 5, 6, 7, 8, 9};
  auto b = a;
  // Only the ninth byte differs, so an id taken from the first eight would not notice.
  b.back() = 10;
  EXPECT_EQ(platform::clipboard_image_id(a), platform::clipboard_image_id(a));
  EXPECT_NE(platform::clipboard_image_id(a), platform::clipboard_image_id(b));
  // Empty data and a single zero byte must differ too, so the length has to count.
  EXPECT_NE(platform::clipboard_image_id({}), platform::clipboard_image_id(std::vector<std::uint8_t>(1, 0)));
}

TEST(TestPlatformClipboard, ReadsImageOverPathsOverText) {
  auto platform = std::make_shared<TestPlatform>();
  EXPECT_FALSE(platform->read_clipboard());
  ClipboardItem contents = ClipboardItem::text("hello");
  contents.entries.push_back(ClipboardPaths {{"/tmp/a"}});
  // Sets the contents directly, with several kinds at once, which write_clipboard would not keep.
  platform->set_clipboard_contents(contents);
  EXPECT_EQ(platform->read_clipboard(), ClipboardItem::paths({"/tmp/a"}));
  auto image = ClipboardItem::image(image::ImageFormat::Png, {1, 2, 3});
  contents.entries.push_back(image.entries.front());
  platform->set_clipboard_contents(contents);
  EXPECT_EQ(platform->read_clipboard(), image);
}

TEST(TestPlatformClipboard, WritesTheFirstEntryOnlyAndNeverPaths) {
  auto platform = std::make_shared<TestPlatform>();
  ClipboardItem item = ClipboardItem::text("one", "{\"m\":1}");
  item.entries.push_back(ClipboardString {"two", std::nullopt});
  platform->write_clipboard(item);
  EXPECT_EQ(platform->read_clipboard(), ClipboardItem::text("one", "{\"m\":1}"));
  // Paths are not stored, but the write still replaces the old text, so the clipboard ends up
  // empty. Writing an item without entries does the same.
  platform->write_clipboard(ClipboardItem::paths({"/tmp/a"}));
  EXPECT_FALSE(platform->read_clipboard());
  platform->write_clipboard(ClipboardItem::text("x"));
  platform->write_clipboard(ClipboardItem {});
  EXPECT_FALSE(platform->read_clipboard());
}

TEST(TestPlatformDialogs, AnswerFromTheScriptThenCancel) {
  auto platform = std::make_shared<TestPlatform>();
  platform->script_paths_answer(std::optional<std::vector<std::filesystem::path>>({"/tmp/a", "/tmp/b"}));
  platform->script_new_path_answer(xstd::error("no dialog"));
  platform::PathPromptOptions options;
  options.multiple = true;
  auto first = platform->prompt_for_paths(options);
  // The only scripted answer went to the first prompt, so this one reads as cancelled: a
  // successful result holding no value, unlike the error given to the save prompt.
  auto second = platform->prompt_for_paths({});
  auto save = platform->prompt_for_new_path("/tmp", "name.txt");
  auto paths = first.try_receive();
  ASSERT_TRUE(paths && paths->ok());
  EXPECT_EQ(**paths, (std::vector<std::filesystem::path> {"/tmp/a", "/tmp/b"}));
  auto cancelled = second.try_receive();
  ASSERT_TRUE(cancelled && cancelled->ok());
  EXPECT_FALSE(cancelled->value().has_value());
  auto failed = save.try_receive();
  ASSERT_TRUE(failed);
  EXPECT_TRUE(failed->is_error());
  // Requests are logged in call order, open and save dialogs together, so the save prompt is at
  // index 2.
  ASSERT_EQ(platform->dialog_requests().size(), 3u);
  EXPECT_EQ(platform->dialog_requests()[0].open, options);
  EXPECT_EQ(platform->dialog_requests()[2].suggested_name, "name.txt");
}

TEST(TestPlatformShell, RecordsRequestsAndSkipsEmptyTargets) {
  auto platform = std::make_shared<TestPlatform>();
  // An empty target leaves no record, so five calls give three requests. The space in the next
  // address is recorded unchanged.
  platform->open_url("");
  platform->open_url("https://example.com/a b");
  platform->reveal_path("/tmp/x");
  platform->open_with_system("");
  platform->open_with_system("/tmp/y");
  using Kind = TestPlatform::ShellRequest::Kind;
  EXPECT_EQ(platform->shell_requests(), (std::vector<TestPlatform::ShellRequest> {
                                            {Kind::OpenUrl, "https://example.com/a b"},
                                            {Kind::RevealPath, "/tmp/x"},
                                            {Kind::OpenWithSystem, "/tmp/y"},
                                        }));
  EXPECT_EQ(platform->system_appearance(), platform::WindowAppearance::Light);
}

}  // namespace loom::tests
