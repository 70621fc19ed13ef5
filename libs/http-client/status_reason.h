#pragma once
// The registered reason phrase of an HTTP status code ("Not Found" for 404).

#include <cstdint>
#include <optional>
#include <string_view>

namespace http_client {

// None for a code without a registered phrase.
std::optional<std::string_view> canonical_reason(std::uint16_t status);

}  // namespace http_client
