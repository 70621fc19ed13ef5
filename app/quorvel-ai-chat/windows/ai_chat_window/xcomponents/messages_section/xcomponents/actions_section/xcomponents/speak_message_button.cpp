#include "windows/ai_chat_window/xcomponents/messages_section/xcomponents/actions_section/xcomponents/speak_message_button.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>

#include "ai/provider/xmedia.h"
#include "app/app_state/app_state.h"
#include "loom/app/log_error.h"
#include "xaudio/play_file.h"
#include "xaudio/audio_subsystem.h"
#include "xjson/debug.h"
#include "xlog/xlog.h"
#include "io-runtime/runtime.h"
#include "xruntime/xruntime.h"
#include "xstd/shared_string.h"
#include "xstd/uuid.h"

namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::messages_section::xcomponents::actions_section::
    xcomponents {

namespace {

using loom::app::App;
using scheduler::Task;

// A speech of the longest input is a few megabytes; a server that keeps
// sending must not fill the temporary folder.
constexpr std::uint64_t kMaxSpeechBytes = 256ull << 20;

// A new file, created only when nothing of that name exists (never through
// a link), readable by the user alone: the audio speaks a message.
class AudioFile {
 public:
  static xstd::Result<AudioFile> create(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return xstd::Error::from_errno("audio file cannot be created", errno);
    return AudioFile(fd);
  }
  AudioFile(AudioFile&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
  AudioFile(const AudioFile&) = delete;
  AudioFile& operator=(const AudioFile&) = delete;
  AudioFile& operator=(AudioFile&&) = delete;
  ~AudioFile() {
    if (m_fd >= 0) ::close(m_fd);
  }

  xstd::Result<void> write(std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::write(m_fd, bytes.data() + done, bytes.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return xstd::Error::from_errno("audio file cannot be written", errno);
      done += static_cast<std::size_t>(n);
    }
    return xstd::ok();
  }
  xstd::Result<void> close() {
    if (::close(std::exchange(m_fd, -1)) != 0) return xstd::Error::from_errno("audio file cannot be written", errno);
    return xstd::ok();
  }

 private:
  explicit AudioFile(int fd) : m_fd(fd) {}
  int m_fd { -1 };
};

// A file removed when the guard goes; one never made is no error.
class RemovedAtEnd {
 public:
  explicit RemovedAtEnd(std::filesystem::path path) : m_path(std::move(path)) {}
  RemovedAtEnd(const RemovedAtEnd&) = delete;
  RemovedAtEnd& operator=(const RemovedAtEnd&) = delete;
  ~RemovedAtEnd() {
    std::error_code ec;
    std::filesystem::remove(m_path, ec);
    if (ec) XLOG_ERROR(kSpeakMessageTarget, "failed to remove a speech audio file, path={}, error={}", m_path.string(), ec.message());
  }

 private:
  std::filesystem::path m_path;
};

// The body, written piece by piece as it arrives.
Task<xstd::Result<void>> stream_into_file(http_client::AsyncBody body, std::filesystem::path path) {
  auto created = AudioFile::create(path);
  if (created.is_error()) co_return std::move(created).error();
  AudioFile file = std::move(created).value();
  std::uint64_t written = 0;
  for (;;) {
    auto next = co_await body.next_chunk();
    if (next.is_error()) co_return std::move(next).error();
    std::optional<std::string> chunk = std::move(next).value();
    if (!chunk) break;
    written += chunk->size();
    if (written > kMaxSpeechBytes) co_return xstd::error("speech audio stopped: the audio is larger than 256 MiB");
    auto wrote = file.write(*chunk);
    if (wrote.is_error()) co_return std::move(wrote).error();
  }
  co_return file.close();
}

// Playing blocks its thread for the length of the sound: a thread of the
// runtime's blocking pool, so that the workers go on with other work. A
// shutdown of the runtime ends the playback early, so quitting never waits
// for a long speech.
Task<xstd::Result<void>> play(std::filesystem::path path) {
  auto playing = io_runtime::run_blocking([path = std::move(path)](const std::atomic<bool>* stop) {
    auto played = xaudio::play_file(path, stop);
    // The pool's threads are not SDL's: what SDL kept for this one goes now.
    if (stop) xaudio::release_thread_state();
    return played;
  });
  auto played = co_await playing;
  co_return played;
}

}  // namespace

Task<xstd::Result<void>> speak_markdown(xstd::SharedString markdown, ai::provider::Provider provider) {
  ai::provider::SpeechRequest request { xstd::SharedString(std::string(kSpeechModel)), std::move(markdown) };
  auto requesting = ai::provider::request_speech(std::move(provider), std::move(request));
  auto requested = co_await requesting;
  if (requested.is_error()) co_return std::move(requested).error();
  ai::provider::SpeechResponse bodies = std::move(requested).value();
  std::error_code ec;
  const std::filesystem::path folder = std::filesystem::temp_directory_path(ec);
  if (ec) co_return xstd::error("temporary folder cannot be found: " + ec.message());
  for (http_client::AsyncBody& body : bodies) {
    const std::filesystem::path path = folder / xstd::random_uuid_v4();
    // Heard once: the audio goes when its playback ends, however it ends.
    RemovedAtEnd removal(path);
    auto storing = stream_into_file(std::move(body), path);
    auto stored = co_await storing;
    if (stored.is_error()) co_return std::move(stored).error();
    auto playing = play(path);
    auto played = co_await playing;
    if (played.is_error()) co_return std::move(played).error();
  }
  co_return xstd::ok();
}

// The toaster is held weakly while the speech plays: the application may
// quit meanwhile.
Task<xstd::Result<void>> report_speech(Task<xstd::Result<void>> speech, loom::app::WeakApp app,
                                       loom::app::WeakEntity<xtoaster::Toaster> toaster) {
  auto spoken = co_await speech;
  if (spoken.ok()) co_return xstd::ok();
  const std::string text = spoken.error().display();
  XLOG_DEBUG(kSpeakMessageTarget, "error_message={}", xstd::debug_quote(text));
  // When the application is gone the error goes with it.
  (void)app.update([&](App& a) {
    if (auto shown = toaster.upgrade()) xtoaster::show_toast(a, *shown, xstd::SharedString(text));
  });
  co_return xstd::ok();
}

void speak_message(const loom::app::Entity<ai::provider::Provider>& provider,
                   const std::optional<xstd::SharedString>& markdown,
                   const loom::app::Entity<xtoaster::Toaster>& toaster, const loom::components::ClickEvent&,
                   loom::app::Window& window, App& app) {
  const ai::provider::Provider& current = provider.read(app);
  if (markdown) {
    auto speech = xruntime::spawn_runtime(app, [text = *markdown, copy = current]() mutable {
      return speak_markdown(std::move(text), std::move(copy));
    });
    loom::app::task_detach_and_log_err(app, report_speech(std::move(speech), app.to_async(), toaster.downgrade()));
  }
  window.stop_propagation();
}

SpeakMessageClickHandler speak_message_click_handler(const ::quorvel_ai_chat::app::app_state::AppState& state,
                                                     std::optional<xstd::SharedString> markdown,
                                                     loom::app::Entity<xtoaster::Toaster> toaster) {
  return SpeakMessageClickHandler(state.provider(ai::provider::ProviderKind::OpenAI), std::move(markdown),
                                  std::move(toaster));
}

}  // namespace quorvel_ai_chat::windows::ai_chat_window::xcomponents::messages_section::xcomponents::actions_section::xcomponents
