// Files decoded by their content: real WAV and MP3 clips made by the test,
// named without an extension, and the two failures told apart.

#include "xaudio/decoder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "testing/audio_clip.h"
#include "testing/temp_dir.h"

namespace xaudio {
namespace {

using testing_support::ClipFormat;
using testing_support::TempDir;
using testing_support::tone_clip;

// The temporary stream is flushed and closed at the end of the statement, so the file is complete
// before a decoder opens it.
void write(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Counts sample frames by reading until a read gives 0. The buffer holds 512 frames whatever the
// channel count, so 960 frames need at least two reads. A failed read marks the test as failed and
// returns the count so far, so the loop still ends.
std::size_t frames_of(Decoder& decoder) {
  std::vector<float> buffer(512 * static_cast<std::size_t>(decoder.channels()));
  std::size_t total = 0;
  for (;;) {
    auto read = decoder.read(buffer);
    EXPECT_TRUE(read.ok());
    if (!read || read.value() == 0) return total;
    total += read.value();
  }
}

TEST(Decoder, RecognisesWavAndMp3ByContentAlone) {
  TempDir dir;
  struct Case {
    ClipFormat format;
    const char* name;
  };
  // Neither file name has an extension, so a decoder chosen by name could not pass.
  for (const Case& c : { Case { ClipFormat::Wav, "wav" }, Case { ClipFormat::Mp3, "mp3" } }) {
    const auto path = dir / ("clip-" + std::string(c.name));
    write(path, tone_clip(c.format, std::chrono::milliseconds(40)));
    auto opened = Decoder::open(path);
    ASSERT_TRUE(opened.ok()) << c.name << ": " << opened.error().display();
    Decoder decoder = std::move(opened).value();
    EXPECT_EQ(decoder.rate(), 24000) << c.name;
    EXPECT_EQ(decoder.channels(), 1) << c.name;
    // 40 ms at 24 kHz; an MP3 may carry a little padding.
    const std::size_t frames = frames_of(decoder);
    // 24000 frames a second times 0.04 s is 960, so no sound may be lost; the upper bound allows
    // 3264 in all.
    EXPECT_GE(frames, 960u) << c.name;
    EXPECT_LE(frames, 960u + 2304u) << c.name;
  }
}

TEST(Decoder, AMissingFileAndContentThatIsNoAudioFailApart) {
  TempDir dir;
  auto missing = Decoder::open(dir / "nothing");
  ASSERT_FALSE(missing.ok());
  // The tail is the system's own text for a missing file, so the whole message is compared here.
  EXPECT_EQ(missing.error().display(), "failed to open audio file: No such file or directory");

  write(dir / "text", "not audio at all, only a line of text that no decoder takes for sound\n");
  auto text = Decoder::open(dir / "text");
  ASSERT_FALSE(text.ok());
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // test; what follows the prefix is left open.
  EXPECT_EQ(text.error().display().rfind("unsupported or invalid audio: ", 0), 0u) << text.error().display();

  // An empty file exists and can be opened, so it must fail as bad content and not as a missing
  // file.
  write(dir / "empty", "");
  auto empty = Decoder::open(dir / "empty");
  ASSERT_FALSE(empty.ok());
  EXPECT_EQ(empty.error().display().rfind("unsupported or invalid audio: ", 0), 0u) << empty.error().display();

  // A WAV cut in its header.
  write(dir / "cut", tone_clip(ClipFormat::Wav, std::chrono::milliseconds(10)).substr(0, 20));
  EXPECT_FALSE(Decoder::open(dir / "cut").ok());
}

}  // namespace
}  // namespace xaudio
