/*
 * Reads and writes colour schemes as JSON and completes a scheme with its scale pairs. Both public
 * readers go through read_document, which parses the text and hands the value to read_exact with
 * the record's field count; read_schemes does the same for each scheme inside a pack. One field
 * list per record serves reading and writing alike. from_base comes afterwards and needs the role
 * colours and the mode in place, because seven of the eight pairs are computed from them.
 */
#include "theme/shadow_ui/shadow_ui_polychromy.h"

#include <array>

#include <fmt/format.h>

#include "color/hex.h"
#include "color/json.h"
#include "theme/compute_color_scale_from_leonardo.h"
#include "xjson/record.h"
#include "xjson/theme_mode.h"

namespace theme::shadow_ui {

// NOTE: the JSON hooks stay out of the header so that users of the records
// do not pull in the JSON layer; ADL finds them here, in the types' namespace.
XJSON_DECLARE_RECORD(ShadowUIPolychromyBase);
XJSON_DECLARE_RECORD(ShadowUIPolychromyPack);

namespace {

// A record read as the derived reader reads it, except that an array form
// with more elements than fields fails as trailing characters at the first
// extra element, as a streaming reader sees it.
template <class T>
bool read_exact(const xjson::Value& v, T& out, xjson::Cx& cx, std::size_t fields) {
  // Only an array that is too long needs care here; objects and shorter arrays go straight to
  // xjson_read. A pack has 4 fields, so for an array of 5 elements the first 4 are read as a
  // record and the failure is reported at the fifth.
  if (v.is_array() && v.size() > fields) {
    xjson::Value head(xjson::Value::Array(v.as_array().begin(), v.as_array().begin() + static_cast<std::ptrdiff_t>(fields)));
    // The copied head takes over the offsets of the original array, so errors about the array as a
    // whole still point into the document.
    head.set_offsets(v.begin_offset(), v.end_offset());
    // An error within the first fields comes before the extra element in the text, so it has to be
    // reported first.
    if (!xjson_read(head, out, cx)) return false;
    return cx.fail_at("trailing characters", v.as_array()[fields].begin_offset() + 1);
  }
  return xjson_read(v, out, cx);
}

// Replaces the contents of out. On failure out keeps the schemes read so far and the one that
// failed, which does no harm in read_document because it returns the error and drops the whole
// record.
bool read_schemes(const xjson::Value& v, std::vector<ShadowUIPolychromyBase>& out, xjson::Cx& cx) {
  if (!v.is_array()) return cx.invalid_type(v, "a sequence");
  out.clear();
  out.reserve(v.size());
  for (const xjson::Value& item : v.as_array()) {
    // 106 is the number of fields in a scheme: name, theme_mode and 104 colours. The entry is
    // added first and then filled in place.
    if (!read_exact(item, out.emplace_back(), cx, 106)) return cx.child_failed(item);
  }
  return true;
}

void write_schemes(xjson::Writer& w, const std::vector<ShadowUIPolychromyBase>& list) {
  w.begin_array();
  for (const ShadowUIPolychromyBase& item : list) xjson_write(w, item);
  w.end_array();
}

// Parses the whole text, then reads it as one record of type T. The argument fields must equal the
// number of entries in T's XJSON_RECORD list, since read_exact uses it to tell when an array is
// too long.
template <class T>
xstd::Result<T> read_document(std::string_view text, std::size_t fields) {
  xjson::ParseOptions options;
  // Repeated keys must survive parsing, or the record reader could not see and refuse them.
  options.keep_duplicate_keys = true;
  xjson::Value doc = TRY(xjson::parse(text, options));
  xjson::Cx cx(text);
  T out {};
  if (!read_exact(doc, out, cx, fields)) return cx.take_error();
  return out;
}

PolychromyScale scale_from_hex(const std::array<std::string_view, 12>& solid, const std::array<std::string_view, 12>& alpha) {
  PolychromyScale scale;
  scale.steps = color::color_scale_from_hex(solid);
  scale.alpha_steps = color::color_scale_from_hex(alpha);
  return scale;
}

// Both calls start from the same colour; the alpha steps are not derived from scale.steps but work
// out their own solid steps again, so each pair costs that computation twice.
PolychromyScale generated_scale(const color::Hsla& c, bool dark) {
  PolychromyScale scale;
  scale.steps = compute_color_scale_from_leonardo(c, dark);
  scale.alpha_steps = compute_alpha_scale(c, dark);
  return scale;
}

}  // namespace

// The order here must stay that of the struct, because the array form is matched by position and
// written keys follow it. switch_ is renamed since "switch" is a C++ keyword and cannot be a
// member name. A new field has to be added to the struct and to this list, and the count 106
// raised in read_schemes and read_polychromy; otherwise the array form with the new element is
// refused.
XJSON_RECORD(ShadowUIPolychromyBase, "ShadowUIPolychromyBase",
    XJSON_FIELD(name),
    XJSON_FIELD(theme_mode),
    XJSON_FIELD(primary),
    XJSON_FIELD(secondary),
    XJSON_FIELD(danger),
    XJSON_FIELD(warning),
    XJSON_FIELD(success),
    XJSON_FIELD(muted),
    XJSON_FIELD(link),
    XJSON_FIELD(background),
    XJSON_FIELD(foreground),
    XJSON_FIELD(border),
    XJSON_FIELD(accent),
    XJSON_FIELD(accent_foreground),
    XJSON_FIELD(muted_foreground),
    XJSON_FIELD(popover),
    XJSON_FIELD(popover_foreground),
    XJSON_FIELD(ring),
    XJSON_FIELD(input),
    XJSON_FIELD(primary_foreground),
    XJSON_FIELD(secondary_foreground),
    XJSON_FIELD(selection),
    XJSON_FIELD(caret),
    XJSON_FIELD(overlay),
    XJSON_FIELD(danger_foreground),
    XJSON_FIELD(success_foreground),
    XJSON_FIELD(warning_foreground),
    XJSON_FIELD(info),
    XJSON_FIELD(info_foreground),
    XJSON_FIELD(primary_hover),
    XJSON_FIELD(primary_active),
    XJSON_FIELD(secondary_hover),
    XJSON_FIELD(secondary_active),
    XJSON_FIELD(danger_hover),
    XJSON_FIELD(danger_active),
    XJSON_FIELD(warning_hover),
    XJSON_FIELD(warning_active),
    XJSON_FIELD(success_hover),
    XJSON_FIELD(success_active),
    XJSON_FIELD(info_hover),
    XJSON_FIELD(info_active),
    XJSON_FIELD(link_hover),
    XJSON_FIELD(link_active),
    XJSON_FIELD(scrollbar),
    XJSON_FIELD(scrollbar_thumb),
    XJSON_FIELD(scrollbar_thumb_hover),
    XJSON_FIELD(title_bar),
    XJSON_FIELD(title_bar_border),
    XJSON_FIELD(window_border),
    XJSON_FIELD(panel),
    XJSON_FIELD(list),
    XJSON_FIELD(list_active),
    XJSON_FIELD(list_active_border),
    XJSON_FIELD(list_even),
    XJSON_FIELD(list_hover),
    XJSON_FIELD(list_head),
    XJSON_FIELD(tab),
    XJSON_FIELD(tab_active),
    XJSON_FIELD(tab_active_foreground),
    XJSON_FIELD(tab_bar),
    XJSON_FIELD(tab_bar_segmented),
    XJSON_FIELD(tab_foreground),
    XJSON_FIELD(sidebar),
    XJSON_FIELD(sidebar_border),
    XJSON_FIELD(sidebar_foreground),
    XJSON_FIELD(sidebar_accent),
    XJSON_FIELD(sidebar_accent_foreground),
    XJSON_FIELD(sidebar_primary),
    XJSON_FIELD(sidebar_primary_foreground),
    XJSON_FIELD(table_row_border),
    XJSON_FIELD(table_head),
    XJSON_FIELD(table_head_foreground),
    XJSON_FIELD(table),
    XJSON_FIELD(table_active),
    XJSON_FIELD(table_active_border),
    XJSON_FIELD(table_even),
    XJSON_FIELD(table_foot),
    XJSON_FIELD(table_foot_foreground),
    XJSON_FIELD(table_hover),
    XJSON_FIELD(accordion),
    XJSON_FIELD(accordion_hover),
    XJSON_FIELD(group_box),
    XJSON_FIELD(group_box_foreground),
    XJSON_FIELD(progress_bar),
    XJSON_FIELD(skeleton),
    XJSON_FIELD(slider_bar),
    XJSON_FIELD(slider_thumb),
    XJSON_FIELD(switch_).rename("switch"),
    XJSON_FIELD(switch_thumb),
    XJSON_FIELD(drag_border),
    XJSON_FIELD(drop_target),
    XJSON_FIELD(description_list_label),
    XJSON_FIELD(description_list_label_foreground),
    XJSON_FIELD(tiles),
    XJSON_FIELD(red),
    XJSON_FIELD(red_light),
    XJSON_FIELD(green),
    XJSON_FIELD(green_light),
    XJSON_FIELD(blue),
    XJSON_FIELD(blue_light),
    XJSON_FIELD(yellow),
    XJSON_FIELD(yellow_light),
    XJSON_FIELD(magenta),
    XJSON_FIELD(magenta_light),
    XJSON_FIELD(cyan),
    XJSON_FIELD(cyan_light))

XJSON_RECORD(ShadowUIPolychromyPack, "ShadowUIPolychromyPack",
    XJSON_FIELD(name),
    XJSON_FIELD(author),
    XJSON_FIELD(url),
    XJSON_FIELD(polychromies).with(&read_schemes, &write_schemes))

xstd::Result<ShadowUIPolychromyPack> read_polychromy_pack(std::string_view text) {
  // The 4 fields are name, author, url and polychromies.
  return read_document<ShadowUIPolychromyPack>(text, 4);
}

xstd::Result<ShadowUIPolychromyBase> read_polychromy(std::string_view text) {
  return read_document<ShadowUIPolychromyBase>(text, 106);
}

// Takes the base record, so a completed scheme passed here is written without its scale pairs;
// from_base can derive them again after reading.
std::string polychromy_to_json(const ShadowUIPolychromyBase& base) {
  std::string out;
  xjson::Writer w(out);
  xjson_write(w, base);
  return out;
}

// Both pairs are built on the first call, whichever mode is asked for, and the reference stays
// valid from then on. The light alpha steps are black and give the solid step when laid over
// white: step 3 has alpha 0x0f, or 15, and 255 - 15 = 240 = 0xf0, which is "#f0f0f0". The dark
// ones are white over the first dark step, so alpha step 1 there is fully transparent.
const PolychromyScale& polychromy_gray_scale(ThemeMode mode) {
  static const PolychromyScale light = scale_from_hex(
      { "#fcfcfcff", "#f9f9f9ff", "#f0f0f0ff", "#e8e8e8ff", "#e0e0e0ff", "#d9d9d9ff", "#cececeff", "#bbbbbbff", "#8d8d8dff",
        "#838383ff", "#646464ff", "#202020ff" },
      { "#00000003", "#00000006", "#0000000f", "#00000017", "#0000001f", "#00000026", "#00000031", "#00000044", "#00000072",
        "#0000007c", "#0000009b", "#000000df" });
  static const PolychromyScale dark = scale_from_hex(
      { "#111111ff", "#191919ff", "#222222ff", "#2a2a2aff", "#313131ff", "#3a3a3aff", "#484848ff", "#606060ff", "#6e6e6eff",
        "#7b7b7bff", "#b4b4b4ff", "#eeeeeeff" },
      { "#00000000", "#ffffff09", "#ffffff12", "#ffffff1b", "#ffffff22", "#ffffff2c", "#ffffff3b", "#ffffff55", "#ffffff64",
        "#ffffff72", "#ffffffaf", "#ffffffed" });
  return mode == ThemeMode::Dark ? dark : light;
}

ShadowUIPolychromy ShadowUIPolychromy::from_base(ShadowUIPolychromyBase base) {
  ShadowUIPolychromy out;
  // This must come first: dark() and the role colours below are read from out, and base has been
  // moved from after this line.
  static_cast<ShadowUIPolychromyBase&>(out) = std::move(base);
  bool dark = out.dark();
  // The solid steps ignore the alpha of the role colour. info has hover and active colours but
  // gets no pair.
  out.primary_scale = generated_scale(out.primary, dark);
  out.secondary_scale = generated_scale(out.secondary, dark);
  out.danger_scale = generated_scale(out.danger, dark);
  out.warning_scale = generated_scale(out.warning, dark);
  out.success_scale = generated_scale(out.success, dark);
  out.muted_scale = generated_scale(out.muted, dark);
  out.link_scale = generated_scale(out.link, dark);
  // Gray depends on the mode alone, so all schemes of one mode share the same values.
  out.gray_scale = polychromy_gray_scale(out.theme_mode);
  return out;
}

}  // namespace theme::shadow_ui

