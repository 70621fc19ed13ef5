#include "loom-linux/platform/keycode_remaps.h"

#include <xcb/xcb.h>
// xcb's XKB header names a field "explicit", a keyword of C++.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wkeyword-macro"
#endif
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit
#if defined(__clang__)
#pragma clang diagnostic pop
#endif
#include <xkbcommon/xkbcommon-x11.h>

#include <algorithm>
#include <bitset>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "loom-linux/platform/xcb_event_thread.h"

namespace loom_linux::platform {

namespace {
// A remap changes a key or two; a new layout changes them all.
constexpr std::uint32_t kMostRemappedKeys = 4;
// Notes of a program that keeps remapping stop being kept past this.
constexpr std::size_t kMostNotes = 256;
}  // namespace

std::optional<std::array<std::uint32_t, 2>> remapped_keysyms_at(const KeycodeRemaps::Remap* begin,
                                                                const KeycodeRemaps::Remap* end, std::uint32_t keycode,
                                                                std::uint32_t time) {
  // Server times wrap after 49 days: compared as a difference.
  const auto before = [](std::uint32_t a, std::uint32_t b) { return static_cast<std::int32_t>(a - b) < 0; };
  std::optional<std::uint32_t> new_keymap;
  for (const KeycodeRemaps::Remap* it = end; it != begin;) {
    --it;
    if (before(time, it->time)) continue;
    if (it->keycode == KeycodeRemaps::kNewKeymap) {
      // One announced at the press's own time came of the press: a tool's
      // first press switches the server's core keyboard to the tool's
      // device, and its keymap is announced as new, the remap still on it.
      if (it->time != time) new_keymap = new_keymap.value_or(it->time);
      continue;
    }
    if (new_keymap && before(it->time, *new_keymap)) return std::nullopt;
    if (it->keycode == keycode) return it->keysyms;
  }
  return std::nullopt;
}

struct KeycodeRemaps::State {
  xcb_connection_t* connection { nullptr };
  std::uint8_t first_event { 0 };
  std::int32_t core_keyboard { -1 };
  mutable std::mutex lock;
  std::vector<Remap> notes;
  // The keycodes that name nothing on the keymap, as of its last change:
  // the ones tools lend; and those lent before (one lent while the keymap
  // was read looks taken), kept past the notes' trimming.
  std::bitset<256> spare;
  std::bitset<256> lent;
  // Last: it stops before the rest goes.
  std::unique_ptr<XcbEventThread> thread;

  void note(std::uint32_t time, std::uint32_t first, std::uint32_t count) {
    auto* reply = xcb_get_keyboard_mapping_reply(
        connection, xcb_get_keyboard_mapping(connection, static_cast<xcb_keycode_t>(first), static_cast<std::uint8_t>(count)),
        nullptr);
    if (!reply) return;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(reply);
    const int length = xcb_get_keyboard_mapping_keysyms_length(reply);
    const std::uint32_t per = reply->keysyms_per_keycode;
    std::lock_guard guard(lock);
    for (std::uint32_t i = 0; i < count; ++i) {
      Remap remap {time, first + i, {}};
      for (std::uint32_t level = 0; level < 2 && level < per; ++level) {
        const std::uint32_t at = i * per + level;
        if (static_cast<int>(at) < length) remap.keysyms[level] = syms[at];
      }
      keep(remap);
      if (remap.keycode < lent.size()) lent[remap.keycode] = true;
    }
    std::free(reply);
  }

  // Under the lock.
  void keep(const Remap& remap) {
    if (notes.size() == kMostNotes) notes.erase(notes.begin(), notes.begin() + kMostNotes / 4);
    notes.push_back(remap);
  }

  // A round trip; not under the lock. None when the server does not answer.
  std::optional<std::bitset<256>> read_spare() const {
    const xcb_setup_t* setup = xcb_get_setup(connection);
    const std::uint32_t first = setup->min_keycode;
    const std::uint32_t count = static_cast<std::uint32_t>(setup->max_keycode) - first + 1;
    std::bitset<256> found;
    auto* reply = xcb_get_keyboard_mapping_reply(
        connection, xcb_get_keyboard_mapping(connection, setup->min_keycode, static_cast<std::uint8_t>(count)), nullptr);
    if (!reply) return std::nullopt;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(reply);
    const std::uint32_t length = static_cast<std::uint32_t>(xcb_get_keyboard_mapping_keysyms_length(reply));
    const std::uint32_t per = reply->keysyms_per_keycode;
    for (std::uint32_t i = 0; i < count && per > 0 && (i + 1) * per <= length; ++i)
      found[first + i] = std::all_of(syms + i * per, syms + (i + 1) * per, [](xcb_keysym_t sym) { return sym == 0; });
    std::free(reply);
    return found;
  }

  void new_keymap(std::uint32_t time) {
    {
      std::lock_guard guard(lock);
      // Each device of the keyboard announces it.
      if (!notes.empty() && notes.back().keycode == kNewKeymap && notes.back().time == time) return;
      keep({time, kNewKeymap, {}});
    }
    const auto now_spare = read_spare();
    if (!now_spare) return;
    std::lock_guard guard(lock);
    spare = *now_spare;
  }

  void handle(const xcb_generic_event_t* event) {
    if ((event->response_type & 0x7f) != first_event) return;
    // The XKB event's own type follows the response type.
    const std::uint8_t xkb_type = event->pad0;
    if (xkb_type == XCB_XKB_NEW_KEYBOARD_NOTIFY) {
      new_keymap(reinterpret_cast<const xcb_xkb_new_keyboard_notify_event_t*>(event)->time);
      return;
    }
    if (xkb_type != XCB_XKB_MAP_NOTIFY) return;
    const auto* map = reinterpret_cast<const xcb_xkb_map_notify_event_t*>(event);
    // Each keyboard device announces the change; the ones after the core
    // keyboard's come later, and by the time their keysyms are asked for
    // the tool may have mapped the keycode back.
    if (map->deviceID != core_keyboard) return;
    if (!(map->changed & XCB_XKB_MAP_PART_KEY_SYMS) || map->nKeySyms == 0) return;
    if (map->nKeySyms > kMostRemappedKeys) {
      new_keymap(map->time);
      return;
    }
    note(map->time, map->firstKeySym, map->nKeySyms);
  }

};

xstd::Result<std::unique_ptr<KeycodeRemaps>> KeycodeRemaps::start() {
  auto state = std::make_unique<State>();
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  const auto fail = [&](std::string why) {
    xcb_disconnect(connection);
    return xstd::error(std::move(why));
  };
  if (xcb_connection_has_error(connection)) return fail("unable to connect to the X server");
  if (!xkb_x11_setup_xkb_extension(connection, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                   XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, &state->first_event,
                                   nullptr)) {
    return fail("the X server has no XKB extension");
  }
  const std::uint16_t events = XCB_XKB_EVENT_TYPE_MAP_NOTIFY | XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY;
  const std::uint16_t parts = XCB_XKB_MAP_PART_KEY_SYMS;
  auto cookie = xcb_xkb_select_events_checked(connection, XCB_XKB_ID_USE_CORE_KBD, events, 0, events, parts, parts,
                                              nullptr);
  if (xcb_generic_error_t* error = xcb_request_check(connection, cookie)) {
    std::free(error);
    return fail("the X server refused to announce keymap changes");
  }
  state->core_keyboard = xkb_x11_get_core_keyboard_device_id(connection);
  if (state->core_keyboard < 0) return fail("the X server names no core keyboard");
  state->connection = connection;
  state->spare = state->read_spare().value_or(std::bitset<256> {});
  State* raw = state.get();
  state->thread = TRY(XcbEventThread::start(connection, [raw](const xcb_generic_event_t& event) { raw->handle(&event); }));
  return std::unique_ptr<KeycodeRemaps>(new KeycodeRemaps(std::move(state)));
}

KeycodeRemaps::KeycodeRemaps(std::unique_ptr<State> state) : m_state(std::move(state)) {}
KeycodeRemaps::~KeycodeRemaps() = default;

std::optional<std::array<std::uint32_t, 2>> KeycodeRemaps::keysyms_at(std::uint32_t keycode,
                                                                      std::uint32_t time) const {
  const auto may_be_remapped = [&] {
    std::lock_guard guard(m_state->lock);
    return keycode < m_state->spare.size() && (m_state->spare[keycode] || m_state->lent[keycode]);
  };
  if (may_be_remapped()) m_state->thread->catch_up();
  std::lock_guard guard(m_state->lock);
  const auto& notes = m_state->notes;
  return remapped_keysyms_at(notes.data(), notes.data() + notes.size(), keycode, time);
}

}  // namespace loom_linux::platform
