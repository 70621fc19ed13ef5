// The check of chosen attachments on real files: small and large PNG,
// JPEG, PDF, text and MP4 files pass their test, a ZIP passes none, a text
// whose 1024th byte cuts a character is still text, an empty file is not
// an attachment and a missing one is an error; then the file-check task
// over scripted dialog answers: at most three, a toast per refused file,
// the list replaced, removal by position.

#include <gtest/gtest.h>

#include <fstream>

#include "loom-testing/test_app_context.h"
#include "loom-testing/test_platform.h"
#include "testing/source_dir.h"
#include "testing/temp_dir.h"
#include "theme/theme.h"
#include "windows/ai_chat_window/xcomponents/xconversation_input/attachment_section/xcomponents/xcompute_file_path_vec_entity.h"

namespace {

namespace att = quorvel_ai_chat::windows::ai_chat_window::xcomponents::xconversation_input::attachment_section::xcomponents;
using loom::app::App;
using loom::app::Entity;
using quorvel_ai_chat::models::conversation::AttachedFile;

// Paths start from the source folder, so the tests do not depend on the directory they are run
// from.
std::filesystem::path data(const char* name) {
  return testing_support::source_dir() / "app/quorvel-ai-chat/tests/data/attachments" / name;
}

// Each passed test adds its word and a space, in a fixed order, and the last space is cut off: a
// file passing the PDF and text tests gives "pdf text".
std::string passed(const att::AttachmentTests& t) {
  std::string out;
  if (t.is_image_file) out += "image ";
  if (t.is_pdf_file) out += "pdf ";
  if (t.is_plain_text_file) out += "text ";
  if (t.is_video_file) out += "video ";
  return out.empty() ? "none" : out.substr(0, out.size() - 1);
}

TEST(AttachmentCheck, EachKindOfFilePassesItsTest) {
  struct Case {
    const char* file;
    const char* expected;
  };
  // The tests do not exclude one another, so an expected value lists every one that passes; the
  // PDF files here count as text as well.
  const Case cases[] = {
      {"small.png", "image"},       {"large.png", "image"}, {"small.jpg", "image"},  {"large.jpg", "image"},
      {"small.pdf", "pdf text"},    {"large.pdf", "pdf text"},   {"small.txt", "text"},   {"cut_at_1024.txt", "text"},
      {"clip.mp4", "video"},        {"archive.zip", "none"},
  };
  for (const auto& c : cases) {
    auto tests = att::test_attachment(data(c.file));
    ASSERT_TRUE(tests.ok()) << c.file << ": " << tests.error().display_chain();
    EXPECT_EQ(passed(*tests), c.expected) << c.file;
    // any() must agree with the single flags: false just where none of them is set.
    EXPECT_EQ(tests->any(), std::string(c.expected) != "none") << c.file;
  }
  // Guards the data files themselves: should the large ones shrink below the head size, the table
  // above would no longer cover files longer than the part that is read.
  ASSERT_GT(std::filesystem::file_size(data("large.png")), att::kAttachmentHeadBytes) << "the large ones span the window";
  ASSERT_GT(std::filesystem::file_size(data("archive.zip")), att::kAttachmentHeadBytes);
  ASSERT_LT(std::filesystem::file_size(data("small.png")), att::kAttachmentHeadBytes);
}

TEST(AttachmentCheck, EmptyAndMissingFiles) {
  testing_support::TempDir dir;
  const auto empty = dir / "empty.txt";
  // Opening the stream for writing creates the file, and closing it at once leaves it with zero
  // bytes.
  std::ofstream(empty).close();
  auto tests = att::test_attachment(empty);
  ASSERT_TRUE(tests.ok());
  // An empty file is a successful check that passes no test, while a missing one is a failed
  // check; callers have to tell the two apart.
  EXPECT_FALSE(tests->any()) << "nothing to send";
  auto missing = att::test_attachment(dir / "gone.png");
  ASSERT_FALSE(missing.ok());
  EXPECT_NE(missing.error().display_chain().find("failed to open file_path="), std::string::npos);
  // The toast shows the file name alone, without its folder.
  EXPECT_EQ(att::unreadable_file_toast(dir / "gone.png"), "Unable to read gone.png");
}

// Stands in for the window that owns the attachments: it holds the list and the toaster strongly,
// while the task under test gets only weak handles to them.
struct Chooser {
  loom_testing::TestAppContext cx;
  Entity<att::AttachmentList> list;
  Entity<quorvel_ai_chat::windows::xtoaster::Toaster> toaster;

  Chooser() {
    cx.update([&](App& app) {
      app.set_global(theme::Theme::create(0, std::nullopt, std::nullopt));
      list = app.new_entity<att::AttachmentList>([](auto&) { return att::AttachmentList {}; });
      toaster = quorvel_ai_chat::windows::xtoaster::new_toaster(app);
    });
  }
  // The handles are emptied first, so that no entity is still held from here when the context is
  // released.
  ~Chooser() {
    list = {};
    toaster = {};
    cx.release();
  }
  // One choice in the dialog, then the check to its end.
  xstd::Result<void> choose(loom::platform::PathsAnswer answer) {
    // The answer has to be in place before the prompt below asks for it.
    cx.platform().script_paths_answer(std::move(answer));
    // The outer optional tells whether the task ended at all, the inner result how it ended.
    std::optional<xstd::Result<void>> done;
    cx.update([&](App& app) {
      auto receiver = app.platform().prompt_for_paths({.files = true, .multiple = true});
      // The coroutine lambda captures nothing and takes what it needs as parameters, because
      // parameters live in the coroutine's frame while captures would die with the temporary
      // lambda. It writes to a local through a reference, so the task has to finish before this
      // function returns.
      app.foreground_executor()
          .spawn([](scheduler::Task<xstd::Result<void>> t, std::optional<xstd::Result<void>>& out) -> scheduler::Task<void> {
            out = co_await std::move(t);
          }(att::compute_file_path_vec_entity(app.to_async(), std::move(receiver), toaster.downgrade(), list.downgrade()), done))
          .detach();
    });
    cx.run_until_parked();
    EXPECT_TRUE(done);
    // A task that never ended comes back as an error instead of a dereferenced empty optional.
    return done ? std::move(*done) : xstd::Result<void>(xstd::error("not done"));
  }
  std::vector<std::string> files() {
    return cx.update([&](App& app) {
      std::vector<std::string> out;
      for (const auto& e : list.read(app)) out.push_back(e.read(app).path.filename().string());
      return out;
    });
  }
  std::vector<std::string> toasts() {
    return cx.update([&](App& app) { return quorvel_ai_chat::windows::xtoaster::toast_texts(app, toaster); });
  }
};

using Paths = std::vector<std::filesystem::path>;

TEST(AttachmentChoice, KeepsTheSupportedFilesAndNamesTheRest) {
  Chooser c;
  ASSERT_TRUE(c.choose(Paths {data("large.png"), data("archive.zip"), data("small.txt")}).ok());
  EXPECT_EQ(c.files(), (std::vector<std::string> {"large.png", "small.txt"}));
  EXPECT_EQ(c.toasts(), std::vector<std::string> {std::string(att::kUnsupportedFileToast)});
  // Four files: refused whole, the list as it was.
  ASSERT_TRUE(c.choose(Paths {data("small.png"), data("small.jpg"), data("small.pdf"), data("clip.mp4")}).ok());
  // The limit applies to the whole choice: with four files not even the first three are taken.
  EXPECT_EQ(c.files(), (std::vector<std::string> {"large.png", "small.txt"}));
  EXPECT_EQ(c.toasts().back(), att::kTooManyFilesToast);
  // Dismissed: nothing changes, nothing is said.
  const auto said = c.toasts().size();
  ASSERT_TRUE(c.choose(std::optional<Paths>()).ok());
  EXPECT_EQ(c.files().size(), 2u);
  EXPECT_EQ(c.toasts().size(), said);
  // A new choice replaces the list; an unreadable file is named and left out.
  ASSERT_TRUE(c.choose(Paths {data("clip.mp4"), data("no-such-file.png"), data("large.jpg")}).ok());
  // A file that cannot be read does not end the check; the one after it is still added.
  EXPECT_EQ(c.files(), (std::vector<std::string> {"clip.mp4", "large.jpg"}));
  EXPECT_EQ(c.toasts().back(), "Unable to read no-such-file.png");
  // Only unsupported files: one toast each, an empty list.
  const auto before = c.toasts().size();
  // The same file twice is not merged, so each mention gets its own toast.
  ASSERT_TRUE(c.choose(Paths {data("archive.zip"), data("archive.zip")}).ok());
  EXPECT_TRUE(c.files().empty());
  EXPECT_EQ(c.toasts().size(), before + 2);
}

TEST(AttachmentChoice, AFailedDialogEndsTheTaskAndRemovalGoesByPosition) {
  Chooser c;
  // The error goes two ways, to the task's result and to a single toast.
  auto failed = c.choose(xstd::Result<std::optional<Paths>>(xstd::error("zenity failed")));
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error().message(), "zenity failed");
  EXPECT_EQ(c.toasts(), std::vector<std::string> {"zenity failed"}) << "the user hears it, once";
  EXPECT_TRUE(c.files().empty());
  ASSERT_TRUE(c.choose(Paths {data("small.png"), data("small.jpg"), data("small.pdf")}).ok());
  c.cx.update([&](App& app) { att::remove_attachment(c.list, 0, app); });
  EXPECT_EQ(c.files(), (std::vector<std::string> {"small.jpg", "small.pdf"}));
  // Position 2 was small.pdf before the first removal. Two files are left at positions 0 and 1, so
  // it is now past the end and ignored.
  c.cx.update([&](App& app) { att::remove_attachment(c.list, 2, app); });
  EXPECT_EQ(c.files(), (std::vector<std::string> {"small.jpg", "small.pdf"})) << "a stale position changes nothing";
  c.cx.update([&](App& app) { att::remove_attachment(c.list, 1, app); });
  EXPECT_EQ(c.files(), std::vector<std::string> {"small.jpg"});
}

}  // namespace
