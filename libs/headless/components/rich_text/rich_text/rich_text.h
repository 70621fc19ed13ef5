#pragma once
// RichText: the element that shows a markdown source as formatted,
// selectable text. It converts the source (again only when it changed, and
// only from where it changed; or its owner does, into the renderer it
// hands over),
// lays every block out into a span layout of its own through the kit's
// builders, and answers the mouse (drag, word, line and cell selection,
// links) and the two copy actions in the key context "RichText". Its state
// lives in a RichTextRenderer kept under the element's id. Top-level blocks
// that did not change keep their measured size from frame to frame and are
// built only while visible (xelement/rich_text_block_slot.h), so a long
// streamed reply costs per frame about what its visible part and its
// growing end cost.
//
//   parent.child(RichText(ElementId::name("message-7"), reply_text)
//                    .builders(kit_builders)
//                    .on_link_click([](const SharedString& url, Window&, App&) { ... })
//                    .into_element());

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "headless/components/rich_text/rich_text/rich_text_builders.h"
#include "headless/components/rich_text/rich_text/xelement/rich_text_block_slot.h"
#include "headless/components/rich_text/rich_text/xrenderer.h"
#include "loom/app/app.h"
#include "loom/element/drawable.h"
#include "loom/window/hitbox.h"

namespace headless::components::rich_text::rich_text {

using LinkClick = std::function<void(const xstd::SharedString& url, loom::window::Window&, loom::app::App&)>;

class RichText {
 public:
  struct RequestLayoutState {
    AnyElement child;
    RichTextMarkups markups;
    std::shared_ptr<xelement::BlockFrame> blocks;
    std::optional<loom::app::Entity<RichTextRenderer>> renderer;
  };
  struct PrepaintState {
    loom::window::Hitbox hitbox;
    RichTextLayout layout;
  };

  RichText(loom::element::ElementId id, xstd::SharedString text);

  RichText&& builders(RichTextBuilders builders) && {
    m_builders = std::move(builders);
    return std::move(*this);
  }
  RichText&& selectable(bool selectable) && {
    m_selectable = selectable;
    return std::move(*this);
  }
  // Without one, a clicked link opens through the platform.
  RichText&& on_link_click(LinkClick callback) && {
    m_on_link_click = std::move(callback);
    return std::move(*this);
  }
  // A kit's count of its theme's changes: the blocks measured under
  // another one are measured again.
  RichText&& look_generation(std::uint64_t generation) && {
    m_look_generation = generation;
    return std::move(*this);
  }
  RichText&& selection_color(color::Hsla color) && {
    m_selection_color = color;
    return std::move(*this);
  }

  // Shares the owner's selection (one selection across several texts, or
  // read by the owner); without one the element keeps its own.
  RichText&& text_selection(std::shared_ptr<TextSelectionState> selection) && {
    m_text_selection = std::move(selection);
    return std::move(*this);
  }
  // The owner's renderer: the element shows its text, converting the one
  // given here only while it has none (the owner writes later ones with
  // RichTextRenderer::set_text), and keeps its selection and focus there,
  // so that they outlast a change of the element's id path (a kit switch).
  RichText&& renderer(loom::app::Entity<RichTextRenderer> renderer) && {
    m_renderer = std::move(renderer);
    return std::move(*this);
  }

  std::optional<loom::element::ElementId> id() const { return m_id; }
  std::pair<loom::element::LayoutId, RequestLayoutState> request_layout(
      const std::optional<loom::element::GlobalElementId>& id, loom::window::Window& window, loom::app::App& app);
  PrepaintState prepaint(const std::optional<loom::element::GlobalElementId>& id,
                         loom::element::Bounds<loom::element::Pixels> bounds, RequestLayoutState& state,
                         loom::window::Window& window, loom::app::App& app);
  void paint(const std::optional<loom::element::GlobalElementId>& id, loom::element::Bounds<loom::element::Pixels> bounds,
             RequestLayoutState& state, PrepaintState& prepaint, loom::window::Window& window, loom::app::App& app);

  AnyElement into_element() && { return loom::element::make_element(std::move(*this)); }

 private:
  void paint_selection(const RichTextRenderer& renderer, const RichTextLayout& layout, loom::window::Window& window);
  void register_mouse_listeners(const loom::app::Entity<RichTextRenderer>& renderer, const PrepaintState& prepaint,
                                bool is_link_hovered, loom::window::Window& window);

  loom::element::ElementId m_id;
  xstd::SharedString m_text;
  RichTextBuilders m_builders;
  std::uint64_t m_look_generation { 0 };
  bool m_selectable { true };
  LinkClick m_on_link_click;
  std::optional<color::Hsla> m_selection_color;
  std::shared_ptr<TextSelectionState> m_text_selection;
  std::optional<loom::app::Entity<RichTextRenderer>> m_renderer;
};

}  // namespace headless::components::rich_text::rich_text
