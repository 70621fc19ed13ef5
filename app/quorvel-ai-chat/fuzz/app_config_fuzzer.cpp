// libFuzzer target: the settings file "app_config.json" as read at start-up.
// Checks that a file that reads whole, and what the start-up keeps of one
// that does not, is written back as a text that reads whole to the same
// record, and that its diagnostic form can be made.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/app_config_state/app_config_state.h"
#include "testing/fuzz_invariant.h"

using testing_support::fuzz_fail;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using quorvel_ai_chat::app::app_config_state::AppConfigState;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto read = AppConfigState::parse(text);
  if (!read) (void)read.error().display().size();
  bool whole = false;
  const AppConfigState kept = AppConfigState::read_lenient(text, whole);
  if (read && !whole) fuzz_fail("settings that read strictly were not read whole");
  (void)kept.debug().size();
  const std::string written = kept.to_json();
  if (read && read.value().to_json() != written) fuzz_fail("settings read whole differ from the strict read");
  auto again = AppConfigState::parse(written);
  if (!again) fuzz_fail("written settings do not read back");
  if (again.value().to_json() != written) fuzz_fail("written settings read back differently");
  return 0;
}
