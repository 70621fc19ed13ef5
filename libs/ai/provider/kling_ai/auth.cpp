/*
 * Makes the signed token that goes with a Kling AI request. kling_api_token reads the clock and
 * hands the seconds to kling_api_token_at, which splits the credential, writes the two JSON parts
 * and signs them through hmac_sha256. Keeping the clock outside makes the token a pure function of
 * credential and time, so a fixed time gives a repeatable result.
 */
#include "ai/provider/kling_ai/auth.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <chrono>

#include "ai/provider/provider_record.h"
#include "xjson/writer.h"
#include "xstd/base64.h"
#include "xstd/panic.h"

namespace ai::provider::kling_ai {

namespace {

std::string base64url(std::string_view bytes) {
  return xstd::base64::encode(bytes, xstd::base64::Alphabet::UrlSafe, xstd::base64::Padding::None);
}

}  // namespace

std::string hmac_sha256(std::string_view key, std::string_view data) {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  // NOTE: an empty key is valid for HMAC; give OpenSSL a non-null pointer for it.
  static const unsigned char kNoKey = 0;
  const void* key_bytes = key.empty() ? static_cast<const void*>(&kNoKey) : key.data();
  if (!HMAC(EVP_sha256(), key_bytes, static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(data.data()),
            data.size(), out, &length))
    xstd::panic("HMAC-SHA256 should be available");
  // Built with an explicit length because the digest is raw bytes and may contain zeros.
  return std::string(reinterpret_cast<const char*>(out), length);
}

xstd::Result<std::string> kling_api_token_at(std::string_view credential, std::uint64_t now_seconds) {
  // Only the first colon splits, so "a:b:c" gives access key "a" and secret "b:c".
  std::size_t colon = credential.find(':');
  // NOTE: the credential is a secret; the error shows at most its first five characters.
  if (colon == std::string_view::npos)
    return xstd::error("Kling AI credentials must be in `access_key:secret_key` format. Got: " +
                       api_key_debug_text(credential));
  std::string_view access_key = credential.substr(0, colon);
  std::string_view secret_key = credential.substr(colon + 1);

  std::string header;
  {
    xjson::Writer w(header);
    w.begin_object();
    w.key("alg");
    w.string("HS256");
    w.key("typ");
    w.string("JWT");
    w.end_object();
  }
  std::string payload;
  {
    xjson::Writer w(payload);
    w.begin_object();
    w.key("iss");
    w.string(access_key);
    w.key("exp");
    w.u64(now_seconds + 1800);
    w.key("nbf");
    // The subtraction is unsigned and would wrap near zero: 1000 gives 995, while 3 gives 0.
    w.u64(now_seconds >= 5 ? now_seconds - 5 : 0);
    w.end_object();
  }
  std::string token = base64url(header) + "." + base64url(payload);
  // The signature covers exactly "header.payload", so it must be computed before the second dot is
  // appended.
  std::string signature = hmac_sha256(secret_key, token);
  token += '.';
  token += base64url(signature);
  return token;
}

xstd::Result<std::string> kling_api_token(std::string_view credential) {
  auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  // A negative count would turn into a huge unsigned time in the cast below.
  if (since_epoch.count() < 0) return xstd::error("system clock is set before the UNIX epoch");
  auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since_epoch).count();
  return kling_api_token_at(credential, static_cast<std::uint64_t>(seconds));
}

}  // namespace ai::provider::kling_ai
