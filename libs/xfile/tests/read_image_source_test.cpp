#include "xfile/image/read_image_source.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "fixtures.h"
#include "scheduler/manual_executor.h"
#include "testing/temp_dir.h"
#include "xlog/xlog.h"

namespace xfile::image {
namespace {

void write(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::string url_of(const std::filesystem::path& path) { return "file://" + path.string(); }

TEST(ReadImageSource, TextsThatAreNotFileUrlsStayAsTheyAre) {
  for (std::string text : { "https://example.com/cat.png", "data:image/png;base64,AAAA", "cat.png", "/tmp/cat.png", "" }) {
    auto source = load_image_source(text);
    ASSERT_TRUE(source.ok()) << text;
    ASSERT_TRUE(std::holds_alternative<UriImageSource>(source.value())) << text;
    EXPECT_EQ(std::get<UriImageSource>(source.value()).uri, text);
  }
}

TEST(ReadImageSource, ALocalFileBecomesItsBytesFormatAndHash) {
  testing_support::TempDir dir;
  const auto png = fixtures::png();
  write(dir / "a cat.png", png);
  write(dir / "b.webp", fixtures::webp());
  const std::string escaped = "file://" + dir.path().string() + "/a%20cat.png";
  const std::string cases[] = { escaped, "file://localhost" + dir.path().string() + "/a%20cat.png",
                                "file://LocalHost" + dir.path().string() + "/a cat.png?size=2#top" };
  for (const std::string& url : cases) {
    auto source = load_image_source(url);
    ASSERT_TRUE(source.ok()) << url << ": " << source.error().message();
    const auto& file = std::get<FileImageSource>(source.value());
    EXPECT_EQ(file.format, FileFormat::Png) << url;
    EXPECT_EQ(*file.encoded.bytes, png) << url;
    EXPECT_EQ(file.encoded.hash, hash_bytes(png)) << url;
  }
  auto webp = load_image_source(url_of(dir / "b.webp"));
  ASSERT_TRUE(webp.ok());
  EXPECT_EQ(std::get<FileImageSource>(webp.value()).format, FileFormat::Webp);
}

TEST(ReadImageSource, OtherHostsAndBrokenUrlsAreNotConverted) {
  for (std::string url : { "file://server/share/a.png", "file://example.com/etc/hosts", "file://localhost", "file:///a%2",
                           "file:///a%zz.png", "file:///a%00.png" }) {
    auto source = load_image_source(url);
    ASSERT_FALSE(source.ok()) << url;
    EXPECT_EQ(source.error().message(), "failed to convert url to file path: " + url);
  }
  auto path = file_url_to_path("file:///home/me/My%20Files/a%2Bb.png");
  ASSERT_TRUE(path.ok());
  EXPECT_EQ(path.value(), std::filesystem::path("/home/me/My Files/a+b.png"));
}

TEST(ReadImageSource, UnreadableFilesAndOtherFormatsAreErrors) {
  testing_support::TempDir dir;
  write(dir / "notes.png", { 'h', 'e', 'l', 'l', 'o' });
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
  struct Case {
    std::filesystem::path path;
    std::string starts;
  };
  const Case cases[] = {
      { dir / "missing.png", "failed to read image file_path=" + (dir / "missing.png").string() + ": " },
      { dir / "notes.png", "unsupported image format=" },
      { dir.path(), "failed to read image file_path=" + dir.path().string() },
      // NOTE: a pipe or device is refused without being read, so it cannot hang the pool.
      { dir / "pipe", "failed to read image file_path=" + (dir / "pipe").string() + ": not a regular file" },
  };
  for (const Case& c : cases) {
    auto source = load_image_source(url_of(c.path));
    ASSERT_FALSE(source.ok()) << c.path;
    EXPECT_TRUE(source.error().message().starts_with(c.starts)) << source.error().message();
  }
}

TEST(ReadImageSource, OnlyAnImageIsReadPastItsFirstBytes) {
  testing_support::TempDir dir;
  // Larger than what the format is told from: a PNG is still read whole.
  auto png = fixtures::png();
  png.resize(kMaxDetectBytes * 3 + 17, 0x5a);
  write(dir / "big.png", png);
  auto image = load_image_source(url_of(dir / "big.png"));
  ASSERT_TRUE(image.ok()) << image.error().message();
  EXPECT_EQ(*std::get<FileImageSource>(image.value()).encoded.bytes, png);
  EXPECT_EQ(std::get<FileImageSource>(image.value()).encoded.hash, hash_bytes(png));
  // A large file of no image format (sparse: it takes no room) is refused
  // with the format its first bytes give.
  const auto blob = dir / "blob.png";
  write(blob, { 'x' });
  std::filesystem::resize_file(blob, 128ull * 1024 * 1024);
  auto refused = load_image_source(url_of(blob));
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().message(), "unsupported image format=Arbitrary Binary Data file_path=" + blob.string());
  write(dir / "empty.png", {});
  auto empty = load_image_source(url_of(dir / "empty.png"));
  ASSERT_FALSE(empty.ok());
  EXPECT_EQ(empty.error().message(), "unsupported image format=Empty file_path=" + (dir / "empty.png").string());
}

TEST(ReadImageSource, TheLoggedUrlHasNoCredentialsQueryOrFragment) {
  testing_support::TempDir dir;
  write(dir / "a.png", fixtures::png());
  struct Case {
    std::string text;
    std::string logged;
  };
  const Case cases[] = {
      { "https://me:hunter2@example.com/cat.png?token=s3cret#frag", "url=https://example.com/cat.png" },
      { "https://example.com/cat.png?sig=s3cret", "url=https://example.com/cat.png" },
      { "https://me@example.com", "url=https://example.com" },
      { url_of(dir / "a.png") + "?token=s3cret#frag", "url=" + url_of(dir / "a.png") },
      { "cat.png#s3cret", "url=cat.png" },
      { "//me:hunter2@example.com/cat.png", "url=//example.com/cat.png" },
      { "data:image/png;base64,s3cretAAAA", "url=data:image/png,..." },
  };
  for (const Case& c : cases) {
    xlog::ScopedCapture capture;
    auto source = load_image_source(c.text);
    ASSERT_TRUE(source.ok()) << c.text;
    EXPECT_TRUE(capture.contains("xfile::image::read_image_source", c.logged)) << c.text;
    for (const auto& record : capture.records()) {
      for (std::string_view secret : { "s3cret", "hunter2", "frag" })
        EXPECT_EQ(record.message.find(secret), std::string::npos) << record.message;
    }
    // The source itself keeps the whole text.
    if (auto* uri = std::get_if<UriImageSource>(&source.value())) {
      EXPECT_EQ(uri->uri, c.text);
    }
  }
}

TEST(ReadImageSource, AFailedReadShowsTheEmptyImage) {
  auto shown = shown_image_source(load_image_source("file://server/a.png"));
  const auto& file = std::get<FileImageSource>(shown);
  EXPECT_EQ(file.format, FileFormat::Png);
  EXPECT_EQ(file.encoded.hash, empty_png_source().hash);
  auto kept = shown_image_source(load_image_source("https://example.com/a.png"));
  EXPECT_EQ(std::get<UriImageSource>(kept).uri, "https://example.com/a.png");
}

// The executor the UI's background executor stands for here.
struct Background {
  std::shared_ptr<scheduler::ManualExecutor> executor = std::make_shared<scheduler::ManualExecutor>();
  template <class F>
  auto spawn(F&& f) const {
    return scheduler::spawn(*executor, std::forward<F>(f));
  }
};

TEST(ReadImageSource, TheReadRunsOnTheBackgroundExecutor) {
  testing_support::TempDir dir;
  write(dir / "a.gif", fixtures::gif());
  Background background;
  auto task = read_image_source(url_of(dir / "a.gif"), background);
  EXPECT_GT(background.executor->run_until_idle(), 0u);
  auto source = task.take_output();
  ASSERT_TRUE(source.ok());
  EXPECT_EQ(std::get<FileImageSource>(source.value()).format, FileFormat::Gif);
}

}  // namespace
}  // namespace xfile::image
