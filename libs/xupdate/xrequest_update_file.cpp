/*
 * Streams a release archive from its URL into a file while counting and hashing it, and returns
 * the size and digest that verify_archive later compares. The work runs through
 * xruntime::spawn_runtime, with download_or_remove wrapped around download so that cleaning up
 * after a failure happens in one place. Inside download, each piece is filled from the network,
 * counted, hashed and written before the next is read, so a single buffer is enough.
 */
#include "xupdate/xrequest_update_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include <fmt/format.h>

#include "io-runtime/runtime.h"
#include "xlog/xlog.h"
#include "xruntime/xruntime.h"
#include "xstd/unique_fd.h"

namespace xupdate {

namespace {

xstd::Result<xstd::UniqueFd> create_file(const std::filesystem::path& path) {
  xstd::UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
  if (!fd) return xstd::Error::from_errno(fmt::format("unable to create {}", path.string()), errno);
  return fd;
}

xstd::Result<void> write_all(int fd, const char* data, std::size_t size, const std::filesystem::path& path) {
  while (size > 0) {
    // write may take fewer bytes than asked: if it accepts 5000 of 8192, the next turn sends the
    // remaining 3192 from offset 5000. EINTR means nothing was written, so the same range is tried
    // again.
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return xstd::Error::from_errno(fmt::format("unable to write {}", path.string()), errno);
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return {};
}

// Takes over the descriptor. close can report a write error that was held back until then, so its
// failure counts as a failed write.
xstd::Result<void> close_file(xstd::UniqueFd fd, const std::filesystem::path& path) {
  if (fd.close() != 0) return xstd::Error::from_errno(fmt::format("unable to write {}", path.string()), errno);
  return {};
}

// Fills the buffer from the body: fewer bytes only at its end.
scheduler::Task<xstd::Result<std::size_t>> fill(http_client::AsyncBody& body, std::array<char, kDownloadBufferBytes>& buffer) {
  std::size_t filled = 0;
  while (filled < buffer.size()) {
    // One read may return less than requested: after 3000 bytes the next read asks for the
    // remaining 5192. A count of 0 marks the end of the body.
    auto reading = body.read(std::span<char>(buffer.data() + filled, buffer.size() - filled));
    xstd::Result<std::size_t> read = co_await reading;
    std::size_t n = CO_TRY(std::move(read));
    if (n == 0) break;
    filled += n;
  }
  co_return filled;
}

scheduler::Task<xstd::Result<DownloadedArchive>> download(std::shared_ptr<http_client::HttpClient> client,
                                                          Release release, std::filesystem::path path, UrlPolicy policy) {
  auto creating = io_runtime::run_blocking([path](const std::atomic<bool>*) { return create_file(path); });
  xstd::Result<xstd::UniqueFd> created = co_await creating;
  xstd::UniqueFd file = CO_TRY(std::move(created));

  auto getting = checked_get(std::move(client), release.url, policy);
  xstd::Result<http_client::Response> got = co_await getting;
  http_client::Response response = CO_TRY(std::move(got));
  if (!response.is_success())
    co_return xstd::error(fmt::format("Failed to download update file, app_version={}", release.app_version.to_string()));
  XLOG_DEBUG(kUpdateFileTarget, "update_file_path={}", path.string());

  std::array<char, kDownloadBufferBytes> buffer {};
  DownloadedArchive downloaded;
  Sha256 digest;
  while (true) {
    auto filling = fill(response.body, buffer);
    xstd::Result<std::size_t> filled = co_await filling;
    std::size_t n = CO_TRY(std::move(filled));
    if (n == 0) break;
    // The piece is counted before it is hashed or written, so one that crosses the record's size
    // is dropped whole. A body that ends short is not refused here; verify_archive finds it when
    // it compares the sizes.
    downloaded.size += n;
    // NOTE: the record's size bounds what is read, whatever the server says.
    if (downloaded.size > release.size)
      co_return xstd::error(fmt::format("update archive size mismatch, size>{}, expected={}", release.size, release.size));
    digest.update(std::span<const char>(buffer.data(), n));
    // The write borrows buffer and path by reference and the descriptor by number. It must be
    // awaited before the next fill, which would otherwise overwrite bytes still being written.
    const int fd = file.get();
    auto writing = io_runtime::run_blocking(
        [fd, &buffer, n, &path](const std::atomic<bool>*) { return write_all(fd, buffer.data(), n, path); });
    xstd::Result<void> written = co_await writing;
    CO_TRY(std::move(written));
    // A short piece is the last one: 20000 bytes come as 8192, 8192 and 3616. With 16384 bytes
    // both pieces are full, and the next fill returns 0 and ends the loop above.
    if (n < buffer.size()) break;
  }
  // Success is reported only after the close has succeeded. The descriptor moves into the closure,
  // so file must not be used after this.
  auto closing = io_runtime::run_blocking(
      [file = std::move(file), &path](const std::atomic<bool>*) mutable { return close_file(std::move(file), path); });
  xstd::Result<void> closed = co_await closing;
  CO_TRY(std::move(closed));
  downloaded.sha256 = digest.hex_digest();
  co_return downloaded;
}

// The download, and no file left after a failure.
scheduler::Task<xstd::Result<DownloadedArchive>> download_or_remove(std::shared_ptr<http_client::HttpClient> client,
                                                                    Release release, std::filesystem::path path,
                                                                    UrlPolicy policy) {
  auto downloading = download(std::move(client), std::move(release), path, policy);
  xstd::Result<DownloadedArchive> downloaded = co_await downloading;
  if (downloaded.is_error()) {
    auto removing = io_runtime::run_blocking([&path](const std::atomic<bool>*) {
      // The error code keeps a failed removal from throwing and is then dropped, so the caller
      // gets the download's own error even when there was no file to remove.
      std::error_code ignored;
      return std::filesystem::remove(path, ignored);
    });
    co_await removing;
  }
  co_return downloaded;
}

}  // namespace

scheduler::Task<xstd::Result<DownloadedArchive>> xrequest_update_file(loom::app::WeakApp app,
                                                                      std::shared_ptr<http_client::HttpClient> client,
                                                                      Release release, std::filesystem::path file_path,
                                                                      UrlPolicy policy) {
  auto started = app.update([&](loom::app::App& cx) {
    return xruntime::spawn_runtime(cx, [client = std::move(client), release = std::move(release),
                                        file_path = std::move(file_path), policy]() mutable {
      return download_or_remove(std::move(client), std::move(release), std::move(file_path), policy);
    });
  });
  auto downloading = CO_TRY(std::move(started));
  xstd::Result<DownloadedArchive> downloaded = co_await downloading;
  co_return downloaded;
}

}  // namespace xupdate
