#include "ai/provider/xmedia.h"

#include <openssl/rand.h>

#include <array>
#include <cstdint>

#include "ai/provider/xresponse/response.h"
#include "ai/provider/xresponse/response_error.h"
#include "xstd/panic.h"

namespace ai::provider::xmedia {

http_client::HeaderValue bearer(std::string_view token) {
  return http_client::HeaderValue(std::string("Bearer ").append(token), true);
}

scheduler::Task<xstd::Result<http_client::Response>> send(const Provider& provider, http_client::Request request) {
  const std::shared_ptr<http_client::HttpClient> client = provider.http_client();
  if (!client) co_return xstd::error("http client is not provided");
  co_return co_await client->send(std::move(request));
}

scheduler::Task<xstd::Result<std::string>> read_text(http_client::Response& response) {
  co_return co_await xresponse::detail::read_body_text(response.body);
}

scheduler::Task<xstd::Error> failure_error(http_client::Response response, bool replicate_shape) {
  if (replicate_shape) {
    auto error = co_await xresponse::replicate_response_error_from_http_response(std::move(response));
    co_return xstd::Error(error.message().into_string());
  }
  auto error = co_await xresponse::response_error_from_http_response(std::move(response));
  co_return xstd::Error(error.message().into_string());
}

std::optional<xstd::SharedString> first_remote_file_url(const Content& content) {
  const auto* parts = content.parts();
  if (!parts) return std::nullopt;
  for (const Part& part : *parts)
    if (const auto* remote = std::get_if<RemoteFilePart>(&part)) return remote->remote_file.url;
  return std::nullopt;
}

std::string random_uuid_v4() {
  std::array<unsigned char, 16> bytes {};
  if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) xstd::panic("random bytes should be available");
  bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);
  bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);
  constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(36);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
    out += kHex[bytes[i] >> 4];
    out += kHex[bytes[i] & 0x0F];
  }
  return out;
}

std::optional<std::string> string_member(const xjson::Value& object, std::string_view key) {
  if (!object.is_object()) return std::nullopt;
  const xjson::Value* member = object.find(key);
  if (!member || !member->is_string()) return std::nullopt;
  return member->as_string();
}

}  // namespace ai::provider::xmedia
