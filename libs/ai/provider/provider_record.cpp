#include "ai/provider/provider_record.h"

#include <fmt/format.h>

#include "xstd/string_utf.h"

namespace ai::provider {

std::string api_key_debug_text(std::string_view key) {
  auto shortened = xstd::string_utf::truncate_chars_ellipsis(key, 5);
  // NOTE: a key of five characters or fewer comes back whole; show none of it.
  if (shortened == key) return "...";
  return shortened;
}

namespace {
// NOTE: the key is a quoted text either way, "None" when there is none.
std::string key_text(const ProviderRecord& record) {
  return xstd::debug_quote(record.api_key ? api_key_debug_text(record.api_key->view()) : std::string("None"));
}
}  // namespace

std::string provider_record_debug_multiline(std::string_view record_name, const ProviderRecord& record) {
  return fmt::format("{} {{\n    id: {},\n    name: {},\n    instructions: {},\n    api_url: {},\n    api_key: {},\n}}",
                     record_name, record.id.debug(), record.name.debug(), record.instructions.debug(),
                     record.api_url.debug(), key_text(record));
}

std::string provider_record_debug(std::string_view record_name, const ProviderRecord& record) {
  std::string key = key_text(record);
  return fmt::format("{} {{ id: {}, name: {}, instructions: {}, api_url: {}, api_key: {} }}", record_name,
                     record.id.debug(), record.name.debug(), record.instructions.debug(), record.api_url.debug(), key);
}

}  // namespace ai::provider
