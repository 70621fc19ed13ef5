#include "headless/components/rich_text/rich_text/rich_text.h"

#include <algorithm>
#include <chrono>

#include "headless/components/element_state_entity.h"
#include "headless/components/rich_text/rich_text/xelement/same_markup.h"
#include "headless/components/rich_text/rich_text/rich_text_source.h"
#include "headless/components/rich_text/rich_text/xmarkdown/markdown.h"
#include "headless/components/rich_text/rich_text/xmarkdown/resume_point.h"
#include "headless/components/rich_text/rich_text/xrenderer/copy.h"
#include "loom/window/paint_request.h"
#include "xlog/xlog.h"
#include "xstd/free_memory.h"
#include "xstd/total_order.h"

namespace headless::components::rich_text::rich_text {

namespace {

using loom::geometry::Pixels;

constexpr std::string_view kElementTarget = "headless::components::rich_text::rich_text::xelement";

// What the element keeps from frame to frame beside its renderer: its own
// source (unless its renderer's holder writes one), selection and focus.
struct RichTextCache {
  std::shared_ptr<RichTextSource> source;
  std::shared_ptr<TextSelectionState> selection;
  std::optional<loom::focus::FocusHandle> focus;
};

// Pairs the new markup's top-level blocks with the table's in order: a block
// with the same items, source bytes and start keeps its size, spans and links; a changed
// one keeps only its cells (for the texts it still has). Blocks end where
// the items before them say, so the leading blocks whose items stayed are
// kept as they are and only the rest of the markup is split again.
// `same_items`: the leading items known to equal the table's markup (a
// streamed reply's unchanged part): the blocks within them are kept without
// comparing, so a token costs the reply's end, not all of it.
void update_blocks(xelement::BlockTable& table, const RichTextMarkups& markups, const xstd::SharedString& source,
                   const xelement::BlockLook& look, std::size_t same_items = 0) {
  if (table.look != look) {
    for (auto& entry : table.entries) entry.size.reset();
    // Display math splits blocks only with a builder for it.
    if (table.look && table.look->has_display_math != look.has_display_math) {
      table.markups = nullptr;
      table.entries.clear();
    }
    table.look = look;
  }
  if (table.markups == markups) return;
  const std::span<const RichTextMarkup> fresh(*markups);
  const std::string_view old_source = table.source.view(), new_source = source.view();
  const std::size_t common_prefix = xmarkdown::common_prefix(old_source, new_source);
  std::size_t kept = 0, at = 0;
  xelement::WalkState state;
  if (table.markups) {
    const std::span<const RichTextMarkup> before(*table.markups);
    // Blocks whose items (and the one after each) lie within the known
    // same prefix stay as they are; entries are in item order.
    const std::size_t same = std::min({same_items, fresh.size(), before.size()});
    if (same > 0 && !table.entries.empty()) {
      auto first_other = std::partition_point(table.entries.begin(), table.entries.end() - 1,
                                              [&](const xelement::BlockEntry& e) { return e.block.end < same; });
      kept = static_cast<std::size_t>(first_other - table.entries.begin());
      if (kept > 0) at = table.entries[kept - 1].block.end;
    }
    // NOTE: the last block may have ended only because the markup did; a
    // run of top-level inline items ends at the item after it, which is
    // compared too.
    for (; kept + 1 < table.entries.size(); ++kept) {
      const xelement::TopBlock& block = table.entries[kept].block;
      const std::size_t len = block.end - block.begin + 1;
      if (block.end >= fresh.size() || block.end >= before.size() ||
          !xelement::same_items(before.subspan(block.begin, len), fresh.subspan(block.begin, len)) ||
          !xelement::same_source(fresh.subspan(block.begin, len), old_source, new_source, common_prefix)) {
        break;
      }
      at = block.end;
    }
    if (kept < table.entries.size()) state = table.entries[kept].block.start;
  }
  const std::vector<xelement::TopBlock> rest =
      xelement::split_top_level_blocks(*markups, look.has_display_math, at, state);
  // The kept entries stay where they are; the others make room for the rest.
  std::vector<xelement::BlockEntry> tail;
  tail.reserve(table.entries.size() - std::min(kept, table.entries.size()));
  for (std::size_t i = kept; i < table.entries.size(); ++i) tail.push_back(std::move(table.entries[i]));
  table.entries.resize(std::min(kept, table.entries.size()));
  for (std::size_t k = 0; k < rest.size(); ++k) {
    const xelement::TopBlock& top = rest[k];
    xelement::BlockEntry entry;
    entry.block = top;
    if (k < tail.size() && table.markups) {
      xelement::BlockEntry& old = tail[k];
      const std::span<const RichTextMarkup> before(*table.markups);
      const bool same = old.block.start == top.start && old.block.is_volatile == top.is_volatile &&
                        old.block.end <= before.size() &&
                        xelement::same_items(before.subspan(old.block.begin, old.block.end - old.block.begin),
                                             fresh.subspan(top.begin, top.end - top.begin)) &&
                        xelement::same_source(fresh.subspan(top.begin, top.end - top.begin), old_source, new_source,
                                              common_prefix);
      if (same) {
        entry = std::move(old);
        entry.block = top;
      } else if (old.build) {
        // Its cells whose text stays are reused.
        entry.build = std::make_unique<xelement::BlockBuild>();
        entry.build->cells = std::move(old.build->cells);
      }
    }
    table.entries.push_back(std::move(entry));
  }
  table.previous_markups = std::move(table.markups);
  table.same_items = at;
  table.markups = markups;
  table.source = source;
}

// New blocks are measured in the tree, their elements all alive at once:
// a long text shown for the first time (a finished reply opened) comes this
// many new blocks a layout pass, in order, so that no frame holds the
// elements of tens of thousands. (Blocks laid out before, as after a
// resize, are all measured again at once.)
constexpr std::size_t kNewBlocksPerPass = 2000;

// The room the blocks left for a later frame take meanwhile, so that a list
// measuring the text sees about its height and a text as wide as its
// content does not narrow: each block at the mean distance from one laid-out
// block to the next (gap included), else two lines; as wide as the text was.
Div room_for_blocks(const xelement::BlockTable& table, std::size_t from, float rem_size) {
  float pitch = 0, pairs = 0;
  for (std::size_t i = 0; i + 1 < table.entries.size(); ++i) {
    const auto &a = table.entries[i], &b = table.entries[i + 1];
    // A size is known only for a block laid out.
    if (!a.size || !b.size) continue;
    pitch += b.offset.y.value - a.offset.y.value;
    ++pairs;
  }
  const float each = pairs > 0 ? pitch / pairs : 2 * rem_size;
  const float height = each * static_cast<float>(table.entries.size() - from);
  const float width = table.width.value_or(0);
  return loom::components::div().style([height, width](loom::style::StyleRefinement& s) {
    s.size.height = loom::geometry::Length(loom::geometry::px(height));
    s.min_size.width = loom::geometry::Length(loom::geometry::px(width));
    s.flex_shrink = 0;
  });
}

// The root box with the top-level blocks in it: a block of known size as a
// slot of that size, the others built. Past kNewBlocksPerPass new blocks the
// rest waits for the next frame.
AnyElement build_blocks(const std::shared_ptr<xelement::BlockFrame>& frame, float rem_size) {
  xelement::BlockTable& table = *frame->table;
  const RichTextBuilders& builders = *frame->builders;
  Div root = xelement::rich_text_root(builders);
  frame->fixed.assign(table.entries.size(), false);
  frame->shown_entries = table.entries.size();
  std::size_t measured = 0;
  for (std::size_t i = 0; i < table.entries.size(); ++i) {
    xelement::BlockEntry& entry = table.entries[i];
    if (entry.size && !entry.direct) {
      std::size_t last = i;
      while (last + 1 < table.entries.size() && xelement::blocks_run_on(table, i, last + 1)) ++last;
      for (std::size_t k = i; k <= last; ++k) frame->fixed[k] = true;
      root.children.push_back(xelement::RichTextBlockSlot(frame, i, last).into_element());
      i = last;
      continue;
    }
    // Volatile blocks, built every frame, do not count.
    if (!entry.direct && !entry.laid_out && ++measured > kNewBlocksPerPass) {
      frame->shown_entries = i;
      root.children.push_back(room_for_blocks(table, i, rem_size).into_element());
      break;
    }
    frame->spans_changed = true;
    xelement::BuiltBlock built =
        xelement::build_rich_text_block(*table.markups, entry.block, frame->source.view(), builders, entry.cells());
    entry.keep_build(built);
    entry.size.reset();
    entry.direct = entry.block.is_volatile || built.elements.size() != 1;
    if (entry.direct) {
      for (auto& element : built.elements) root.children.push_back(std::move(element));
    } else {
      AnyElement box = xelement::block_box(std::move(built.elements), std::nullopt);
      root.children.push_back(xelement::RichTextBlockSlot(frame, i, std::move(box)).into_element());
    }
  }
  return std::move(root).into_element();
}

// A streamed reply's next token is converted into the spare markup buffer;
// once the text has rested this long the buffer (a whole copy of a long
// reply's markup) is let go.
constexpr auto kSpareRest = std::chrono::seconds(1);
// From this many items on, a rested text's markup is made to fit.
constexpr std::size_t kFitFromItems = 1024;

// A rested source in the frame that lays it out: its markup is made to fit
// (the blocks take it up in this frame, the frame before lets the old one
// go) and its blocks' table too. Done in a frame, not at the rest itself,
// so that a text not drawn then never holds two markups.
void fit_rested_source(RichTextSource& source) {
  if (!std::exchange(source.rest_due, false)) return;
  if (source.blocks) source.blocks->entries.shrink_to_fit();
  if (!source.history.rest()) return;
  const RichTextMarkups before = std::exchange(source.markups, source.history.current());
  // The same items: the blocks know them all when they were laid out from
  // the old copy, and as many as before otherwise.
  if (source.blocks && source.blocks->markups == before) source.same_as_blocks = source.markups->size();
}

// Held weakly: the text may go, the window close, or the application quit,
// meanwhile.
loom::executor::Task<void> let_spare_go_at_rest(loom::app::AsyncApp cx, std::weak_ptr<RichTextSource> weak,
                                                std::uint64_t changes, loom::window::AnyWindowHandle window) {
  for (;;) {
    co_await cx.background_executor().timer(kSpareRest);
    bool rested = true;
    auto alive = cx.update([&](loom::app::App& app) {
      auto source = weak.lock();
      if (!source) return;
      if (source->changes != changes) {
        changes = source->changes;
        rested = false;
        return;
      }
      source->history.let_spare_go();
      source->resting_watched = false;
      // A short text has little to fit: no frame is asked for it.
      if (source->markups && source->markups->size() >= kFitFromItems) {
        source->rest_due = true;
        (void)app.update_window(window, [](loom::window::Window& w, loom::app::App&) { w.request_redraw(); });
      }
    });
    if (alive.is_error()) co_return;
    if (!rested) continue;
    // Once the frames have let the old buffers go, what the reply's stream
    // freed goes back to the system; off the main thread, as it walks the
    // whole heap.
    co_await cx.background_executor().timer(kSpareRest);
    co_await cx.background_executor().spawn([]() -> scheduler::Task<void> {
      xstd::release_free_memory();
      co_return;
    });
    co_return;
  }
}

// Starts the watch when the source holds a spare buffer and none runs.
void watch_for_rest(const std::shared_ptr<RichTextSource>& source, loom::window::Window& window, loom::app::App& app) {
  if (source->resting_watched || !source->history.has_spare()) return;
  source->resting_watched = true;
  app.spawn([weak = std::weak_ptr<RichTextSource>(source), changes = source->changes,
             handle = window.handle()](loom::app::AsyncApp async) {
       return let_spare_go_at_rest(std::move(async), weak, changes, handle);
     })
      .detach();
}

}  // namespace

RichText::RichText(loom::element::ElementId id, xstd::SharedString text) : m_id(std::move(id)), m_text(std::move(text)) {}

std::pair<loom::element::LayoutId, RichText::RequestLayoutState> RichText::request_layout(
    const std::optional<loom::element::GlobalElementId>& gid, loom::window::Window& window, loom::app::App& app) {
  RequestLayoutState state;
  const loom::app::Entity<RichTextRenderer> renderer =
      m_renderer ? *m_renderer : element_state_entity<RichTextRenderer>(m_id, window, app);
  window.with_element_state<RichTextCache>(*gid, [&](std::optional<RichTextCache> kept, loom::window::Window&) {
    RichTextCache cache = kept ? std::move(*kept) : RichTextCache {};
    std::shared_ptr<RichTextSource> source;
    if (m_renderer) {
      // The holder's renderer: its text is taken from here only while it
      // has none; from then on the holder writes it. Its selection and
      // focus go with it wherever it is drawn.
      app.update_entity(renderer, [&](RichTextRenderer& r, loom::app::Context<RichTextRenderer>&) {
        if (!r.source) r.set_text(m_text);
        source = r.source;
        if (r.text_selection.has_value()) cache.selection = r.text_selection.get();
        if (r.focus_handle.has_value()) cache.focus = r.focus_handle.get();
      });
    } else {
      if (!cache.source) cache.source = std::make_shared<RichTextSource>();
      source = cache.source;
      (void)update_rich_text_source(*source, m_text);
    }
    if (m_text_selection) cache.selection = m_text_selection;
    if (!cache.selection) cache.selection = std::make_shared<TextSelectionState>();
    if (m_selection_color) cache.selection->color = *m_selection_color;
    if (!cache.focus) cache.focus = app.focus_handle();
    const xelement::BlockLook look {window.text_style(),
                                    window.rem_base_size().value,
                                    window.scale_factor(),
                                    m_look_generation,
                                    m_builders.text_style,
                                    m_builders.link_text_style,
                                    m_builders.inline_code_text_style,
                                    static_cast<bool>(m_builders.display_math)};
    XLOG_DEBUG(kElementTarget, "rich_text_markups={}", debug(*source->markups));
    // The table holds the last markup unless it was left behind (a kit's
    // look that splits blocks differently cleared it).
    fit_rested_source(*source);
    const std::size_t same_items = source->blocks->markups ? source->same_as_blocks : 0;
    update_blocks(*source->blocks, source->markups, source->text, look, same_items);
    rich_text_source_laid_out(*source);
    watch_for_rest(source, window, app);
    auto frame = std::make_shared<xelement::BlockFrame>();
    frame->table = source->blocks;
    frame->source = source->text;
    frame->builders = std::make_shared<const RichTextBuilders>(std::move(m_builders));
    state.child = build_blocks(frame, look.rem_size);
    if (frame->shown_entries < source->blocks->entries.size()) window.schedule_redraw_next_frame();
    state.blocks = std::move(frame);
    state.markups = source->markups;
    app.update_entity(renderer, [&](RichTextRenderer& r, loom::app::Context<RichTextRenderer>&) {
      r.text.set(source->text);
      r.rich_text_markups.set(source->markups);
      r.focus_handle.set(*cache.focus);
      r.text_selection.set(cache.selection);
      r.is_selectable = m_selectable;
    });
    return std::pair(std::monostate {}, std::move(cache));
  });
  state.renderer = renderer;
  const loom::element::LayoutId layout_id = state.child.request_layout(window, app);
  return {layout_id, std::move(state)};
}

RichText::PrepaintState RichText::prepaint(const std::optional<loom::element::GlobalElementId>&,
                                           loom::element::Bounds<loom::element::Pixels> bounds,
                                           RequestLayoutState& state, loom::window::Window& window,
                                           loom::app::App& app) {
  xelement::BlockFrame& frame = *state.blocks;
  xelement::BlockTable& table = *frame.table;
  frame.origin = bounds.origin;
  (void)state.child.prepaint(window, app);
  if (table.width && *table.width != bounds.size.width.value) {
    // Resized: the sizes kept from before are stale; this frame's built
    // blocks are right, the next frame measures the others again.
    for (std::size_t i = 0; i < frame.fixed.size(); ++i) {
      if (frame.fixed[i] || i >= frame.shown_entries) table.entries[i].size.reset();
    }
    frame.stale = true;
  }
  table.width = bounds.size.width.value;
  if (frame.stale) window.schedule_redraw_next_frame();
  // The blocks left for the next frame keep their element states.
  for (std::size_t i = frame.shown_entries; i < table.entries.size(); ++i)
    window.keep_element_states(table.entries[i].element_states.refs());
  PrepaintState out {window.insert_hitbox(bounds, loom::window::HitboxBlocking::PassThrough), {}};
  if (!frame.spans_changed && table.layout && table.layout->shared_markups() == state.markups) {
    // Every block kept its spans: only where they stand may have changed.
    out.layout = table.layout->moved();
  } else {
    std::vector<xelement::RichTextSpanLayout> spans;
    std::vector<SpanLink> links;
    for (std::size_t i = 0; i < frame.shown_entries; ++i) {
      const xelement::BlockBuild* build = table.entries[i].build.get();
      if (!build) continue;
      spans.insert(spans.end(), build->spans.begin(), build->spans.end());
      links.insert(links.end(), build->links.begin(), build->links.end());
    }
    const RichTextLayout* earlier = table.layout ? &*table.layout : nullptr;
    const std::size_t same_items =
        earlier && earlier->shared_markups() == table.previous_markups ? table.same_items : 0;
    out.layout = RichTextLayout(state.markups, std::move(spans), std::move(links), earlier, same_items);
  }
  table.layout = out.layout;
  // Held only until the layout took over its text ranges.
  table.previous_markups = nullptr;
  app.update_entity(*state.renderer, [&](RichTextRenderer& r, loom::app::Context<RichTextRenderer>&) {
    r.autoscroll(out.layout, window);
  });
  return out;
}

void RichText::paint_selection(const RichTextRenderer& renderer, const RichTextLayout& layout,
                               loom::window::Window& window) {
  TextSelectionState& selection = *renderer.text_selection.get();
  selection.selection_rows.clear();
  if (!selection.range || selection.range->start.utf8_ix == selection.range->end.utf8_ix) return;
  const std::size_t a = selection.range->start.utf8_ix, b = selection.range->end.utf8_ix;
  // The ends as this frame laid them out (a resize moves them). An end no
  // laid-out block holds lies beyond every line shown on its side: each
  // line of the range up to it is selected whole.
  auto start = layout.position_for_rich_text_utf8_ix(a).value_or(xelement::PositionResult {});
  auto end = layout.position_for_rich_text_utf8_ix(b).value_or(xelement::PositionResult {});
  constexpr float kBeyond = 1e30f;
  if (!start.held) start = {{Pixels(0), Pixels(-kBeyond)}, 0, false};
  if (!end.held) end = {{Pixels(0), Pixels(kBeyond)}, 0, false};
  auto segments = layout.selection_segments(std::pair(a, b), start.position, end.position, end.height);
  for (std::size_t i = 0; i < segments.size(); ++i) {
    const auto& segment = segments[i];
    float left = segment.x, right = segment.x + segment.segment.width;
    if (i == 0 && start.held) left = xstd::total_max(left, start.position.x.value);
    if (i + 1 == segments.size() && end.held) right = xstd::total_min(right, end.position.x.value);
    if (!xstd::total_less(left, right)) continue;
    selection.selection_rows.push_back({right - left, segment.segment.height, left, segment.y});
    window.paint_quad(loom::window::fill({{Pixels(left), Pixels(segment.y)}, {Pixels(right - left), Pixels(segment.segment.height)}},
                                         selection.color));
  }
}

void RichText::register_mouse_listeners(const loom::app::Entity<RichTextRenderer>& renderer,
                                        const PrepaintState& prepaint, bool is_link_hovered,
                                        loom::window::Window& window) {
  using loom::window::DispatchPhase;
  using Cx = loom::app::Context<RichTextRenderer>;
  const loom::window::HitboxId hit = prepaint.hitbox.id;
  const RichTextLayout& layout = prepaint.layout;
  window.on_mouse<loom::window::MouseDownEvent>(
      [renderer, layout, hit](const loom::window::MouseDownEvent& e, DispatchPhase phase, loom::window::Window& w,
                              loom::app::App& app) {
        app.update_entity(renderer, [&](RichTextRenderer& r, Cx& cx) {
          r.on_mouse_down(e, phase, w.is_hovered(hit), layout, w, cx);
        });
      });
  window.on_mouse<loom::window::MouseMoveEvent>(
      [renderer, layout, hit, is_link_hovered](const loom::window::MouseMoveEvent& e, DispatchPhase phase,
                                               loom::window::Window& w, loom::app::App& app) {
        app.update_entity(renderer, [&](RichTextRenderer& r, Cx& cx) {
          r.on_mouse_move(e, phase, w.is_hovered(hit), is_link_hovered, layout, w, cx);
        });
      });
  window.on_mouse<loom::window::MouseUpEvent>(
      [renderer, layout, on_click = m_on_link_click](const loom::window::MouseUpEvent& e, DispatchPhase phase,
                                                      loom::window::Window& w, loom::app::App& app) {
        auto clicked = app.update_entity(renderer, [&](RichTextRenderer& r, Cx& cx) {
          return r.on_mouse_up(e, phase, layout, w, cx);
        });
        if (!clicked) return;
        if (on_click) {
          on_click(*clicked, w, app);
        } else {
          app.platform().open_url(clicked->view());
        }
      });
}

void RichText::paint(const std::optional<loom::element::GlobalElementId>&, loom::element::Bounds<loom::element::Pixels>,
                     RequestLayoutState& state, PrepaintState& prepaint, loom::window::Window& window,
                     loom::app::App& app) {
  const loom::app::Entity<RichTextRenderer>& renderer = *state.renderer;
  const RichTextRenderer& r = app.read_entity(renderer);
  paint_selection(r, prepaint.layout, window);
  // Requested before the children paint, so that a child's own cursor (a
  // code block's copy button) wins over the text's.
  const bool is_link_hovered =
      window.is_hovered(prepaint.hitbox.id) && prepaint.layout.span_link_at(window.mouse_position()).has_value();
  if (is_link_hovered) {
    window.request_cursor_style(loom::style::CursorStyle::PointingHand, prepaint.hitbox);
  } else if (m_selectable) {
    window.request_cursor_style(loom::style::CursorStyle::IBeam, prepaint.hitbox);
  }
  state.child.paint(window, app);
  window.register_focus(r.focus_handle.get());
  xrenderer::register_copy_actions(renderer, prepaint.layout, window);
  register_mouse_listeners(renderer, prepaint, is_link_hovered, window);
}

}  // namespace headless::components::rich_text::rich_text
