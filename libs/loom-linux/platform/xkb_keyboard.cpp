/*
 * Turns X keycodes into key names, text and shortcuts with libxkbcommon. The keymap comes from
 * layout names or from the X server over a connection of its own, and reload() replaces it along
 * with what is derived from it: the modifier indices and the mapper. Queries build a fresh xkb
 * state from the modifiers the caller passes and the current group, so no history of pressed keys
 * is kept. The exception is type(), which carries a compose sequence from one call to the next
 * until it completes, is cancelled or is reset.
 */
#include "loom-linux/platform/xkb_keyboard.h"

#include <xcb/xcb.h>
#include <xkbcommon/xkbcommon-compose.h>
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "loom-linux/platform/log_targets.h"
#include "xlog/xlog.h"
#include "xstd/string_utf.h"

namespace loom_linux::platform {

namespace {

// The deleters below give back the one reference their pointer holds. An xkb state keeps its own
// reference to its keymap, so the order in which the two are released does not matter.
struct ContextFree {
  void operator()(xkb_context* c) const { xkb_context_unref(c); }
};
struct KeymapFree {
  void operator()(xkb_keymap* k) const { xkb_keymap_unref(k); }
};
struct StateFree {
  void operator()(xkb_state* s) const { xkb_state_unref(s); }
};
struct ComposeFree {
  void operator()(xkb_compose_table* t) const { xkb_compose_table_unref(t); }
};
struct ConnectionFree {
  void operator()(xcb_connection_t* c) const { xcb_disconnect(c); }
};
struct ComposeStateFree {
  void operator()(xkb_compose_state* s) const { xkb_compose_state_unref(s); }
};

// The X keycode of each layout-dependent key's position (evdev + 8).
// VK_OEM_8 names, on Windows, a key that is already one of the others on
// every layout that has it: it has no place of its own here.
std::optional<std::uint32_t> evdev_of_virtual_key(VirtualKey key) {
  switch (key) {
    case 0xC0: return 41;  // grave
    case 0xBD: return 12;  // minus
    case 0xBB: return 13;  // equal
    case 0xDB: return 26;  // left brace
    case 0xDC: return 43;  // backslash
    case 0xDD: return 27;  // right brace
    case 0xBA: return 39;  // semicolon
    case 0xDE: return 40;  // apostrophe
    case 0xBC: return 51;  // comma
    case 0xBE: return 52;  // dot
    case 0xBF: return 53;  // slash
    case 0xE2: return 86;  // the key beside the left Shift
    case 0xC1: return 89;  // the key beside the right Shift (ABNT, JIS)
    case 0x30: return 11;
    default:
      // The digit row runs from 1 to 9 and then 0, so 0 has its own case above. 0x35, the key 5,
      // gives 2 + 4 = 6.
      if (key >= 0x31 && key <= 0x39) return 2u + (key - 0x31u);
      return std::nullopt;
  }
}

// Compares positions, not characters, so the answer is the same in every layout: keycode 49 is 41
// + 8, the grave key, and is true if that key is among kMappedKeys.
bool is_layout_dependent(std::uint32_t keycode) {
  for (VirtualKey key : kMappedKeys) {
    if (auto evdev = evdev_of_virtual_key(key); evdev && *evdev + 8 == keycode) return true;
  }
  return false;
}

// The dead keysyms form one block, so two comparisons are enough. The block holds more accents
// than spacing_accent knows; those give empty text unless the compose table has them.
bool is_dead(xkb_keysym_t sym) { return sym >= XKB_KEY_dead_grave && sym <= XKB_KEY_dead_longsolidusoverlay; }

// A control character as the key translation counts them: below 32, or
// 127 to 159.
bool starts_with_control(std::string_view text) {
  // Empty text counts as a control character: neither is something a key can type.
  if (text.empty()) return true;
  const auto c0 = static_cast<unsigned char>(text[0]);
  if (c0 < 32 || c0 == 127) return true;
  // U+0080..U+009F are C2 80..C2 9F.
  return c0 == 0xC2 && text.size() > 1 && static_cast<unsigned char>(text[1]) <= 0x9F;
}

// The spacing form of a dead key's accent, for when the compose table has
// none.
std::string_view spacing_accent(xkb_keysym_t sym) {
  switch (sym) {
    case XKB_KEY_dead_grave: return "`";
    case XKB_KEY_dead_acute: return "\u00B4";
    case XKB_KEY_dead_circumflex: return "^";
    case XKB_KEY_dead_tilde: return "~";
    case XKB_KEY_dead_macron: return "\u00AF";
    case XKB_KEY_dead_breve: return "\u02D8";
    case XKB_KEY_dead_abovedot: return "\u02D9";
    case XKB_KEY_dead_diaeresis: return "\u00A8";
    case XKB_KEY_dead_abovering: return "\u00B0";
    case XKB_KEY_dead_doubleacute: return "\u02DD";
    case XKB_KEY_dead_caron: return "\u02C7";
    case XKB_KEY_dead_cedilla: return "\u00B8";
    case XKB_KEY_dead_ogonek: return "\u02DB";
    default: return {};
  }
}

// The name of a key that is not called by its text, or empty. The keypad's navigation keysyms
// share the names of the main ones; with NumLock on the keypad gives digit keysyms instead, which
// are not listed and so fall through to their text.
std::string_view named_key(xkb_keysym_t sym) {
  switch (sym) {
    case XKB_KEY_BackSpace: return "backspace";
    case XKB_KEY_Tab:
    case XKB_KEY_ISO_Left_Tab: return "tab";
    case XKB_KEY_Return:
    case XKB_KEY_KP_Enter: return "enter";
    case XKB_KEY_Escape: return "escape";
    case XKB_KEY_space: return "space";
    case XKB_KEY_Prior:
    case XKB_KEY_KP_Prior: return "pageup";
    case XKB_KEY_Next:
    case XKB_KEY_KP_Next: return "pagedown";
    case XKB_KEY_End:
    case XKB_KEY_KP_End: return "end";
    case XKB_KEY_Home:
    case XKB_KEY_KP_Home: return "home";
    case XKB_KEY_Left:
    case XKB_KEY_KP_Left: return "left";
    case XKB_KEY_Up:
    case XKB_KEY_KP_Up: return "up";
    case XKB_KEY_Right:
    case XKB_KEY_KP_Right: return "right";
    case XKB_KEY_Down:
    case XKB_KEY_KP_Down: return "down";
    case XKB_KEY_Insert:
    case XKB_KEY_KP_Insert: return "insert";
    case XKB_KEY_Delete:
    case XKB_KEY_KP_Delete: return "delete";
    case XKB_KEY_Menu: return "menu";
    case XKB_KEY_XF86Back: return "back";
    case XKB_KEY_XF86Forward: return "forward";
    default: break;
  }
  static constexpr std::string_view kFunctionKeys[] = {"f1",  "f2",  "f3",  "f4",  "f5",  "f6",  "f7",  "f8",
                                                       "f9",  "f10", "f11", "f12", "f13", "f14", "f15", "f16",
                                                       "f17", "f18", "f19", "f20", "f21", "f22", "f23", "f24"};
  // The function keysyms are consecutive: F5 is 4 past F1 and picks "f5".
  if (sym >= XKB_KEY_F1 && sym <= XKB_KEY_F24) return kFunctionKeys[sym - XKB_KEY_F1];
  return {};
}

// Lowers a single ASCII letter only. Longer text, such as the two bytes of "É", is returned as it
// is.
std::string lower_ascii(std::string text) {
  if (text.size() == 1 && text[0] >= 'A' && text[0] <= 'Z') text[0] = static_cast<char>(text[0] - 'A' + 'a');
  return text;
}

// The locale whose compose table is loaded. The variables are tried in the order in which POSIX
// lets them override each other, and one set to an empty string counts as unset.
std::string compose_locale() {
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(name);
    if (value && *value) return value;
  }
  return "C";
}
}  // namespace

// True when every character lies in a Latin block. The first range takes in ASCII, so digits,
// punctuation and names such as "enter" count as Latin, and so does empty text. "я", U+044F, does
// not.
bool is_latin(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    char32_t cp = 0;
    i += xstd::string_utf::decode_char(text, i, cp);
    const bool latin = cp < 0x250 || (cp >= 0x1E00 && cp <= 0x1EFF) || (cp >= 0x2C60 && cp <= 0x2C7F) ||
                       (cp >= 0xA720 && cp <= 0xA7FF) || (cp >= 0xAB30 && cp <= 0xAB6F);
    if (!latin) return false;
  }
  return true;
}

// All that a keyboard owns. A null connection marks one made from names, and reload() and
// refresh_group() choose their way by it. The modifier indices belong to the current keymap, so
// they must be read again whenever it is replaced.
struct XkbKeyboard::State {
  std::unique_ptr<xkb_context, ContextFree> context;
  std::unique_ptr<xkb_keymap, KeymapFree> keymap;
  std::unique_ptr<xkb_compose_table, ComposeFree> compose;
  // From names: the names; from the server: the connection and device.
  std::string layout_names;
  std::string variant;
  std::unique_ptr<xcb_connection_t, ConnectionFree> connection;
  std::int32_t device { -1 };
  // The layout in use, as an index into the keymap's layouts. Keyboards made from names stay at 0.
  std::uint32_t group { 0 };
  // Replaced as a whole by reload(); whoever still holds the earlier mapper keeps that one.
  std::shared_ptr<LayoutKeyboardMapper> mapper;
  // The sequence that type() is in the middle of; null when the locale has no compose table.
  std::unique_ptr<xkb_compose_state, ComposeStateFree> compose_state;
  // The US keymap that shortcuts fall back on when no layout of the keymap
  // is Latin; compiled when first needed.
  std::unique_ptr<xkb_keymap, KeymapFree> us_keymap;

  // Without a value until read_mod_indices() has run, so no state may be built with them before
  // that.
  xkb_mod_index_t shift, lock, control, alt, num, logo, level3;

  void read_mod_indices() {
    auto index = [&](const char* name) { return xkb_keymap_mod_get_index(keymap.get(), name); };
    shift = index(XKB_MOD_NAME_SHIFT);
    lock = index(XKB_MOD_NAME_CAPS);
    control = index(XKB_MOD_NAME_CTRL);
    alt = index(XKB_MOD_NAME_ALT);
    num = index(XKB_MOD_NAME_NUM);
    logo = index(XKB_MOD_NAME_LOGO);
    // Mod5 is the real modifier that X keymaps usually tie to the third level, the one AltGr
    // reaches.
    level3 = index("Mod5");
  }

  // A modifier that the keymap lacks gives no bit, so holding it changes nothing; shifting by
  // XKB_MOD_INVALID would be undefined. Index 4 gives 16.
  static xkb_mod_mask_t bit(xkb_mod_index_t index) { return index == XKB_MOD_INVALID ? 0 : (1u << index); }

  // A state with these modifiers held and locked, in the current group.
  std::unique_ptr<xkb_state, StateFree> state_for(xkb_mod_mask_t depressed, xkb_mod_mask_t locked) const {
    return state_in(keymap.get(), group, depressed, locked);
  }
  // The modifier indices are those of the core modifiers: the same in
  // every keymap.
  static std::unique_ptr<xkb_state, StateFree> state_in(xkb_keymap* map, std::uint32_t in_group,
                                                        xkb_mod_mask_t depressed, xkb_mod_mask_t locked) {
    std::unique_ptr<xkb_state, StateFree> state(xkb_state_new(map));
    // The three zeros are the latched modifiers and the depressed and latched layouts. The group
    // goes in as the locked layout, so it alone decides the effective one.
    if (state) xkb_state_update_mask(state.get(), depressed, 0, locked, 0, 0, in_group);
    return state;
  }
  xkb_mod_mask_t locked_of(const HeldModifiers& held) const {
    return (held.caps_lock ? bit(lock) : 0) | (held.num_lock ? bit(num) : 0);
  }

  std::string utf8(xkb_state* state, std::uint32_t keycode) const {
    char buffer[64];
    const int n = xkb_state_key_get_utf8(state, keycode, buffer, sizeof buffer);
    // xkb returns the length the whole text needs, which can exceed the buffer. What was written
    // is at most 63 bytes and a terminating zero, hence the cap.
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(std::min<int>(n, sizeof buffer - 1))) : std::string();
  }

  // The spacing accent of a dead key: the dead key typed twice through the
  // compose table, else the built-in table.
  std::string dead_text(xkb_keysym_t sym) const {
    if (compose) {
      // A compose state of its own, so that asking for an accent does not disturb the sequence the
      // user is typing.
      std::unique_ptr<xkb_compose_state, decltype(&xkb_compose_state_unref)> state(
          xkb_compose_state_new(compose.get(), XKB_COMPOSE_STATE_NO_FLAGS), &xkb_compose_state_unref);
      if (state) {
        xkb_compose_state_feed(state.get(), sym);
        xkb_compose_state_feed(state.get(), sym);
        if (xkb_compose_state_get_status(state.get()) == XKB_COMPOSE_COMPOSED) {
          char buffer[32];
          const int n = xkb_compose_state_get_utf8(state.get(), buffer, sizeof buffer);
          // A length of 32 or more means the text was cut short; the built-in table is used then.
          if (n > 0 && n < static_cast<int>(sizeof buffer)) return std::string(buffer, static_cast<std::size_t>(n));
        }
      }
    }
    return std::string(spacing_accent(sym));
  }

  // The key's text in a state: a dead key gives its accent.
  std::pair<std::string, bool> text_of(xkb_state* state, std::uint32_t keycode) const {
    // A key with no keysym, or with several at once, gives XKB_KEY_NoSymbol here, which is not
    // dead, so its text is asked for instead.
    const xkb_keysym_t sym = xkb_state_key_get_one_sym(state, keycode);
    if (is_dead(sym)) return {dead_text(sym), true};
    return {utf8(state, keycode), false};
  }

  // The key's name in a keymap's group: a named key; with Shift on a
  // digit or punctuation key its shifted text, standing for Shift (the
  // second of the pair: Shift was used up); else its text alone.
  std::optional<std::pair<std::string, bool>> key_name_in(xkb_keymap* map, std::uint32_t in_group,
                                                          std::uint32_t keycode, const HeldModifiers& held) const {
    // Shift, CapsLock and Control are left out, so that a key has the same name whatever is held:
    // the A key is "a" also with CapsLock on.
    auto base = state_in(map, in_group, 0, held.num_lock ? bit(num) : 0);
    if (!base) return std::nullopt;
    const std::string_view name = named_key(xkb_state_key_get_one_sym(base.get(), keycode));
    if (!name.empty()) return std::pair {std::string(name), false};
    // Only digit and punctuation keys use Shift up: on a US layout Shift+1 becomes "!" and true,
    // while Shift+A stays "a" and false, leaving Shift among the modifiers.
    if (held.shift && is_layout_dependent(keycode)) {
      auto shifted = state_in(map, in_group, bit(shift), 0);
      if (!shifted) return std::nullopt;
      auto [text, dead] = text_of(shifted.get(), keycode);
      // A dead key's accent is accepted without the control check.
      if (text.empty() || (!dead && starts_with_control(text))) return std::nullopt;
      return std::pair {std::move(text), true};
    }
    // NumLock picks the keypad's digits, as it does for the key's name.
    auto [text, dead] = text_of(base.get(), keycode);
    (void)dead;
    if (text.empty() || starts_with_control(text)) return std::nullopt;
    return std::pair {lower_ascii(std::move(text)), false};
  }

  // The first layout of the keymap in which the key gives a Latin
  // character, else the US keymap; none when that gives none either.
  std::optional<std::pair<xkb_keymap*, std::uint32_t>> latin_layout_of(std::uint32_t keycode) {
    // Tests the key with no modifier held. A dead key is refused even when its accent is a Latin
    // character.
    const auto latin_in = [&](xkb_keymap* map, std::uint32_t in_group) {
      auto plain = state_in(map, in_group, 0, 0);
      if (!plain) return false;
      auto [text, dead] = text_of(plain.get(), keycode);
      return !dead && !text.empty() && !starts_with_control(text) && is_latin(text);
    };
    const std::uint32_t layouts = xkb_keymap_num_layouts(keymap.get());
    for (std::uint32_t g = 0; g < layouts; ++g) {
      // The current group is passed over, as translate() comes here only after its name proved not
      // to be Latin. With "ru,us" and group 0, a letter key is found in group 1.
      if (g != group && latin_in(keymap.get(), g)) return std::pair {keymap.get(), g};
    }
    // Kept once compiled; after a failure the next call tries again.
    if (!us_keymap) {
      xkb_rule_names names {};
      names.layout = "us";
      us_keymap.reset(xkb_keymap_new_from_names(context.get(), &names, XKB_KEYMAP_COMPILE_NO_FLAGS));
      if (!us_keymap) XLOG_ERROR(kKeyboardLog, "unable to compile the US keymap that shortcuts fall back on");
    }
    if (us_keymap && latin_in(us_keymap.get(), 0)) return std::pair {us_keymap.get(), 0u};
    return std::nullopt;
  }

  // Asks the server which layout is active now, at the cost of a round trip. Does nothing for a
  // keyboard made from names, and keeps the last known group when the server gives no state.
  void refresh_group() {
    if (!connection || !keymap) return;
    std::unique_ptr<xkb_state, StateFree> state(xkb_x11_state_new_from_device(keymap.get(), connection.get(), device));
    if (state) group = xkb_state_serialize_layout(state.get(), XKB_STATE_LAYOUT_EFFECTIVE);
  }

  // Takes its texts through the keyboard's own methods, so the keyboard must already hold this
  // state, with its keymap, group and modifier indices set.
  std::shared_ptr<LayoutKeyboardMapper> build_mapper(const XkbKeyboard& keyboard) const {
    return std::make_shared<LayoutKeyboardMapper>(LayoutTexts {
        [&](VirtualKey key) -> std::optional<std::string> {
          auto keycode = keycode_of_virtual_key(key);
          return keycode ? keyboard.unshifted_text(*keycode) : std::nullopt;
        },
        [&](VirtualKey key) -> std::optional<std::string> {
          auto keycode = keycode_of_virtual_key(key);
          return keycode ? keyboard.shifted_text(*keycode) : std::nullopt;
        },
    });
  }
};

XkbKeyboard::XkbKeyboard(std::unique_ptr<State> state) : m_state(std::move(state)) {}
// The moves and the destructor are defined here, where State is complete, as its unique_ptr needs.
// A keyboard that was moved from has no state, and its methods must not be called.
XkbKeyboard::XkbKeyboard(XkbKeyboard&&) noexcept = default;
XkbKeyboard& XkbKeyboard::operator=(XkbKeyboard&&) noexcept = default;
XkbKeyboard::~XkbKeyboard() = default;

namespace {
std::unique_ptr<xkb_context, ContextFree> new_context() {
  return std::unique_ptr<xkb_context, ContextFree>(xkb_context_new(XKB_CONTEXT_NO_FLAGS));
}

// May return null, which is not an error: dead_text() then uses the built-in accents and type()
// gives each key's plain text.
std::unique_ptr<xkb_compose_table, ComposeFree> new_compose(xkb_context* context) {
  const std::string locale = compose_locale();
  auto* table = xkb_compose_table_new_from_locale(context, locale.c_str(), XKB_COMPOSE_COMPILE_NO_FLAGS);
  if (!table) XLOG_DEBUG(kKeyboardLog, "no compose table for the locale {}", locale);
  return std::unique_ptr<xkb_compose_table, ComposeFree>(table);
}

xstd::Result<std::unique_ptr<xkb_keymap, KeymapFree>> keymap_from_names(xkb_context* context,
                                                                          const std::string& layout,
                                                                          const std::string& variant) {
  // The rules, model and options stay null, which lets libxkbcommon take its defaults.
  xkb_rule_names names {};
  names.layout = layout.c_str();
  // An empty variant is passed as null, which asks for the default one.
  names.variant = variant.empty() ? nullptr : variant.c_str();
  std::unique_ptr<xkb_keymap, KeymapFree> keymap(xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS));
  if (!keymap) return xstd::error("unable to compile the keymap of the layout " + layout);
  return keymap;
}

// The layouts of the server's rules ("us,de") from the root window's
// _XKB_RULES_NAMES: rules, model, layout, variant, options.
std::vector<std::string> server_layouts(xcb_connection_t* connection) {
  static constexpr std::string_view kName = "_XKB_RULES_NAMES";
  // The 1 asks for an existing atom only; without one, no rules were ever published and the list
  // is empty.
  auto atom_cookie = xcb_intern_atom(connection, 1, kName.size(), kName.data());
  auto* atom = xcb_intern_atom_reply(connection, atom_cookie, nullptr);
  if (!atom) return {};
  const xcb_atom_t name = atom->atom;
  std::free(atom);
  if (name == XCB_ATOM_NONE) return {};
  xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
  if (!screen) return {};
  // The length counts units of four bytes, so up to 4096 bytes are read.
  auto cookie = xcb_get_property(connection, 0, screen->root, name, XCB_ATOM_STRING, 0, 1024);
  auto* reply = xcb_get_property_reply(connection, cookie, nullptr);
  if (!reply) return {};
  const std::string value(static_cast<const char*>(xcb_get_property_value(reply)),
                          static_cast<std::size_t>(xcb_get_property_value_length(reply)));
  std::free(reply);
  // Splits at the zero bytes and keeps empty fields, as a field is known by its position. "evdev",
  // "pc105", "us,de" in a row put "us,de" at index 2.
  std::vector<std::string> fields;
  std::size_t start = 0;
  while (start <= value.size()) {
    const std::size_t end = value.find('\0', start);
    fields.push_back(value.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  if (fields.size() < 3) return {};
  std::vector<std::string> layouts;
  std::size_t from = 0;
  const std::string& list = fields[2];
  // Empty entries are kept here too, so that an index in the list stays the group's number:
  // "us,de" gives "us" for 0 and "de" for 1.
  for (;;) {
    const std::size_t comma = list.find(',', from);
    layouts.push_back(list.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
    if (comma == std::string::npos) break;
    from = comma + 1;
  }
  return layouts;
}
}  // namespace

xstd::Result<XkbKeyboard> XkbKeyboard::from_names(std::string layout, std::string variant) {
  auto state = std::make_unique<State>();
  state->context = new_context();
  if (!state->context) return xstd::error("unable to create an xkb context");
  state->keymap = TRY(keymap_from_names(state->context.get(), layout, variant));
  state->compose = new_compose(state->context.get());
  if (state->compose) state->compose_state.reset(xkb_compose_state_new(state->compose.get(), XKB_COMPOSE_STATE_NO_FLAGS));
  state->layout_names = std::move(layout);
  state->variant = std::move(variant);
  // The indices come before the mapper, whose shifted texts need the bit for Shift.
  state->read_mod_indices();
  XkbKeyboard keyboard(std::move(state));
  keyboard.m_state->mapper = keyboard.m_state->build_mapper(keyboard);
  return keyboard;
}

xstd::Result<XkbKeyboard> XkbKeyboard::from_x_server() {
  auto state = std::make_unique<State>();
  state->context = new_context();
  if (!state->context) return xstd::error("unable to create an xkb context");
  state->connection.reset(xcb_connect(nullptr, nullptr));
  // xcb_connect returns an object even when it fails, which must still be disconnected; the
  // state's deleter does so on this return.
  if (xcb_connection_has_error(state->connection.get())) return xstd::error("unable to connect to the X server for its keymap");
  // The extension must be set up on the connection before the device, keymap or state can be asked
  // for.
  if (!xkb_x11_setup_xkb_extension(state->connection.get(), XKB_X11_MIN_MAJOR_XKB_VERSION,
                                   XKB_X11_MIN_MINOR_XKB_VERSION, XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr,
                                   nullptr, nullptr, nullptr)) {
    return xstd::error("the X server has no XKB extension");
  }
  state->device = xkb_x11_get_core_keyboard_device_id(state->connection.get());
  if (state->device < 0) return xstd::error("the X server names no core keyboard");
  state->compose = new_compose(state->context.get());
  if (state->compose) state->compose_state.reset(xkb_compose_state_new(state->compose.get(), XKB_COMPOSE_STATE_NO_FLAGS));
  XkbKeyboard keyboard(std::move(state));
  // Reads the keymap, group, layout name, modifier indices and mapper, so that the first load and
  // later ones take the same path.
  TRY(keyboard.reload());
  return keyboard;
}

// Loads the keymap again from where it first came. A failure returns before the old keymap is
// replaced, so the keyboard goes on working with it. The steps after that depend on their order:
// group, then indices, then mapper.
xstd::Result<void> XkbKeyboard::reload() {
  State& s = *m_state;
  if (!s.connection) {
    s.keymap = TRY(keymap_from_names(s.context.get(), s.layout_names, s.variant));
  } else {
    std::unique_ptr<xkb_keymap, KeymapFree> keymap(
        xkb_x11_keymap_new_from_device(s.context.get(), s.connection.get(), s.device, XKB_KEYMAP_COMPILE_NO_FLAGS));
    if (!keymap) return xstd::error("unable to read the X server's keymap");
    s.keymap = std::move(keymap);
    s.refresh_group();
    const auto layouts = server_layouts(s.connection.get());
    // From the server only the active layout's name is kept: "us,de" in group 1 leaves "de". A
    // group beyond the list leaves it empty, which layout() reports as unknown.
    s.layout_names = s.group < layouts.size() ? layouts[s.group] : std::string();
  }
  // The new keymap may have fewer layouts than the old one, and the group must index one of them.
  if (s.group >= xkb_keymap_num_layouts(s.keymap.get())) s.group = 0;
  s.read_mod_indices();
  s.mapper = s.build_mapper(*this);
  return {};
}

std::optional<std::uint32_t> XkbKeyboard::keycode_of_virtual_key(VirtualKey key) {
  auto evdev = evdev_of_virtual_key(key);
  if (!evdev) return std::nullopt;
  return keycode_of_evdev(*evdev);
}

// The key's text with nothing held, in the group as last read. A dead key gives its accent, and a
// capital ASCII letter is lowered.
std::optional<std::string> XkbKeyboard::unshifted_text(std::uint32_t keycode) const {
  const State& s = *m_state;
  auto state = s.state_for(0, 0);
  if (!state) return std::nullopt;
  auto [text, dead] = s.text_of(state.get(), keycode);
  (void)dead;
  if (text.empty() || starts_with_control(text)) return std::nullopt;
  if (text.size() == 1 && text[0] >= 'A' && text[0] <= 'Z') text[0] = static_cast<char>(text[0] - 'A' + 'a');
  return text;
}

std::optional<std::string> XkbKeyboard::shifted_text(std::uint32_t keycode) const {
  const State& s = *m_state;
  auto state = s.state_for(State::bit(s.shift), 0);
  if (!state) return std::nullopt;
  auto [text, dead] = s.text_of(state.get(), keycode);
  if (text.empty()) return std::nullopt;
  if (!dead && starts_with_control(text)) return std::nullopt;
  return text;
}

// Works out what a key press types and which shortcut it stands for. The group is read from the
// server first, so a switch of layout counts from the next key on. None when the key has no name,
// even if it has text.
std::optional<TranslatedKey> XkbKeyboard::translate(std::uint32_t keycode, const HeldModifiers& held) const {
  State& s = *m_state;
  s.refresh_group();
  const xkb_mod_mask_t locked = (held.caps_lock ? State::bit(s.lock) : 0) | (held.num_lock ? State::bit(s.num) : 0);
  const xkb_mod_mask_t shift = held.shift ? State::bit(s.shift) : 0;
  const xkb_mod_mask_t depressed = shift | (held.control ? State::bit(s.control) : 0) |
                                   (held.alt ? State::bit(s.alt) : 0) | (held.platform ? State::bit(s.logo) : 0) |
                                   (held.alt_gr ? State::bit(s.level3) : 0);
  auto full = s.state_for(depressed, locked);
  if (!full) return std::nullopt;

  TranslatedKey out;
  out.keystroke.modifiers = {held.control, held.alt || held.alt_gr, held.shift, held.platform, false};

  // What the key types.
  auto [text, dead] = s.text_of(full.get(), keycode);
  // With Control held xkb turns letters into control characters: Ctrl+C gives the character 3, so
  // the press carries no text and is left to shortcuts.
  if (text.empty() || (!dead && starts_with_control(text))) {
    out.prefer_character_input = false;
  } else if (dead) {
    out.keystroke.key_char = text;
    out.prefer_character_input = true;
  } else if (!(held.control || held.alt || held.platform || held.alt_gr)) {
    out.keystroke.key_char = text;
  } else {
    // Whether Control, Alt, AltGr or the Windows key changed the character.
    auto plain = s.state_for(shift, locked);
    // Compares with the same key under Shift and the locks alone. AltGr+Q on a German layout gives
    // "@" instead of "q", so the text is preferred; Alt+A still gives "a", so it is not.
    out.prefer_character_input = !plain || s.text_of(plain.get(), keycode).first != text;
    out.keystroke.key_char = text;
  }

  // The key: a name, the shifted text standing for Shift, or the text alone.
  auto name = s.key_name_in(s.keymap.get(), s.group, keycode, held);
  if (!name) return std::nullopt;
  out.keystroke.key = std::move(name->first);
  // The shifted text already says it: Shift+1 is "!" without Shift, not with it.
  if (name->second) out.keystroke.modifiers.shift = false;

  // A shortcut on a layout of another script: the key as a Latin layout
  // names it.
  if (is_chord(held) && !is_latin(out.keystroke.key)) {
    if (auto latin = s.latin_layout_of(keycode)) {
      // The same rules name the key in the other layout. Ctrl with the Russian "с" keeps that as
      // its key and gets "c" as its Latin one.
      if (auto latin_name = s.key_name_in(latin->first, latin->second, keycode, held)) {
        loom::keyboard::Keystroke keystroke;
        keystroke.key = std::move(latin_name->first);
        // Shift is taken from what is held, not from the first keystroke, as the two layouts may
        // differ in whether it was used up.
        keystroke.modifiers = {held.control, held.alt || held.alt_gr, held.shift && !latin_name->second, held.platform,
                               false};
        out.latin_keystroke = std::move(keystroke);
      }
    }
  }
  return out;
}

// Types a key through the compose state, so the result depends on the keys before it: a dead acute
// gives nothing, and "e" after it gives "é". Control and Alt are not passed on, so they do not
// change the text.
std::optional<std::string> XkbKeyboard::type(std::uint32_t keycode, const HeldModifiers& held) {
  State& s = *m_state;
  auto state = s.state_for((held.shift ? State::bit(s.shift) : 0) | (held.alt_gr ? State::bit(s.level3) : 0),
                           s.locked_of(held));
  if (!state) return std::nullopt;
  // Modifier keysyms are ignored by the compose state, so pressing Shift in the middle of a
  // sequence does not break it.
  if (s.compose_state &&
      xkb_compose_state_feed(s.compose_state.get(), xkb_state_key_get_one_sym(state.get(), keycode)) ==
          XKB_COMPOSE_FEED_ACCEPTED) {
    switch (xkb_compose_state_get_status(s.compose_state.get())) {
      case XKB_COMPOSE_COMPOSING: return std::nullopt;
      // The key that breaks a sequence is swallowed with it, and the next one starts afresh.
      case XKB_COMPOSE_CANCELLED: xkb_compose_state_reset(s.compose_state.get()); return std::nullopt;
      case XKB_COMPOSE_COMPOSED: {
        char buffer[64];
        const int n = xkb_compose_state_get_utf8(s.compose_state.get(), buffer, sizeof buffer);
        // Only after the text has been copied out, since a reset drops it.
        xkb_compose_state_reset(s.compose_state.get());
        if (n <= 0 || n >= static_cast<int>(sizeof buffer)) return std::nullopt;
        std::string text(buffer, static_cast<std::size_t>(n));
        if (starts_with_control(text)) return std::nullopt;
        return text;
      }
      // The key belongs to no sequence, so its own text is used below.
      case XKB_COMPOSE_NOTHING: break;
    }
  }
  std::string text = s.utf8(state.get(), keycode);
  if (text.empty() || starts_with_control(text)) return std::nullopt;
  return text;
}

std::optional<std::string> XkbKeyboard::text_of_keysym(std::uint32_t keysym) {
  char buffer[16];
  // Zero means the keysym has no character, and a negative count that the buffer is too small.
  const int n = xkb_keysym_to_utf8(keysym, buffer, sizeof buffer);
  // The count holds the terminating zero.
  if (n <= 1) return std::nullopt;
  std::string text(buffer, static_cast<std::size_t>(n - 1));
  if (starts_with_control(text)) return std::nullopt;
  return text;
}

// Names a shortcut from a keysym alone, without a keymap. Shift is therefore never used up as in
// translate(): the keysym for "!" with Shift held gives "!" with Shift.
std::optional<loom::keyboard::Keystroke> XkbKeyboard::chord_of_keysym(std::uint32_t keysym, const HeldModifiers& held) {
  loom::keyboard::Keystroke out;
  out.modifiers = {held.control, held.alt || held.alt_gr, held.shift, held.platform, false};
  if (const std::string_view name = named_key(keysym); !name.empty()) {
    out.key = std::string(name);
    return out;
  }
  auto text = text_of_keysym(keysym);
  if (!text) return std::nullopt;
  out.key = lower_ascii(std::move(*text));
  return out;
}

void XkbKeyboard::reset_compose() {
  if (m_state->compose_state) xkb_compose_state_reset(m_state->compose_state.get());
}

// Unlike type(), applies every held modifier, and leaves the compose sequence alone.
// XKB_KEY_NoSymbol when no state can be made.
std::uint32_t XkbKeyboard::keysym(std::uint32_t keycode, const HeldModifiers& held) const {
  const State& s = *m_state;
  const xkb_mod_mask_t depressed = (held.shift ? State::bit(s.shift) : 0) | (held.control ? State::bit(s.control) : 0) |
                                   (held.alt ? State::bit(s.alt) : 0) | (held.platform ? State::bit(s.logo) : 0) |
                                   (held.alt_gr ? State::bit(s.level3) : 0);
  auto state = s.state_for(depressed, s.locked_of(held));
  return state ? xkb_state_key_get_one_sym(state.get(), keycode) : XKB_KEY_NoSymbol;
}

bool XkbKeyboard::right_alt_is_alt_gr() const {
  const State& s = *m_state;
  const xkb_keysym_t* syms = nullptr;
  // Reads the key's first level in the current group, where a plain Alt and a level 3 key differ.
  // The keysyms belong to the keymap and are not freed.
  const int n = xkb_keymap_key_get_syms_by_level(s.keymap.get(), keycode_of_evdev(100), s.group, 0, &syms);
  return n > 0 && (syms[0] == XKB_KEY_ISO_Level3_Shift || syms[0] == XKB_KEY_Mode_switch);
}

std::shared_ptr<LayoutKeyboardMapper> XkbKeyboard::mapper() const { return m_state->mapper; }

// The group as last read; this does not ask the server.
std::uint32_t XkbKeyboard::group() const { return m_state->group; }

loom::platform::KeyboardLayout XkbKeyboard::layout() const {
  const State& s = *m_state;
  // The description belongs to the keymap and is null when the layout has no name.
  const char* description = xkb_keymap_layout_get_name(s.keymap.get(), s.group);
  if (s.layout_names.empty() || !description) {
    XLOG_ERROR(kKeyboardLog, "unable to read the name of the keyboard layout");
    return {"unknown", "unknown"};
  }
  return {s.layout_names, description};
}

}  // namespace loom_linux::platform
