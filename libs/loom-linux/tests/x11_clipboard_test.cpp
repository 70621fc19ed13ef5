// The CLIPBOARD selection across processes: what we copy xclip pastes and
// what xclip copies we paste, for text, images (a 5 MB one through INCR)
// and file lists.

#include "loom-linux/platform/x11_clipboard.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "loom-linux/platform/services.h"
#include "testing/private_display.h"

// Last: its macros (None, Bool...) would reach the headers above.
#include <X11/Xlib.h>

namespace loom_linux::platform {
namespace {

using loom::platform::ClipboardItem;

bool have_xclip() { return std::getenv("DISPLAY") && std::system("command -v xclip >/dev/null") == 0; }

std::filesystem::path temp_file(const std::string& name, const std::vector<std::uint8_t>& bytes) {
  const auto path = std::filesystem::temp_directory_path() / ("quorvel-clip-" + std::to_string(::getpid()) + "-" + name);
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return path;
}

// xclip's paste of a target, as bytes.
std::string xclip_out(const std::string& target) {
  auto output = run_captured({"xclip", "-selection", "clipboard", "-t", target, "-o"});
  EXPECT_TRUE(output.ok());
  return output.ok() ? output->out : std::string();
}

// xclip takes the selection from us with a file's bytes and serves it from
// the background until another client takes it; its child may take a
// moment after the command returns.
void xclip_in(X11Clipboard& ours, const std::string& target, const std::filesystem::path& file) {
  ASSERT_TRUE(ours.owns_selection());
  const std::string command = "xclip -selection clipboard -t '" + target + "' -i '" + file.string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  for (int i = 0; i < 500 && ours.owns_selection(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_FALSE(ours.owns_selection());
}

// A PNG signature followed by random bytes: no signature beyond it is checked.
std::vector<std::uint8_t> png_like(std::size_t size) {
  std::vector<std::uint8_t> bytes {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::mt19937 random(7);
  while (bytes.size() < size) bytes.push_back(static_cast<std::uint8_t>(random()));
  return bytes;
}

struct ClipboardFixture : ::testing::Test {
  void SetUp() override {
    if (!display.ok() || !have_xclip()) GTEST_SKIP() << "needs Xvfb and xclip";
    auto opened = X11Clipboard::open(std::chrono::seconds(20));
    ASSERT_TRUE(opened.ok()) << opened.error().display_chain();
    clipboard = std::move(*opened);
  }
  // Taking the selection back ends the xclip still serving it.
  void TearDown() override {
    if (clipboard) clipboard->write(ClipboardItem::text("done"));
  }
  void images_cross_both_ways();
  void file_lists_cross_both_ways();
  // The CLIPBOARD selection is shared by every test on a display.
  testing_support::PrivateDisplay display;
  std::unique_ptr<X11Clipboard> clipboard;
};

// One test for the three kinds: tests of one binary may run side by side
// on one display, and there is one CLIPBOARD selection.
TEST_F(ClipboardFixture, TextImagesThroughIncrAndFileListsCrossBothWays) {
  SCOPED_TRACE("text");
  clipboard->write(ClipboardItem::text("h\xC3\xA9llo \xF0\x9F\x98\x80", "{\"m\":1}"));
  EXPECT_TRUE(clipboard->owns_selection());
  EXPECT_EQ(xclip_out("UTF8_STRING"), "h\xC3\xA9llo \xF0\x9F\x98\x80");
  // The metadata only comes back to us, beside its text.
  EXPECT_EQ(clipboard->read(), ClipboardItem::text("h\xC3\xA9llo \xF0\x9F\x98\x80", "{\"m\":1}"));

  const std::string text = "from xclip \xE6\x97\xA5";
  const auto file = temp_file("text", std::vector<std::uint8_t>(text.begin(), text.end()));
  xclip_in(*clipboard, "UTF8_STRING", file);
  EXPECT_EQ(clipboard->read(), ClipboardItem::text(text));
  std::filesystem::remove(file);
  images_cross_both_ways();
  file_lists_cross_both_ways();
}

// The PRIMARY selection goes by the same ways, apart from CLIPBOARD.
TEST_F(ClipboardFixture, ThePrimarySelectionCrossesBothWaysApartFromTheClipboard) {
  clipboard->write(ClipboardItem::text("selected \xC3\xA9"), X11Selection::Primary);
  EXPECT_TRUE(clipboard->owns_selection(X11Selection::Primary));
  EXPECT_FALSE(clipboard->owns_selection());
  auto output = run_captured({"xclip", "-selection", "primary", "-o"});
  ASSERT_TRUE(output.ok());
  EXPECT_EQ(output->out, "selected \xC3\xA9");
  EXPECT_EQ(clipboard->read(), std::nullopt);

  const std::string text = "from xclip";
  const auto file = temp_file("primary", std::vector<std::uint8_t>(text.begin(), text.end()));
  ASSERT_EQ(std::system(("xclip -selection primary -i '" + file.string() + "'").c_str()), 0);
  for (int i = 0; i < 500 && clipboard->owns_selection(X11Selection::Primary); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_FALSE(clipboard->owns_selection(X11Selection::Primary));
  EXPECT_EQ(clipboard->read(X11Selection::Primary), ClipboardItem::text(text));
  std::filesystem::remove(file);
  // Taking it back ends the xclip serving it.
  clipboard->write(ClipboardItem::text("done"), X11Selection::Primary);
}

void ClipboardFixture::images_cross_both_ways() {
  for (std::size_t size : {std::size_t(300), std::size_t(5) * 1024 * 1024}) {
    SCOPED_TRACE(size);
    const auto bytes = png_like(size);
    clipboard->write(ClipboardItem::image(loom::image::ImageFormat::Png, bytes));
    const std::string pasted = xclip_out("image/png");
    EXPECT_EQ(pasted.size(), bytes.size());
    EXPECT_TRUE(pasted == std::string(bytes.begin(), bytes.end()));

    const auto other = png_like(size + 1);
    const auto file = temp_file("image", other);
    xclip_in(*clipboard, "image/png", file);
    auto read = clipboard->read();
    ASSERT_TRUE(read);
    ASSERT_EQ(read->entries.size(), 1u);
    const auto* image = std::get_if<loom::platform::ClipboardImage>(&read->entries[0]);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->format, loom::image::ImageFormat::Png);
    EXPECT_TRUE(image->bytes == other);
    std::filesystem::remove(file);
  }
}

void ClipboardFixture::file_lists_cross_both_ways() {
  clipboard->write(ClipboardItem::paths({"/tmp/a b.txt", "/tmp/c.png"}));
  EXPECT_EQ(xclip_out("text/uri-list"), "file:///tmp/a%20b.txt\r\nfile:///tmp/c.png\r\n");

  const std::string list = "# a comment\r\nfile:///srv/x%C3%A9.txt\r\nhttp://example.com/skipped\r\nfile:///srv/y\r\n";
  const auto file = temp_file("uris", std::vector<std::uint8_t>(list.begin(), list.end()));
  xclip_in(*clipboard, "text/uri-list", file);
  auto got = clipboard->read();
  EXPECT_EQ(got, ClipboardItem::paths({"/srv/x\xC3\xA9.txt", "/srv/y"}));
  std::filesystem::remove(file);
}

// A client that asks for the selection and goes before our answer reaches
// the server earns our connection an error; the server, held by a grab,
// sends it while the clipboard is closing. Xlib's own handler would print
// it and end the process with status 1.
TEST(ClipboardDeathTest, AnAnswerToAClientAlreadyGoneIsNotAnErrorAtTheClose) {
  if (std::system("command -v Xvfb >/dev/null") != 0) GTEST_SKIP() << "needs Xvfb";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        testing_support::PrivateDisplay display;
        auto opened = X11Clipboard::open(std::chrono::seconds(5));
        if (!display.ok() || !opened.ok()) std::_Exit(2);
        std::unique_ptr<X11Clipboard> clipboard = std::move(*opened);
        clipboard->write(ClipboardItem::text("held"));
        if (!clipboard->owns_selection()) std::_Exit(3);
        Display* other = XOpenDisplay(nullptr);
        if (!other) std::_Exit(4);
        const Window gone = XCreateSimpleWindow(other, DefaultRootWindow(other), 0, 0, 1, 1, 0, 0, 0);
        XConvertSelection(other, XInternAtom(other, "CLIPBOARD", False), XInternAtom(other, "UTF8_STRING", False),
                          XInternAtom(other, "ASKED", False), gone, CurrentTime);
        XDestroyWindow(other, gone);
        XGrabServer(other);
        XSync(other, False);
        // The answer waits in our connection until the grab ends, after
        // the clipboard's thread has stopped.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        std::thread close([&] { clipboard.reset(); });
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        XUngrabServer(other);
        XFlush(other);
        close.join();
        XCloseDisplay(other);
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace loom_linux::platform
