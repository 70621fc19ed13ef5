#include "headless/components/text_input/input_handler.h"

#include <cmath>

#include <fmt/format.h>

#include "xlog/xlog.h"

namespace headless::components::text_input {

namespace {
constexpr const char* kTarget = "headless::components::text_input::xrenderer::input_handler";
}

std::optional<Utf16Selection> TextInputHandler::selection_range() {
  std::optional<Utf16Selection> out;
  m_lease([&](TextInputRenderer& input, TextInputHost&) {
    if (auto range = input.selected_range()) out = Utf16Selection {input.to_utf16(*range), false};
  });
  return out;
}

std::optional<OffsetRange> TextInputHandler::composition_range() {
  std::optional<OffsetRange> out;
  m_lease([&](TextInputRenderer& input, TextInputHost&) {
    if (input.marked_range()) out = input.to_utf16(*input.marked_range());
  });
  return out;
}

std::string TextInputHandler::text_in_range(OffsetRange range, OffsetRange* adjusted) {
  std::string out;
  m_lease([&](TextInputRenderer& input, TextInputHost&) { out = input.text_in_range(range, adjusted); });
  return out;
}

void TextInputHandler::replace_text(std::optional<OffsetRange> range, std::string_view text) {
  m_lease([&](TextInputRenderer& input, TextInputHost& host) { input.replace_text_in_range(range, text, host); });
}

void TextInputHandler::replace_text_in_range(std::optional<std::pair<std::size_t, std::size_t>> range,
                                             std::string_view text) {
  std::optional<OffsetRange> r;
  if (range) r = OffsetRange {range->first, range->second};
  replace_text(r, text);
}

void TextInputHandler::replace_and_mark_text_in_range(std::optional<std::pair<std::size_t, std::size_t>> range,
                                                      std::string_view text,
                                                      std::optional<std::pair<std::size_t, std::size_t>> selected) {
  auto to_range = [](const std::optional<std::pair<std::size_t, std::size_t>>& r) -> std::optional<OffsetRange> {
    if (!r) return std::nullopt;
    return OffsetRange {r->first, r->second};
  };
  replace_and_mark_text(to_range(range), text, to_range(selected));
}

void TextInputHandler::replace_and_mark_text(std::optional<OffsetRange> range, std::string_view text,
                                                      std::optional<OffsetRange> selected) {
  m_lease([&](TextInputRenderer& input, TextInputHost& host) {
    input.replace_and_mark_text_in_range(range, text, selected, host);
  });
}

void TextInputHandler::clear_composition() {
  m_lease([&](TextInputRenderer& input, TextInputHost&) { input.clear_composition(); });
}

std::optional<OffsetRange> TextInputHandler::bounds_for_range(OffsetRange range) {
  XLOG_DEBUG(kTarget, "bounds_for_range");
  m_lease([&](TextInputRenderer& input, TextInputHost&) {
    OffsetRange r = input.to_utf8(range);
    auto start = input.position_of(r.start, loom::text::Bias::Left);
    auto end = input.position_of(r.end, loom::text::Bias::Left);
    auto show = [](const std::optional<loom::text::CaretPosition>& p) {
      return p ? fmt::format("Some(({}, {}))", p->point.x, p->point.y) : std::string("None");
    };
    XLOG_DEBUG(kTarget, "start_origin={}, end_origin={}", show(start), show(end));
  });
  return std::nullopt;
}

std::optional<std::size_t> TextInputHandler::character_index_for_point(Vec2 point) {
  XLOG_DEBUG(kTarget, "character_index_for_point");
  std::optional<std::size_t> out;
  if (std::isnan(point.x) || std::isnan(point.y)) return out;
  m_lease([&](TextInputRenderer& input, TextInputHost&) {
    Vec2 local {point.x - input.text_origin.x - input.scroll_offset.x,
                point.y - input.text_origin.y - input.scroll_offset.y};
    out = input.rope().utf8_to_utf16(input.hit_test(local).utf8_ix);
  });
  return out;
}

bool TextInputHandler::check_alive() {
  m_lease([](TextInputRenderer&, TextInputHost&) {});
  return true;
}

}  // namespace headless::components::text_input
