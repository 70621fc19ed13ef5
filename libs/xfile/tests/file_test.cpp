// Copying a user's file into the files folder: the bytes whole through the
// 8 KiB buffer, the name's extension from the copy's detected format, and
// no file left behind by a failure.

#include "xfile/file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "testing/temp_dir.h"

namespace {

using xfile::FileType;

// Returns the path as a string, so a row of a case table can create its source file in place.
std::string write(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
  return path.string();
}

std::string read(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Counts files under any name, so a leftover temporary is noticed as well as a leftover copy.
std::size_t entries(const std::filesystem::path& dir) {
  return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(dir), {}));
}

TEST(CopyFile, CopiesTheBytesUnderTheDetectedExtension) {
  testing_support::TempDir dir;
  std::filesystem::create_directory(dir / "files");
  std::string big;
  // Numbered rows make the content differ from place to place, so a buffer that was lost, repeated
  // or written out of order would show in the comparison. The loop stops after the first whole row
  // that reaches 5 MiB and 3 bytes.
  for (int i = 0; big.size() < 5u * 1024 * 1024 + 3; ++i) big += "row " + std::to_string(i) + "\n";
  struct Case {
    const char* what;
    std::string bytes;
    const char* extension;
    FileType type;
  };
  // In the second row the two-byte character straddles the window: kMaxDetectBytes - 1 letters put
  // its first byte last inside and its second byte just outside. The file must still count as
  // text.
  const Case cases[] = {
    { "text larger than many buffers", big, ".txt", FileType::Txt },
    { "a character cut by the end of the detection window",
      std::string(xfile::kMaxDetectBytes - 1, 'a') + "\xc3\xa9" + std::string(100, 'b'), ".txt", FileType::Txt },
    { "PDF", "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n1 0 obj\n<<>>\nendobj\n", ".pdf", FileType::Pdf },
    { "PNG", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x01\0\0\0\x01\x08\x02\0\0\0\x90wS\xde", 33), ".png", FileType::Png },
  };
  int n = 0;
  for (const auto& c : cases) {
    auto source = write(dir / ("source" + std::to_string(n)), c.bytes);
    // The increment comes after both names are built, so source and copy of one case share a
    // number and no case meets another's files.
    auto destination = dir / "files" / ("copy" + std::to_string(n++));
    auto stored = xfile::file::copy_file(source, destination);
    ASSERT_TRUE(stored.ok()) << c.what << ": " << stored.error().display_chain();
    EXPECT_EQ(stored.value().path.extension(), c.extension) << c.what;
    EXPECT_EQ(stored.value().file_type, c.type) << c.what;
    EXPECT_EQ(read(stored.value().path), c.bytes) << c.what;
    // The copy ends up under the name with its extension, such as "copy0.txt", and nothing may
    // remain at the bare "copy0".
    EXPECT_FALSE(std::filesystem::exists(destination)) << c.what;
  }
}

TEST(CopyFile, AFailureLeavesNoFileAtTheDestination) {
  testing_support::TempDir dir;
  std::filesystem::create_directory(dir / "files");
  const std::string missing = (dir / "missing").string();
  struct Case {
    const char* what;
    std::string source;
    std::string error;
  };
  // Building the table writes the source files. In the last row the broken character is the real
  // end of the file and not the edge of the detection window, so it is not forgiven and the
  // content counts as binary.
  const Case cases[] = {
    { "missing source", missing, "failed to open file_path=" + missing + ": No such file or directory" },
    { "empty", write(dir / "empty", ""), "unsupported file_format=empty" },
    { "GIF", write(dir / "a.gif", "GIF89a\x01\x00\x01\x00"), "unsupported file_format=gif" },
    { "binary", write(dir / "bin", std::string("\x00\x01\xff\xfe", 4)), "unsupported file_format=bin" },
    { "text cut inside a character at its end", write(dir / "short", "caf\xc3"), "unsupported file_format=bin" },
  };
  for (const auto& c : cases) {
    auto stored = xfile::file::copy_file(c.source, dir / "files" / "copy");
    ASSERT_FALSE(stored.ok()) << c.what;
    EXPECT_EQ(stored.error().display_chain(), c.error) << c.what;
    // All cases use the same destination, so the folder must be empty after each one or the next
    // would start with a leftover.
    EXPECT_EQ(entries(dir / "files"), 0u) << c.what;
  }
  // The source is valid here and only the destination's folder is missing, so the error has to
  // come from creating the copy.
  auto unwritable = xfile::file::copy_file(write(dir / "t", "text"), dir / "no-such-folder" / "copy");
  ASSERT_FALSE(unwritable.ok());
  EXPECT_TRUE(unwritable.error().display_chain().starts_with("failed to create copied_file_path=")) << unwritable.error().display_chain();
}

}  // namespace
