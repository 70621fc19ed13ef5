// An X connection's events read on a thread of their own, and the caller
// that must know every event sent before a moment has been handled.

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string_view>
#include <thread>

#include "loom-linux/platform/xcb_event_thread.h"
#include "testing/private_display.h"

namespace loom_linux::platform {
namespace {

xcb_atom_t atom(xcb_connection_t* connection, std::string_view name) {
  auto* reply = xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, name.size(), name.data()), nullptr);
  const xcb_atom_t out = reply ? reply->atom : XCB_ATOM_NONE;
  std::free(reply);
  return out;
}

xcb_window_t root_of(xcb_connection_t* connection) {
  return xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
}

TEST(XcbEventThread, CatchingUpHandlesEveryEventSentBefore) {
  testing_support::PrivateDisplay display;
  if (!display.ok()) GTEST_SKIP() << "needs Xvfb";
  xcb_connection_t* watched = xcb_connect(nullptr, nullptr);
  xcb_connection_t* other = xcb_connect(nullptr, nullptr);
  ASSERT_FALSE(xcb_connection_has_error(watched));
  ASSERT_FALSE(xcb_connection_has_error(other));
  const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
  xcb_change_window_attributes(watched, root_of(watched), XCB_CW_EVENT_MASK, &mask);
  std::free(xcb_get_input_focus_reply(watched, xcb_get_input_focus(watched), nullptr));
  const xcb_atom_t name = atom(other, "QUORVEL_TEST_COUNTER");

  std::atomic<int> handled { 0 };
  auto thread = XcbEventThread::start(watched, [&](const xcb_generic_event_t& event) {
    if ((event.response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return;
    // A slow handler: the thread falls behind the server.
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    handled.fetch_add(1);
  });
  ASSERT_TRUE(thread.ok()) << thread.error().display_chain();

  constexpr int kChanges = 40;
  for (int i = 0; i < kChanges; ++i) {
    xcb_change_property(other, XCB_PROP_MODE_REPLACE, root_of(other), name, XCB_ATOM_INTEGER, 32, 1, &i);
  }
  // Made by the server, so sent to the watching connection.
  std::free(xcb_get_input_focus_reply(other, xcb_get_input_focus(other), nullptr));
  (*thread)->catch_up();
  EXPECT_EQ(handled.load(), kChanges);
  // And the thread goes on reading what comes after.
  xcb_change_property(other, XCB_PROP_MODE_REPLACE, root_of(other), name, XCB_ATOM_INTEGER, 32, 1, &kChanges);
  xcb_flush(other);
  for (int i = 0; i < 500 && handled.load() == kChanges; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(handled.load(), kChanges + 1);
  thread->reset();
  xcb_disconnect(other);
}

}  // namespace
}  // namespace loom_linux::platform
