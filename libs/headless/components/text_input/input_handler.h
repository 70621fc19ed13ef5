#pragma once
// TextInputHandler: the platform's way into a focused text input for typed
// text and input-method compositions. It speaks UTF-16 code units, as the
// platform does, and converts at the edge with the rounding of the editing
// model (inside a character: its end; past the end: the end). Each slot
// leases the renderer through `lease` for its duration.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "headless/components/text_input/xrenderer.h"
#include "loom/platform/platform_window.h"

namespace headless::components::text_input {

struct Utf16Selection {
  OffsetRange range;
  bool reversed { false };
  friend bool operator==(const Utf16Selection&, const Utf16Selection&) = default;
};

class TextInputHandler final : public loom::platform::InputHandler {
 public:
  using Work = std::function<void(TextInputRenderer&, TextInputHost&)>;
  using Lease = std::function<void(const Work&)>;

  explicit TextInputHandler(Lease lease) : m_lease(std::move(lease)) {}

  // Slots in the platform's order.
  std::optional<Utf16Selection> selection_range();
  std::optional<OffsetRange> composition_range();
  std::string text_in_range(OffsetRange range, OffsetRange* adjusted = nullptr);
  void replace_text(std::optional<OffsetRange> range, std::string_view text);
  void replace_and_mark_text(std::optional<OffsetRange> range, std::string_view text,
                             std::optional<OffsetRange> selected);
  void clear_composition();
  // The text input gives the platform no bounds, so it does not place the
  // composition window.
  std::optional<OffsetRange> bounds_for_range(OffsetRange range);
  // The point in the input's text coordinates, as the mouse handler turns
  // window points into them.
  std::optional<std::size_t> character_index_for_point(Vec2 point);
  bool check_alive();

  // loom::platform::InputHandler
  bool accepts_text_input() override { return check_alive(); }
  void replace_text_in_range(std::optional<std::pair<std::size_t, std::size_t>> range,
                             std::string_view text) override;
  void replace_and_mark_text_in_range(std::optional<std::pair<std::size_t, std::size_t>> range,
                                      std::string_view text,
                                      std::optional<std::pair<std::size_t, std::size_t>> selected) override;

 private:
  Lease m_lease;
};

}  // namespace headless::components::text_input
