#pragma once
// TextInputHandler: the platform's way into a focused text input for typed
// text and input-method compositions. Offsets are byte offsets into the
// input's UTF-8 text, as everywhere in the editing model; the input method's
// windows are placed at the caret (or the selection) that it answers for.
// Each slot leases the renderer through `lease` for its duration.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "headless/components/text_input/xrenderer.h"
#include "loom/platform/platform_window.h"

namespace headless::components::text_input {

struct Selection {
  OffsetRange range;
  bool reversed { false };
  friend bool operator==(const Selection&, const Selection&) = default;
};

class TextInputHandler final : public loom::platform::InputHandler {
 public:
  using Work = std::function<void(TextInputRenderer&, TextInputHost&)>;
  using Lease = std::function<void(const Work&)>;

  explicit TextInputHandler(Lease lease) : m_lease(std::move(lease)) {}

  // Slots in the platform's order.
  std::optional<Selection> selection_range();
  std::optional<OffsetRange> composition_range();
  std::string text_in_range(OffsetRange range, OffsetRange* adjusted = nullptr);
  void replace_text(std::optional<OffsetRange> range, std::string_view text);
  void replace_and_mark_text(std::optional<OffsetRange> range, std::string_view text,
                             std::optional<OffsetRange> selected);
  void clear_composition();
  // Where the range is drawn, in logical window coordinates: from the caret
  // of its start to that of its end, a caret's height high (the start's
  // caret alone when the range spans lines); none before the first layout.
  std::optional<loom::geometry::Bounds<loom::geometry::Pixels>> bounds_for_range(OffsetRange range);
  // The point in the input's text coordinates, as the mouse handler turns
  // window points into them.
  std::optional<std::size_t> character_index_for_point(Vec2 point);
  bool check_alive();

  // loom::platform::InputHandler
  bool accepts_text_input() override { return check_alive(); }
  void replace_text_in_range(std::optional<OffsetRange> range, std::string_view text) override {
    replace_text(range, text);
  }
  void replace_and_mark_text_in_range(std::optional<OffsetRange> range, std::string_view text,
                                      std::optional<OffsetRange> selected) override {
    replace_and_mark_text(range, text, selected);
  }
  // The selection, else the caret.
  std::optional<OffsetRange> ime_selection_range() override;
  std::optional<loom::geometry::Bounds<loom::geometry::Pixels>> ime_bounds_for_range(OffsetRange range) override {
    return bounds_for_range(range);
  }

 private:
  Lease m_lease;
};

}  // namespace headless::components::text_input
