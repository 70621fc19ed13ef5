#pragma once
// The reader of a response body and the pump of a streamed request body,
// both over a transfer. Internal.

#include <memory>

#include "default-http-client/xtransfer.h"
#include "http-client/async_body.h"
#include "scheduler/task.h"

namespace default_http_client {

// Yields the body's chunks as the engine hands them over. Destroying it
// before the end cancels the transfer (and its upload pump).
class ResponseBodyReader final : public http_client::AsyncRead {
 public:
  ResponseBodyReader(std::shared_ptr<Transfer> transfer, scheduler::Task<void> pump)
      : m_transfer(std::move(transfer)), m_pump(std::move(pump)) {}
  ~ResponseBodyReader() override;

  scheduler::Task<xstd::Result<std::size_t>> read(std::span<char> dest) override;
  scheduler::Task<xstd::Result<std::optional<std::string>>> next_chunk() override;

 private:
  std::shared_ptr<Transfer> m_transfer;
  scheduler::Task<void> m_pump;
  std::string m_current;
  std::size_t m_offset { 0 };
};

scheduler::Task<xstd::Result<ResponseHead>> await_head(std::shared_ptr<Transfer> transfer);

// Reads the request body in chunks of at most 4096 bytes into the transfer.
scheduler::Task<void> pump_upload(std::shared_ptr<Transfer> transfer, std::unique_ptr<http_client::AsyncRead> reader);

}  // namespace default_http_client
