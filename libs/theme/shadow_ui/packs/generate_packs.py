#!/usr/bin/env python3
"""Writes the 21 built-in colour-scheme pack files beside this script.

Usage: python3 generate_packs.py   (rerunning gives the same bytes)

Each pack is UTF-8 JSON with CRLF line ends, two-space indentation, keys in
the record's declaration order and every colour as "#rrggbbaa".

The two "macOS Classic" schemes are written exactly as tabled below. Every
other scheme is given by its name, mode, background, foreground and primary
colour, and its remaining 101 colours are derived from those by these rules
(mix(a, b, t) blends the gamma-encoded channels, t = 0 giving a; "ensure"
pushes a text colour towards white or black, whichever contrasts more with
its surface, until the WCAG contrast ratio is at least 4.55):

- surfaces are the background blended towards the foreground: muted 6 %,
  sidebar, list_even, table_even and description_list_label 4 %, group_box
  5 %, tab and tab_bar 6 %, list_hover and table_hover 8 %, accent 10 %,
  secondary, skeleton and tab_bar_segmented 12 %, border, input, borders of
  title bar, window, sidebar and table rows 18 %, switch 20 %, scrollbar
  thumb 30 % (40 % under the pointer); panel, list, list_head, tab_active,
  table, table_head, table_foot, accordion, tiles and switch_thumb are the
  background; the scrollbar is the background at alpha 0;
- popover: light schemes the background blended 40 % towards white, dark
  schemes 20 % towards black; title_bar: light 50 % towards white, dark the
  background blended 4 % towards the foreground;
- the palette hues (red, yellow, green, blue, magenta, cyan) start from a
  fixed set per mode, are blended 10 % towards the background and then
  pushed towards the foreground until they contrast at least 3.0 with the
  background; danger, warning, success and info are red, yellow, green and
  cyan; each "_light" hue is its hue blended 25 % towards the background;
- link is the blue hue blended half-way towards primary, ensured as text
  on the background; link_hover and link_active are link;
- the hover and active forms of primary, secondary, danger, warning,
  success and info: light schemes 10 % towards white (hover) and 10 %
  towards black (active), dark schemes 10 % and 20 % towards black;
- foregrounds on primary, danger, success, warning and info: the scheme's
  foreground or background, whichever contrasts more, ensured; the texts on
  secondary, accent, popover, sidebar and group_box are the foreground
  ensured on them; muted_foreground is the foreground blended 35 % towards
  the background, ensured on the background, and serves the tab text, the
  table head and foot texts and the description-list labels (each ensured
  on its own surface);
- ring, caret, progress_bar, slider_bar, sidebar_primary, list and table
  active borders are primary; selection is primary at alpha 0x4d,
  list_active and table_active at 0x15, drop_target at 0x33, drag_border at
  0xa6; accordion_hover is accent at 0xcc; the overlay is black at 0x80;
  slider_thumb and sidebar_primary_foreground are primary_foreground;
  sidebar_accent is accent with accent_foreground on it; tab_active_foreground
  is the foreground.
"""

import os

KEYS = """
primary secondary danger warning success muted link background foreground border accent accent_foreground
muted_foreground popover popover_foreground ring input primary_foreground secondary_foreground selection caret
overlay danger_foreground success_foreground warning_foreground info info_foreground primary_hover primary_active
secondary_hover secondary_active danger_hover danger_active warning_hover warning_active success_hover success_active
info_hover info_active link_hover link_active scrollbar scrollbar_thumb scrollbar_thumb_hover title_bar
title_bar_border window_border panel list list_active list_active_border list_even list_hover list_head tab
tab_active tab_active_foreground tab_bar tab_bar_segmented tab_foreground sidebar sidebar_border sidebar_foreground
sidebar_accent sidebar_accent_foreground sidebar_primary sidebar_primary_foreground table_row_border table_head
table_head_foreground table table_active table_active_border table_even table_foot table_foot_foreground
table_hover accordion accordion_hover group_box group_box_foreground progress_bar skeleton slider_bar slider_thumb
switch switch_thumb drag_border drop_target description_list_label description_list_label_foreground tiles red
red_light green green_light blue blue_light yellow yellow_light magenta magenta_light cyan cyan_light
""".split()
assert len(KEYS) == 104

MACOS = [
    ("primary", "#0060deff", "#077cfdff"),
    ("secondary", "#e0e0e0ff", "#353535ff"),
    ("danger", "#d21f07ff", "#ff5257ff"),
    ("warning", "#b59a00ff", "#ffc600ff"),
    ("success", "#319a00ff", "#30d158ff"),
    ("muted", "#eaeaeaff", "#202020ff"),
    ("link", "#0060deff", "#419cffff"),
    ("background", "#f9f9f9ff", "#131313ff"),
    ("foreground", "#000000ff", "#dededeff"),
    ("border", "#d2d2d2ff", "#303030ff"),
    ("accent", "#e0e0e0ff", "#282629ff"),
    ("accent_foreground", "#000000ff", "#cacccaff"),
    ("muted_foreground", "#707070ff", "#9d9d9dff"),
    ("popover", "#f5f5f5ff", "#101010ff"),
    ("popover_foreground", "#000000ff", "#cacccaff"),
    ("ring", "#0060deff", "#077cfdff"),
    ("input", "#d2d2d2ff", "#303030ff"),
    ("primary_foreground", "#ffffffff", "#f2f9ffff"),
    ("secondary_foreground", "#000000ff", "#dededeff"),
    ("selection", "#0060de4d", "#3f638b4d"),
    ("caret", "#0060deff", "#077cfdff"),
    ("overlay", "#00000080", "#00000080"),
    ("danger_foreground", "#ffffffff", "#f2f9ffff"),
    ("success_foreground", "#ffffffff", "#f2f9ffff"),
    ("warning_foreground", "#ffffffff", "#f2f9ffff"),
    ("info", "#007e8aff", "#07fdd3ff"),
    ("info_foreground", "#ffffffff", "#f2f9ffff"),
    ("primary_hover", "#196fe1ff", "#0872e6ff"),
    ("primary_active", "#0056c8ff", "#0263ceff"),
    ("secondary_hover", "#e5e5e5ff", "#35353599"),
    ("secondary_active", "#d9d9d9ff", "#353535ff"),
    ("danger_hover", "#d6351fff", "#e74c50ff"),
    ("danger_active", "#bd1c06ff", "#ff0f16ff"),
    ("warning_hover", "#bca419ff", "#e7b402ff"),
    ("warning_active", "#a38b00ff", "#cc9e00ff"),
    ("success_hover", "#45a419ff", "#2dbe51ff"),
    ("success_active", "#2c8b00ff", "#25a846ff"),
    ("info_hover", "#198a95ff", "#08e6c0ff"),
    ("info_active", "#00717cff", "#02ceabff"),
    ("link_hover", "#0060deff", "#419cffff"),
    ("link_active", "#0060deff", "#419cffff"),
    ("scrollbar", "#ffffff00", "#13131300"),
    ("scrollbar_thumb", "#c8c8c8ff", "#9f9f9fff"),
    ("scrollbar_thumb_hover", "#c8c8c8ff", "#9f9f9fff"),
    ("title_bar", "#fefefeff", "#1c1c1eff"),
    ("title_bar_border", "#dadadaff", "#303030ff"),
    ("window_border", "#d2d2d2ff", "#303030ff"),
    ("panel", "#f9f9f9ff", "#131313ff"),
    ("list", "#f9f9f9ff", "#131313ff"),
    ("list_active", "#0060de15", "#0059d115"),
    ("list_active_border", "#0060deff", "#077cfdff"),
    ("list_even", "#efefefff", "#232323ff"),
    ("list_hover", "#e7e7e7ff", "#28262999"),
    ("list_head", "#f9f9f9ff", "#131313ff"),
    ("tab", "#e9e9e9ff", "#131313ff"),
    ("tab_active", "#f9f9f9ff", "#131313ff"),
    ("tab_active_foreground", "#000000ff", "#dededeff"),
    ("tab_bar", "#e9e9e9ff", "#1c1c1eff"),
    ("tab_bar_segmented", "#e0e0e0ff", "#353535ff"),
    ("tab_foreground", "#606060ff", "#8f8f8fff"),
    ("sidebar", "#f3f3f3ff", "#171717ff"),
    ("sidebar_border", "#d2d2d2ff", "#303030ff"),
    ("sidebar_foreground", "#000000ff", "#dededeff"),
    ("sidebar_accent", "#e0e0e0ff", "#282629ff"),
    ("sidebar_accent_foreground", "#000000ff", "#cacccaff"),
    ("sidebar_primary", "#0060deff", "#077cfdff"),
    ("sidebar_primary_foreground", "#ffffffff", "#f2f9ffff"),
    ("table_row_border", "#d2d2d2ff", "#303030ff"),
    ("table_head", "#f9f9f9ff", "#131313ff"),
    ("table_head_foreground", "#707070ff", "#9d9d9dff"),
    ("table", "#f9f9f9ff", "#131313ff"),
    ("table_active", "#0060de15", "#0059d115"),
    ("table_active_border", "#0060deff", "#077cfdff"),
    ("table_even", "#efefefff", "#232323ff"),
    ("table_foot", "#f9f9f9ff", "#131313ff"),
    ("table_foot_foreground", "#707070ff", "#9d9d9dff"),
    ("table_hover", "#e7e7e7ff", "#28262999"),
    ("accordion", "#f9f9f9ff", "#131313ff"),
    ("accordion_hover", "#e0e0e0cc", "#282629cc"),
    ("group_box", "#efefefff", "#1d1d1dff"),
    ("group_box_foreground", "#000000ff", "#dededeff"),
    ("progress_bar", "#0060deff", "#077cfdff"),
    ("skeleton", "#e0e0e0ff", "#353535ff"),
    ("slider_bar", "#0060deff", "#077cfdff"),
    ("slider_thumb", "#ffffffff", "#f2f9ffff"),
    ("switch", "#d9d9d9ff", "#393939ff"),
    ("switch_thumb", "#f9f9f9ff", "#daecffff"),
    ("drag_border", "#0060dea6", "#077cfda6"),
    ("drop_target", "#0060de33", "#077cfd33"),
    ("description_list_label", "#f1f1f1ff", "#191919ff"),
    ("description_list_label_foreground", "#707070ff", "#9d9d9dff"),
    ("tiles", "#f9f9f9ff", "#131313ff"),
    ("red", "#d21f07ff", "#ff5257ff"),
    ("red_light", "#da4b37ff", "#d04549ff"),
    ("green", "#319a00ff", "#30d158ff"),
    ("green_light", "#59ad32ff", "#2aab4aff"),
    ("blue", "#0060deff", "#419cffff"),
    ("blue_light", "#327fe3ff", "#3881d0ff"),
    ("yellow", "#b59a00ff", "#ffc600ff"),
    ("yellow_light", "#c3ad32ff", "#d0a204ff"),
    ("magenta", "#9a0068ff", "#a550a7ff"),
    ("magenta_light", "#ad3285ff", "#884489ff"),
    ("cyan", "#007e8aff", "#07fdd3ff"),
    ("cyan_light", "#3297a0ff", "#09ceadff"),
]

# name, mode, background, foreground, primary
SCHEMES = [
    ("Adventure", "DARK", "#040404ff", "#feffffff", "#4384adff"),
    ("Adventure Time", "DARK", "#1f1d45ff", "#c7c7d4ff", "#5f72c6ff"),
    ("Alduin", "DARK", "#1c1c1cff", "#9e9e9eff", "#458588ff"),
    ("Asciinema", "DARK", "#121314ff", "#ccccccff", "#26b0d7ff"),
    ("Ayu Light", "LIGHT", "#fcfcfcff", "#5c6166ff", "#55b4d3ff"),
    ("Ayu Dark", "DARK", "#0d1016ff", "#b3b1adff", "#5ac1feff"),
    ("Catppuccin Latte", "LIGHT", "#e5e9efff", "#4c4f69ff", "#7287fdff"),
    ("Catppuccin Frappe", "DARK", "#232634ff", "#c6d0f5ff", "#8caaeeff"),
    ("Catppuccin Macchiato", "DARK", "#1e2030ff", "#cad3f5ff", "#8aadf4ff"),
    ("Catppuccin Mocha", "DARK", "#181825ff", "#cdd6f4ff", "#89b4faff"),
    ("Everforest Light", "LIGHT", "#fefceeff", "#5f6d75ff", "#e69875ff"),
    ("Everforest Dark", "DARK", "#262e34ff", "#d3c6aaff", "#e69875ff"),
    ("Fahrenheit", "DARK", "#000000ff", "#ffffceff", "#720202ff"),
    ("Flexoki Light", "LIGHT", "#fffcf0ff", "#100f0fff", "#3aa99fff"),
    ("Flexoki Dark", "DARK", "#100f0fff", "#cecdc3ff", "#24837bff"),
    ("Gruvbox Light", "LIGHT", "#fbf1c7ff", "#3c3836ff", "#d79921ff"),
    ("Gruvbox Dark", "DARK", "#1d2021ff", "#ebdbb2ff", "#d79921ff"),
    ("Harper", "DARK", "#010101ff", "#a8a49dff", "#b196c6ff"),
    ("Hybrid Light", "LIGHT", "#e4e4e4ff", "#1c1c1cff", "#005f87ff"),
    ("Hybrid Dark", "DARK", "#1d1f21ff", "#e8e8e8ff", "#15678aff"),
    ("Jellybeans", "DARK", "#151515ff", "#e8e8d3ff", "#97bedcff"),
    ("Kibble", "DARK", "#0e100aff", "#f7f7f7ff", "#6ce05cff"),
    ("Matrix", "DARK", "#020d02ff", "#88ff88ff", "#00ff00ff"),
    ("Mellifluous Light", "LIGHT", "#e7e7e7ff", "#383a42ff", "#5a6599ff"),
    ("Mellifluous Dark", "DARK", "#1a1a1aff", "#abb2bfff", "#5a6599ff"),
    ("Molokai Light", "LIGHT", "#fefaf9ff", "#0a0a0aff", "#e14774ff"),
    ("Molokai Dark", "DARK", "#1b1d1eff", "#f8f8f2ff", "#dc1860ff"),
    ("Solarized Light", "LIGHT", "#fdf6e3ff", "#586e75ff", "#586e75ff"),
    ("Solarized Dark", "DARK", "#002b36ff", "#fdf6e3ff", "#0d667dff"),
    ("Spaceduck", "DARK", "#0f111bff", "#a3a49dff", "#089cc5ff"),
    ("Tokyo Night", "DARK", "#1a1b26ff", "#c0caf5ff", "#7aa2f7ff"),
    ("Tokyo Storm", "DARK", "#24283bff", "#c0caf5ff", "#7aa2f7ff"),
    ("Tokyo Moon", "DARK", "#222436ff", "#c0caf5ff", "#82aaffff"),
    ("Twilight", "DARK", "#141414ff", "#dcdcdcff", "#cda869ff"),
    ("macOS Classic Light", "LIGHT", "#f9f9f9ff", "#000000ff", "#0060deff"),
    ("macOS Classic Dark", "DARK", "#131313ff", "#dededeff", "#077cfdff"),
]

# file, pack name, credit line, source link, scheme names
PACKS = [
    ("Adventure.json", "Adventure", "After the Adventure terminal colours", "https://github.com/mbadolato/iTerm2-Color-Schemes", ["Adventure", "Adventure Time"]),
    ("Alduin.json", "Alduin", "After the Alduin colour scheme", "https://github.com/AlessandroYorba/Alduin", ["Alduin"]),
    ("Asciinema.json", "Asciinema", "After the asciinema player theme", "https://github.com/asciinema/asciinema-player", ["Asciinema"]),
    ("Ayu Light.json", "Ayu Light", "After the Ayu colours", "https://github.com/ayu-theme/ayu-colors", ["Ayu Light", "Ayu Dark"]),
    ("Catppuccin.json", "Catppuccin", "After the Catppuccin palette", "https://github.com/catppuccin/catppuccin", ["Catppuccin Latte", "Catppuccin Frappe", "Catppuccin Macchiato", "Catppuccin Mocha"]),
    ("Everforest.json", "Everforest", "After the Everforest colour scheme", "https://github.com/sainnhe/everforest", ["Everforest Light", "Everforest Dark"]),
    ("Fahrenheit.json", "Fahrenheit", "After the Fahrenheit terminal colours", "https://github.com/mbadolato/iTerm2-Color-Schemes", ["Fahrenheit"]),
    ("Flexoki.json", "Flexoki", "After the Flexoki palette", "https://stephango.com/flexoki", ["Flexoki Light", "Flexoki Dark"]),
    ("Gruvbox.json", "Gruvbox", "After the Gruvbox colour scheme", "https://github.com/morhetz/gruvbox", ["Gruvbox Light", "Gruvbox Dark"]),
    ("Harper.json", "Harper", "After the Harper terminal colours", "https://github.com/mbadolato/iTerm2-Color-Schemes", ["Harper"]),
    ("Hybrid.json", "Hybrid", "After the Hybrid colour scheme", "https://github.com/w0ng/vim-hybrid", ["Hybrid Light", "Hybrid Dark"]),
    ("Jellybeans.json", "Jellybeans", "After the Jellybeans colour scheme", "https://github.com/nanotech/jellybeans.vim", ["Jellybeans"]),
    ("Kibble.json", "Kibble", "After the Kibble terminal colours", "https://github.com/mbadolato/iTerm2-Color-Schemes", ["Kibble"]),
    ("Matrix.json", "Matrix", "After the Matrix terminal colours", "https://github.com/mbadolato/iTerm2-Color-Schemes", ["Matrix"]),
    ("Mellifluous.json", "Mellifluous", "After the Mellifluous colour scheme", "https://github.com/ramojus/mellifluous.nvim", ["Mellifluous Light", "Mellifluous Dark"]),
    ("Molokai.json", "Molokai", "After the Molokai colour scheme", "https://github.com/tomasr/molokai", ["Molokai Light", "Molokai Dark"]),
    ("Solarized.json", "Solarized", "After the Solarized palette", "https://ethanschoonover.com/solarized/", ["Solarized Light", "Solarized Dark"]),
    ("Spaceduck.json", "Spaceduck", "After the Spaceduck colour scheme", "https://github.com/pineapplegiant/spaceduck", ["Spaceduck"]),
    ("Tokyo.json", "Tokyo", "After the Tokyo Night colour scheme", "https://github.com/enkia/tokyo-night-vscode-theme", ["Tokyo Night", "Tokyo Storm", "Tokyo Moon"]),
    ("Twilight.json", "Twilight", "After the Twilight colour scheme", "https://github.com/mbadolato/iTerm2-Color-Schemes", ["Twilight"]),
    ("macOS Classic.json", "macOS Classic", "After the classic macOS appearance", "https://developer.apple.com/design/human-interface-guidelines/color", ["macOS Classic Light", "macOS Classic Dark"]),
]

HUES = {
    "LIGHT": {"red": "#d21f07ff", "yellow": "#b59a00ff", "green": "#319a00ff", "blue": "#0060deff", "magenta": "#9a0068ff", "cyan": "#007e8aff"},
    "DARK": {"red": "#ff5257ff", "yellow": "#ffc600ff", "green": "#30d158ff", "blue": "#419cffff", "magenta": "#a550a7ff", "cyan": "#07fdd3ff"},
}

WHITE = (255, 255, 255, 255)
BLACK = (0, 0, 0, 255)


def parse(text):
    return tuple(int(text[i:i + 2], 16) for i in (1, 3, 5, 7))


def hexa(c):
    return "#%02x%02x%02x%02x" % c


def mix(a, b, t):
    # Round half up on exact values, so that the bytes never depend on the
    # platform's rounding of ties.
    return tuple(int(x + (y - x) * t + 0.5) for x, y in zip(a[:3], b[:3])) + (255,)


def with_alpha(c, alpha):
    return c[:3] + (alpha,)


def luminance(c):
    def lin(v):
        v = v / 255.0
        return v / 12.92 if v <= 0.03928 else ((v + 0.055) / 1.055) ** 2.4
    return 0.2126 * lin(c[0]) + 0.7152 * lin(c[1]) + 0.0722 * lin(c[2])


def contrast(a, b):
    x, y = luminance(a) + 0.05, luminance(b) + 0.05
    return max(x, y) / min(x, y)


def push(c, surface, target, towards):
    t = 0.0
    out = c
    while contrast(out, surface) < target and t < 1.0:
        t = round(t + 0.02, 2)
        out = mix(c, towards, t)
    return out


def ensure(text, surface, target=4.55):
    extreme = WHITE if contrast(WHITE, surface) >= contrast(BLACK, surface) else BLACK
    return push(text, surface, target, extreme)


def derive(name, mode, bg_text, fg_text, primary_text):
    bg, fg, primary = parse(bg_text), parse(fg_text), parse(primary_text)
    light = mode == "LIGHT"
    c = {}
    surface = lambda t: mix(bg, fg, t)

    hues = {}
    for hue, text in HUES[mode].items():
        base = mix(parse(text), bg, 0.10)
        hues[hue] = push(base, bg, 3.0, fg)
    def hover(x):
        return mix(x, WHITE, 0.10) if light else mix(x, BLACK, 0.10)
    def active(x):
        return mix(x, BLACK, 0.10) if light else mix(x, BLACK, 0.20)
    def on(x):
        best = fg if contrast(fg, x) >= contrast(bg, x) else bg
        return ensure(best, x)

    c["primary"] = primary
    c["secondary"] = surface(0.12)
    c["danger"] = hues["red"]
    c["warning"] = hues["yellow"]
    c["success"] = hues["green"]
    c["muted"] = surface(0.06)
    c["link"] = ensure(mix(hues["blue"], primary, 0.5), bg)
    c["background"] = bg
    c["foreground"] = fg
    c["border"] = surface(0.18)
    c["accent"] = surface(0.10)
    c["accent_foreground"] = ensure(fg, c["accent"])
    c["muted_foreground"] = ensure(mix(fg, bg, 0.35), bg)
    c["popover"] = mix(bg, WHITE, 0.40) if light else mix(bg, BLACK, 0.20)
    c["popover_foreground"] = ensure(fg, c["popover"])
    c["ring"] = primary
    c["input"] = c["border"]
    c["primary_foreground"] = on(primary)
    c["secondary_foreground"] = ensure(fg, c["secondary"])
    c["selection"] = with_alpha(primary, 0x4d)
    c["caret"] = primary
    c["overlay"] = (0, 0, 0, 0x80)
    c["danger_foreground"] = on(c["danger"])
    c["success_foreground"] = on(c["success"])
    c["warning_foreground"] = on(c["warning"])
    c["info"] = hues["cyan"]
    c["info_foreground"] = on(c["info"])
    for role in ("primary", "secondary", "danger", "warning", "success", "info"):
        c[role + "_hover"] = hover(c[role])
        c[role + "_active"] = active(c[role])
    c["link_hover"] = c["link"]
    c["link_active"] = c["link"]
    c["scrollbar"] = with_alpha(bg, 0)
    c["scrollbar_thumb"] = surface(0.30)
    c["scrollbar_thumb_hover"] = surface(0.40)
    c["title_bar"] = mix(bg, WHITE, 0.50) if light else surface(0.04)
    c["title_bar_border"] = c["border"]
    c["window_border"] = c["border"]
    c["panel"] = bg
    c["list"] = bg
    c["list_active"] = with_alpha(primary, 0x15)
    c["list_active_border"] = primary
    c["list_even"] = surface(0.04)
    c["list_hover"] = surface(0.08)
    c["list_head"] = bg
    c["tab"] = surface(0.06)
    c["tab_active"] = bg
    c["tab_active_foreground"] = fg
    c["tab_bar"] = surface(0.06)
    c["tab_bar_segmented"] = surface(0.12)
    c["tab_foreground"] = ensure(c["muted_foreground"], c["tab"])
    c["sidebar"] = surface(0.04)
    c["sidebar_border"] = c["border"]
    c["sidebar_foreground"] = ensure(fg, c["sidebar"])
    c["sidebar_accent"] = c["accent"]
    c["sidebar_accent_foreground"] = c["accent_foreground"]
    c["sidebar_primary"] = primary
    c["sidebar_primary_foreground"] = c["primary_foreground"]
    c["table_row_border"] = c["border"]
    c["table_head"] = bg
    c["table_head_foreground"] = ensure(c["muted_foreground"], bg)
    c["table"] = bg
    c["table_active"] = with_alpha(primary, 0x15)
    c["table_active_border"] = primary
    c["table_even"] = surface(0.04)
    c["table_foot"] = bg
    c["table_foot_foreground"] = c["table_head_foreground"]
    c["table_hover"] = surface(0.08)
    c["accordion"] = bg
    c["accordion_hover"] = with_alpha(c["accent"], 0xcc)
    c["group_box"] = surface(0.05)
    c["group_box_foreground"] = ensure(fg, c["group_box"])
    c["progress_bar"] = primary
    c["skeleton"] = surface(0.12)
    c["slider_bar"] = primary
    c["slider_thumb"] = c["primary_foreground"]
    c["switch"] = surface(0.20)
    c["switch_thumb"] = bg
    c["drag_border"] = with_alpha(primary, 0xa6)
    c["drop_target"] = with_alpha(primary, 0x33)
    c["description_list_label"] = surface(0.04)
    c["description_list_label_foreground"] = ensure(c["muted_foreground"], c["description_list_label"])
    c["tiles"] = bg
    for hue in ("red", "green", "blue", "yellow", "magenta", "cyan"):
        c[hue] = hues[hue]
        c[hue + "_light"] = mix(hues[hue], bg, 0.25)
    return [(k, hexa(c[k])) for k in KEYS]


def scheme_colors(name, mode, bg, fg, primary):
    if name.startswith("macOS Classic "):
        column = 1 if mode == "LIGHT" else 2
        return [(row[0], row[column]) for row in MACOS]
    return derive(name, mode, bg, fg, primary)


def quote(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def write_pack(folder, file_name, pack_name, author, url, names):
    by_name = {s[0]: s for s in SCHEMES}
    lines = ["{", "  \"name\": " + quote(pack_name) + ",", "  \"author\": " + quote(author) + ",",
             "  \"url\": " + quote(url) + ",", "  \"polychromies\": ["]
    for i, name in enumerate(names):
        scheme = by_name[name]
        members = [("name", quote(name)), ("theme_mode", quote(scheme[1]))]
        members += [(k, quote(v)) for k, v in scheme_colors(*scheme)]
        lines.append("    {")
        for j, (k, v) in enumerate(members):
            lines.append("      " + quote(k) + ": " + v + ("," if j + 1 < len(members) else ""))
        lines.append("    }" + ("," if i + 1 < len(names) else ""))
    lines += ["  ]", "}"]
    with open(os.path.join(folder, file_name), "wb") as f:
        f.write(("\r\n".join(lines) + "\r\n").encode("utf-8"))


def main():
    folder = os.path.dirname(os.path.abspath(__file__))
    for pack in PACKS:
        write_pack(folder, *pack)


if __name__ == "__main__":
    main()
