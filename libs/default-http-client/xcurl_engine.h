#pragma once
// CurlEngine: runs transfers on one curl multi handle, driven by the Asio
// I/O context of a runtime. curl tells the engine which sockets to watch and
// when its next timeout is due (CURLMOPT_SOCKETFUNCTION and
// CURLMOPT_TIMERFUNCTION); the engine waits for those with Asio and calls
// back into curl. Every call into curl happens on one strand. The engine is
// an Asio service of the context, so it is made on first use and shut down
// with the context, failing what is still running. Internal to the client.

#include <memory>
#include <mutex>

#include "default-http-client/xtransfer.h"

namespace io_runtime {
class Runtime;
}

namespace default_http_client {

class CurlEngine;

// How transfers reach their engine from any thread; empty once the engine
// has shut down.
class EngineLink : public std::enable_shared_from_this<EngineLink> {
 public:
  void start(std::shared_ptr<Transfer> transfer);
  void cancel(std::shared_ptr<Transfer> transfer);
  // Applies the transfer's current pause bits (after its reader drained or
  // its upload got data).
  void resume(std::shared_ptr<Transfer> transfer);

 private:
  friend class CurlEngine;
  std::mutex m_mutex;
  CurlEngine* m_engine { nullptr };
};

// Sets curl up for the process, once; stops the program with "HTTP client
// should be initialized" when it cannot.
void ensure_curl();

// The engine of that runtime's I/O context, made on first use.
std::shared_ptr<EngineLink> engine_link(io_runtime::Runtime& runtime);

// Number of transfers the engine of that runtime runs now; for tests.
std::size_t active_transfers(io_runtime::Runtime& runtime);

}  // namespace default_http_client
