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

// The installer is run next: only its owner may run or change it.
xstd::Result<void> finish_file(xstd::UniqueFd fd, const std::filesystem::path& path) {
  if (::fchmod(fd.get(), 0700) != 0)
    return xstd::Error::from_errno(fmt::format("unable to make {} executable", path.string()), errno);
  if (fd.close() != 0) return xstd::Error::from_errno(fmt::format("unable to write {}", path.string()), errno);
  return {};
}

// Fills the buffer from the body: fewer bytes only at its end.
scheduler::Task<xstd::Result<std::size_t>> fill(http_client::AsyncBody& body, std::array<char, kDownloadBufferBytes>& buffer) {
  std::size_t filled = 0;
  while (filled < buffer.size()) {
    auto reading = body.read(std::span<char>(buffer.data() + filled, buffer.size() - filled));
    xstd::Result<std::size_t> read = co_await reading;
    std::size_t n = CO_TRY(std::move(read));
    if (n == 0) break;
    filled += n;
  }
  co_return filled;
}

scheduler::Task<xstd::Result<void>> download(std::shared_ptr<http_client::HttpClient> client, Release release,
                                             std::filesystem::path path, UrlPolicy policy) {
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
  while (true) {
    auto filling = fill(response.body, buffer);
    xstd::Result<std::size_t> filled = co_await filling;
    std::size_t n = CO_TRY(std::move(filled));
    if (n == 0) break;
    const int fd = file.get();
    auto writing = io_runtime::run_blocking(
        [fd, &buffer, n, &path](const std::atomic<bool>*) { return write_all(fd, buffer.data(), n, path); });
    xstd::Result<void> written = co_await writing;
    CO_TRY(std::move(written));
    if (n < buffer.size()) break;
  }
  auto finishing = io_runtime::run_blocking(
      [file = std::move(file), &path](const std::atomic<bool>*) mutable { return finish_file(std::move(file), path); });
  xstd::Result<void> finished = co_await finishing;
  co_return finished;
}

}  // namespace

scheduler::Task<xstd::Result<void>> xrequest_update_file(loom::app::WeakApp app,
                                                         std::shared_ptr<http_client::HttpClient> client,
                                                         Release release, std::filesystem::path file_path,
                                                         UrlPolicy policy) {
  auto started = app.update([&](loom::app::App& cx) {
    return xruntime::spawn_runtime(cx, [client = std::move(client), release = std::move(release),
                                        file_path = std::move(file_path), policy]() mutable {
      return download(std::move(client), std::move(release), std::move(file_path), policy);
    });
  });
  auto downloading = CO_TRY(std::move(started));
  xstd::Result<void> downloaded = co_await downloading;
  co_return downloaded;
}

}  // namespace xupdate
