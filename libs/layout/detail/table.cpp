// Table layout: the children are rows, stacked as blocks are, and a row's
// children are its cells, side by side; the cells of one column share its
// width. The columns are sized from their cells' content as a browser sizes
// those of a table of automatic layout: each between its widest word (the
// longest piece of a cell that no line can break) and its cells' widest
// single line, the room the table has shared out by those widths. Only when
// even the widest words do not fit are the columns narrowed below them, in
// proportion, and words cut.

#include <vector>

#include "layout/detail/compute.h"

namespace layout::detail {
namespace {

struct Cell {
  uint32_t node { kNoNode };
  uint32_t order { 0 };
};

struct Row {
  uint32_t node { kNoNode };
  uint32_t order { 0 };
  std::vector<Cell> cells;
};

// What a column's cells need: `words` their widest words, `line` their
// widest single lines, each with the cell's margins.
struct ColumnNeed {
  float words { 0.0f };
  float line { 0.0f };
};

// The outer width of a cell sized under `constraint`; under min-content,
// `whole_words` lets no word be cut.
float cell_width(Context& ctx, uint32_t cell, AvailableSpace constraint, bool whole_words) {
  const bool kept = ctx.whole_words;
  ctx.whole_words = whole_words;
  LayoutInput ci;
  ci.available = { constraint, AvailableSpace::max_content() };
  const float w = measure_node(ctx, cell, ci, RequestedAxis::Horizontal).size.width;
  ctx.whole_words = kept;
  BoxSlot storage;
  return w + ctx.box_ref(cell, {}, SizingMode::InherentSize, storage).margin_sum(Axis::Horizontal);
}

// The widths of the columns that share `room`.
std::vector<float> column_widths(const std::vector<ColumnNeed>& need, float room) {
  float words = 0.0f, line = 0.0f;
  for (const ColumnNeed& c : need) {
    words += c.words;
    line += c.line;
  }
  const float count = static_cast<float>(need.size());
  std::vector<float> out(need.size(), 0.0f);
  for (size_t k = 0; k < need.size(); ++k) {
    const ColumnNeed& c = need[k];
    if (line <= room) {
      // Every line fits: the rest of the room goes by the lines' widths.
      out[k] = c.line + (room - line) * (line > 0.0f ? c.line / line : 1.0f / count);
    } else if (words <= room) {
      out[k] = c.words + (c.line - c.words) * (room - words) / (line - words);
    } else {
      out[k] = words > 0.0f ? c.words * room / words : room / count;
    }
  }
  return out;
}

}  // namespace

LayoutOutput compute_table(Context& ctx, uint32_t index, const LayoutInput& in) {
  const bool perform = in.run_mode == RunMode::PerformLayout;
  const Box b = ctx.box(index, in.parent_size, in.sizing_mode);
  const Size<std::optional<float>> fixed = fixed_size(b, in.known);
  LayoutOutput out;
  out.top_margin = CollapsibleMargins::of(b.margin.top);
  out.bottom_margin = CollapsibleMargins::of(b.margin.bottom);
  const bool size_only = !perform && !in.need_baseline;
  if (size_only && fixed.width && (fixed.height || in.axis == RequestedAxis::Horizontal)) {
    out.size = { *fixed.width, fixed.height.value_or(0.0f) };
    return out;
  }

  std::vector<Row> rows;
  std::vector<AbsoluteChild> absolute;
  size_t columns = 0;
  uint32_t order = 0;
  for (NodeId c : ctx.children(index)) {
    const uint32_t o = order++;
    const Style& cs = ctx.style(c.index);
    if (cs.display == Display::None) {
      if (perform) {
        hide_subtree(ctx, c.index);
        ctx.node(c.index).unrounded.order = o;
      }
      continue;
    }
    if (cs.position == Position::Absolute) {
      absolute.push_back({ c.index, o });
      continue;
    }
    Row row { c.index, o, {} };
    uint32_t cell_order = 0;
    for (NodeId cell : ctx.children(c.index)) {
      const uint32_t co = cell_order++;
      if (ctx.style(cell.index).display == Display::None) {
        if (perform) {
          hide_subtree(ctx, cell.index);
          ctx.node(cell.index).unrounded.order = co;
        }
        continue;
      }
      row.cells.push_back({ cell.index, co });
    }
    columns = std::max(columns, row.cells.size());
    rows.push_back(std::move(row));
  }

  // What separates a row's border box from the columns, at most: the
  // columns start and end where the widest such edge leaves them.
  auto row_edges = [&](std::optional<float> inner_w) {
    float edges = 0.0f;
    for (const Row& row : rows) {
      BoxSlot storage;
      const Box& rb = ctx.box_ref(row.node, { inner_w, std::nullopt }, SizingMode::InherentSize, storage);
      edges = std::max(edges, rb.inset.width + rb.margin_sum(Axis::Horizontal));
    }
    return edges;
  };
  auto needs = [&](AvailableSpace constraint, bool whole_words) {
    std::vector<float> widths(columns, 0.0f);
    for (const Row& row : rows) {
      for (size_t k = 0; k < row.cells.size(); ++k) {
        widths[k] = std::max(widths[k], cell_width(ctx, row.cells[k].node, constraint, whole_words));
      }
    }
    return widths;
  };
  auto sum = [](const std::vector<float>& v) {
    float s = 0.0f;
    for (float x : v) s += x;
    return s;
  };

  std::vector<ColumnNeed> need(columns);
  {
    const std::vector<float> words = needs(AvailableSpace::min_content(), true);
    const std::vector<float> lines = needs(AvailableSpace::max_content(), false);
    for (size_t k = 0; k < columns; ++k) need[k] = { words[k], std::max(words[k], lines[k]) };
  }

  float width = 0.0f;
  if (fixed.width) {
    width = *fixed.width;
  } else {
    const float edges = row_edges(std::nullopt);
    float line = edges;
    for (const ColumnNeed& c : need) line += c.line;
    const AvailableSpace aw = in.available.width;
    float content_w = line;
    if (aw.is_definite()) {
      content_w = std::min(line, content_space(b, Axis::Horizontal, aw).value());
    } else if (aw.is_min_content()) {
      // The table narrows as far as its cells do in any other box: its
      // columns then cut words.
      content_w = edges + sum(needs(AvailableSpace::min_content(), false));
    }
    width = finish_size(b, Axis::Horizontal, content_w);
  }
  if (size_only && in.axis == RequestedAxis::Horizontal) {
    out.size = { width, fixed.height.value_or(0.0f) };
    return out;
  }

  const float inner_w = b.content_of_outer(Axis::Horizontal, width);
  const std::optional<float> inner_h =
      fixed.height ? std::optional<float>(b.content_of_outer(Axis::Vertical, *fixed.height)) : std::nullopt;
  const Size<std::optional<float>> row_parent { inner_w, in.height_indefinite ? std::nullopt : inner_h };
  const std::vector<float> column_w = column_widths(need, std::max(0.0f, inner_w - row_edges(inner_w)));

  const float content_left = b.border.left + b.padding.left;
  const float content_top = b.border.top + b.padding.top;
  float cursor = 0.0f;
  Size<float> extent {};
  std::optional<float> baseline;
  for (const Row& row : rows) {
    const Box rb = ctx.box(row.node, row_parent, SizingMode::InherentSize);
    const float row_w = std::max(inner_w - rb.margin_sum(Axis::Horizontal), rb.floor.width);
    const float row_inner_w = rb.content_of_outer(Axis::Horizontal, row_w);
    // The cells' heights at their columns' widths set the row's.
    struct Placed {
      Box box;
      float width;
    };
    std::vector<Placed> placed;
    placed.reserve(row.cells.size());
    float content_h = 0.0f;
    for (size_t k = 0; k < row.cells.size(); ++k) {
      Placed p { ctx.box(row.cells[k].node, { row_inner_w, std::nullopt }, SizingMode::InherentSize), 0.0f };
      p.width = std::max(column_w[k] - p.box.margin_sum(Axis::Horizontal), p.box.floor.width);
      LayoutInput ci;
      ci.known = { p.width, std::nullopt };
      ci.parent_size = { row_inner_w, std::nullopt };
      ci.available = { AvailableSpace::definite(p.width), AvailableSpace::max_content() };
      ci.need_baseline = k == 0 && !baseline && (perform || in.need_baseline);
      const LayoutOutput co = measure_node(ctx, row.cells[k].node, ci, RequestedAxis::Vertical);
      content_h = std::max(content_h, co.size.height + p.box.margin_sum(Axis::Vertical));
      if (ci.need_baseline && co.baseline) {
        baseline = content_top + cursor + rb.margin.top + rb.border.top + rb.padding.top + p.box.margin.top + *co.baseline;
      }
      placed.push_back(std::move(p));
    }
    const float row_h = rb.size.height ? std::max(clamp_size(*rb.size.height, rb.min.height, rb.max.height), rb.floor.height)
                                       : finish_size(rb, Axis::Vertical, content_h);
    const Point<float> row_at { content_left + rb.margin.left, content_top + cursor + rb.margin.top };
    if (perform) {
      // Each cell fills its column and the row's height.
      const float cells_h = rb.content_of_outer(Axis::Vertical, row_h);
      const Size<std::optional<float>> cell_parent { row_inner_w, cells_h };
      float x = rb.border.left + rb.padding.left;
      const float y = rb.border.top + rb.padding.top;
      Size<float> cells_extent {};
      for (size_t k = 0; k < row.cells.size(); ++k) {
        const Placed& p = placed[k];
        const uint32_t cell = row.cells[k].node;
        const float h = std::max(cells_h - p.box.margin_sum(Axis::Vertical), p.box.floor.height);
        LayoutInput ci;
        ci.run_mode = RunMode::PerformLayout;
        ci.known = { p.width, h };
        ci.parent_size = cell_parent;
        ci.available = { AvailableSpace::definite(p.width), AvailableSpace::definite(h) };
        compute_node(ctx, cell, ci);
        const Point<float> rel = relative_offset(ctx.style(cell), cell_parent);
        const Point<float> at { x + p.box.margin.left + rel.x, y + p.box.margin.top + rel.y };
        place_child(ctx, cell, row.cells[k].order, at, p.box.margin);
        extend_content(cells_extent, at, { p.width, h });
        x += column_w[k];
      }
      const Size<float> row_size { row_w, row_h };
      write_own_layout(ctx, row.node, rb, row_size, finish_content(rb, row_size, cells_extent, !row.cells.empty()));
      const Point<float> rel = relative_offset(ctx.style(row.node), row_parent);
      place_child(ctx, row.node, row.order, { row_at.x + rel.x, row_at.y + rel.y }, rb.margin);
    }
    extend_content(extent, row_at, { row_w, row_h });
    cursor += row_h + rb.margin_sum(Axis::Vertical);
  }

  const float height = fixed.height ? *fixed.height : finish_size(b, Axis::Vertical, cursor);
  out.size = { width, height };
  out.baseline = baseline;
  out.baseline_valid = perform || in.need_baseline;
  if (perform) {
    Size<float> content = extent;
    for (const AbsoluteChild& child : absolute) {
      layout_absolute_child(
          ctx, b, out.size, child, [&](uint32_t, Size<float>) { return Point<float> { content_left, content_top }; },
          content);
    }
    out.content_size = finish_content(b, out.size, content, !rows.empty() || !absolute.empty());
    write_own_layout(ctx, index, b, out.size, out.content_size);
  } else {
    out.content_size = finish_content(b, out.size, extent, !rows.empty());
  }
  return out;
}

}  // namespace layout::detail
