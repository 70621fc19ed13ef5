/*
 * Checks the platform layer's decisions with plain values, without opening a window: which keysyms
 * a press reads, where a window opens, how clicks and wheel turns count, which part of a frame a
 * point hits and what scale the desktop asks for. Later tests cover display ids, prompt answers,
 * clipboard formats and the command lines of dialogs. Times, positions and settings are passed in
 * as arguments, so the tests do not wait on a clock or read the environment. Most expected values
 * sit just inside or just outside a limit, so a changed limit shows up as a failure here.
 */
#include <gtest/gtest.h>

#include "loom-linux/platform/click_state.h"
#include "loom-linux/platform/desktop_scale.h"
#include "loom-linux/platform/display.h"
#include "loom-linux/platform/frame_hit_test.h"
#include "loom-linux/platform/keycode_remaps.h"
#include "loom-linux/platform/placement.h"
#include "loom-linux/platform/portal_file_chooser.h"
#include "loom-linux/platform/prompt_buttons.h"
#include "loom-linux/platform/services.h"
#include "loom-linux/platform/x11_clipboard.h"
#include "loom/image/render_image.h"

namespace loom_linux::platform {
namespace {

using loom::platform::Pixels;

std::shared_ptr<loom::platform::PlatformDisplay> display(std::uint32_t id, float x, float y, float w, float h) {
  DisplayInfo info;
  info.id = {id};
  info.bounds = {{Pixels(x), Pixels(y)}, {Pixels(w), Pixels(h)}};
  // The whole display is usable, with nothing set aside for panels.
  info.visible_bounds = info.bounds;
  return std::make_shared<SdlDisplay>(info);
}

// A press reads the keysyms its keycode had at the press's server time:
// the last remap before it, none before the first, the wrap of the 32-bit
// clock included.
TEST(KeycodeRemaps, APressReadsTheKeysymsOfItsKeycodeAtItsTime) {
  using Remap = KeycodeRemaps::Remap;
  // Each note is a time, a keycode and its two keysyms, in the order they happened. The last one
  // is stamped just before the 32-bit clock wraps.
  const Remap notes[] = {
      {100, 8, {0x101F600, 0}}, {105, 9, {0x1000041, 0}}, {140, 8, {0, 0}}, {180, 8, {0x1000E9, 0}},
      {0xFFFFFFF0u, 10, {0x61, 0x41}},
  };
  const auto at = [&](std::uint32_t keycode, std::uint32_t time) {
    return remapped_keysyms_at(std::begin(notes), std::end(notes), keycode, time);
  };
  // One tick before the first note gives nothing, while a press at the very time of a note already
  // reads it.
  EXPECT_EQ(at(8, 99), std::nullopt);
  EXPECT_EQ(at(8, 100), (std::array<std::uint32_t, 2> {0x101F600, 0}));
  EXPECT_EQ(at(8, 139), (std::array<std::uint32_t, 2> {0x101F600, 0}));
  // Two zeros are an answer of their own, a keycode that was emptied, and differ from no answer at
  // all.
  EXPECT_EQ(at(8, 150), (std::array<std::uint32_t, 2> {0, 0}));
  EXPECT_EQ(at(8, 200), (std::array<std::uint32_t, 2> {0x1000E9, 0}));
  EXPECT_EQ(at(9, 110), (std::array<std::uint32_t, 2> {0x1000041, 0}));
  EXPECT_EQ(at(11, 110), std::nullopt);
  // In 32-bit arithmetic 5 - 0xFFFFFFF0 is 21, so the note counts as 21 ticks old and not as far
  // in the future.
  EXPECT_EQ(at(10, 5), (std::array<std::uint32_t, 2> {0x61, 0x41}));  // after the clock wrapped
}

// A new keymap ends the remaps noted before it, but not those of its own
// moment, nor for the press it came of (a tool's first press announces its
// device's keymap as new, a moment after the tool's remap).
TEST(KeycodeRemaps, ANewKeymapEndsTheRemapsBeforeIt) {
  using Remap = KeycodeRemaps::Remap;
  constexpr std::uint32_t kNew = KeycodeRemaps::kNewKeymap;
  // A new keymap is noted in the same list, with kNew in place of a keycode, and applies to all
  // keycodes. One shares its time with a remap, at 300, and one follows a remap by two ticks, at
  // 502.
  const Remap notes[] = {
      {100, 8, {0x1000E9, 0}}, {120, 8, {0, 0}}, {200, kNew, {}}, {300, 8, {0x101F600, 0}}, {300, kNew, {}},
      {340, 8, {0, 0}}, {500, 9, {0x1000E9, 0}}, {502, kNew, {}},
  };
  const auto at = [&](std::uint32_t keycode, std::uint32_t time) {
    return remapped_keysyms_at(std::begin(notes), std::end(notes), keycode, time);
  };
  EXPECT_EQ(at(8, 110), (std::array<std::uint32_t, 2> {0x1000E9, 0}));
  EXPECT_EQ(at(8, 150), (std::array<std::uint32_t, 2> {0, 0}));
  EXPECT_EQ(at(8, 250), std::nullopt) << "the new keymap says what it types";
  EXPECT_EQ(at(8, 300), (std::array<std::uint32_t, 2> {0x101F600, 0}));
  // The remap and the keymap both carry time 300, so the remap outlives it and still holds at 320.
  EXPECT_EQ(at(8, 320), (std::array<std::uint32_t, 2> {0x101F600, 0}));
  EXPECT_EQ(at(8, 400), (std::array<std::uint32_t, 2> {0, 0}));
  // The keymap has the press's own time, so the remap at 500 is still read; one tick later it is
  // not.
  EXPECT_EQ(at(9, 502), (std::array<std::uint32_t, 2> {0x1000E9, 0})) << "the keymap of the press's own device";
  EXPECT_EQ(at(9, 503), std::nullopt);
}

TEST(Placement, RequestedBoundsStayOnlyOnTheChosenDisplay) {
  // Two displays side by side, the second smaller and starting where the first ends.
  std::vector displays {display(0, 0, 0, 1280, 800), display(1, 1280, 0, 800, 600)};
  const Bounds<Pixels> on_first {{Pixels(100), Pixels(100)}, {Pixels(400), Pixels(300)}};
  EXPECT_EQ(initial_window_bounds(on_first, *displays[0], displays), on_first);
  // Centre on the other display: the chosen one's default bounds, centred, at most 1024 x 768.
  const Bounds<Pixels> default_first {{Pixels(128), Pixels(16)}, {Pixels(1024), Pixels(768)}};
  // The second display is smaller than 1024 by 768, so the default size is cut to its 800 by 600.
  EXPECT_EQ(initial_window_bounds(on_first, *displays[1], displays).size,
            (loom::platform::Size<Pixels> {Pixels(800), Pixels(600)}));
  // The centre, at x -4995, lies on no display at all, which is treated like lying on the wrong
  // one.
  const Bounds<Pixels> nowhere {{Pixels(-5000), Pixels(0)}, {Pixels(10), Pixels(10)}};
  EXPECT_EQ(initial_window_bounds(nowhere, *displays[0], displays), default_first);
  // Centred on a display whose device pixels are twice its logical ones
  // (2560 x 1600 at 2x): the centre is measured in logical pixels.
  const Bounds<Pixels> centred {{Pixels(190), Pixels(112)}, {Pixels(900), Pixels(576)}};
  EXPECT_EQ(initial_window_bounds(centred, *displays[0], displays), centred);
  // Converting either of these with a plain cast is undefined in C++, so not-a-number becomes 0
  // and too large a value the largest integer.
  EXPECT_EQ(saturating_i32(std::nanf("")), 0);
  EXPECT_EQ(saturating_i32(1e20f), 2147483647);
}

TEST(ClickState, CountsRepeatsWithinTimeAndTolerance) {
  const auto t0 = std::chrono::steady_clock::now();
  // Starts ten seconds back, so that the first click cannot be taken for a repeat of the starting
  // state.
  ClickState clicks(t0 - std::chrono::seconds(10));
  EXPECT_EQ(clicks.update(0, 10, 10, t0), 1u);
  // Four pixels off in both directions still counts as the same place.
  EXPECT_EQ(clicks.update(0, 14, 6, t0 + std::chrono::milliseconds(100)), 2u);
  EXPECT_EQ(clicks.update(0, 14, 6, t0 + std::chrono::milliseconds(200)), 3u);
  EXPECT_EQ(clicks.update(2, 14, 6, t0 + std::chrono::milliseconds(300)), 1u);  // another button
  EXPECT_EQ(clicks.update(2, 19, 6, t0 + std::chrono::milliseconds(350)), 1u);  // 5 px away
  // The place and button are unchanged, so only time ends the run: 850 - 350 is exactly 500, which
  // is already too late.
  EXPECT_EQ(clicks.update(2, 19, 6, t0 + std::chrono::milliseconds(850)), 1u);  // 500 ms later
}

TEST(WheelLines, ThreeLinesANotchShiftScrollsSideways) {
  EXPECT_EQ(wheel_lines(0, 1, false).y, 3);
  EXPECT_EQ(wheel_lines(0, 1, true).x, 3);
  EXPECT_EQ(wheel_lines(0, 1, true).y, 0);
  // Sideways turns change sign, upright ones do not, and Shift moves an upright turn to x with its
  // sign kept.
  EXPECT_EQ(wheel_lines(1, 0, false).x, -3);
}

TEST(FrameHitTest, ControlsThenTopBandThenDrag) {
  FrameState frame;
  frame.client_width = 800;
  frame.client_height = 600;
  EXPECT_EQ(frame_hit_test(frame, 0, 4, ControlArea::Drag), FrameHit::ResizeTopLeft);
  EXPECT_EQ(frame_hit_test(frame, 400, 4, ControlArea::Drag), FrameHit::ResizeTop);
  EXPECT_EQ(frame_hit_test(frame, 790, 4, std::nullopt), FrameHit::ResizeTopRight);
  EXPECT_EQ(frame_hit_test(frame, 400, 20, ControlArea::Drag), FrameHit::Draggable);
  // The same point as two checks above, now over a Close button: the button wins over the top
  // band, while a drag area does not.
  EXPECT_EQ(frame_hit_test(frame, 790, 4, ControlArea::Close), FrameHit::CloseButton);
  frame.maximized = true;
  EXPECT_EQ(frame_hit_test(frame, 0, 4, ControlArea::Drag), FrameHit::Draggable);
  frame.fullscreen = true;
  // Full screen turns off the buttons as well, where a maximised window loses only its resize
  // bands.
  EXPECT_EQ(frame_hit_test(frame, 0, 4, ControlArea::Close), FrameHit::Normal);
}

// A window 800 x 600 logical pixels at 1x and 1.5x (1200 x 900 device
// pixels): every edge and corner in its band, points just past the band,
// and the corners' longer reach along the edges.
TEST(FrameHitTest, EveryEdgeAndCornerResizesFromTheBandInsideTheWindowAtItsScale) {
  struct Case {
    float x, y;  // logical
    FrameHit hit;
  };
  // The band is 6 wide: x 5 is in and 6 is out, and on the far side 794 is in and 793 out. Corners
  // reach 16 along an edge, so 15 is a corner and 16 the plain edge; from the right, 785 is a
  // corner and 783 is not.
  const Case cases[] = {
      {0, 0, FrameHit::ResizeTopLeft},      {5, 300, FrameHit::ResizeLeft},      {6, 300, FrameHit::Normal},
      {400, 5, FrameHit::ResizeTop},        {400, 6, FrameHit::Normal},          {799, 300, FrameHit::ResizeRight},
      {794, 300, FrameHit::ResizeRight},    {793, 300, FrameHit::Normal},        {400, 599, FrameHit::ResizeBottom},
      {400, 594, FrameHit::ResizeBottom},   {400, 593, FrameHit::Normal},        {799, 599, FrameHit::ResizeBottomRight},
      {0, 599, FrameHit::ResizeBottomLeft}, {799, 0, FrameHit::ResizeTopRight},  {15, 2, FrameHit::ResizeTopLeft},
      {16, 2, FrameHit::ResizeTop},         {2, 15, FrameHit::ResizeTopLeft},    {2, 16, FrameHit::ResizeLeft},
      {797, 590, FrameHit::ResizeBottomRight}, {785, 598, FrameHit::ResizeBottomRight}, {783, 598, FrameHit::ResizeBottom},
      {400, 300, FrameHit::Normal},
  };
  for (const float scale : {1.0f, 1.5f}) {
    FrameState frame;
    frame.scale = scale;
    frame.client_width = std::int32_t(800 * scale);
    frame.client_height = std::int32_t(600 * scale);
    for (const Case& c : cases) {
      // Cut down to whole device pixels. At 1.5 the band is 9 wide: logical 5 becomes 7 and is
      // inside, logical 6 becomes 9 and is outside, so the one table holds at both scales.
      const auto x = std::int32_t(c.x * scale), y = std::int32_t(c.y * scale);
      EXPECT_EQ(frame_hit_test(frame, x, y, std::nullopt), c.hit) << c.x << ", " << c.y << " at " << scale;
    }
  }
}

TEST(FrameHitTest, NoBandWhileMaximisedFullScreenNotResizableOrFramedByTheSystem) {
  FrameState frame;
  frame.client_width = 800;
  frame.client_height = 600;
  EXPECT_EQ(resize_edge(frame, 2, 300), FrameHit::ResizeLeft);
  // Works on a copy, so each condition is tried alone against a frame that does resize at this
  // point.
  const auto without = [&](auto change) {
    FrameState changed = frame;
    change(changed);
    return resize_edge(changed, 2, 300);
  };
  EXPECT_EQ(without([](FrameState& f) { f.maximized = true; }), std::nullopt);
  EXPECT_EQ(without([](FrameState& f) { f.fullscreen = true; }), std::nullopt);
  EXPECT_EQ(without([](FrameState& f) { f.resizable = false; }), std::nullopt);
  EXPECT_EQ(without([](FrameState& f) { f.title_bar_hidden = false; }), std::nullopt);
  frame.maximized = true;
  // The point lies where the band would be, but without a band the drag area beneath answers.
  EXPECT_EQ(frame_hit_test(frame, 2, 300, ControlArea::Drag), FrameHit::Draggable);
}

// The caption buttons take the top band; the right band, the frame's own,
// resizes beside them, so the top-right corner resizes under Close too.
TEST(FrameHitTest, ButtonsTakeTheTopBandButTheSideBandsStayTheFrames) {
  FrameState frame;
  frame.client_width = 800;
  frame.client_height = 600;
  // 20 pixels from the right edge, so past the side band. At 797 the side band takes over, and the
  // same Close button gives the corner.
  EXPECT_EQ(frame_hit_test(frame, 780, 2, ControlArea::Close), FrameHit::CloseButton);
  EXPECT_EQ(frame_hit_test(frame, 797, 2, ControlArea::Close), FrameHit::ResizeTopRight);
  // Below the 6 of the top band but within the corner's reach of 16; at y 20 that reach has ended
  // and the plain right edge answers.
  EXPECT_EQ(frame_hit_test(frame, 797, 10, ControlArea::Close), FrameHit::ResizeTopRight);
  EXPECT_EQ(frame_hit_test(frame, 797, 20, ControlArea::Max), FrameHit::ResizeRight);
  EXPECT_EQ(frame_hit_test(frame, 700, 2, ControlArea::Min), FrameHit::MinButton);
  EXPECT_EQ(frame_hit_test(frame, 400, 2, ControlArea::Drag), FrameHit::ResizeTop);
}

TEST(FrameHitTest, EachResizeAnswerShowsItsCursor) {
  // Opposite edges share a number, and so do diagonally opposite corners; answers that do not
  // resize have none.
  EXPECT_EQ(resize_cursor_style(FrameHit::ResizeTop), 11);
  EXPECT_EQ(resize_cursor_style(FrameHit::ResizeBottom), 11);
  EXPECT_EQ(resize_cursor_style(FrameHit::ResizeLeft), 8);
  EXPECT_EQ(resize_cursor_style(FrameHit::ResizeRight), 8);
  EXPECT_EQ(resize_cursor_style(FrameHit::ResizeTopLeft), 12);
  EXPECT_EQ(resize_cursor_style(FrameHit::ResizeBottomRight), 12);
  EXPECT_EQ(resize_cursor_style(FrameHit::ResizeTopRight), 13);
  EXPECT_EQ(resize_cursor_style(FrameHit::ResizeBottomLeft), 13);
  EXPECT_EQ(resize_cursor_style(FrameHit::Draggable), std::nullopt);
  EXPECT_EQ(resize_cursor_style(FrameHit::CloseButton), std::nullopt);
}

TEST(DesktopScale, GdkScaleThenXftDpiThenOne) {
  // The dpi is divided by 96 to get the scale, so 192 gives 2. The line before it checks that
  // other settings are passed over.
  const std::optional<std::string> dpi192 = "Xft.antialias:\t1\nXft.dpi:\t192\n";
  EXPECT_EQ(desktop_scale("2", dpi192), 2.0f);
  EXPECT_EQ(desktop_scale("1", dpi192), 1.0f) << "GDK_SCALE wins, also when smaller";
  EXPECT_EQ(desktop_scale("1.5", dpi192), 2.0f) << "GDK_SCALE takes whole numbers only";
  EXPECT_EQ(desktop_scale("", dpi192), 2.0f);
  EXPECT_EQ(desktop_scale(nullptr, dpi192), 2.0f);
  EXPECT_EQ(desktop_scale(nullptr, std::string("Xft.dpi: 120")), 1.25f);
  // The carriage return and the decimal part do not upset the number: 144 / 96 is 1.5.
  EXPECT_EQ(desktop_scale(nullptr, std::string("Xft.dpi:\t144.0\r\n")), 1.5f);
  EXPECT_EQ(desktop_scale(nullptr, std::string("Xft.dpi:\t96\nXft.dpi:\t168\n")), 1.75f) << "the last line wins";
  EXPECT_EQ(desktop_scale(nullptr, std::string("Xft.hinting: 1\n")), 1.0f);
  EXPECT_EQ(desktop_scale(nullptr, std::nullopt), 1.0f);
  EXPECT_EQ(desktop_scale(nullptr, std::string("Xft.dpi: lots")), 1.0f);
  // 9600 / 96 would be a scale of 100; a value out of range is dropped for 1, not cut to the
  // nearest limit.
  EXPECT_EQ(desktop_scale(nullptr, std::string("Xft.dpi: 9600")), 1.0f) << "out of range";
  EXPECT_EQ(desktop_scale(nullptr, std::string("Xft.dpi: -96")), 1.0f);
  // The name must match in full: one of these has a letter more at its end, the other a prefix.
  EXPECT_EQ(desktop_scale(nullptr, std::string("Xft.dpis: 192\nmy.Xft.dpi: 192")), 1.0f) << "other resources";
  // Whole numbers, but out of range, so GDK_SCALE is ignored and, with no dpi either, the scale is
  // 1.
  EXPECT_EQ(desktop_scale("0", std::nullopt), 1.0f);
  EXPECT_EQ(desktop_scale("9", std::nullopt), 1.0f);
}

TEST(DesktopScale, ForcedScalesAreDecimalNumbersInRange) {
  EXPECT_EQ(parse_scale("1.5"), 1.5f);
  EXPECT_EQ(parse_scale(" 2 "), 2.0f);
  // Both ends of the range, 0.5 and 4, are allowed.
  EXPECT_EQ(parse_scale("0.5"), 0.5f);
  EXPECT_EQ(parse_scale("4"), 4.0f);
  EXPECT_EQ(parse_scale("4.5"), std::nullopt);
  EXPECT_EQ(parse_scale("0.25"), std::nullopt);
  // The whole text must be a number, apart from spaces around it; a valid start is not enough.
  EXPECT_EQ(parse_scale("1.5x"), std::nullopt);
  EXPECT_EQ(parse_scale(""), std::nullopt);
  EXPECT_EQ(parse_scale("nan"), std::nullopt);
  EXPECT_EQ(parse_scale("inf"), std::nullopt);
}

TEST(DisplayUuid, NameBasedAndStable) {
  // The name is turned into UTF-16 with the high byte first. The letter takes bytes 0 and 1 and
  // the emoji, a surrogate pair, bytes 2 to 5, so byte 6 is the first after the text.
  const auto bytes = display_name_bytes("A\xF0\x9F\x98\x80");
  EXPECT_EQ(bytes[0], 0);
  EXPECT_EQ(bytes[1], 'A');
  EXPECT_EQ(bytes[2], 0xD8);  // the surrogate pair, big-endian
  EXPECT_EQ(bytes[6], 0);
  EXPECT_EQ(display_uuid("screen"), display_uuid("screen"));
  EXPECT_NE(display_uuid("screen"), display_uuid("other"));
  // Eight digits, a dash, four digits and a dash come first, so index 14 is the digit that holds
  // the version.
  EXPECT_EQ(uuid_string(display_uuid("x"))[14], '5');  // version 5
  display_name_bytes("\xFF\xFE bad");                   // invalid UTF-8 is replaced, not a crash
}

TEST(PromptButtons, IdsAndTheFirstMatchingAnswer) {
  using loom::window::PromptButton;
  const std::vector<PromptButton> buttons {PromptButton::from_label("ok"), PromptButton::from_label("Other"),
                                           PromptButton::from_label("cancel"), PromptButton::from_label("ok")};
  const auto ids = prompt_button_ids(buttons);
  // Known labels get fixed ids, so both ok buttons share 1; the other label gets a negative id,
  // which cannot clash with those.
  EXPECT_EQ(ids, (std::vector<int> {1, -2, 2, 1}));
  EXPECT_EQ(prompt_answer(ids, -2), 1u);
  // Id 1 belongs to buttons 0 and 3, and the answer is the index of the first. An id that no
  // button has gives no answer.
  EXPECT_EQ(prompt_answer(ids, 1), 0u);
  EXPECT_EQ(prompt_answer(ids, 7), std::nullopt);
}

TEST(ClipboardFormats, DibToBmpOffsets) {
  std::vector<std::uint8_t> dib(40, 0);
  dib[0] = 40;
  // Offset 14 holds the bits per pixel and 16 the compression, where 3 means that colour masks
  // follow the header.
  dib[14] = 32;
  dib[16] = 3;
  auto bmp = bmp_from_dib(dib);
  ASSERT_TRUE(bmp);
  // The pixels start after 14 bytes of file header, 40 of bitmap header and 12 of masks, 66 in
  // all. The file size at offset 2 counts the bytes really given, 14 + 40.
  EXPECT_EQ((*bmp)[10], 66);
  EXPECT_EQ((*bmp)[2], 54);
  dib[14] = 8;
  dib[16] = 0;
  bmp = bmp_from_dib(dib);
  // With 8 bits per pixel a palette of 256 four-byte entries comes first: 14 + 40 + 1024 = 1078.
  // That needs two bytes, low one first.
  EXPECT_EQ((*bmp)[10] | ((*bmp)[11] << 8), 1078);
  EXPECT_FALSE(bmp_from_dib(std::vector<std::uint8_t>(39, 0)));
}

TEST(ClipboardFormats, UriListsRoundTripAndSkipBadLines) {
  const std::vector<std::filesystem::path> paths {"/tmp/a b", "/tmp/\xC3\xA9"};
  // A space and a letter outside ASCII must survive being written as a URI and read back.
  EXPECT_EQ(paths_from_uri_list(uri_list_from_paths(paths)), paths);
  // Dropped are a comment, another scheme, a broken percent escape and a file on another host; the
  // rest of the list is still read, whether lines end in CRLF or LF.
  EXPECT_EQ(paths_from_uri_list("# c\r\nhttp://x/y\nfile:///ok\nfile:///bad%zz\nfile://otherhost/x\n"),
            (std::vector<std::filesystem::path> {"/ok"}));
}

TEST(ClipboardFormats, ImageOverPathsOverTextAndTheMetadataGuard) {
  auto text = offer_of(loom::platform::ClipboardItem::text("hi", "{}"));
  std::vector<std::string> names;
  for (auto& [n, b] : text.targets) names.push_back(n);
  // The returned function refers to the offer and does not copy it, so it sees later changes to
  // the targets, and the offer must outlive it.
  auto fetch_from = [](ClipboardOffer& offer) {
    return [&offer](std::string_view name) -> std::optional<std::vector<std::uint8_t>> {
      for (auto& [n, b] : offer.targets)
        if (n == name) return b;
      return std::nullopt;
    };
  };
  EXPECT_EQ(item_from_targets(names, fetch_from(text)), loom::platform::ClipboardItem::text("hi", "{}"));
  // Text replaced by another program, hash left behind: no metadata.
  text.targets[0].second = {'h', 'o'};
  EXPECT_EQ(item_from_targets({"UTF8_STRING", std::string(kTextHashTarget), std::string(kMetadataTarget)},
                              fetch_from(text)),
            loom::platform::ClipboardItem::text("ho"));
  ClipboardOffer mixed;
  // The image comes last in the list and still wins, so the choice goes by kind and not by the
  // order offered.
  mixed.targets = {{"UTF8_STRING", {'t'}}, {"text/uri-list", {}}, {"image/png", {1, 2}}};
  std::vector<std::string> all {"UTF8_STRING", "text/uri-list", "image/png"};
  EXPECT_EQ(item_from_targets(all, fetch_from(mixed)), loom::platform::ClipboardItem::image(loom::image::ImageFormat::Png, {1, 2}));
  all.pop_back();
  // With the image gone the paths win over the text, even though the list of them is empty.
  EXPECT_EQ(item_from_targets(all, fetch_from(mixed)), loom::platform::ClipboardItem::paths({}));
  EXPECT_TRUE(offer_of(loom::platform::ClipboardItem::paths({"/a"})).targets.size() == 1);
  EXPECT_NE(clipboard_text_hash("a"), clipboard_text_hash("b"));
}

// A 2 x 1 24-bit bitmap: blue, then red (rows bottom-up, B G R, padded).
std::vector<std::uint8_t> tiny_bmp() {
  std::vector<std::uint8_t> dib(40, 0);
  dib[0] = 40;
  dib[4] = 2;   // width
  dib[8] = 1;   // height
  dib[12] = 1;  // planes
  dib[14] = 24;
  // One row is two pixels of three bytes, filled up to a multiple of four: 6 becomes 8.
  for (std::uint8_t byte : {255, 0, 0, 0, 0, 255, 0, 0}) dib.push_back(byte);
  return *bmp_from_dib(dib);
}

std::vector<std::string> target_names(const ClipboardOffer& offer) {
  std::vector<std::string> names;
  for (const auto& [name, bytes] : offer.targets) names.push_back(name);
  return names;
}

TEST(ClipboardFormats, ImagesNoReaderTakesGoAsPngAndTheRestAlsoAsPng) {
  using loom::image::ImageFormat;
  const auto bmp = offer_of(loom::platform::ClipboardItem::image(ImageFormat::Bmp, tiny_bmp()));
  ASSERT_EQ(target_names(bmp), std::vector<std::string> {"image/png"});
  auto frame = loom::image::decode_raster(bmp.targets[0].second, ImageFormat::Png);
  ASSERT_TRUE(frame.ok()) << frame.error().display_chain();
  ASSERT_EQ(frame->width, 2u);
  // Decoded pixels are blue, green, red, alpha, so the blue one comes first as 255, 0, 0. The
  // bitmap has no alpha, and the result is fully opaque.
  EXPECT_EQ(std::vector<std::uint8_t>(frame->bytes.begin(), frame->bytes.begin() + 8),
            (std::vector<std::uint8_t> {255, 0, 0, 255, 0, 0, 255, 255}));

  // A PNG goes as it is; a GIF or JPEG beside a PNG copy (checked by name:
  // this one does not decode, so only the native target is offered).
  const auto png = offer_of(loom::platform::ClipboardItem::image(ImageFormat::Png, bmp.targets[0].second));
  EXPECT_EQ(target_names(png), std::vector<std::string> {"image/png"});
  // Byte for byte the same, so a PNG is passed on and not encoded again.
  EXPECT_EQ(png.targets[0].second, bmp.targets[0].second);
  const auto broken = offer_of(loom::platform::ClipboardItem::image(ImageFormat::Jpeg, {1, 2, 3}));
  EXPECT_EQ(target_names(broken), std::vector<std::string> {"image/jpeg"});
  const auto broken_tiff = offer_of(loom::platform::ClipboardItem::image(ImageFormat::Tiff, {1, 2, 3}));
  // A TIFF is not offered in its own format, so when it cannot be turned into a PNG nothing is
  // left to offer.
  EXPECT_TRUE(broken_tiff.targets.empty());
  // A bitmap that does not convert still goes as it is.
  const auto odd_bmp = offer_of(loom::platform::ClipboardItem::image(ImageFormat::Bmp, {'B', 'M', 1}));
  EXPECT_EQ(target_names(odd_bmp), std::vector<std::string> {"image/bmp"});
}

TEST(Services, CommandLinesKeepArgumentsWhole) {
  ShellPrograms programs;
  const auto restart = restart_command(programs, 42, "/opt/my app/bin\"x");
  // The path is one argument with its space and quote untouched, not a piece of shell text that
  // would need escaping.
  EXPECT_EQ(restart.back(), "/opt/my app/bin\"x");
  EXPECT_EQ(restart[4], "42");
  loom::platform::PathPromptOptions options;
  options.accepted_types = ".PNG, jpg, image/png";
  auto open = open_dialog_command(programs, options);
  // The leading dot goes, capitals become small letters, and the MIME type yields no pattern.
  EXPECT_EQ(open.back(), "--file-filter=*.png *.jpg");
  options.directories = true;
  open = open_dialog_command(programs, options);
  // Searching backwards from 0 finds the text only at the very start, so this says that the last
  // argument is no filter.
  EXPECT_NE(open.back().rfind("--file-filter", 0), 0u);
  // Exit status 1 means the dialog was cancelled: a success without paths. Status 5 is an error.
  EXPECT_FALSE(parse_dialog_output({1, ""}).value().has_value());
  EXPECT_TRUE(parse_dialog_output({5, ""}).is_error());
  // One path a line, spaces kept, and the final line break adds no empty path.
  EXPECT_EQ(parse_dialog_output({0, "/a\n/b c\n"}).value().value(), (std::vector<std::filesystem::path> {"/a", "/b c"}));
}

TEST(Services, KdialogAndThePortalGetTheSameFiltersAsZenity) {
  ShellPrograms programs;
  loom::platform::PathPromptOptions options;
  options.multiple = true;
  options.prompt = "Attach";
  // Only the first two entries make patterns; the MIME type, the empty entry, the one with a plus
  // sign and the bare dots are all dropped.
  options.accepted_types = " .PNG , jpg, image/png, , a+b, ..";
  EXPECT_EQ(kdialog_open_command(programs, options, "/home/u"),
            (std::vector<std::string> {"kdialog", "--title", "Attach", "--multiple", "--separate-output",
                                       "--getopenfilename", "/home/u", "*.png *.jpg"}));
  EXPECT_EQ(portal_filter_patterns(options), (std::vector<std::string> {"*.png", "*.jpg"}));
  options.directories = true;
  // Choosing a folder leaves out both the filter and the switches for several files, though
  // multiple is still set.
  EXPECT_EQ(kdialog_open_command(programs, options, "/home/u"),
            (std::vector<std::string> {"kdialog", "--title", "Attach", "--getexistingdirectory", "/home/u"}));
  EXPECT_TRUE(portal_filter_patterns(options).empty()) << "folders get no filter";
  options = {};
  // Without a prompt there is no title, and without accepted types the command ends with the
  // folder.
  EXPECT_EQ(kdialog_open_command(programs, options, "/h"), (std::vector<std::string> {"kdialog", "--getopenfilename", "/h"}));
}

}  // namespace
}  // namespace loom_linux::platform
