#pragma once
// The shared HTTP client that every provider request goes through. Providers
// only hold a counted handle to it, so its declaration is all they need.

namespace http_client {
class HttpClient;
}  // namespace http_client
