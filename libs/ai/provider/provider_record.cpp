#include "ai/provider/provider_record.h"

#include <fmt/format.h>

namespace ai::provider {

namespace {

// Byte length of the first `count` UTF-8 characters of `text`, or npos when
// the text has no more than `count` characters.
std::size_t prefix_bytes(std::string_view text, std::size_t count) {
  std::size_t chars = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    auto byte = static_cast<unsigned char>(text[i]);
    if ((byte & 0xC0) != 0x80) {
      if (chars == count) return i;
      ++chars;
    }
  }
  return std::string_view::npos;
}

}  // namespace

std::string api_key_debug_text(std::string_view key) {
  constexpr std::size_t kShown = 5;
  auto cut = prefix_bytes(key, kShown);
  if (cut == std::string_view::npos) return "...";
  return std::string(key.substr(0, cut)) + "...";
}

std::string provider_record_debug(std::string_view record_name, const ProviderRecord& record) {
  std::string key = record.api_key ? fmt::format("Some({})", xstd::debug_quote(api_key_debug_text(record.api_key->view())))
                                   : std::string("None");
  return fmt::format("{} {{ id: {}, name: {}, instructions: {}, api_url: {}, api_key: {} }}", record_name,
                     record.id.debug(), record.name.debug(), record.instructions.debug(), record.api_url.debug(), key);
}

}  // namespace ai::provider
