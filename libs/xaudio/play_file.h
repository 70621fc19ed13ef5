#pragma once
// Plays an audio file to its end on the default output device (or the first
// device that opens), blocking the calling thread for the length of the
// sound. The format is recognised from the file's content.
//
//   TRY(xaudio::play_file(path));                 // e.g. on a blocking thread
//   TRY(xaudio::play_file(path, &shutting_down)); // ends early once the flag is set
//
// Errors: no usable output device, a file that cannot be read, content that
// is no audio, a decoding or output failure; each names its cause.

#include <atomic>
#include <filesystem>

#include "xstd/result.h"

namespace xaudio {

xstd::Result<void> play_file(const std::filesystem::path& path, const std::atomic<bool>* stop = nullptr);

}  // namespace xaudio
