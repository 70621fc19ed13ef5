/*
 * Plays decoded audio through an SDL output device. A stream holds the open device together with
 * its use of the audio subsystem; a queue decodes its sources in turn, applies speed and volume,
 * converts to the device's rate and channels and hands the bytes to SDL's queue. Playing blocks
 * the calling thread, which sleeps while enough sound is queued and polls an optional stop flag.
 * Devices are opened and closed under the SDL lock.
 */
#include "xaudio/output.h"

#include <SDL.h>

#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <thread>

#include "xlog/xlog.h"
#include "xsdl/subsystem.h"

namespace xaudio {

namespace {

constexpr const char* kTarget = "xaudio::output";
// Decoded a little at a time, with about a quarter of a second queued
// ahead of the device: enough to ride over a busy thread, little memory.
constexpr std::size_t kChunkFrames = 2048;
constexpr double kQueuedAheadSeconds = 0.25;
// Also the time between two looks at the stop flag while waiting.
constexpr auto kPoll = std::chrono::milliseconds(5);
// The rates a source may play at. The rate comes from the file's header:
// converting a chunk of a 1 Hz "source" to the device's rate would make
// hundreds of megabytes of samples, and rates far above the device's make
// SDL's resampler ask for more memory than exists.
constexpr int kMinSourceRate = 1000;
constexpr int kMaxSourceRate = 768000;
// SDL converts between 1 and 8 channels.
constexpr int kMaxChannels = 8;
// A format change is not allowed: the code queues floats and works out sizes with sizeof(float),
// so SDL has to accept that format whatever the hardware uses.
constexpr int kFlexible = SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE;

SDL_AudioSpec float_spec(int rate, int channels) {
  SDL_AudioSpec wanted {};
  wanted.freq = rate;
  wanted.format = AUDIO_F32SYS;
  wanted.channels = static_cast<Uint8>(channels);
  wanted.samples = 1024;
  // No callback: the device plays what is queued on it.
  wanted.callback = nullptr;
  return wanted;
}

struct Opened {
  SDL_AudioDeviceID device;
  SDL_AudioSpec have;
};

// Under the SDL lock.
std::optional<Opened> open_device(const char* name, const SDL_AudioSpec& want, int allowed) {
  SDL_AudioSpec have {};
  const SDL_AudioDeviceID device = SDL_OpenAudioDevice(name, 0, &want, &have, allowed);
  if (device == 0) return std::nullopt;
  return Opened { device, have };
}

// A null flag means that playback cannot be stopped early.
bool stopped(const std::atomic<bool>* stop) { return stop && stop->load(std::memory_order_acquire); }

}  // namespace

// Tries the default device first, then each listed device, once with its own preferred rate and
// channels and once with a flexible 48000 Hz stereo request. The first that opens wins; if none
// does, the error carries the default device's reason.
xstd::Result<OutputStream> OutputStream::open_default() {
  auto audio = AudioSubsystem::acquire();
  if (!audio) return std::move(audio).error();
  std::optional<Opened> opened;
  {
    auto lock = xsdl::lock();
    opened = open_device(nullptr, float_spec(48000, 2), kFlexible);
    if (!opened) {
      // Copied at once, because the SDL calls below can overwrite the error text.
      const std::string default_error = SDL_GetError();
      XLOG_DEBUG(kTarget, "default_device_error={}", default_error);
      // The argument 0 asks for output devices rather than capture. A negative count, SDL's sign
      // for an unknown list, skips the loop.
      const int count = SDL_GetNumAudioDevices(0);
      for (int i = 0; i < count && !opened; ++i) {
        const char* listed = SDL_GetAudioDeviceName(i, 0);
        if (!listed) continue;
        const std::string name = listed;
        SDL_AudioSpec preferred {};
        if (SDL_GetAudioDeviceSpec(i, 0, &preferred) == 0 && preferred.freq > 0 && preferred.channels > 0)
          opened = open_device(name.c_str(), float_spec(preferred.freq, preferred.channels), 0);
        if (!opened) opened = open_device(name.c_str(), float_spec(48000, 2), kFlexible);
      }
      if (!opened) return xstd::error("no audio output device could be opened: " + default_error);
    }
  }
  // Takes the values SDL granted, not those requested: after a flexible open they can differ, and
  // the conversion in play aims at them.
  return OutputStream(std::move(audio).value(), opened->device, opened->have.freq, opened->have.channels,
                      opened->have.samples);
}

OutputStream::OutputStream(OutputStream&& other) noexcept
    : m_audio(std::move(other.m_audio)),
      m_device(other.m_device),
      m_rate(other.m_rate),
      m_channels(other.m_channels),
      m_buffer_frames(other.m_buffer_frames) {
  // Zero marks the moved-from stream as having no device, so that its destructor does not close
  // the one now owned here.
  other.m_device = 0;
}

OutputStream::~OutputStream() {
  if (m_device == 0) return;
  // Closing waits for the device's thread; the subsystem use goes after.
  auto lock = xsdl::lock();
  SDL_CloseAudioDevice(m_device);
}

PlaybackQueue::~PlaybackQueue() {
  // Drops sound still waiting after a stop or an error, which would otherwise play on after the
  // queue is gone.
  if (m_stream->device() != 0) SDL_ClearQueuedAudio(m_stream->device());
}

// Blocks until all sources have been heard or the flag is set. A stop counts as success, and the
// sources are cleared only once all of them have been queued.
xstd::Result<void> PlaybackQueue::sleep_until_end(const std::atomic<bool>* stop) {
  const SDL_AudioDeviceID device = m_stream->device();
  // SDL opens devices paused, so without this nothing would be heard and the waits below would not
  // end by themselves.
  SDL_PauseAudioDevice(device, 0);
  for (Decoder& source : m_sources) {
    if (stopped(stop)) return xstd::ok();
    auto played = play(source, stop);
    if (!played) return played;
  }
  m_sources.clear();
  // The queue size leaves out what the device has already taken, hence the extra sleep after the
  // loop: 1024 frames at 48000 Hz give 21333 microseconds.
  while (SDL_GetQueuedAudioSize(device) > 0) {
    if (stopped(stop)) return xstd::ok();
    std::this_thread::sleep_for(kPoll);
  }
  // The last buffer taken from the queue is still being played.
  std::this_thread::sleep_for(std::chrono::microseconds(1'000'000LL * m_stream->buffer_frames() / m_stream->rate()));
  return xstd::ok();
}

xstd::Result<void> PlaybackQueue::play(Decoder& source, const std::atomic<bool>* stop) {
  const SDL_AudioDeviceID device = m_stream->device();
  // Speed works by misstating the source's rate: 44100 Hz at speed 1.5 is declared as 66150 Hz, so
  // conversion yields fewer samples and the sound is shorter and higher. Adding 0.5 rounds to the
  // nearest whole rate.
  const int source_rate = static_cast<int>(static_cast<double>(source.rate()) * m_speed + 0.5);
  if (source_rate <= 0) return xstd::error("audio could not be converted: invalid playback speed");
  // Checked after the speed is applied, so an 8000 Hz file at speed 0.1 is refused as 800 Hz.
  if (source_rate < kMinSourceRate || source_rate > kMaxSourceRate)
    return xstd::error("audio could not be converted: unsupported sample rate of " + std::to_string(source_rate) + " Hz");
  if (source.channels() > kMaxChannels)
    return xstd::error("audio could not be converted: unsupported number of channels " +
                       std::to_string(source.channels()));
  struct FreeStream {
    void operator()(SDL_AudioStream* s) const { SDL_FreeAudioStream(s); }
  };
  // Made anew for each source, since rates and channel counts are fixed when the converter is
  // created.
  std::unique_ptr<SDL_AudioStream, FreeStream> convert(SDL_NewAudioStream(
      AUDIO_F32SYS, static_cast<Uint8>(source.channels()), source_rate, AUDIO_F32SYS,
      static_cast<Uint8>(m_stream->channels()), m_stream->rate()));
  if (!convert) return xstd::error(std::string("audio could not be converted: ") + SDL_GetError());

  // In bytes, as SDL counts its queue: at 48000 Hz stereo, 0.25 * 48000 * 2 * 4 = 96000.
  const auto ahead = static_cast<Uint32>(kQueuedAheadSeconds * m_stream->rate() * m_stream->channels() * sizeof(float));
  std::vector<float> decoded(kChunkFrames * static_cast<std::size_t>(source.channels()));
  std::vector<std::uint8_t> converted;
  auto queue_converted = [&]() -> xstd::Result<void> {
    const int available = SDL_AudioStreamAvailable(convert.get());
    // Nothing ready is no error: the converter may hold samples back until it gets more input or
    // is flushed.
    if (available <= 0) return xstd::ok();
    converted.resize(static_cast<std::size_t>(available));
    const int got = SDL_AudioStreamGet(convert.get(), converted.data(), available);
    if (got < 0) return xstd::error(std::string("audio could not be converted: ") + SDL_GetError());
    // SDL copies the bytes into its queue, so the buffer can be reused for the next chunk.
    if (got > 0 && SDL_QueueAudio(device, converted.data(), static_cast<Uint32>(got)) != 0)
      return xstd::error(std::string("audio output failed: ") + SDL_GetError());
    return xstd::ok();
  };

  for (;;) {
    // Waits until the queue has drained to the limit, then adds one chunk, so the queue can exceed
    // the limit by that chunk.
    while (SDL_GetQueuedAudioSize(device) > ahead) {
      if (stopped(stop)) return xstd::ok();
      std::this_thread::sleep_for(kPoll);
    }
    if (stopped(stop)) return xstd::ok();
    auto read = source.read(decoded);
    if (!read) return std::move(read).error();
    const std::size_t frames = read.value();
    if (frames == 0) break;
    // The decoder counts frames, while the volume loop and the converter need samples: 2048 stereo
    // frames are 4096 samples, or 16384 bytes.
    const std::size_t samples = frames * static_cast<std::size_t>(source.channels());
    if (m_volume != 1.0f)
      for (std::size_t i = 0; i < samples; ++i) decoded[i] *= m_volume;
    if (SDL_AudioStreamPut(convert.get(), decoded.data(), static_cast<int>(samples * sizeof(float))) != 0)
      return xstd::error(std::string("audio could not be converted: ") + SDL_GetError());
    auto queued = queue_converted();
    if (!queued) return queued;
  }
  // Pushes out the samples the converter still holds; without the flush the end of the source
  // would be cut off. The function returns while sound is still queued, so the next source lines
  // up directly behind it.
  if (SDL_AudioStreamFlush(convert.get()) != 0)
    return xstd::error(std::string("audio could not be converted: ") + SDL_GetError());
  return queue_converted();
}

}  // namespace xaudio
