// Storing generated content: remote, base64 and byte parts become files in
// the files folder, in order, byte-identical, with their detected types; a
// failed write leaves nothing behind.

#include <gtest/gtest.h>

#include <fstream>

#include "ai/provider/stored_content.h"
#include "ai/provider/video_job.h"
#include "media_test_support.h"
#include "testing/media_server.h"
#include "testing/temp_dir.h"
#include "xstd/base64.h"

namespace ai::provider {
namespace images_stored_content_test {

using namespace media_test;
using testing_support::jpeg_bytes;
using testing_support::MediaServer;
using testing_support::png_bytes;
using testing_support::Reply;
using testing_support::ReplyStream;
using testing_support::TempDir;

ImageGenerationResponse with_parts(std::vector<Part> list) {
  ImageGenerationResponse response;
  response.content = Content(std::move(list));
  return response;
}

// std::get throws if the part was not turned into a FilePart, so a part left unstored fails the
// test here. The reference points into the part, which must outlive it.
const File& file_of(const Part& part) { return std::get<FilePart>(part).file; }

TEST(StoredContent, TextAndBase64PartsKeepTheirOrder) {
  TempDir dir;
  // The two payloads differ, so swapped files would show up in the byte comparison below.
  std::string first = png_bytes("first"), second = jpeg_bytes("second");
  auto response = with_parts({ text_part("here you go"), base64_part(xstd::base64::encode(first)),
                               base64_part(xstd::base64::encode(second)) });
  // TempDir does not make the files subfolder; storing the first file has to create it.
  ASSERT_TRUE(run(compute_response_content(response, real_client(), dir / "files")));
  ASSERT_TRUE(response.content);
  const auto& kept = *response.content->parts();
  ASSERT_EQ(kept.size(), 3u);
  EXPECT_EQ(std::get<TextPart>(kept[0]).text, "here you go");
  // Both parts are built by the same call from nothing but base64 text, so the Png and Jpg results
  // can only come from the data itself.
  EXPECT_EQ(file_of(kept[1]).file_type, FileType::Png);
  EXPECT_EQ(file_of(kept[2]).file_type, FileType::Jpg);
  std::filesystem::path p1(file_of(kept[1]).path.view()), p2(file_of(kept[2]).path.view());
  EXPECT_EQ(p1.parent_path(), dir / "files");
  EXPECT_EQ(p1.extension(), ".png");
  EXPECT_EQ(p2.extension(), ".jpg");
  EXPECT_EQ(read_file(p1), first);
  EXPECT_EQ(read_file(p2), second);
  // Three parts but two files: the text part stays inline and no temporary file remains beside the
  // results.
  EXPECT_EQ(entries(dir / "files").size(), 2u);
}

// The failing part sits between two good ones, so the checks cover a part ahead of it as well as
// one behind it.
TEST(StoredContent, AFailedDownloadFailsTheContentAndLeavesNoFile) {
  TempDir dir;
  MediaServer server;
  std::string a = png_bytes("a"), c = png_bytes("c");
  server.serve_bytes("/a.png", a, "image/png");
  server.answer("GET", "/b.png", Reply::text("gone", 404));
  server.serve_bytes("/c.png", c, "image/png");
  auto response = with_parts({ remote_part(server.url("/a.png")), remote_part(server.url("/b.png")), remote_part(server.url("/c.png")) });
  auto stored = run(compute_response_content(response, real_client(), dir.path()));
  ASSERT_FALSE(stored);
  // The message names the one URL that failed, which tells a caller with several remote parts
  // where to look.
  EXPECT_EQ(stored.error().display(), "failed to download remote file from " + server.url("/b.png") + ", status=404 Not Found");
  // The image stored before the failure goes too; nothing is half-kept.
  EXPECT_FALSE(response.content);
  EXPECT_EQ(entries(dir.path()), std::vector<std::string> {});
}

// A provider's URL is fetched over http or https only, also after a
// redirect: a local file or another scheme is refused and nothing is stored.
TEST(StoredContent, OnlyHttpAndHttpsUrlsAreFetched) {
  TempDir dir;
  MediaServer server;
  // A real PNG is placed beside the files folder, not in it. Its existence and supported type rule
  // out other reasons for a refusal, and it does not count in the folder listing below.
  const std::filesystem::path local = dir / "local.png";
  {
    // The inner scope closes the stream, so the bytes are on disk before any URL is tried.
    std::ofstream out(local, std::ios::binary);
    out << png_bytes("a file of this machine");
  }
  Reply redirect = Reply::text("", 302);
  redirect.headers.emplace_back("Location", "file://" + local.string());
  server.answer("GET", "/to-file.png", redirect);
  // The first three URLs must fail on their own scheme. The last one is plain http and passes that
  // test, so only a check on the redirect target can refuse it.
  for (const std::string& url : { "file://" + local.string(), std::string("ftp://127.0.0.1/x.png"),
                                  std::string("gopher://127.0.0.1/x"), server.url("/to-file.png") }) {
    auto stored = run(write_response_part_file(remote_part(url), real_client(), dir / "files"));
    ASSERT_FALSE(stored) << url;
    EXPECT_EQ(entries(dir / "files"), std::vector<std::string> {}) << url;
  }
  // One request shows that the redirect answer was really fetched, so the refusal came from its
  // Location and not from a failure to reach the server.
  EXPECT_EQ(server.requests_to("GET", "/to-file.png").size(), 1u);
}

TEST(StoredContent, WriteErrorsAreClear) {
  TempDir dir;
  MediaServer server;
  server.answer("GET", "/missing.png", Reply::text("gone", 404));
  server.answer("GET", "/cut.png", Reply::chunks({ png_bytes("partial") }, std::chrono::milliseconds(0), true, "image/png"));
  // The body begins with the GIF signature and the content type agrees, so the refusal is about
  // the format and not about mismatched data.
  server.serve_bytes("/anim.gif", "GIF89a-not-stored", "image/gif");
  auto client = real_client();

  auto missing = run(write_response_part_file(remote_part(server.url("/missing.png")), client, dir.path()));
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().display(),
            "failed to download remote file from " + server.url("/missing.png") + ", status=404 Not Found");
  // Only the failure is checked for the cut body; its wording is left open.
  EXPECT_FALSE(run(write_response_part_file(remote_part(server.url("/cut.png")), client, dir.path())));
  auto gif = run(write_response_part_file(remote_part(server.url("/anim.gif")), client, dir.path()));
  ASSERT_FALSE(gif);
  EXPECT_EQ(gif.error().display(), "unsupported file_format=gif");
  // The percent signs belong to neither base64 alphabet, so decoding has to fail although the text
  // begins like an encoded PNG.
  auto bad = run(write_response_part_file(base64_part("iVBOR%%w0KGgo="), client, dir.path()));
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().display(), "generated file is not valid base64");
  // The failed writes above share one folder, so a leftover from any of them would appear in this
  // listing.
  EXPECT_EQ(entries(dir.path()), std::vector<std::string> {});
}

TEST(StoredContent, AnUndecodablePartFailsTheContent) {
  TempDir dir;
  // The space is outside the base64 alphabet, which makes the second part undecodable.
  auto response = with_parts({ text_part("caption"), base64_part("not base64") });
  auto stored = run(compute_response_content(response, real_client(), dir.path()));
  ASSERT_FALSE(stored);
  EXPECT_EQ(stored.error().display(), "generated file is not valid base64");
  // The caption needed no storing, yet it is dropped too: a failure clears the whole content, not
  // just the bad part.
  EXPECT_FALSE(response.content);
  EXPECT_EQ(entries(dir.path()), std::vector<std::string> {});
}

TEST(StoredContent, TextContentAndNoContentStayAsTheyAre) {
  TempDir dir;
  ImageGenerationResponse text_response;
  text_response.content = Content(xstd::SharedString("just text"));
  ASSERT_TRUE(run(compute_response_content(text_response, real_client(), dir / "files")));
  EXPECT_EQ(*text_response.content->text(), "just text");
  // A response without content is a success with nothing to do, not an error.
  ImageGenerationResponse none;
  ASSERT_TRUE(run(compute_response_content(none, real_client(), dir / "files")));
  EXPECT_FALSE(none.content);
  // The folder is created on demand, so calls that store nothing leave no empty folder.
  EXPECT_FALSE(std::filesystem::exists(dir / "files"));
}

TEST(StoredContent, BytesPartsAndUnchangedParts) {
  TempDir dir;
  std::string bytes = png_bytes("raw");
  // This part already is a file. It must pass through with path, name and type untouched, and not
  // be copied into the folder.
  Part file_part = FilePart { File { "/elsewhere/a.pdf", std::nullopt, FileType::Pdf } };
  auto response = with_parts({ BytesFilePart { BytesFile { std::vector<std::uint8_t>(bytes.begin(), bytes.end()) } }, file_part,
                               LinkPart { Link { "https://a", "page" } } });
  ASSERT_TRUE(run(compute_response_content(response, real_client(), dir.path())));
  const auto& kept = *response.content->parts();
  ASSERT_EQ(kept.size(), 3u);
  // file_of succeeds only because the bytes part was replaced by a FilePart in the same position.
  EXPECT_EQ(read_file(std::string(file_of(kept[0]).path.view())), bytes);
  EXPECT_EQ(kept[1], file_part);
  EXPECT_TRUE(std::holds_alternative<LinkPart>(kept[2]));
}

TEST(StoredContent, ServerSuggestedNamesNeverLeaveTheFolder) {
  TempDir dir;
  MediaServer server;
  std::string bytes = png_bytes("named");
  // The suggested name tries to climb two folders up from where files are stored.
  server.serve_bytes("/named", bytes, "image/png", { { "Content-Disposition", R"(attachment; filename="../../evil.png")" } });
  auto files = dir / "files";
  auto stored = run(write_response_part_file(remote_part(server.url("/named")), real_client(), files));
  // The streamed text is evaluated only when the assertion fails, so error() is not called on a
  // good result.
  ASSERT_TRUE(stored) << stored.error().display();
  const File& file = file_of(*stored);
  EXPECT_EQ(std::filesystem::path(file.path.view()).parent_path(), files);
  // Only the last component of the suggested name survives, kept as the file's name beside its
  // path.
  EXPECT_EQ(file.name, xstd::SharedString("evil.png"));
  EXPECT_EQ(read_file(std::string(file.path.view())), bytes);
  EXPECT_EQ(entries(dir.path()), std::vector<std::string> { "files" });
}

// A body that never ends: a PNG head, then 1 MiB pieces until the client leaves.
Reply endless(std::string head, std::string content_type) {
  // The lambda holds its own copy of head because the body is written after this function has
  // returned.
  return Reply::streamed(
      [head](ReplyStream& out) {
        // write returns false once the client has gone; that is the only way out of the loop
        // below.
        if (!out.write(head)) return;
        // A piece is 1,048,576 bytes, so the head plus 100 pieces already exceeds a cap of 100
        // MiB.
        const std::string piece(1 << 20, 'x');
        while (out.write(piece)) {
        }
      },
      std::move(content_type));
}

// No length is set on this reply, so the cap has to be enforced by counting bytes as they arrive.
TEST(StoredContent, AnEndlessImageDownloadStopsAtTheCapAndLeavesNoFile) {
  TempDir dir;
  MediaServer server;
  server.answer("GET", "/endless.png", endless(png_bytes("endless"), "image/png"));
  auto stored = run(write_response_part_file(remote_part(server.url("/endless.png")), real_client(), dir.path()));
  ASSERT_FALSE(stored);
  EXPECT_EQ(stored.error().display_chain(), "file download stopped: the file is larger than 100 MiB");
  EXPECT_EQ(entries(dir.path()), std::vector<std::string> {});
}

TEST(StoredContent, AVideoDeclaredLargerThanTheCapIsRefusedBeforeAnyByteIsStored) {
  TempDir dir;
  MediaServer server;
  Reply declared = endless(testing_support::mp4_bytes("huge"), "video/mp4");
  // One byte over the cap is enough. The declared length decides, so the test need not pull 2 GiB
  // through the endless body first.
  declared.content_length = kMaxVideoDownloadBytes + 1;
  server.answer("GET", "/huge.mp4", std::move(declared));
  auto provider = make_provider<ProviderKind::KlingAI>("Kling AI", server.base_url(), real_client());
  auto stored = run(download_video_file(xstd::SharedString(server.url("/huge.mp4")), provider, dir.path()));
  ASSERT_FALSE(stored);
  EXPECT_EQ(stored.error().display_chain(), "file download stopped: the file is larger than 2 GiB");
  EXPECT_EQ(entries(dir.path()), std::vector<std::string> {});
}

TEST(StoredContent, SafeFileNames) {
  struct Case {
    std::string in;
    std::optional<std::string> out;
  };
  // An empty result means that no usable name is left. Both slash kinds cut off folders, so "dir/"
  // leaves nothing. Control and direction characters are removed singly, but invalid UTF-8 such as
  // 0xff rejects the whole name. In the "ab.png" case with isolates, the DEL and the trailing
  // space go as well. A name of 300 characters is cut to 255.
  const std::vector<Case> cases = {
    { "cat.png", "cat.png" },
    { "../../etc/passwd", "passwd" },
    { "/absolute/path.png", "path.png" },
    { "C:\\Windows\\system.ini", "system.ini" },
    { "..", std::nullopt },
    { ".", std::nullopt },
    { "dir/", std::nullopt },
    { "", std::nullopt },
    { ".hidden", "hidden" },
    { "a\nb\x01.png", "ab.png" },
    // An override would show "gnp.exe" as "exe.png"; C1 controls and isolates go too.
    { "\u202egnp.exe", "gnp.exe" },
    { "a\xc2\x9b\u2066b\u2069\x7f.png ", "ab.png" },
    { "\xff.png", std::nullopt },
    { std::string(300, 'x'), std::string(255, 'x') },
  };
  for (const Case& c : cases) EXPECT_EQ(safe_file_name(c.in), c.out) << c.in;
  // A quoted value may contain spaces; an unquoted one ends at the next semicolon, and a header
  // without a filename parameter gives no name.
  EXPECT_EQ(content_disposition_file_name(R"(attachment; filename="a b.png")"), std::optional<std::string>("a b.png"));
  EXPECT_EQ(content_disposition_file_name("inline;filename=x.mp4; size=3"), std::optional<std::string>("x.mp4"));
  EXPECT_EQ(content_disposition_file_name("inline"), std::nullopt);
}

}  // namespace images_stored_content_test
}  // namespace ai::provider
