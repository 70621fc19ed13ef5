#include "xaudio/decoder.h"

#include <fcntl.h>
#include <sndfile.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>

namespace xaudio {

void Decoder::Close::operator()(sf_private_tag* file) const { sf_close(file); }

xstd::Result<Decoder> Decoder::open(const std::filesystem::path& path) {
  // Opened here, so that a missing or unreadable file is told apart from
  // one whose content is no audio.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return xstd::error(std::string("failed to open audio file: ") + std::strerror(errno));
  SF_INFO info {};
  SNDFILE* file = nullptr;
  {
    // libsndfile keeps the error of a failed open in one global.
    static std::mutex open_mutex;
    std::lock_guard lock(open_mutex);
    // A zero format asks libsndfile to recognise it from the content; it
    // closes the descriptor with the file, also when the open fails.
    file = sf_open_fd(fd, SFM_READ, &info, SF_TRUE);
    if (!file) return xstd::error(std::string("unsupported or invalid audio: ") + sf_strerror(nullptr));
  }
  std::unique_ptr<sf_private_tag, Close> owned(file);
  if (info.samplerate <= 0 || info.channels <= 0)
    return xstd::error("unsupported or invalid audio: the file has no sound");
  return Decoder(std::move(owned), info.samplerate, info.channels);
}

xstd::Result<std::size_t> Decoder::read(std::span<float> out) {
  const auto frames = static_cast<sf_count_t>(out.size() / static_cast<std::size_t>(m_channels));
  if (frames == 0) return std::size_t { 0 };
  const sf_count_t got = sf_readf_float(m_file.get(), out.data(), frames);
  if (got < frames && sf_error(m_file.get()) != SF_ERR_NO_ERROR)
    return xstd::error(std::string("audio could not be decoded: ") + sf_strerror(m_file.get()));
  return static_cast<std::size_t>(got);
}

}  // namespace xaudio
