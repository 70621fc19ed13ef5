/*
 * Checks how bytes are classified and which stored name and type follow from that. A table of
 * sample files drives the main test: each sample goes through a real file, then through the
 * predicates, xfile_format and file_format_extension, and is compared with its row. The other
 * tests cover what the table cannot show: the log records, bare signatures, the detection window,
 * the placeholder image and strict base64 decoding. Most samples come from the builders in
 * fixtures.h.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "fixtures.h"
#include "testing/temp_dir.h"
#include "xfile/detect.h"
#include "xfile/image.h"
#include "xfile/pdf.h"
#include "xfile/text.h"
#include "xfile/video.h"
#include "xfile/xfile.h"
#include "xlog/xlog.h"

namespace {

using xfile::FileFormat;
using xfile::FileType;
using fixtures::Bytes;

// Written to disk and read back, the way attachments and stored files arrive.
Bytes through_file(const testing_support::TempDir& dir, const char* name, const Bytes& bytes) {
  auto path = dir / name;
  // The temporary stream closes at the end of this statement, which flushes the bytes before the
  // file is opened again for reading.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// One sample and the answers expected for it. A row sets either extension or unsupported and
// leaves the other null; the test picks its branch by extension.
struct Kind {
  const char* name;
  Bytes bytes;
  FileFormat stored_format;  // what xfile_format reports
  // The flags are independent: the PDF sample is plain ASCII, so it counts as both pdf and text.
  bool pdf, image, video, text;
  const char* extension;      // of the stored name, or null when unsupported
  FileType type;
  const char* unsupported;    // the error text otherwise
};

// Some rows sit on a border. M4A and M4V have formats of their own, yet their error text says
// "mp4". Empty content is valid text but has no stored extension. The cut sample ends after two
// bytes of a three-byte character, so it is not valid UTF-8 and becomes binary data.
std::vector<Kind> kinds() {
  return {
    { "png", fixtures::png(), FileFormat::Png, false, true, false, false, "png", FileType::Png, nullptr },
    { "jpeg", fixtures::jpeg(), FileFormat::Jpeg, false, true, false, false, "jpg", FileType::Jpg, nullptr },
    { "webp", fixtures::webp(), FileFormat::Webp, false, true, false, false, "webp", FileType::Webp, nullptr },
    { "pdf", fixtures::pdf(), FileFormat::Pdf, true, false, false, true, "pdf", FileType::Pdf, nullptr },
    { "wav", fixtures::wav(), FileFormat::Wav, false, false, false, false, "wav", FileType::Wav, nullptr },
    { "mp4", fixtures::mp4(), FileFormat::Mp4, false, false, true, false, "mp4", FileType::Mp4, nullptr },
    { "mp4 by compatible brand", fixtures::mp4("XYZW", { "mp42" }), FileFormat::Mp4, false, false, true, false, "mp4",
      FileType::Mp4, nullptr },
    { "text", fixtures::text(), FileFormat::PlainText, false, false, false, true, "txt", FileType::Txt, nullptr },
    { "m4a", fixtures::mp4("M4A ", { "M4A ", "mp42", "isom" }), FileFormat::Mp4Audio, false, false, false, false, nullptr,
      FileType::Unknown, "unsupported file_format=mp4" },
    { "m4v", fixtures::mp4("M4V ", { "M4V ", "mp42" }), FileFormat::Mp4Video, false, false, false, false, nullptr,
      FileType::Unknown, "unsupported file_format=mp4" },
    { "mov", fixtures::mp4("qt  ", { "qt  " }), FileFormat::QuickTime, false, false, false, false, nullptr, FileType::Unknown,
      "unsupported file_format=mov" },
    { "gif", fixtures::gif(), FileFormat::Gif, false, false, false, false, nullptr, FileType::Unknown,
      "unsupported file_format=gif" },
    { "empty", {}, FileFormat::Empty, false, false, false, true, nullptr, FileType::Unknown, "unsupported file_format=empty" },
    { "binary", { 0x00, 0xFF, 0xFE, 0x13, 0x37 }, FileFormat::ArbitraryBinaryData, false, false, false, false, nullptr,
      FileType::Unknown, "unsupported file_format=bin" },
    { "cut utf-8", fixtures::text("ends inside \xE2\x82"), FileFormat::ArbitraryBinaryData, false, false, false, false,
      nullptr, FileType::Unknown, "unsupported file_format=bin" },
  };
}

TEST(Classify, EveryKindOfRealFile) {
  testing_support::TempDir dir;
  for (const auto& kind : kinds()) {
    SCOPED_TRACE(kind.name);
    // The row's name doubles as the file name, so it must not contain a slash.
    Bytes bytes = through_file(dir, kind.name, kind.bytes);
    // Samples shorter than 1024 bytes are padded with zeros here, so the video check sees a header
    // of full size.
    auto header = fixtures::header_of(bytes);
    EXPECT_EQ(xfile::pdf::is_pdf_file(bytes), kind.pdf);
    EXPECT_EQ(xfile::image::is_image_file(bytes), kind.image);
    EXPECT_EQ(xfile::video::is_video_file(header), kind.video);
    EXPECT_EQ(xfile::text::is_text_file(bytes), kind.text);
    EXPECT_EQ(xfile::xfile_format(bytes), kind.stored_format);
    // No file of this name is created: the stored path follows from the given name and the format
    // alone, and "bin" gives way to the row's extension.
    auto stored = xfile::file_format_extension(dir / "upload.bin", kind.stored_format);
    if (kind.extension) {
      // A failed ASSERT leaves the whole test, so the rows after it do not run; it also keeps the
      // next lines from using a result that holds an error.
      ASSERT_TRUE(stored.ok()) << stored.error().display();
      EXPECT_EQ(stored->path, dir / (std::string("upload.") + kind.extension));
      EXPECT_EQ(stored->file_type, kind.type);
    } else {
      ASSERT_TRUE(stored.is_error());
      EXPECT_EQ(stored.error().display(), kind.unsupported);
    }
  }
}

TEST(Classify, ContentWinsOverName) {
  // The name claims JPEG and the bytes are PNG. Only the extension changes; folder and stem stay.
  auto stored = xfile::file_format_extension("photos/holiday.jpg", xfile::xfile_format(fixtures::png()));
  ASSERT_TRUE(stored.ok());
  EXPECT_EQ(stored->path, "photos/holiday.png");
  EXPECT_EQ(stored->file_type, FileType::Png);
  // A name without an extension gains one.
  EXPECT_EQ(xfile::file_format_extension("notes", FileFormat::PlainText)->path, "notes.txt");
}

TEST(Classify, PredicatesLogUnderTheirTargets) {
  // Has to exist before the calls below, since it collects the records they log.
  xlog::ScopedCapture capture;
  Bytes png = fixtures::png();
  (void)xfile::pdf::is_pdf_file(png);
  (void)xfile::image::is_image_file(png);
  (void)xfile::video::is_video_file(fixtures::header_of(png));
  (void)xfile::text::is_text_file(png);
  (void)xfile::xfile_format(fixtures::text());
  EXPECT_TRUE(capture.contains("xfile::pdf::is_pdf_file", "file_format=PNG"));
  EXPECT_TRUE(capture.contains("xfile::image::is_image_file", "file_format=PNG"));
  EXPECT_TRUE(capture.contains("xfile::video::is_video_file", "file_format=PNG"));
  EXPECT_TRUE(capture.contains("xfile::text::is_text_file", "is_text=false"));
  // Plain text has no signature, so detection logs it as binary data; the UTF-8 check that follows
  // turns the answer into PlainText.
  EXPECT_TRUE(capture.contains("xfile::xfile_format", "file_format=Arbitrary Binary Data"));
  // The PNG was logged as not being text, so this record can only come from the check inside
  // xfile_format.
  EXPECT_TRUE(capture.contains("xfile::text::is_text_file", "is_text=true"));
  for (const auto& record : capture.records()) EXPECT_EQ(record.level, xlog::scale_level(xlog::Level::Debug));
}

TEST(Classify, SignaturesOfOtherFormats) {
  // A plain literal converts only up to its first NUL, so samples that must match and contain zero
  // bytes pass their length explicitly.
  auto detect = [](std::string_view bytes) { return xfile::detect_file_format(xfile::bytes_of(bytes)); };
  EXPECT_EQ(detect(std::string_view("BM\x3A\0\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0", 18)), FileFormat::Bmp);
  EXPECT_EQ(detect("BMW drivers wrote this text"), FileFormat::ArbitraryBinaryData);  // "BM" alone is not a bitmap
  EXPECT_EQ(detect(std::string_view("II*\0\x08\0\0\0", 8)), FileFormat::Tiff);
  EXPECT_EQ(detect("ID3\x04"), FileFormat::Mp3);
  EXPECT_EQ(detect("\xFF\xFB\x90\x44"), FileFormat::Mp3);
  EXPECT_EQ(detect("OggS"), FileFormat::Ogg);
  EXPECT_EQ(detect("fLaC"), FileFormat::Flac);
  // WebM and Matroska start with the same four bytes; the document type that follows, "webm" or
  // "matroska", tells them apart.
  EXPECT_EQ(detect("\x1A\x45\xDF\xA3\x9F\x42\x82\x84webm"), FileFormat::Webm);
  EXPECT_EQ(detect("\x1A\x45\xDF\xA3\x9F\x42\x82\x88matroska"), FileFormat::Matroska);
  EXPECT_EQ(detect("PK\x03\x04"), FileFormat::Zip);
  EXPECT_EQ(detect("\x1F\x8B\x08"), FileFormat::Gzip);
  // RIFF is shared by several formats, among them WAV and WebP; the four characters at offset 8
  // decide.
  EXPECT_EQ(detect(std::string_view("RIFF\x04\0\0\0AVI ", 12)), FileFormat::Avi);
  EXPECT_EQ(xfile::detect_file_format(fixtures::mp4("heic", { "mif1" })), FileFormat::Heif);
  EXPECT_EQ(xfile::detect_file_format(fixtures::mp4("avif", {})), FileFormat::Avif);
  EXPECT_EQ(xfile::detect_file_format(fixtures::mp4("3gp5", {})), FileFormat::ThreeGpp);
  EXPECT_EQ(xfile::detect_file_format(fixtures::mp4("3g2a", {})), FileFormat::ThreeGpp2);
  // With an unknown major brand the compatible ones decide: "mp42" makes the same file MP4 in the
  // table above, while "abcd" leaves it unrecognised.
  EXPECT_EQ(xfile::detect_file_format(fixtures::mp4("XYZW", { "abcd" })), FileFormat::ArbitraryBinaryData);
  // Truncated signatures are not matches.
  EXPECT_EQ(detect("\x89PNG"), FileFormat::ArbitraryBinaryData);
  EXPECT_EQ(detect("RIFF\0\0"), FileFormat::ArbitraryBinaryData);
}

TEST(Classify, DetectionLooksOnlyAtTheHead) {
  // A signature after the detection window is never seen: the valid text
  // stays text however long it is.
  std::string long_text(xfile::kMaxDetectBytes + 10, 'a');
  EXPECT_EQ(xfile::xfile_format(xfile::bytes_of(long_text)), FileFormat::PlainText);
  Bytes png = fixtures::png();
  // Grows the image with zeros to twice the window; the signature at its head still decides.
  png.resize(xfile::kMaxDetectBytes * 2, 0);
  EXPECT_EQ(xfile::detect_file_format(png), FileFormat::Png);
}

TEST(Placeholder, EmptyPngSourceIsThe29ByteHead) {
  auto source = xfile::image::empty_png_source();
  // The bytes sit behind a pointer that is dereferenced below, so a null has to end the test here.
  ASSERT_TRUE(source.bytes);
  const Bytes expected { 0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 0x0D, 'I', 'H', 'D',
                         'R', 0, 0, 0, 0, 0, 0, 0, 0, 8, 2, 0, 0, 0 };
  EXPECT_EQ(*source.bytes, expected);
  EXPECT_EQ(source.hash, xfile::image::hash_bytes(expected));
  // The hash follows from the content: separate calls agree, and a different image gets another
  // value.
  EXPECT_EQ(xfile::image::empty_png_source().hash, source.hash);
  EXPECT_NE(xfile::image::hash_bytes(fixtures::png()), source.hash);
  EXPECT_EQ(xfile::detect_file_format(*source.bytes), FileFormat::Png);
}

TEST(Base64Payload, DecodesStrictly) {
  auto decoded = xfile::base64_decode_to_vec("aGVsbG8=");
  ASSERT_TRUE(decoded.ok());
  EXPECT_EQ(*decoded, (Bytes { 'h', 'e', 'l', 'l', 'o' }));
  EXPECT_TRUE(xfile::base64_decode_to_vec("aGVsbG8").is_error());   // padding missing
  // Three symbols carry 18 bits for two bytes, so the last two must be zero. "8" stands for 60
  // (111100) and passes; "9" stands for 61 (111101) and leaves a bit set.
  EXPECT_TRUE(xfile::base64_decode_to_vec("aGVsbG9=").is_error());  // bits left over
}

}  // namespace
