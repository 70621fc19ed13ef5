/*
 * Checks the debug-file form of the keychain against the file it leaves on disk. The fixture's
 * keychain() builds a new Keychain on each call, so what one call writes reaches the next only
 * through the JSON file, which slurp and spit read and damage directly. The tests outside the
 * fixture call the parser and the file reader themselves, and one of them also captures the log.
 */
#include "xkeychain/debug_keychain.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include <sys/stat.h>
#include <unistd.h>

#include "testing/temp_dir.h"
#include "xkeychain/keychain.h"
#include "xlog/xlog.h"

namespace {

namespace fs = std::filesystem;
namespace dk = xkeychain::debug_keychain;
using xkeychain::Entry;
using xkeychain::Keychain;

constexpr std::string_view kUrl = "https://api.example.com";
// kUrl, "#" and the service name: the key under which the file holds the entry.
constexpr std::string_view kTarget = "https://api.example.com#quorvel-ai-chat";

std::vector<std::uint8_t> bytes(std::string_view text) { return { text.begin(), text.end() }; }

// A file that cannot be opened gives an empty string too, so an empty result does not prove that
// the file exists.
std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void spit(const fs::path& path, std::string_view text) { std::ofstream(path, std::ios::binary) << text; }

class DebugKeychain : public ::testing::Test {
 protected:
  fs::path file() const { return dir / "keychain.json"; }
  Keychain keychain() const { return Keychain::debug_file(file(), "quorvel-ai-chat"); }
  std::size_t files_in_dir() const { return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir.path()), {})); }

  testing_support::TempDir dir;
};

TEST_F(DebugKeychain, ReadWithoutFileFindsNothingAndCreatesNothing) {
  auto entry = keychain().read(kUrl);
  ASSERT_TRUE(entry.ok());
  EXPECT_EQ(*entry, std::nullopt);
  EXPECT_FALSE(fs::exists(file()));
}

TEST_F(DebugKeychain, DeleteWithoutFileWritesAnEmptyKeychain) {
  ASSERT_TRUE(keychain().delete_(kUrl).ok());
  EXPECT_EQ(slurp(file()), "{}");
}

TEST_F(DebugKeychain, CreateReplacesAndRoundTrips) {
  ASSERT_TRUE(keychain().create_or_update(kUrl, "Bearer", bytes("old")).ok());
  ASSERT_TRUE(keychain().create_or_update(kUrl, "Bearer", bytes("sk")).ok());
  // The secret is stored as an array of byte values: "sk" is 115 and 107. Nothing of "old" may
  // remain.
  EXPECT_EQ(slurp(file()), R"({"https://api.example.com#quorvel-ai-chat":["Bearer",[115,107]]})");
  auto entry = keychain().read(kUrl);
  ASSERT_TRUE(entry.ok() && entry->has_value());
  EXPECT_EQ(**entry, (Entry { "Bearer", bytes("sk") }));

  // Every byte value survives; other entries stay.
  std::vector<std::uint8_t> all(256);
  for (int i = 0; i < 256; ++i) all[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
  ASSERT_TRUE(keychain().create_or_update("http://localhost:1234", "Bearer", all).ok());
  EXPECT_EQ(keychain().read("http://localhost:1234")->value().secret, all);
  EXPECT_EQ(keychain().read(kUrl)->value().secret, bytes("sk"));

  // The file is rewritten whole, so deleting one target must carry the other over.
  ASSERT_TRUE(keychain().delete_(kUrl).ok());
  EXPECT_EQ(*keychain().read(kUrl), std::nullopt);
  EXPECT_TRUE(keychain().read("http://localhost:1234")->has_value());
}

TEST_F(DebugKeychain, EmptySecretAndSpecialTargets) {
  ASSERT_TRUE(keychain().create_or_update("https://x.test/#", "Bearer", {}).ok());
  // The URL ends in "#" itself, so the key has two in a row. The empty secret is an empty array,
  // which must read back as an entry and not as none.
  EXPECT_EQ(slurp(file()), R"({"https://x.test/##quorvel-ai-chat":["Bearer",[]]})");
  EXPECT_EQ(keychain().read("https://x.test/#")->value(), (Entry { "Bearer", {} }));
  // Quotation marks, backslashes and control characters are escaped; other
  // characters stay UTF-8.
  ASSERT_TRUE(keychain().delete_("https://x.test/#").ok());
  ASSERT_TRUE(keychain().create_or_update("q\"\\\n\xC3\xA9", "B\x01", bytes("1")).ok());
  EXPECT_EQ(slurp(file()), "{\"q\\\"\\\\\\n\xC3\xA9#quorvel-ai-chat\":[\"B\\u0001\",[49]]}");
  EXPECT_EQ(keychain().read("q\"\\\n\xC3\xA9")->value().user_name, "B\x01");
}

TEST_F(DebugKeychain, FileIsOwnerOnlyAndReplacedAtomically) {
  // The file starts readable by others, so the mode found afterwards must come from the write and
  // not from the old file.
  spit(file(), "{}");
  ::chmod(file().c_str(), 0644);
  ASSERT_TRUE(keychain().create_or_update(kUrl, "Bearer", bytes("sk")).ok());
  struct stat info {};
  ASSERT_EQ(::stat(file().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(files_in_dir(), 1u);  // no temporary file left behind
}

TEST_F(DebugKeychain, FailedWriteKeepsTheOldFile) {
  ASSERT_TRUE(keychain().create_or_update(kUrl, "Bearer", bytes("sk")).ok());
  std::string before = slurp(file());
  // Root may write in a folder whatever its mode, so this half would prove nothing there.
  if (::geteuid() != 0) {
    ::chmod(dir.path().c_str(), 0500);  // no new files in the folder
    EXPECT_TRUE(keychain().create_or_update(kUrl, "Bearer", bytes("new")).is_error());
    ::chmod(dir.path().c_str(), 0700);
    EXPECT_EQ(slurp(file()), before);
  }
  // A folder that does not exist: an error, nothing created.
  auto missing = Keychain::debug_file(dir / "missing" / "keychain.json", "quorvel-ai-chat");
  auto result = missing.create_or_update(kUrl, "Bearer", bytes("sk"));
  ASSERT_TRUE(result.is_error());
  EXPECT_NE(result.error().display_chain().find("failed to write the debug keychain file"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir / "missing"));
}

TEST_F(DebugKeychain, DamagedFileReadsEmptyButIsNeverOverwritten) {
  // In turn: a byte value above 255 under the very target that is read, text that ends too early,
  // text that is not JSON, and an empty file.
  const char* damaged[] = {
    R"({"https://api.example.com#quorvel-ai-chat":["Bearer",[256]]})",
    R"({"a":["Bearer",[1,2,3]],)",
    "not json at all",
    "",
  };
  for (const char* text : damaged) {
    SCOPED_TRACE(text);
    spit(file(), text);
    auto entry = keychain().read(kUrl);
    ASSERT_TRUE(entry.ok());
    EXPECT_EQ(*entry, std::nullopt);
    // A read may treat damage as empty, but a write built on that would drop whatever the file
    // still holds. So both writing calls must fail and the text must stay the same to the byte.
    auto created = keychain().create_or_update(kUrl, "Bearer", bytes("sk"));
    ASSERT_TRUE(created.is_error());
    EXPECT_NE(created.error().display().find("refusing to overwrite the debug keychain file"), std::string::npos);
    EXPECT_TRUE(keychain().delete_(kUrl).is_error());
    EXPECT_EQ(slurp(file()), text);
  }
  // An unreadable path (a folder) is refused the same way.
  fs::remove(file());
  fs::create_directory(file());
  EXPECT_TRUE(keychain().create_or_update(kUrl, "Bearer", bytes("sk")).is_error());
  EXPECT_TRUE(fs::is_directory(file()));
}

TEST(DebugKeychainFormat, StrictParsing) {
  // The form accepted is one object whose members are a user name and an array of whole numbers
  // from 0 to 255. -0 counts as 0, but 1.0 fails although its value is whole; trailing commas,
  // comments and text after the object fail as well.
  const std::pair<const char*, bool> cases[] = {
    { "{}", true },
    { " \n\t{ \"t\" : [ \"u\" , [ 0 , 255 ] ] }\r\n ", true },
    { R"({"t":["u",[-0]]})", true },
    { R"({"t":["u",[1]],"t":["v",[2]]})", true },  // the later member wins
    { R"({"t":["u",[1],"x"]})", false },
    { R"({"t":["u"]})", false },
    { R"({"t":["u",[1.5]]})", false },
    { R"({"t":["u",[1.0]]})", false },
    { R"({"t":["u",[-1]]})", false },
    { R"({"t":["u",[256]]})", false },
    { R"({"t":["u",["1"]]})", false },
    { R"({"t":[1,[1]]})", false },
    { R"({"t":["u",{}]})", false },
    { R"({"t":{"u":[1]}})", false },
    { R"({"t":["u",[1,]]})", false },
    { R"({"t":["u",[1]],})", false },
    { R"({"t":["u",[1]]} x)", false },
    { R"({"t":["u",[1]]}{})", false },
    { R"([["u",[1]]])", false },
    { R"(// comment
{})", false },
    { "\"text\"", false },
  };
  for (auto [text, ok] : cases) {
    auto map = dk::parse(text);
    EXPECT_EQ(map.ok(), ok) << text;
  }
  auto map = dk::parse(R"({"t":["u",[1]],"t":["v",[2]]})");
  EXPECT_EQ(map->at("t"), (Entry { "v", { 2 } }));
}

TEST(DebugKeychainFormat, ErrorsAndLogsNeverShowSecrets) {
  testing_support::TempDir dir;
  auto path = dir / "keychain.json";
  // The numbers spell "secret", and the bare x after them breaks the JSON, so the parser fails
  // with the secret just behind it. The error may give the byte position but not the text there.
  spit(path, R"({"t":["Bearer",[115,101,99,114,101,116,x]]})");
  auto map = dk::read_file(path);
  ASSERT_TRUE(map.is_error());
  EXPECT_EQ(map.error().display_chain().find("115,101"), std::string::npos) << map.error().display_chain();
  EXPECT_NE(map.error().display_chain().find("malformed JSON at byte"), std::string::npos);

  xlog::ScopedCapture capture;
  fs::remove(path);
  auto keychain = Keychain::debug_file(path, "quorvel-ai-chat");
  // The secret holds the word "secret" and begins with the bytes 115,107, so the loop below would
  // find it in a log message as text or as numbers.
  ASSERT_TRUE(keychain.create_or_update(kUrl, "Bearer", bytes("sk-very-secret")).ok());
  (void)keychain.read(kUrl);
  ASSERT_TRUE(keychain.delete_(kUrl).ok());
  EXPECT_TRUE(capture.contains("xkeychain::debug_keychain", "create_or_update, url=" + std::string(kTarget)));
  EXPECT_TRUE(capture.contains("xkeychain::debug_keychain", "read, url=" + std::string(kTarget)));
  EXPECT_TRUE(capture.contains("xkeychain::debug_keychain", "delete, url=" + std::string(kTarget)));
  for (const auto& record : capture.records()) {
    EXPECT_EQ(record.message.find("secret"), std::string::npos) << record.message;
    EXPECT_EQ(record.message.find("115,107"), std::string::npos) << record.message;
  }
}

TEST(DebugKeychainFormat, MissingFileIsRecognisable) {
  testing_support::TempDir dir;
  auto map = dk::read_file(dir / "none.json");
  ASSERT_TRUE(map.is_error());
  // The system's error code tells a missing file, which a write may create, from a damaged one,
  // which it must leave alone.
  EXPECT_EQ(map.error().os_code(), ENOENT);
}

}  // namespace
