/*
 * Plays a video by splitting the work between the caller's thread and one decode thread. The
 * public methods only change state under m_mutex and wake the decode thread, which opens the
 * source, reads packets, decodes, converts and publishes frames. A converted frame waits in
 * m_pending until the media clock reaches its time, then moves to m_newest, where
 * transfer_video_frame() picks it up; audio frames go to AudioOutput on the way. Seeks are
 * requests that the decode thread carries out, cutting short the decoding under way. The FFmpeg
 * table must be loaded before an engine is made, which open_ffmpeg_engine() sees to.
 */
#include "video/ffmpeg/ffmpeg_engine.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <limits>
#include <mutex>
#include <optional>
#include <thread>

#include "video/ffmpeg/av_library.h"

#include "video/ffmpeg/audio_output.h"
#include "video/ffmpeg/media_clock.h"
#include "video/ffmpeg/nv12_converter.h"
#include "xaudio/audio_subsystem.h"
#include "xlog/xlog.h"
#include "xstd/percent_encoding.h"

namespace video::ffmpeg {

namespace {
constexpr const char* kTarget = "video::windows::video";
using Clock = std::chrono::steady_clock;
// Limits the area, not the sides: 16384 x 4096 comes to exactly this number and still passes.
constexpr std::uint64_t kMaxPixels = 8192ull * 8192ull;

std::string av_error_text(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] {};
  av().av_strerror(code, text, sizeof text);
  return text;
}

// The deleters call through av() because FFmpeg is not linked. Its free functions take the address
// of a pointer and null it, so each gets the local copy.
struct FormatCloser {
  void operator()(AVFormatContext* f) const { av().avformat_close_input(&f); }
};
struct CodecCloser {
  void operator()(AVCodecContext* c) const { av().avcodec_free_context(&c); }
};
struct PacketFreer {
  void operator()(AVPacket* p) const { av().av_packet_free(&p); }
};
struct FrameFreer {
  void operator()(AVFrame* f) const { av().av_frame_free(&f); }
};
struct DictFreer {
  void operator()(AVDictionary* d) const { av().av_dict_free(&d); }
};

// A source failure: the media error code of the event, and the text logged.
struct SourceError {
  std::int64_t media_code;
  int av_code;
  std::string text;
};

// A converted frame that waits for the clock to reach `pts`, in seconds from the start of the
// source.
struct PendingFrame {
  RenderTexture planes;
  double pts { 0.0 };
};

// End means the decoder is drained, Interrupted that a quit or a newer seek is waiting, and Failed
// that m_last_error holds the FFmpeg code.
enum class Step { Frame, End, Interrupted, Failed };

// Events are sent with m_mutex released, so a handler that calls back into the engine does not
// lock it twice.
class FfmpegEngine final : public MediaEngine {
 public:
  FfmpegEngine(FfmpegInput input, EngineNotify notify, FfmpegOptions options)
      : m_input(std::move(input)), m_notify(std::move(notify)), m_options(options) {
    if (options.audio) {
      // Shared with every other sound of the program, under one lock.
      auto audio = xaudio::AudioSubsystem::acquire();
      // On failure m_audio_subsystem stays empty, open_source() then ignores the audio streams,
      // and the video plays silent.
      if (audio)
        m_audio_subsystem.emplace(std::move(audio).value());
      else
        XLOG_ERROR(kTarget, "audio_init_error={}", audio.error().display());
    }
    // The decoding thread opens the sound device, so SDL keeps per-thread
    // state for it; released as the thread ends.
    m_thread = std::thread([this] {
      run();
      xaudio::release_thread_state();
    });
  }

  ~FfmpegEngine() override {
    {
      // Set under the lock, so the decode thread cannot test m_quit, miss the change and then
      // sleep through the notify. The atomic twin reaches code that runs without the lock, such as
      // a blocked read.
      std::lock_guard lock(m_mutex);
      m_quit = true;
      m_quit_flag = true;
    }
    m_wake.notify_all();
    // The decode thread closes the sound device as it ends, so the audio subsystem may only be
    // released after the join.
    m_thread.join();
    m_audio_subsystem.reset();
  }

  xstd::Result<void> play() override {
    std::lock_guard lock(m_mutex);
    if (m_failed) return xstd::error("the media source failed to load");
    // As a media element does: playing an ended video starts it over.
    if (m_at_end) request_seek_locked(0.0);
    m_playing = true;
    m_clock.start();
    m_wake.notify_all();
    return xstd::ok();
  }

  // The sound device is not touched here: the wake-up makes loop() run again, and that pauses it.
  xstd::Result<void> pause() override {
    std::lock_guard lock(m_mutex);
    m_playing = false;
    m_clock.pause();
    m_wake.notify_all();
    return xstd::ok();
  }

  xstd::Result<void> set_current_time(double seconds) override {
    if (!std::isfinite(seconds)) return xstd::error("invalid position");
    std::unique_lock lock(m_mutex);
    if (m_failed) return xstd::error("the media source failed to load");
    // A negative position is clamped, so -3.0 seeks to 0.0.
    const std::uint64_t wanted = request_seek_locked(std::max(0.0, seconds));
    // NOTE: a paused player shows the new position's frame at once, so the
    // seek is waited for, briefly (a slow source shows it on a later paint).
    if (!m_playing)
      m_seek_done_cv.wait_for(lock, std::chrono::milliseconds(500),
                              [&] { return m_seeks_done >= wanted || m_failed || !m_ready; });
    return xstd::ok();
  }

  double current_time() override {
    std::lock_guard lock(m_mutex);
    // An unknown duration is NaN, which fails this comparison, so the clock's position is given
    // instead.
    if (m_at_end && m_duration > 0) return m_duration;
    return std::max(0.0, m_clock.now());
  }

  void set_loop(bool loop) override {
    std::lock_guard lock(m_mutex);
    m_loop = loop;
  }

  xstd::Result<void> set_volume(double volume) override {
    // Written as a negated range so that NaN, which fails both comparisons, is refused too.
    if (!(volume >= 0.0 && volume <= 1.0)) return xstd::error("volume out of range");
    std::lock_guard lock(m_mutex);
    m_volume = float(volume);
    // Before the device is open the value is only stored; open_source() applies it later.
    if (m_audio) m_audio->set_volume(m_volume);
    return xstd::ok();
  }

  void set_muted(bool muted) override {
    std::lock_guard lock(m_mutex);
    m_muted = muted;
    if (m_audio) m_audio->set_muted(muted);
  }

  int ready_state() override {
    std::lock_guard lock(m_mutex);
    // Stays 1 when decoding fails later on, since only the opening sets m_ready.
    return m_ready ? 1 : 0;
  }

  xstd::Result<std::pair<std::uint32_t, std::uint32_t>> native_video_size() override {
    std::lock_guard lock(m_mutex);
    if (!m_ready) return xstd::error("no metadata yet");
    return std::pair {m_width, m_height};
  }

  double duration() override {
    std::lock_guard lock(m_mutex);
    return m_duration;
  }

  xstd::Result<void> on_video_stream_tick() override {
    std::lock_guard lock(m_mutex);
    // Does not advance anything: loop() publishes frames by itself, and this only tells whether
    // there is one.
    if (!m_newest.luma) return xstd::error("no video frame");
    return xstd::ok();
  }

  xstd::Result<void> transfer_video_frame(RenderTexture& target) override {
    std::lock_guard lock(m_mutex);
    if (!m_newest.luma) return xstd::error("no video frame");
    // m_newest is kept, so repeated paints get the same frame until a newer one is published.
    target = m_newest;
    return xstd::ok();
  }

 private:
  // Under m_mutex. Returns the request's number.
  std::uint64_t request_seek_locked(double seconds) {
    // There is one slot, so a newer request replaces one not yet taken up. The clock moves at
    // once, which lets current_time() report the new position before the seek is done, and the
    // interrupt flag makes the decoding under way return early.
    m_seek_to = seconds;
    m_at_end = false;
    m_clock.set(seconds);
    m_interrupt_decode = true;
    m_wake.notify_all();
    return ++m_seeks_requested;
  }

  bool interrupted() const { return m_quit_flag.load() || m_interrupt_decode.load(); }

  // FFmpeg polls this during blocking input and output, and a nonzero answer aborts the operation.
  // A new seek is left out: it does not break off a read under way, but is noticed by next_frame()
  // between packets.
  static int interrupt_callback(void* self) {
    auto* engine = static_cast<FfmpegEngine*>(self);
    if (engine->m_quit_flag.load()) return 1;
    const auto deadline = engine->m_io_deadline.load();
    return deadline != 0 && Clock::now().time_since_epoch().count() > deadline ? 1 : 0;
  }

  void set_io_limit(std::chrono::milliseconds limit) {
    // Stored as an absolute steady-clock tick count, so the callback needs just one comparison; 0
    // stands for no limit.
    m_io_deadline = (Clock::now() + limit).time_since_epoch().count();
  }
  void clear_io_limit() { m_io_deadline = 0; }

  // ---- decode thread ----

  void run() {
    // If opening fails the thread ends here, but the engine object stays usable: play() and
    // set_current_time() then answer with an error.
    auto opened = open_source();
    if (!opened) {
      fail(opened.error);
      release_decoder();
      return;
    }
    // Sent after open_source() has set m_ready, so a handler can already read the size and
    // duration.
    m_notify(EngineEvent::LoadedMetadata, 0, 0);
    // Shows the first frame even while paused. The reader already stands at the start, so no seek
    // is needed.
    seek_and_show(0.0, false);
    loop();
    release_decoder();
  }

  void release_decoder() {
    std::unique_ptr<AudioOutput> audio;
    {
      std::lock_guard lock(m_mutex);
      // Moved out under the lock and destroyed outside it: set_volume() and set_muted() find
      // either a live output or null, and closing the device does not hold them up.
      audio = std::move(m_audio);
    }
    audio.reset();
    m_audio_codec.reset();
    m_video_codec.reset();
    m_format.reset();
  }

  void fail(const SourceError& error) {
    XLOG_ERROR(kTarget, "media_source_error={}", error.text);
    {
      // The state changes before the waiters are woken and the event is sent, so both see m_failed
      // already set.
      std::lock_guard lock(m_mutex);
      m_failed = true;
      m_playing = false;
      m_clock.pause();
    }
    m_seek_done_cv.notify_all();
    m_notify(EngineEvent::Error, error.media_code, error.av_code);
  }

  // A failed step of opening: the network's when a limit or the server ended it.
  SourceError open_error(std::string what, int code) {
    // For http and https sources any failure of these steps counts as the network's; for a local
    // file only an abort or a timeout does. An unreadable local file thus gives
    // kMediaErrSrcNotSupported.
    const bool network = code == AVERROR_EXIT || m_input.protocols != "file" || code == AVERROR(ETIMEDOUT);
    return {network ? kMediaErrNetwork : kMediaErrSrcNotSupported, code, what + ": " + av_error_text(code)};
  }

  // Opens the input, finds the streams and opens their decoders.
  struct OpenResult {
    bool ok { false };
    SourceError error {};
    explicit operator bool() const { return ok; }
  };

  OpenResult open_source() {
    AVFormatContext* format = av().avformat_alloc_context();
    if (!format) return {false, {kMediaErrSrcNotSupported, AVERROR(ENOMEM), "out of memory"}};
    format->interrupt_callback = {&FfmpegEngine::interrupt_callback, this};
    AVDictionary* raw = nullptr;
    av().av_dict_set(&raw, "protocol_whitelist", m_input.protocols.c_str(), 0);
    // FFmpeg takes this option in microseconds: 15000 ms becomes 15000000.
    av().av_dict_set_int(&raw, "rw_timeout", std::int64_t(m_options.read_limit.count()) * 1000, 0);
    std::unique_ptr<AVDictionary, DictFreer> options_guard;
    // One deadline covers both the opening and the probing below, so a slow connection leaves less
    // time for the probe.
    set_io_limit(m_options.open_limit);
    int r = av().avformat_open_input(&format, m_input.url.c_str(), nullptr, &raw);
    // The call replaces the dictionary with the options it did not use, so the guard can take
    // ownership only afterwards.
    options_guard.reset(raw);
    if (r < 0) {
      clear_io_limit();
      return {false, open_error("failed to open the media source", r)};
    }
    // avformat_open_input() frees the context itself when it fails, so m_format must not own it
    // before this point.
    m_format.reset(format);
    r = av().avformat_find_stream_info(format, nullptr);
    clear_io_limit();
    if (r < 0) return {false, open_error("failed to read the media source", r)};

    const AVCodec* video_codec = nullptr;
    m_video_index = av().av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &video_codec, 0);
    if (m_video_index < 0 || !video_codec)
      return {false, {kMediaErrSrcNotSupported, m_video_index, "the media source has no video stream"}};
    const AVCodecParameters& parameters = *format->streams[m_video_index]->codecpar;
    // NOTE: a picture this large would take gigabytes in the plane pool;
    // 8K video stays well below.
    if (std::uint64_t(std::max(0, parameters.width)) * std::uint64_t(std::max(0, parameters.height)) > kMaxPixels)
      return {false, {kMediaErrSrcNotSupported, AVERROR(EINVAL), "the video is too large"}};
    auto video = open_codec(*format->streams[m_video_index], video_codec);
    if (!video) return {false, {kMediaErrSrcNotSupported, AVERROR_DECODER_NOT_FOUND, "unsupported video codec"}};
    m_video_codec = std::move(video);

    if (m_audio_subsystem) {
      const AVCodec* audio_codec = nullptr;
      // Passing the video stream as the related one prefers audio of the same program when a
      // source carries several.
      m_audio_index = av().av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, m_video_index, &audio_codec, 0);
      if (m_audio_index >= 0 && audio_codec) {
        m_audio_codec = open_codec(*format->streams[m_audio_index], audio_codec);
        if (m_audio_codec) {
          // The device is opened before the lock is taken, so callers are not held up by it. The
          // volume, mute and play state set in the meantime are then applied under the lock.
          auto output = AudioOutput::open(*m_audio_codec, m_clock);
          std::lock_guard lock(m_mutex);
          m_audio = std::move(output);
          if (m_audio) {
            m_audio->set_volume(m_volume);
            m_audio->set_muted(m_muted);
            m_audio->set_paused(!m_playing);
          }
        }
      }
      // Without an output the decoder goes too, and next_frame() then discards the audio packets.
      if (!m_audio) m_audio_codec.reset();
    }

    const AVStream& stream = *format->streams[m_video_index];
    m_video_time_base = av_q2d(stream.time_base);
    const AVRational rate = av().av_guess_frame_rate(format, format->streams[m_video_index], nullptr);
    // The seconds from one frame to the next: 30000/1001 frames per second gives about 0.0334. An
    // unknown rate is taken as 30.
    m_frame_step = rate.num > 0 && rate.den > 0 ? double(rate.den) / rate.num : 1.0 / 30;
    // Some sources do not start at zero. With a start_time of 1400000 this is 1.4, which is taken
    // off timestamps and added back for seeks, so positions count from 0.
    m_start = format->start_time != AV_NOPTS_VALUE ? double(format->start_time) / AV_TIME_BASE : 0.0;

    std::lock_guard lock(m_mutex);
    m_width = std::uint32_t(std::max(0, m_video_codec->width));
    m_height = std::uint32_t(std::max(0, m_video_codec->height));
    // NaN marks a source whose length is unknown.
    m_duration = format->duration != AV_NOPTS_VALUE && format->duration > 0
                     ? double(format->duration) / AV_TIME_BASE
                     : std::numeric_limits<double>::quiet_NaN();
    // Set under the same lock as the size and duration, so whoever sees it true finds those filled
    // in.
    m_ready = true;
    return {true, {}};
  }

  std::unique_ptr<AVCodecContext, CodecCloser> open_codec(const AVStream& stream, const AVCodec* codec) {
    std::unique_ptr<AVCodecContext, CodecCloser> context(av().avcodec_alloc_context3(codec));
    if (!context || av().avcodec_parameters_to_context(context.get(), stream.codecpar) < 0) return nullptr;
    // Tells the decoder the unit of the packet timestamps it is given.
    context->pkt_timebase = stream.time_base;
    // NOTE: two decoder threads at most; a chat shows few videos at once.
    context->thread_count = 2;
    if (av().avcodec_open2(context.get(), codec, nullptr) < 0) return nullptr;
    return context;
  }

  void loop() {
    // Each pass looks at the state afresh and does one thing, in this order: quit, seek, sleep
    // while idle, publish the pending frame, decode another. Most steps simply continue to get
    // back here.
    while (true) {
      std::unique_lock lock(m_mutex);
      if (m_quit) return;
      if (m_seek_to) {
        const double target = *m_seek_to;
        m_seek_to.reset();
        // Cleared under the lock together with taking the request, so a seek that arrives later
        // sets it again and interrupts this one.
        m_interrupt_decode = false;
        if (m_audio) m_audio->set_paused(!m_playing);
        lock.unlock();
        seek_and_show(target, true);
        continue;
      }
      if (m_audio) m_audio->set_paused(!m_playing || m_at_end || m_failed);
      if (!m_playing || m_at_end || m_failed) {
        m_wake.wait(lock);
        continue;
      }
      if (m_pending) {
        const double wait = m_options.paced ? m_pending->pts - m_clock.now() : 0.0;
        if (wait > 0.001) {
          // Sleeps at most 50 ms at a time, because the sound may re-anchor the clock meanwhile. A
          // frame at 2.0 with the clock at 1.9 is 0.1 s early, so it is checked again after 0.05
          // s.
          m_wake.wait_for(lock, std::chrono::duration<double>(std::min(wait, 0.05)));
          continue;
        }
        // m_newest is shared and changes only under the lock; m_pending belongs to the decode
        // thread.
        m_newest = std::move(m_pending->planes);
        m_pending.reset();
        continue;
      }
      // Decoding can block on the source or on room for sound, so it runs without the lock.
      lock.unlock();

      const Step step = next_frame();
      if (step == Step::Frame) {
        auto planes = m_converter.convert(*m_frame);
        // Has to come before the unref, which clears the timestamp.
        const double pts = frame_pts();
        av().av_frame_unref(m_frame.get());
        if (planes.ok()) m_pending = PendingFrame {std::move(planes).value(), pts};
        continue;
      }
      // The quit or seek behind the interruption is dealt with at the top of the loop.
      if (step == Step::Interrupted) continue;
      if (step == Step::Failed) {
        // With m_failed set, the next pass goes to sleep instead of decoding on.
        fail({kMediaErrDecode, m_last_error, "failed to decode the media source: " + av_error_text(m_last_error)});
        continue;
      }
      // The end.
      lock.lock();
      if (m_loop && !m_seek_to && !m_quit) {
        // Looping takes the same path as a seek by the caller, flushing the decoders and clearing
        // the queued sound.
        request_seek_locked(0.0);
        continue;
      }
      // A seek requested while the last frames were decoded takes precedence, so no Ended event is
      // sent for it.
      if (m_seek_to || m_quit) continue;
      m_at_end = true;
      m_playing = false;
      m_clock.pause();
      lock.unlock();
      m_notify(EngineEvent::Ended, 0, 0);
    }
  }

  double frame_pts() {
    // With a time base of 1/90000 and a start of 0.5, timestamp 180000 gives 2.0 - 0.5 = 1.5
    // seconds. A frame without a timestamp is placed one step after the previous one, so this must
    // be called once per frame, in order.
    const std::int64_t ts = m_frame->best_effort_timestamp;
    if (ts == AV_NOPTS_VALUE) {
      m_last_pts += m_frame_step;
    } else {
      m_last_pts = double(ts) * m_video_time_base - m_start;
    }
    return m_last_pts;
  }

  // Seeks and makes the first frame at or after `target` the newest.
  void seek_and_show(double target, bool seek) {
    if (seek) {
      // Stream index -1 means the timestamp is in AV_TIME_BASE units: target 2.0 with a start of
      // 0.5 gives 2500000. The backward flag lands at or before the target, and the loop below
      // decodes forward from there.
      const auto ts = std::int64_t((target + m_start) * AV_TIME_BASE);
      set_io_limit(m_options.read_limit);
      const int r = av().av_seek_frame(m_format.get(), -1, ts, AVSEEK_FLAG_BACKWARD);
      clear_io_limit();
      // A failed seek is not fatal: decoding goes on from wherever the reader stands.
      if (r < 0) XLOG_DEBUG(kTarget, "seek_failed={}", av_error_text(r));
      // Drops frames buffered from the old position and lets a drained decoder accept packets
      // again, which is why m_draining is reset as well.
      av().avcodec_flush_buffers(m_video_codec.get());
      if (m_audio_codec) av().avcodec_flush_buffers(m_audio_codec.get());
      if (m_audio) m_audio->clear();
      m_draining = false;
    }
    // A frame left from the old position would otherwise be published after the seek.
    m_pending.reset();
    // feed_audio() drops the sound that lies before this position.
    m_audio_from = target;
    std::optional<RenderTexture> shown;
    while (true) {
      const Step step = next_frame();
      if (step == Step::Frame) {
        const double pts = frame_pts();
        // The last frame that starts before the target stands in when the
        // source ends before a later one.
        if (pts + m_frame_step / 2 >= target || !shown) {
          auto planes = m_converter.convert(*m_frame);
          if (planes.ok()) shown = std::move(planes).value();
        }
        av().av_frame_unref(m_frame.get());
        // Half a frame of tolerance absorbs rounding in the timestamps: at 25 frames per second, a
        // frame at 0.99 satisfies a target of 1.0, since 0.99 + 0.02 reaches it.
        if (pts + m_frame_step / 2 >= target) break;
        continue;
      }
      if (step == Step::Failed) {
        fail({kMediaErrDecode, m_last_error, "failed to decode the media source: " + av_error_text(m_last_error)});
        break;
      }
      break;  // the end, or a newer request
    }
    {
      std::lock_guard lock(m_mutex);
      if (shown) m_newest = std::move(*shown);
      // Counted also when the seek was cut short or failed, so that a caller waiting on it is let
      // go. The first showing has no request behind it and is not counted.
      if (seek) ++m_seeks_done;
    }
    m_seek_done_cv.notify_all();
  }

  // Asks the decoder for a frame first and reads one more packet only when it has none ready.
  // Sound is decoded along the way, so a full audio ring holds up the reading too.
  Step next_frame() {
    while (true) {
      int r = av().avcodec_receive_frame(m_video_codec.get(), m_frame.get());
      if (r == 0) return Step::Frame;
      if (r == AVERROR_EOF) return Step::End;
      if (r != AVERROR(EAGAIN)) {
        m_last_error = r;
        return Step::Failed;
      }
      if (interrupted()) return Step::Interrupted;
      if (m_draining) return Step::End;
      set_io_limit(m_options.read_limit);
      r = av().av_read_frame(m_format.get(), m_packet.get());
      clear_io_limit();
      if (r == AVERROR_EOF) {
        // A null packet starts draining: the decoder gives out the frames it still holds and then
        // reports the end.
        av().avcodec_send_packet(m_video_codec.get(), nullptr);
        m_draining = true;
        continue;
      }
      if (r < 0) {
        // A read aborted by the engine's shutdown also returns an error, which must not be
        // reported as a failure of the source.
        if (interrupted()) return Step::Interrupted;
        m_last_error = r;
        return Step::Failed;
      }
      if (m_packet->stream_index == m_video_index) {
        // A damaged packet is skipped; the decoder picks up at the next one.
        (void)av().avcodec_send_packet(m_video_codec.get(), m_packet.get());
      } else if (m_audio_codec && m_packet->stream_index == m_audio_index) {
        feed_audio();
      }
      av().av_packet_unref(m_packet.get());
    }
  }

  void feed_audio() {
    if (av().avcodec_send_packet(m_audio_codec.get(), m_packet.get()) < 0) return;
    const double time_base = av_q2d(m_format->streams[m_audio_index]->time_base);
    while (av().avcodec_receive_frame(m_audio_codec.get(), m_audio_frame.get()) == 0) {
      const std::int64_t ts = m_audio_frame->best_effort_timestamp;
      // Sound without a timestamp is taken to start at the last seek target.
      const double pts = ts == AV_NOPTS_VALUE ? m_audio_from : double(ts) * time_base - m_start;
      bool kept = true;
      // Frames up to 20 ms early are kept: for a target of 5.0, one at 4.985 plays and one at 4.97
      // is dropped. The callback ends a wait for room when a seek or quit comes in.
      if (pts + 0.02 >= m_audio_from) kept = m_audio->push(*m_audio_frame, pts, [this] { return interrupted(); });
      av().av_frame_unref(m_audio_frame.get());
      if (!kept) return;
    }
  }

  const FfmpegInput m_input;
  const EngineNotify m_notify;
  const FfmpegOptions m_options;
  std::optional<xaudio::AudioSubsystem> m_audio_subsystem;

  // Shared with the main thread, under m_mutex.
  std::mutex m_mutex;
  std::condition_variable m_wake;
  std::condition_variable m_seek_done_cv;
  bool m_quit { false };
  bool m_ready { false };
  bool m_failed { false };
  bool m_playing { false };
  bool m_at_end { false };
  bool m_loop { false };
  float m_volume { 1.0f };
  bool m_muted { false };
  std::optional<double> m_seek_to;
  std::uint64_t m_seeks_requested { 0 };
  std::uint64_t m_seeks_done { 0 };
  std::uint32_t m_width { 0 };
  std::uint32_t m_height { 0 };
  double m_duration { std::numeric_limits<double>::quiet_NaN() };
  RenderTexture m_newest;
  std::unique_ptr<AudioOutput> m_audio;  // made and dropped by the decode thread
  // Has a lock of its own, since the audio output moves it without holding m_mutex.
  MediaClock m_clock;

  // Read by the interrupt callback and the audio wait without the lock.
  std::atomic<bool> m_quit_flag { false };
  std::atomic<bool> m_interrupt_decode { false };
  std::atomic<Clock::rep> m_io_deadline { 0 };

  // The decode thread's own.
  std::unique_ptr<AVFormatContext, FormatCloser> m_format;
  std::unique_ptr<AVCodecContext, CodecCloser> m_video_codec;
  std::unique_ptr<AVCodecContext, CodecCloser> m_audio_codec;
  // Allocated through av() as the engine is constructed, which panics if the libraries are not
  // loaded.
  std::unique_ptr<AVPacket, PacketFreer> m_packet { av().av_packet_alloc() };
  std::unique_ptr<AVFrame, FrameFreer> m_frame { av().av_frame_alloc() };
  std::unique_ptr<AVFrame, FrameFreer> m_audio_frame { av().av_frame_alloc() };
  Nv12Converter m_converter;
  std::optional<PendingFrame> m_pending;
  int m_video_index { -1 };
  int m_audio_index { -1 };
  double m_video_time_base { 0.0 };
  double m_frame_step { 1.0 / 30 };
  double m_start { 0.0 };
  double m_last_pts { 0.0 };
  double m_audio_from { 0.0 };
  bool m_draining { false };
  int m_last_error { 0 };

  std::thread m_thread;  // last: starts after every member above exists
};
}  // namespace

xstd::Result<FfmpegInput> ffmpeg_input(std::string_view source) {
  // The network protocols underneath are listed as well, because the whitelist also applies to the
  // connections FFmpeg opens for http and https.
  if (source.starts_with("http://") || source.starts_with("https://"))
    return FfmpegInput {std::string(source), "http,https,tcp,tls"};
  std::string path;
  if (source.starts_with("file:")) {
    std::string_view rest = source.substr(5);
    if (rest.starts_with("//")) {
      rest.remove_prefix(2);
      const std::size_t slash = rest.find('/');
      const std::string_view host = rest.substr(0, slash);
      if (host != "" && host != "localhost") return xstd::error("unsupported file URL host: " + std::string(host));
      if (slash == std::string_view::npos) return xstd::error("invalid file URL: " + std::string(source));
      rest.remove_prefix(slash);
    }
    // The query and fragment are cut before decoding, so an encoded "#" stays part of the name:
    // "/a%23b#t=1" becomes "/a#b".
    rest = rest.substr(0, rest.find_first_of("?#"));
    path = xstd::percent_decode(rest);
  } else {
    // A plain path is taken literally, so a percent sign in it is not decoded.
    path = std::string(source);
  }
  // "%00" decodes to a NUL, which would end the path early once it is passed on as a C string.
  if (!path.starts_with("/") || path.find('\0') != std::string::npos)
    return xstd::error("invalid file path: " + path);
  // NOTE: the "file:" prefix keeps a colon in the path from naming a protocol.
  return FfmpegInput {"file:" + path, "file"};
}

namespace {
// FFmpeg's own messages go to the log at debug level instead of standard
// error: every failure that matters reaches the log through the events.
void log_ffmpeg_message(void*, int level, const char* format, va_list args) {
  // FFmpeg's levels grow with verbosity, so a greater number is a less important message.
  if (level > AV_LOG_WARNING || !xlog::enabled(xlog::Level::Debug)) return;
  char line[1024];
  // Longer messages are cut to 1023 characters and the terminator.
  std::vsnprintf(line, sizeof line, format, args);
  std::string_view text(line);
  while (!text.empty() && text.back() == '\n') text.remove_suffix(1);
  XLOG_DEBUG("video::ffmpeg", "ffmpeg_message={}", text);
}
}  // namespace

xstd::Result<std::unique_ptr<MediaEngine>> open_ffmpeg_engine(std::string_view source, EngineNotify notify,
                                                               FfmpegOptions options) {
  // Has to come first, as both the log callback and the engine's constructor call av().
  TRY(load_av_library());
  static std::once_flag log_once;
  std::call_once(log_once, [] { av().av_log_set_callback(&log_ffmpeg_message); });
  auto input = TRY(ffmpeg_input(source));
  // The decode thread starts inside the constructor, so `notify` may be called on it before this
  // function returns.
  return std::unique_ptr<MediaEngine>(std::make_unique<FfmpegEngine>(std::move(input), std::move(notify), options));
}

}  // namespace video::ffmpeg
