/*
 * Sends a request by preparing it at once and returning a task that drives the transfer. The task
 * picks a runtime, starts the transfer on that runtime's curl engine, waits for the head and
 * returns a response whose body reader then owns the transfer and the upload pump. Until that
 * hand-over a guard cancels the transfer if the task fails or is destroyed.
 */
#include "default-http-client/default_http_client.h"

#include "default-http-client/xbody.h"
#include "default-http-client/xcurl_engine.h"
#include "default-http-client/xfallback_runtime.h"
#include "default-http-client/xprepare.h"
#include "io-runtime/runtime.h"

namespace default_http_client {
namespace {

// Cancels the transfer unless the response took it over.
class CancelGuard {
 public:
  explicit CancelGuard(std::shared_ptr<Transfer> transfer) : m_transfer(std::move(transfer)) {}
  ~CancelGuard() {
    if (m_transfer) m_transfer->cancel();
  }
  CancelGuard(const CancelGuard&) = delete;
  CancelGuard& operator=(const CancelGuard&) = delete;
  // Leaves the member null, so the destructor then cancels nothing.
  std::shared_ptr<Transfer> release() { return std::move(m_transfer); }

 private:
  std::shared_ptr<Transfer> m_transfer;
};

// The settings pointer is held in the coroutine frame, so the settings outlive the client if it is
// destroyed during a request.
http_client::SendTask run(std::shared_ptr<const DefaultHttpClient::Settings> settings,
                          xstd::Result<PreparedRequest> prepared) {
  // The runtime of the thread that first runs this task, else the fallback.
  io_runtime::Runtime* runtime = io_runtime::Runtime::current();
  if (!runtime) runtime = &fallback_runtime();
  // A request refused during preparation is reported here, before any transfer exists.
  if (!prepared) co_return xstd::error("Request error, " + prepared.error().display_chain());
  (void)settings;

  auto transfer = std::make_shared<Transfer>(std::move(prepared.value().spec));
  CancelGuard guard(transfer);
  // Declared after the guard, so on an early return the pump is destroyed before the transfer is
  // cancelled.
  scheduler::Task<void> pump;
  if (prepared.value().upload)
    pump = runtime->spawn(pump_upload(transfer, std::move(prepared.value().upload)));
  engine_link(*runtime)->start(transfer);

  auto head = co_await await_head(transfer);
  if (!head) co_return std::move(head).error();
  if (head->status < 100 || head->status > 999)
    co_return xstd::error("Body error, invalid status code " + std::to_string(head->status));

  http_client::Response response;
  response.status = head->status;
  response.version = head->version;
  response.headers = std::move(head->headers);
  // From here the response body decides how long the transfer lives.
  response.body = http_client::AsyncBody(std::make_unique<ResponseBodyReader>(guard.release(), std::move(pump)));
  co_return response;
}

}  // namespace

DefaultHttpClient::DefaultHttpClient(DefaultHttpClientOptions options) {
  auto settings = std::make_shared<Settings>();
  // The proxy environment and user agent are read before options is moved from below.
  settings->proxies = options.proxy_environment ? *options.proxy_environment : ProxyEnvironment::from_process();
  settings->user_agent = options.user_agent ? options.user_agent->bytes() : std::string(kDefaultUserAgent);
  settings->options = std::move(options);
  ensure_curl();
  m_settings = std::move(settings);
}

std::shared_ptr<DefaultHttpClient> DefaultHttpClient::create(DefaultHttpClientOptions options) {
  return std::make_shared<DefaultHttpClient>(std::move(options));
}

std::optional<http_client::HeaderValue> DefaultHttpClient::user_agent() const { return m_settings->options.user_agent; }

std::optional<http_client::Uri> DefaultHttpClient::proxy() const { return m_settings->options.proxy; }

http_client::SendTask DefaultHttpClient::send(http_client::Request request) {
  return run(m_settings, prepare_request(*m_settings, std::move(request)));
}

}  // namespace default_http_client
