/*
 * Builds one frame of the data grid from the owner's callbacks and keeps what must outlast the
 * frame in a DataGridRenderer entity. Each render first matches the stored column entries to the
 * new descriptions, then lays out the head, the rows or the empty state, two scrollbars and an
 * invisible drag follower. Probes write measured bounds back into the entity; a later resize drag
 * takes its head position from them and the follower stores the new width there, so the next
 * render shows it. Head and rows scroll sideways together because they track the same handle from
 * that entity.
 */
#include "headless/components/data_grid/data_grid.h"

#include <cmath>

#include <fmt/format.h>

#include "headless/components/lengths.h"
#include "headless/components/bounds_probe.h"
#include "headless/components/element_state_entity.h"
#include "headless/components/scrollbar/scrollbar.h"
#include "headless/components/uniform_list/uniform_list.h"
#include "headless/components/virtual_list/virtual_list.h"
#include "loom/components/empty.h"
#include "loom/text/span.h"
#include "theme/theme.h"
#include "xlog/xlog.h"
#include "xstd/panic.h"

namespace headless::components::data_grid {

namespace {

using loom::app::App;
using loom::app::Context;
using loom::app::Entity;
using loom::components::Div;
using loom::element::AnyElement;
using loom::element::ElementId;
using loom::geometry::Bounds;
using loom::geometry::DefiniteLength;
using loom::geometry::Length;
using loom::geometry::Pixels;
using loom::style::StyleRefinement;
using loom::window::DispatchPhase;
using loom::window::Window;

constexpr std::string_view kRendererTarget = "headless::components::data_grid::xrenderer";

// An unset modifier gives an empty refinement, so callers can refine with the result without
// testing for one.
StyleRefinement apply(const std::optional<StyleModifier>& modifier) {
  return modifier ? (*modifier)(StyleRefinement {}) : StyleRefinement {};
}

void flex_row(StyleRefinement& s) {
  s.display = loom::style::Display::Flex;
  s.flex_direction = loom::style::FlexDirection::Row;
}

void centred(StyleRefinement& s) {
  flex_row(s);
  s.align_items = loom::style::AlignItems::Center;
  s.justify_content = loom::style::AlignContent::Center;
}

// Follows a column resize drag: the window's pointer moves while the active
// drag is this grid's.
struct ResizeFollower {
  struct RequestLayoutState {};
  struct PrepaintState {};
  Entity<DataGridRenderer> renderer;
  // Must not exceed width_max: both go unchanged to resized_column_width, which stops the program
  // when they are reversed.
  float width_min { 0 };
  float width_max { 0 };

  std::optional<ElementId> id() const { return std::nullopt; }
  std::pair<loom::element::LayoutId, RequestLayoutState> request_layout(const std::optional<loom::element::GlobalElementId>&,
                                                                        Window& window, App& app) {
    // Absolute position keeps this element out of the outer flex column, so it takes no height
    // from the head or the rows.
    loom::style::Style style;
    style.position = loom::style::Position::Absolute;
    return {window.request_layout(style, {}, app), {}};
  }
  PrepaintState prepaint(const std::optional<loom::element::GlobalElementId>&, Bounds<Pixels>, RequestLayoutState&,
                         Window&, App&) {
    return {};
  }
  void paint(const std::optional<loom::element::GlobalElementId>&, Bounds<Pixels>, RequestLayoutState&, PrepaintState&,
             Window& window, App&) {
    // The handler is registered at paint and runs on later pointer moves, so it captures the
    // entity handle and both bounds by value instead of pointing back at this element.
    window.on_mouse<loom::window::MouseMoveEvent>([renderer = renderer, min = width_min, max = width_max](
                                                      const loom::window::MouseMoveEvent& e, DispatchPhase phase,
                                                      Window& w, App& app) {
      // Acting in one dispatch phase keeps a single move from being applied twice, which would
      // double the auto-scroll step.
      if (phase != DispatchPhase::Bubble) return;
      const loom::window::AnyDrag* active = app.active_drag();
      const ColumnResizeDrag* drag = active ? active->get<ColumnResizeDrag>() : nullptr;
      // The drag value carries the entity id of the grid it began in. With two grids in a window,
      // each follower sees the same active drag, and this test lets just the owning grid resize.
      if (!drag || drag->renderer != renderer.entity_id()) return;
      float x = e.position.x.value;
      auto width = column_resize_width(*drag, x, min, max);
      app.update_entity(renderer, [&](DataGridRenderer& r, Context<DataGridRenderer>& cx) {
        if (width) {
          XLOG_DEBUG(kRendererTarget, "column.ix={}", drag->column.column.ix);
          XLOG_DEBUG(kRendererTarget, "column.width={}", drag->column.width);
          XLOG_DEBUG(kRendererTarget, "new_column_width={}", *width);
          // The drag holds a copy of the column, so its ix may be past the end if the owner has
          // since supplied fewer columns. The width then has nowhere to go and is dropped.
          if (drag->column.column.ix < r.columns.size()) r.columns[drag->column.column.ix].width = *width;
        }
        // Scrolling is worked out even when no new width came back, for instance once the width is
        // held at a bound. With the grid's left edge at 100, the pointer at 90 and the column's
        // right edge at 115, the step is +1 px; with the pointer inside the grid it is 0 and the
        // offset stays as it was.
        const auto& head = drag->column.bounds;
        float step = resize_auto_scroll(x, r.grid_bounds.origin.x.value, r.grid_bounds.size.width.value,
                                        (head.origin.x + head.size.width).value);
        auto offset = r.horizontal_scroll_handle.offset();
        r.horizontal_scroll_handle.set_offset({offset.x + Pixels(step), offset.y});
        cx.notify();
      });
      // The new width and offset show only after another layout, so the window is asked for a
      // frame.
      w.request_redraw();
    });
  }
};

// Wraps the owner's head cell in a relative box, which the absolute resize handle is placed
// against and whose bounds the probe reports. The box has three children in either case: the
// prepared cell, a handle or an empty element, and the probe.
Div head_cell(const Entity<DataGridRenderer>& renderer, const ColumnRenderer& column,
              const std::shared_ptr<const DataGridSettings>& settings, Window& window, App& app) {
  XLOG_DEBUG("headless::components::data_grid::xcomponents::head", "column.width={}", column.width);
  Div cell = loom::components::div()
                 .with_id(ElementId::name(xstd::SharedString("Head:" + std::string(column.column.id.view()))))
                 .style([](StyleRefinement& s) {
                   flex_row(s);
                   s.position = loom::style::Position::Relative;
                 });
  // cell_div also prepares the body cells, so head and body take the same column width. The
  // owner's callback receives this div and returns the one to show.
  Div prepared = cell_div(column, apply(settings->head_cell_style));
  cell.children.push_back(settings->render_head_cell(std::move(prepared), column, app, window).into_element());
  if (column.column.is_resizable) {
    // Copies the whole entry, width and last measured bounds included. column_resize_width
    // measures against this copy, so the head's x stays fixed during the drag even while the
    // stored entry changes.
    ColumnResizeDrag value {renderer.entity_id(), column};
    Div handle = loom::components::div()
                     .with_id(ElementId::name("ResizeHandle"))
                     .block_mouse()
                     .style([](StyleRefinement& s) {
                       // A 3 px strip set 3 px in from the right edge: in a cell 100 px wide it
                       // covers x 94 to 97.
                       s.position = loom::style::Position::Absolute;
                       s.inset.right = Length(Pixels(3));
                       s.size.width = Length(Pixels(3));
                       s.size.height = kFull;
                       s.mouse_cursor = loom::style::CursorStyle::ResizeColumn;
                     })
                     .on_drag(std::move(value), [](loom::geometry::Point<Pixels>, Window&, App&) -> loom::window::ViewBuilder {
                       // The drag needs a view to show under the pointer; an empty one leaves the
                       // changing column as the sole feedback.
                       return [](Window&, App&) { return loom::components::empty(); };
                     });
    cell.children.push_back(std::move(handle).into_element());
  } else {
    cell.children.push_back(loom::components::empty());
  }
  // Only the index is captured: `column` refers to an entry in render's local vector, which is
  // gone by the time the probe reports.
  const std::size_t ix = column.column.ix;
  cell.children.push_back(BoundsProbe::over_parent([renderer, ix](const Bounds<Pixels>& b, Window&, App& a) {
                            a.update_entity(renderer, [&](DataGridRenderer& r, Context<DataGridRenderer>&) {
                              if (ix < r.columns.size()) r.columns[ix].bounds = b;
                            });
                          }).into_element());
  return cell;
}

// Builds the rows [start, end) when the vertical list asks for them. Each row holds a box of
// pinned cells followed by a horizontal virtual list of the unpinned ones, so columns out of view
// need no cells.
std::vector<AnyElement> render_rows(const Entity<DataGridRenderer>& renderer,
                                    const std::shared_ptr<const DataGridSettings>& settings,
                                    const std::shared_ptr<const virtual_list::ItemSizes>& sizes, std::size_t start,
                                    std::size_t end, Window& window, App& app) {
  XLOG_DEBUG("headless::components::data_grid::xcomponents::rows", "range={}..{}", start, end);
  app.update_entity(renderer, [&](DataGridRenderer& r, Context<DataGridRenderer>&) {
    // The list may also ask for a single row just to measure it; update_visible_range ignores such
    // a range, so {0, 1} does not replace a stored {20, 45}.
    update_visible_range(r.visible_rows, {start, end});
  });
  const float height = row_height(settings->size);
  // The modifiers are run once per call here, and the results are reused for each row in the
  // range.
  const auto cell_style = apply(settings->cell_style);
  const auto row_style = apply(settings->row_style);
  // This is the handle the head's unpinned section tracks too. Giving a row its own handle would
  // let its cells slide out from under their titles.
  loom::components::ScrollHandle horizontal = renderer.read(app).horizontal_scroll_handle;
  std::vector<AnyElement> rows;
  rows.reserve(end - start);
  for (std::size_t i = start; i < end; ++i) {
    Div row = settings->render_row(i, app, window);
    // Set after the owner's callback, so an id the callback gave the row is replaced by one made
    // from the row index.
    row.interactivity.element_id = ElementId::named_integer("Row", i);
    StyleRefinement& s = *row.interactivity.base_style;
    // These settings overwrite what the callback put in the same fields, while its other styling
    // stays. row_style is refined in last and can therefore override even the width and height set
    // here.
    flex_row(s);
    s.align_items = loom::style::AlignItems::Center;
    s.size.width = kFull;
    s.size.height = Length(Pixels(height));
    s.refine(row_style);

    Div pinned = loom::components::div().style([](StyleRefinement& p) {
      centred(p);
      p.position = loom::style::Position::Relative;
      p.size.height = kFull;
    });
    for (auto& cell : pinned_cells(renderer, i, cell_style, settings->render_cell, window, app)) {
      pinned.children.push_back(std::move(cell));
    }
    row.children.push_back(std::move(pinned).into_element());

    // Runs later, when the horizontal list knows which columns are in view, so it captures by
    // value; the shared settings keep the owner's cell builder alive until then. `from` and `to`
    // count unpinned columns, not positions among all columns.
    auto cells = [renderer, settings, i, cell_style](std::size_t from, std::size_t to, Window& w, App& a) {
      return visible_column_cells(renderer, {from, to}, i, cell_style, settings->render_cell, w, a);
    };
    // The item count and the sizes come from the same vector, which has one entry per unpinned
    // column and is shared by the rows instead of being rebuilt for each.
    row.children.push_back(virtual_list::VirtualList::create(ElementId::integer(i), sizes, sizes->size(),
                                                             Axis::Horizontal, std::move(cells))
                               .track_scroll(horizontal)
                               .style([](StyleRefinement& v) {
                                 v.size.width = kFull;
                                 v.size.height = kFull;
                                 v.overflow.x = loom::style::Overflow::Scroll;
                                 v.overflow.y = loom::style::Overflow::Scroll;
                               })
                               .into_element());
    rows.push_back(std::move(row).into_element());
  }
  return rows;
}

}  // namespace

// Fills in each callback, because render and the row builders call them without testing for an
// empty function. An untouched grid has no columns and zero rows, so it shows a bare head and the
// empty state. Whoever replaces a callback through settings() must put a callable one in its
// place.
DataGridSettings DataGridSettings::defaults() {
  DataGridSettings s;
  s.render_empty = [](App&, Window&) {
    return loom::components::div().style([](StyleRefinement& r) {
      r.size.width = kFull;
      r.size.height = kFull;
      centred(r);
    });
  };
  s.columns = [](App&) { return std::vector<Column> {}; };
  s.row_count = [](App&) { return std::size_t {0}; };
  s.render_row = [](std::size_t, App&, Window&) { return loom::components::div(); };
  s.render_head_cell = [](Div cell, const ColumnRenderer& column, App&, Window&) {
    cell.children.push_back(loom::text::span(column.column.name));
    return cell;
  };
  // Returns the prepared div unchanged, so until the owner sets a builder the cells have the right
  // size but no content.
  s.render_cell = [](Div cell, std::size_t, const ColumnRenderer&, Window&, App&) -> std::optional<Div> { return cell; };
  return s;
}

// Turns a pointer position into a width using the column copy in the drag. With the head at x 200
// and the pointer at 353.7, floor(353.7 - 3 - 200) gives 150; with the pointer at 205 the result
// is 2, which the default bounds raise to 10.
std::optional<float> column_resize_width(const ColumnResizeDrag& drag, float pointer_x, float width_min,
                                         float width_max) {
  if (!drag.column.column.is_resizable) return std::nullopt;
  XLOG_DEBUG(kRendererTarget, "width_min={}", width_min);
  XLOG_DEBUG(kRendererTarget, "width_max={}", width_max);
  auto width = resized_column_width(pointer_x, drag.column.bounds.origin.x.value, width_min, width_max);
  // NOTE: `!=` on floats: a NaN width at the start counts as different.
  if (!width || !(*width != drag.column.width)) return std::nullopt;
  return width;
}

DataGrid::DataGrid(ElementId id) : m_id(id), m_base(loom::components::div().with_id(id)), m_settings(DataGridSettings::defaults()) {}

// A fixed name, the same for each grid. The id given to the constructor is the one that finds the
// stored renderer entity in render.
std::optional<ElementId> DataGrid::id() const {
  return ElementId::name("headless::components::data_grid::data_grid::DataGrid");
}

// Consumes the grid: the settings and the base div are moved out, so it can be rendered once. The
// stored columns must be rebuilt before the pinned width, the head or the item sizes are taken
// from them, since those rely on this frame's entries and numbering.
AnyElement DataGrid::render(Window& window, App& app) {
  // An entity supplied by the owner wins, which lets the owner hold on to the widths and scroll
  // handles; otherwise the state is looked up by the grid's own id.
  Entity<DataGridRenderer> renderer =
      m_renderer ? *m_renderer : element_state_entity<DataGridRenderer>(m_id, window, app);
  // Shared because the row and cell callbacks run after this function has returned and still need
  // the settings.
  auto settings = std::make_shared<const DataGridSettings>(std::move(m_settings));
  std::vector<Column> descriptions = settings->columns(app);
  app.update_entity(renderer, [&](DataGridRenderer& r, Context<DataGridRenderer>&) {
    rebuild_columns(r.columns, std::move(descriptions));
    // Created on the first render and then kept, so keyboard focus stays with the grid from frame
    // to frame. The dereference of focus_handle further down relies on this.
    if (!r.focus_handle) r.focus_handle = app.focus_handle();
  });

  const std::size_t count = settings->row_count(app);
  const DataGridRenderer& state = renderer.read(app);
  const float pinned = pinned_width(state.columns);
  const float height = row_height(settings->size);
  XLOG_DEBUG(kRendererTarget, "row_count={}", count);
  XLOG_DEBUG(kRendererTarget, "column_count={}", state.columns.size());
  XLOG_DEBUG(kRendererTarget, "pinned_width={}", pinned);
  // Copies, because the callbacks run below receive the App and may update the renderer, which
  // could change the vector while the head loop walks it.
  const std::vector<ColumnRenderer> columns = state.columns;
  const auto list_handle = state.list_scroll_handle;
  const auto horizontal = state.horizontal_scroll_handle;
  const auto focus = *state.focus_handle;

  Div outer = m_base ? std::move(*m_base) : loom::components::div();
  m_base.reset();
  {
    StyleRefinement defaults;
    // NOTE: a column, so that the rows take the height the head leaves; a
    // block would push the list's last 32 px under the grid's bottom edge,
    // out of reach.
    defaults.display = loom::style::Display::Flex;
    defaults.flex_direction = loom::style::FlexDirection::Column;
    defaults.size.width = kFull;
    defaults.size.height = kFull;
    defaults.overflow.x = loom::style::Overflow::Hidden;
    defaults.overflow.y = loom::style::Overflow::Hidden;
    defaults.position = loom::style::Position::Relative;
    // Later refinements win: the grid's defaults come first, then styling already on the base div,
    // then the owner's outer_style.
    defaults.refine(*outer.interactivity.base_style);
    defaults.refine(apply(settings->outer_style));
    *outer.interactivity.base_style = std::move(defaults);
  }
  // Replaces the constructor's id on the outer div; that id has already served to find the state.
  outer.interactivity.element_id = ElementId::name("DataGrid");
  outer.interactivity.key_context = loom::keymap::KeyContext::parse("DataGrid").value();
  (void)std::move(outer).track_focus(focus);

  // The head row.
  auto border = app.global<theme::Theme>().border_color();
  Div head = loom::components::div().style([&](StyleRefinement& s) {
    flex_row(s);
    s.size.width = kFull;
    s.size.height = Length(Pixels(height));
    // The list below asks for the full height of the same flex column, so without this the head
    // could be squeezed below its row height.
    s.flex_shrink = 0.0f;
    s.border_widths.bottom = loom::geometry::AbsoluteLength(Pixels(1));
    s.border_color = border;
    s.refine(apply(settings->head_row_style));
  });
  Div pinned_section = loom::components::div().style([](StyleRefinement& s) {
    flex_row(s);
    s.position = loom::style::Position::Relative;
    s.size.height = kFull;
  });
  // Pinned and unpinned cells go into separate boxes, with the pinned box outside the scrolling
  // section so that it stays put.
  Div pinned_cells_box = loom::components::div();
  Div unpinned_cells_box = loom::components::div().style([](StyleRefinement& s) {
    centred(s);
    s.position = loom::style::Position::Relative;
  });
  // Column order is kept within each group, but a pinned column moves to the left of the unpinned
  // ones: A, B (pinned), C shows as B, A, C. The head is not virtualised, so columns scrolled out
  // of view are laid out here as well.
  for (const auto& column : columns) {
    Div cell = head_cell(renderer, column, settings, window, app);
    (column.column.is_pinned ? pinned_cells_box : unpinned_cells_box).children.push_back(std::move(cell).into_element());
  }
  pinned_section.children.push_back(std::move(pinned_cells_box).into_element());
  pinned_section.children.push_back(BoundsProbe::over_parent([renderer](const Bounds<Pixels>& b, Window&, App& a) {
                                      a.update_entity(renderer, [&](DataGridRenderer& r, Context<DataGridRenderer>&) {
                                        r.pinned_head_bounds = b;
                                      });
                                    }).into_element());
  Div unpinned_section = loom::components::div()
                             .with_id(ElementId::name("NonPinned"))
                             .track_scroll(horizontal)
                             .style([](StyleRefinement& s) {
                               flex_row(s);
                               s.overflow.x = loom::style::Overflow::Scroll;
                               s.overflow.y = loom::style::Overflow::Scroll;
                               s.size.width = kFull;
                               s.size.height = kFull;
                               s.position = loom::style::Position::Relative;
                             });
  unpinned_section.children.push_back(std::move(unpinned_cells_box).into_element());
  head.children.push_back(std::move(pinned_section).into_element());
  head.children.push_back(std::move(unpinned_section).into_element());
  outer.children.push_back(std::move(head).into_element());

  // The rows, or the empty state.
  if (count > 0) {
    // Taken from the same copy of the columns as the head cells, so both use the same widths in
    // this frame.
    auto sizes = std::make_shared<const virtual_list::ItemSizes>(unpinned_sizes(columns));
    auto rows = uniform_list::UniformList::create(
                    ElementId::name("Rows"), count,
                    [renderer, settings, sizes](std::size_t start, std::size_t end, Window& w, App& a) {
                      return render_rows(renderer, settings, sizes, start, end, w, a);
                    })
                    .track_scroll(list_handle)
                    .style([](StyleRefinement& s) {
                      s.overflow.x = loom::style::Overflow::Scroll;
                      s.overflow.y = loom::style::Overflow::Scroll;
                      s.size.width = kFull;
                      s.size.height = kFull;
                    });
    outer.children.push_back(std::move(rows).into_element());
  } else {
    Div empty = loom::components::div();
    empty.children.push_back(settings->render_empty(app, window).into_element());
    outer.children.push_back(std::move(empty).into_element());
  }
  // Keeps the grid's bounds in the entity, where the follower compares them with the pointer to
  // decide on auto-scroll.
  outer.children.push_back(BoundsProbe::with_style({}, [renderer](const Bounds<Pixels>& b, Window&, App& a) {
                             a.update_entity(renderer, [&](DataGridRenderer& r, Context<DataGridRenderer>&) {
                               r.grid_bounds = b;
                             });
                           }).into_element());

  // The two scrollbars.
  Div vertical = loom::components::div().style([&](StyleRefinement& s) {
    s.position = loom::style::Position::Absolute;
    // Starts below the head, whose height is the same value: 32 px at the default size of 2.
    s.inset.top = Length(Pixels(height));
    s.inset.right = Length(Pixels(0));
    s.inset.bottom = Length(Pixels(0));
  });
  vertical.children.push_back(scrollbar::Scrollbar::vertical(ElementId::code_location(), list_handle).into_element());
  Div horizontal_holder = loom::components::div().style([&](StyleRefinement& s) {
    s.position = loom::style::Position::Absolute;
    s.inset.right = Length(Pixels(0));
    s.inset.bottom = Length(Pixels(0));
    // Starts where the scrolling part starts. Pinned columns of 100 and 80 px put the left end at
    // 180, and it moves along when one of them is resized.
    s.inset.left = Length(Pixels(pinned));
  });
  horizontal_holder.children.push_back(scrollbar::Scrollbar::horizontal(horizontal).into_element());
  outer.children.push_back(std::move(vertical).into_element());
  outer.children.push_back(std::move(horizontal_holder).into_element());
  outer.children.push_back(
      loom::element::make_element(ResizeFollower {renderer, settings->width_min, settings->width_max}));

  return std::move(outer).into_element();
}

}  // namespace headless::components::data_grid
