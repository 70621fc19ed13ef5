#include "xaudio/play_file.h"

#include "xaudio/output.h"

namespace xaudio {

xstd::Result<void> play_file(const std::filesystem::path& path, const std::atomic<bool>* stop) {
  OutputStream stream = TRY(OutputStream::open_default());
  // Declared after the stream: the queue closes first.
  PlaybackQueue queue(stream);
  queue.set_volume(1.0f);
  queue.set_speed(1.0f);
  queue.append(TRY(Decoder::open(path)));
  return queue.sleep_until_end(stop);
}

}  // namespace xaudio
