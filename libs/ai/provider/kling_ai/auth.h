#pragma once
// The Kling AI bearer token. The stored credential is an access key and a
// secret key joined by a colon; every request carries a fresh JSON Web
// Token (HS256) made from it: header {"alg":"HS256","typ":"JWT"}, claims
// {"iss":<access key>,"exp":now+1800,"nbf":now-5}, each part base64url
// without padding, signed with HMAC-SHA256 under the secret key.
//
//   auto token = TRY(kling_api_token(*provider.api_key()));
//   builder.header("Authorization", http_client::HeaderValue::bearer(token));
//
// Neither the token nor the keys are ever logged.

#include <cstdint>
#include <string>
#include <string_view>

#include "xstd/result.h"

namespace ai::provider::kling_ai {

// A token made now, from the system clock.
xstd::Result<std::string> kling_api_token(std::string_view credential);
// A token made at `now_seconds` (seconds since the UNIX epoch).
xstd::Result<std::string> kling_api_token_at(std::string_view credential, std::uint64_t now_seconds);

// The 32-byte HMAC-SHA256 of `data` under `key`.
std::string hmac_sha256(std::string_view key, std::string_view data);

}  // namespace ai::provider::kling_ai
