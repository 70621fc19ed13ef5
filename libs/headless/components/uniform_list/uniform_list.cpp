/*
 * Lays out and draws a list whose rows share one height, building elements only for the rows in
 * view. One sample item is measured, and its height times a row's slot gives that row's place.
 * Layout uses the sample to size the list; prepaint measures it again, settles the scroll offset,
 * asks the callback for the rows in range and positions them; paint then draws what prepaint
 * stored. The scroll offset is shared with the interactivity, so the corrected value is written
 * back to it.
 */
#include "headless/components/uniform_list/uniform_list.h"

#include <algorithm>
#include <cmath>

#include "loom/app/app.h"
#include "xstd/panic.h"

namespace headless::components::uniform_list {

namespace {
using loom::element::AnyElement;
using loom::geometry::Bounds;
using loom::geometry::Pixels;
using loom::geometry::Point;
using loom::geometry::Size;
using loom::window::Window;
using loom::xtaffy::AvailableSpace;

// Measuring under min-content gives the item's own smallest size, not one stretched to the space
// on offer.
Size<AvailableSpace> min_content() { return {AvailableSpace::min_content(), AvailableSpace::min_content()}; }

// A min-content or max-content space has no number to pass on and becomes nullopt.
std::optional<float> definite(const AvailableSpace& space) {
  if (space.kind == AvailableSpace::Kind::Definite) return space.value;
  return std::nullopt;
}
}  // namespace

UniformList UniformList::create(loom::element::ElementId id, std::size_t item_count, RenderItems render_items) {
  UniformList list;
  list.m_interactivity.element_id = std::move(id);
  list.m_item_count = item_count;
  list.m_render_items = std::move(render_items);
  return list;
}

// Renders a range of one, such as 3 to 4 for index 3, and lays that item out by itself. With no
// index, no callback or no item returned the size is zero, which later steps must cope with.
// Layout and prepaint each call this besides the visible range, so the render callback must bear
// repeated calls for the same item in one frame.
Size<Pixels> UniformList::measure_item(Window& window, loom::app::App& app) {
  auto index = uniform_list_measure_index(m_item_count, m_item_to_measure_index);
  if (!index || !m_render_items) return {};
  auto items = m_render_items(*index, *index + 1, window, app);
  if (items.empty()) return {};
  return items.back().layout_as_root(min_content(), window, app);
}

std::pair<loom::element::LayoutId, UniformList::RequestLayoutState> UniformList::request_layout(
    const std::optional<loom::element::GlobalElementId>& id, Window& window, loom::app::App& app) {
  Size<Pixels> item = measure_item(window, app);
  std::size_t count = m_item_count;
  ListSizing sizing = m_sizing;
  auto layout_id = m_interactivity.request_layout(
      id, window, app, [&](const loom::style::Style& style, Window& w, loom::app::App& a) {
        loom::element::LayoutId result;
        w.with_text_style(style.text_style_if_set(), [&] {
          // In this mode the style alone decides the size, and the rows have no influence on it.
          if (sizing == ListSizing::FromStyle) {
            result = w.request_layout(style, {}, a);
            return;
          }
          result = w.request_measured_layout(
              style, [item, count](Size<std::optional<Pixels>> known, Size<AvailableSpace> available, Window&,
                                   loom::app::App&) {
                auto size = uniform_list_measure(known.width ? std::optional<float>(known.width->value) : std::nullopt,
                                                 definite(available.width), definite(available.height),
                                                 item.width.value, item.height.value, count);
                return Size<Pixels> {Pixels(size.width), Pixels(size.height)};
              });
        });
        return result;
      });
  return {layout_id, {}};
}

UniformList::PrepaintState UniformList::prepaint(const std::optional<loom::element::GlobalElementId>& id,
                                                 Bounds<Pixels> bounds, RequestLayoutState&, Window& window,
                                                 loom::app::App& app) {
  loom::style::Style style = m_interactivity.effective_style(std::nullopt, nullptr, window, app);
  Pixels rem = window.rem_base_size();
  auto border = loom::geometry::four_sided_lengths_to_pixels(style.border_widths, rem);
  // Relative padding is resolved against the list's full bounds. With a width of 300 px, 1 px
  // borders and 8 px padding, 300 - 2 - 16 = 282 px remain for the rows.
  auto padding = loom::geometry::four_sided_definite_lengths_to_pixels(
      style.padding,
      {loom::geometry::FixedLength(bounds.size.width), loom::geometry::FixedLength(bounds.size.height)}, rem);
  Bounds<Pixels> padded {
      {bounds.origin.x + border.left + padding.left, bounds.origin.y + border.top + padding.top},
      {bounds.size.width - border.left - border.right - padding.left - padding.right,
       bounds.size.height - border.top - border.bottom - padding.top - padding.bottom}};

  // The layout state carries no size over, so the item is measured again.
  Size<Pixels> item = measure_item(window, app);
  float h = item.height.value;
  ContentSize content =
      uniform_list_content_size(padded.size.width.value, item.width.value, h, m_item_count, m_horizontal_sizing);
  std::optional<ScrollToItem> pending;
  if (m_scroll_handle) {
    auto& state = m_scroll_handle->state();
    // Recorded before the interactivity's prepaint, so the handle already has this frame's sizes
    // while the rows are placed.
    state.last_item_size = ItemSize {padded.size, {Pixels(content.width), Pixels(content.height)}};
    pending = m_scroll_handle->take_pending_scroll();
  }
  const bool flipped = m_scroll_handle && m_scroll_handle->state().y_flipped;

  PrepaintState out;
  out.hitbox = m_interactivity.prepaint(
      id, bounds, {Pixels(content.width), Pixels(content.height)}, window, app,
      [&](const loom::style::Style&, Point<Pixels>, const std::optional<loom::window::Hitbox>&, Window& w,
          loom::app::App& a) {
        // The offset is dereferenced just below, so a list without one cannot go on.
        if (!m_interactivity.scroll_offset) xstd::panic("uniform list must scroll or track a scroll handle");
        Point<Pixels>& shared = *m_interactivity.scroll_offset;
        const std::size_t n = m_item_count;
        // An empty list leaves the offset untouched and draws no decorations either.
        if (n == 0) return;
        const float H = padded.size.height.value;
        const float W = padded.size.width.value;
        // Clamped at every prepaint, since the list may have shrunk or been resized since the
        // offset was set.
        float y = uniform_list_clamp_y(shared.y.value, H, n, h);
        float x = shared.x.value;
        if (m_horizontal_sizing == HorizontalSizing::Scrollable) {
          x = uniform_list_clamp_x(x, content.width, padding.left.value, padding.right.value, W);
        }
        shared = {Pixels(x), Pixels(y)};
        // A requested jump starts from the clamped offset and is stored in the shared one, so the
        // next frame continues from there.
        if (pending) {
          y = uniform_list_scroll_to_item(*pending, n, h, H, y, flipped);
          shared.y = Pixels(y);
        }
        IndexRange visible = uniform_list_visible_range({y, padding.top.value, H, h, n, m_item_to_measure_index});
        IndexRange render = uniform_list_render_range(visible, n, flipped);
        std::vector<AnyElement> items;
        if (m_render_items && render.size() > 0) items = m_render_items(render.start, render.end, w, a);
        // Rows are placed in slot order from visible.start. In a flipped list the last item
        // returned takes the first slot, so items 5, 6 and 7 appear as 7, 6 and 5.
        if (flipped) std::reverse(items.begin(), items.end());

        // The mask is the full bounds and not the padded area, so rows scrolled into the padding
        // still show.
        w.with_content_mask(loom::scene::ContentMask::from_bounds(bounds), [&] {
          // A row shifted left must be wider by the same amount to reach the right edge: at W =
          // 200 and x = -50 it gets 250 px.
          float width = W + (m_horizontal_sizing == HorizontalSizing::Scrollable ? std::fabs(x) : 0.0f);
          Size<AvailableSpace> space {AvailableSpace::definite(Pixels(width)), AvailableSpace::definite(Pixels(h))};
          // NOTE: with an unusable item height only the measured item is in
          // the range; it is placed at the top.
          const float step = usable_item_height(h) ? h : 0.0f;
          std::size_t i = visible.start;
          for (auto& element : items) {
            // Extra items from the callback are dropped; if it returns too few, the remaining
            // slots stay empty.
            if (i >= visible.end) break;
            // With y = -50 and a step of 20, slot 3 lands 10 px below the top of the padded area.
            Point<Pixels> origin {padded.origin.x + Pixels(x),
                                  padded.origin.y + Pixels(y + static_cast<float>(i) * step)};
            element.prepaint_as_root(origin, space, w, a);
            out.items.push_back(std::move(element));
            ++i;
          }
          // The bounds begin at the scrolled origin but keep the size of the padded area, not that
          // of the whole content.
          Bounds<Pixels> decoration_bounds {{padded.origin.x + Pixels(x), padded.origin.y + Pixels(y)}, padded.size};
          for (const auto& decoration : m_decorations) {
            AnyElement element = decoration(visible, decoration_bounds, {Pixels(x), Pixels(y)}, h, n, w, a);
            element.prepaint_as_root(
                decoration_bounds.origin,
                {AvailableSpace::definite(padded.size.width), AvailableSpace::definite(padded.size.height)}, w, a);
            out.decorations.push_back(std::move(element));
          }
        });
      });
  return out;
}

// Draws the elements kept by prepaint, the rows first and the decorations over them.
void UniformList::paint(const std::optional<loom::element::GlobalElementId>& id, Bounds<Pixels> bounds,
                        RequestLayoutState&, PrepaintState& prepaint, Window& window, loom::app::App& app) {
  m_interactivity.paint(id, bounds, prepaint.hitbox, window, app,
                        [&](const loom::style::Style&, Window& w, loom::app::App& a) {
                          for (auto& item : prepaint.items) item.paint(w, a);
                          for (auto& decoration : prepaint.decorations) decoration.paint(w, a);
                        });
}

}  // namespace headless::components::uniform_list
