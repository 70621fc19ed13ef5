#pragma once
// TitleBar: the window's own title bar, drawn across the top of the client
// area of a window without a system caption. The application puts its own
// buttons in as children; they sit in the drag area, which fills the bar
// up to the caption buttons. Moving, minimising, maximising and closing are
// the platform's: the bar only marks which areas are which.
//
//   TitleBar bar(ElementId::name("chat-title-bar"));
//   std::move(bar).child(sidebar_toggle).style([](StyleRefinement s) { ... }).into_element();

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "headless/components/component.h"
#include "loom/element/element_id.h"
#include "loom/style/style.h"

namespace title_bar::title_bar {

// Where the window's caption buttons come from: 0 the system draws them
// at the left (the bar keeps 71 px free there), 1 and 2 the bar draws them.
enum class PlatformStyle : std::uint8_t { Mac = 0, Linux = 1, Windows = 2 };

// This build's windows have no system caption: the bar draws the buttons.
inline constexpr PlatformStyle kPlatformStyle = PlatformStyle::Windows;

class TitleBar : public headless::components::Component<TitleBar> {
 public:
  using StyleModifier = std::function<loom::style::StyleRefinement(loom::style::StyleRefinement)>;

  explicit TitleBar(loom::element::ElementId id) : m_id(std::move(id)) {}

  TitleBar&& child(loom::element::AnyElement element) && {
    m_children.push_back(std::move(element));
    return std::move(*this);
  }
  // Applied over the bar's base style.
  TitleBar&& style(StyleModifier modifier) && {
    m_style = std::move(modifier);
    return std::move(*this);
  }
  TitleBar&& platform_style(PlatformStyle style) && {
    m_platform_style = style;
    return std::move(*this);
  }

  const loom::element::ElementId& element_id() const { return m_id; }
  std::optional<loom::element::ElementId> id() const;
  loom::element::AnyElement render(loom::window::Window& window, loom::app::App& app);

 private:
  std::vector<loom::element::AnyElement> m_children;
  std::optional<StyleModifier> m_style;
  loom::element::ElementId m_id;
  PlatformStyle m_platform_style { kPlatformStyle };
};

}  // namespace title_bar::title_bar
