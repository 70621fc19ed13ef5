// The remaps of a real X server, read the moment after a tool has made
// them: the press can reach the loop before the remaps' thread has read
// the server's notice.

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <array>
#include <cstdlib>

#include "loom-linux/platform/keycode_remaps.h"
#include "testing/private_display.h"

namespace loom_linux::platform {
namespace {

// The server's time now, as a property change on the root reports it.
std::uint32_t server_time(xcb_connection_t* connection) {
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
  const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
  xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);
  const std::uint32_t value = 0;
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, root, XCB_ATOM_CUT_BUFFER0, XCB_ATOM_INTEGER, 32, 1, &value);
  xcb_flush(connection);
  while (xcb_generic_event_t* event = xcb_wait_for_event(connection)) {
    const bool property = (event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY;
    const std::uint32_t time = property ? reinterpret_cast<xcb_property_notify_event_t*>(event)->time : 0;
    std::free(event);
    if (property) return time;
  }
  return 0;
}

void map_keycode(xcb_connection_t* connection, std::uint8_t keycode, std::array<std::uint32_t, 2> keysyms) {
  xcb_change_keyboard_mapping(connection, 1, keycode, 2, keysyms.data());
  // Done by the server, its notice sent, when the answer comes.
  std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

TEST(KeycodeRemaps, ARemapIsReadByAPressThatComesRightAfterIt) {
  testing_support::PrivateDisplay display;
  if (!display.ok()) GTEST_SKIP() << "needs Xvfb";
  auto remaps = KeycodeRemaps::start();
  ASSERT_TRUE(remaps.ok()) << remaps.error().display_chain();
  xcb_connection_t* tool = xcb_connect(nullptr, nullptr);
  ASSERT_FALSE(xcb_connection_has_error(tool));
  // Keycode 8 names nothing on the server's keymap, as tools find it.
  constexpr std::uint8_t kSpare = 8;
  const std::array<std::array<std::uint32_t, 2>, 3> chars = {{{0xe9, 0xc9}, {0xfc, 0xdc}, {0xdf, 0}}};  // é ü ß
  for (int round = 0; round < 30; ++round) {
    SCOPED_TRACE(round);
    const auto& keysyms = chars[round % chars.size()];
    // A press later than the remap, read as soon as the remap is made; the
    // first one finds no note of the keycode yet.
    const std::uint32_t pressed = server_time(tool) + 100'000;
    map_keycode(tool, kSpare, keysyms);
    EXPECT_EQ((*remaps)->keysyms_at(kSpare, pressed), keysyms);
    map_keycode(tool, kSpare, {0, 0});
  }
  xcb_disconnect(tool);
}

}  // namespace
}  // namespace loom_linux::platform
