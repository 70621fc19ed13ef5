#pragma once
// AsyncStatusIcon: the small mark beside a field whose value is checked in
// the background: hidden while nothing is known or the check runs, a
// check in the success colour once it succeeded, an alert in the danger
// colour when it failed. The same in both kits.
//
//   row.child(AsyncStatusIcon {AsyncStatus::errored("Invalid API key")}.into_element());

#include <cstdint>
#include <string_view>

#include "headless/components/component.h"
#include "loom/style/style.h"
#include "tabler-icons/tabler_icon.h"
#include "theme/theme.h"
#include "xstd/shared_string.h"

namespace quorvel_ui::components::async_status_icon {

struct AsyncStatus {
  enum class Kind : std::uint8_t { Errored = 0, Initial = 2, Awaiting = 3, Succeeded = 4 };
  Kind kind { Kind::Initial };
  xstd::SharedString message;

  static AsyncStatus errored(xstd::SharedString message) { return {Kind::Errored, std::move(message)}; }
  static AsyncStatus initial() { return {}; }
  static AsyncStatus awaiting() { return {Kind::Awaiting, {}}; }
  static AsyncStatus succeeded() { return {Kind::Succeeded, {}}; }
  // "Errored", "Initial", "Awaiting", "Succeeded".
  std::string_view debug_name() const;
};

// The box's look: centred, the role colour's step 10 (success for a
// success, danger otherwise), hidden while nothing is known or the check runs.
loom::style::StyleRefinement async_status_style(const AsyncStatus& status, const theme::Theme& theme);
// Check for a success, alert-circle otherwise.
tabler_icons::TablerIcon async_status_icon(const AsyncStatus& status);

class AsyncStatusIcon : public headless::components::Component<AsyncStatusIcon> {
 public:
  explicit AsyncStatusIcon(AsyncStatus status) : status(std::move(status)) {}
  AsyncStatus status;

  std::optional<loom::element::ElementId> id() const {
    return loom::element::ElementId::name("quorvel_ui::components::async_status_icon::async_status_icon::AsyncStatusIcon");
  }
  loom::element::AnyElement render(loom::window::Window& window, loom::app::App& app);
};

}  // namespace quorvel_ui::components::async_status_icon
