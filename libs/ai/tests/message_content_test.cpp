/*
 * Pins the JSON form in which message content is stored, down to the exact characters, since
 * content written earlier has to stay readable. Content is either one text, stored as a JSON
 * string, or a list of parts, stored as an array of objects tagged by type. The tests write and
 * read back both forms, then check what the reader tolerates and refuses and which parts the
 * writer rejects. The last two cover appending a part and the shortened debug form.
 */
#include "ai/message_content.h"

#include <gtest/gtest.h>

namespace ai {
namespace {

// Folds success and failure into one string, so input that is wrongly accepted shows up as "ok" in
// a failed comparison.
std::string read_error(std::string_view text) {
  auto r = deserialize_message_content(text);
  return r.ok() ? "ok" : r.error().display();
}

TEST(MessageContent, TextAndPartsRoundTrip) {
  Content text = xstd::SharedString(std::string("a \"quoted\" \\ line\nnext \x01"));
  std::string stored = serialize_message_content(text).value();
  EXPECT_EQ(stored, "\"a \\\"quoted\\\" \\\\ line\\nnext \\u0001\"");
  EXPECT_EQ(deserialize_message_content(stored).value(), text);

  // A missing file name must be written as null, not left out, and an empty link content as an
  // empty string.
  Content parts = std::vector<Part> {
      Part::text("see"),
      FilePart { File { "/data/files/a.pdf", std::nullopt, FileType::Pdf } },
      FilePart { File { "/data/files/b.png", xstd::SharedString(std::string("b.png")), FileType::Png } },
      LinkPart { Link { "https://example.com", "" } },
  };
  stored = serialize_message_content(parts).value();
  EXPECT_EQ(stored,
            R"([{"type":"text","text":"see"},{"type":"file","path":"/data/files/a.pdf","name":null,"file_type":"PDF"},)"
            R"({"type":"file","path":"/data/files/b.png","name":"b.png","file_type":"PNG"},)"
            R"({"type":"link","url":"https://example.com","content":""}])");
  EXPECT_EQ(deserialize_message_content(stored).value(), parts);
}

TEST(MessageContent, ReadingRules) {
  EXPECT_EQ(deserialize_message_content("[]").value(), Content(std::vector<Part> {}));
  // Keys may come in any order, with type last, and the unknown key size is skipped. A missing
  // name reads as no name, just as a stored null does.
  auto file = deserialize_message_content(R"([{"file_type":"UNKNOWN","size":12,"path":"/p","type":"file"}])").value();
  const auto& f = std::get<FilePart>(file.parts()->at(0)).file;
  EXPECT_EQ(f.path, "/p");
  EXPECT_FALSE(f.name.has_value());
  EXPECT_EQ(f.file_type, FileType::Unknown);
  const char* no_content = "data did not match any variant of untagged enum Content";
  // Wrong top-level types, missing required fields, a lowercase file type, both spellings of a
  // remote file and a repeated key end in the same general message. The last input shows that one
  // bad part spoils the whole list, even after a good one.
  for (const char* bad : { "{}", "null", "5", "true", R"([{"type":"file","path":"/p"}])",
                           R"([{"type":"file","path":"/p","file_type":"pdf"}])", R"([{"type":"remote_file","url":"u"}])",
                           R"([{"type":"RemoteFile","url":"u"}])", R"([{"type":"link","url":"u"}])",
                           R"([{"type":"text","text":"a","text":"b"}])", R"([{"type":"text","text":"a"},{"type":"text"}])" })
    EXPECT_EQ(read_error(bad), no_content) << bad;
  // Here the first value is valid and the error is about what follows: "a" with its quotes fills
  // columns 1 to 3, the space is 4, and the second string starts at 5.
  EXPECT_EQ(read_error("\"a\" \"b\""), "trailing characters at line 1 column 5");
}

TEST(MessageContent, InMemoryPartsAreNotStored) {
  struct Case {
    Part part;
    const char* error;
  } cases[] = {
      { RemoteFilePart { RemoteFile { "https://x/y.png" } }, "the enum variant Part::RemoteFile cannot be serialized" },
      { Base64FilePart { Base64File { "aGk=" } }, "the enum variant Part::Base64File cannot be serialized" },
      { BytesFilePart { BytesFile { { 1, 2 } } }, "the enum variant Part::BytesFile cannot be serialized" },
  };
  for (const Case& c : cases) {
    // The text part in front could be stored alone, so this shows that one in-memory part makes
    // the whole write fail instead of being dropped.
    Content content = std::vector<Part> { Part::text("a"), c.part };
    auto r = serialize_message_content(content);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().display(), c.error);
  }
}

TEST(MessageContent, PushPart) {
  // The first push has to turn the text into a part list, keeping the old text as part 0: one part
  // plus the new one gives 2. The next push appends to that list and gives 3.
  Content c = xstd::SharedString("first");
  c.push_part(Part::text("second"));
  ASSERT_EQ(c.parts()->size(), 2u);
  EXPECT_EQ(std::get<TextPart>(c.parts()->at(0)).text, "first");
  c.push_part(Part::text("third"));
  EXPECT_EQ(c.parts()->size(), 3u);
}

TEST(MessageContent, DiagnosticForm) {
  // The two lengths sit on either side of the limit: 97 characters are cut to 96 plus "...", while
  // exactly 96 are shown whole with no dots.
  std::string long_text(97, 'x');
  Content text = xstd::SharedString(long_text);
  EXPECT_EQ(xjson::to_debug(text), "Text(\"" + std::string(96, 'x') + "...\")");
  Content exact = xstd::SharedString(std::string(96, 'y'));
  EXPECT_EQ(xjson::to_debug(exact), "Text(\"" + std::string(96, 'y') + "\")");
  // Shortening depends on the field: link content is cut at 96, a remote URL longer than that is
  // printed in full, and bytes are replaced by "..." even when there are just three.
  Content parts = std::vector<Part> {
      FilePart { File { "/p", std::nullopt, FileType::Webp } },
      RemoteFilePart { RemoteFile { "https://x/" + long_text } },
      BytesFilePart { BytesFile { { 1, 2, 3 } } },
      LinkPart { Link { "u", xstd::SharedString(long_text) } },
  };
  EXPECT_EQ(xjson::to_debug(parts),
            "Parts([File { file: File { path: \"/p\", name: None, file_type: Webp } }, "
            "RemoteFile { remote_file: File { url: \"https://x/" + long_text + "\" } }, "
            "BytesFile { bytes_file: BytesFile { bytes: \"...\" } }, "
            "Link { link: Link { url: \"u\", content: \"" + std::string(96, 'x') + "...\" } }])");
}

}  // namespace
}  // namespace ai
