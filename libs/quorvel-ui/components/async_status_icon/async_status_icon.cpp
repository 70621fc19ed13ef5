/*
 * Draws an AsyncStatus as one small box with an icon in it. render() logs the status, takes the
 * box's style from async_status_style() and the glyph from async_status_icon(), then joins them in
 * a div. Both helpers look only at the status kind, so they have to agree on which kinds count as
 * a success.
 */
#include "quorvel-ui/components/async_status_icon/async_status_icon.h"

#include "headless/components/kit_style.h"
#include "quorvel-ui/components/button/button.h"
#include "theme/theme.h"
#include "xlog/xlog.h"

namespace quorvel_ui::components::async_status_icon {

namespace {
constexpr const char* kTarget = "quorvel_ui::components::async_status_icon::async_status_icon";
}

std::string_view AsyncStatus::debug_name() const {
  switch (kind) {
    case Kind::Errored: return "Errored";
    case Kind::Initial: return "Initial";
    case Kind::Awaiting: return "Awaiting";
    case Kind::Succeeded: return "Succeeded";
  }
  // Reached only by a value outside the enumerators, such as 1, which Kind skips; it reads as
  // "Initial".
  return "Initial";
}

loom::style::StyleRefinement async_status_style(const AsyncStatus& status, const theme::Theme& t) {
  const bool succeeded = status.kind == AsyncStatus::Kind::Succeeded;
  const auto& colors = t.role_colors(succeeded ? theme::ColorRole::Success : theme::ColorRole::Danger);
  loom::style::StyleRefinement s;
  s.display = loom::style::Display::Flex;
  s.align_items = loom::style::AlignItems::Center;
  s.justify_content = loom::style::AlignContent::Center;
  s.text.color = colors.step(10);
  // The two pending kinds have already taken the danger colour and get the alert glyph too; only
  // this keeps them from showing as a failure. Display stays Flex.
  if (status.kind == AsyncStatus::Kind::Initial || status.kind == AsyncStatus::Kind::Awaiting) {
    s.visibility = loom::style::Visibility::Hidden;
  }
  return s;
}

tabler_icons::TablerIcon async_status_icon(const AsyncStatus& status) {
  return status.kind == AsyncStatus::Kind::Succeeded ? tabler_icons::TablerIcon::Check : tabler_icons::TablerIcon::AlertCircle;
}

loom::element::AnyElement AsyncStatusIcon::render(loom::window::Window&, loom::app::App& app) {
  XLOG_DEBUG(kTarget, "async_status_icon={}", status.debug_name());
  auto style = async_status_style(status, app.global<theme::Theme>());
  return loom::components::div()
      .style([&](loom::style::StyleRefinement& s) { s.refine(style); })
      .child(button::icon_element(async_status_icon(status)))
      .into_element();
}

}  // namespace quorvel_ui::components::async_status_icon
