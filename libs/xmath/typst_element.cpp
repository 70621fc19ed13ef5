#include "xmath/typst_element.h"

#include <cmath>

#include "loom/app/app.h"
#include "loom/style/style.h"
#include "loom/window/window.h"
#include "xlog/xlog.h"
#include "xmath/compute_paged_document.h"
#include "xmath/formula_cache.h"
#include "xmath/typst_manager.h"
#include "xmath/xwindow.h"

namespace xmath {

namespace {

using loom::geometry::Pixels;
using loom::geometry::Point;

void widen(Point<float>& min, Point<float>& max, float x0, float y0, float x1, float y1) {
  min.x = std::fmin(min.x, x0);
  min.y = std::fmin(min.y, y0);
  max.x = std::fmax(max.x, x1);
  max.y = std::fmax(max.y, y1);
}

float finite_or_zero(double value) {
  const float f = static_cast<float>(value);
  return std::isfinite(f) ? f : 0.0f;
}

}  // namespace

void frame_bounds(const frame::Frame& frame, float ox, float oy, Point<float>& min, Point<float>& max) {
  for (const auto& [position, item] : frame.items()) {
    const float x = ox + static_cast<float>(position.x);
    const float y = oy + static_cast<float>(position.y);
    if (const auto* group = std::get_if<frame::GroupItem>(&item)) {
      if (group->frame)
        frame_bounds(*group->frame, x + static_cast<float>(group->transform.tx),
                     y + static_cast<float>(group->transform.ty), min, max);
    } else if (const auto* text = std::get_if<frame::TextItem>(&item)) {
      const float size = static_cast<float>(text->size);
      float advance = 0;
      for (const frame::Glyph& glyph : text->glyphs) advance += finite_or_zero(glyph.x_advance * text->size);
      widen(min, max, x, y - size, x + advance, y);
    } else if (const auto* shape = std::get_if<frame::ShapeItem>(&item)) {
      float x1 = x;
      float y1 = y;
      if (const auto* line = std::get_if<frame::Line>(&shape->geometry)) {
        x1 = x + static_cast<float>(line->dx);
        y1 = y + static_cast<float>(line->dy);
      } else if (const auto* rect = std::get_if<frame::Rect>(&shape->geometry)) {
        x1 = x + static_cast<float>(rect->width);
        y1 = y + static_cast<float>(rect->height);
      }
      widen(min, max, x, y, x1, y1);
    }
  }
}

namespace {

// The formula's document and its first page's extent; the extent is 0 x 0
// on failure and for a document without pages.
TypesetFormula typeset_formula(const TypstManager& manager, std::string_view latex, float font_size,
                               const color::Hsla& colour) {
  TypesetFormula out;
  auto document = compute_paged_document(manager, latex, font_size, colour);
  if (!document) {
    out.error = document.error().message();
    return out;
  }
  out.document = std::move(*document);
  if (!out.document->pages.empty()) {
    const frame::Frame& page = out.document->pages.front().frame;
    Point<float> min {0, 0};
    Point<float> max {static_cast<float>(page.width()), static_cast<float>(page.height())};
    frame_bounds(page, 0, 0, min, max);
    out.width = max.x - min.x;
    out.height = max.y - min.y;
    out.offset_x = min.x;
    out.offset_y = min.y;
  }
  return out;
}

}  // namespace

std::pair<loom::element::LayoutId, TypstElement::RequestLayoutState> TypstElement::request_layout(
    const std::optional<loom::element::GlobalElementId>&, loom::window::Window& window, loom::app::App& app) {
  const loom::style::TextStyle text_style = window.text_style();
  const Pixels font_size = text_style.font_size.to_pixels(window.rem_base_size());
  XLOG_DEBUG("xmath::typst_element", "font_size={} color={}", font_size.fmt(), color::hsla_debug(text_style.color));
  const TypstManager& manager = app.global<TypstManager>();

  auto typeset = [&] { return typeset_formula(manager, m_latex, font_size.value, text_style.color); };
  std::shared_ptr<const TypesetFormula> formula =
      manager.formulas ? manager.formulas->get(m_latex, font_size.value, text_style.color, typeset)
                       : std::make_shared<const TypesetFormula>(typeset());
  RequestLayoutState state;
  if (!formula->document) {
    XLOG_ERROR("xmath::typst_element", "typst error={}", formula->error);
  } else {
    state.document = formula->document;
    state.offset_x = formula->offset_x;
    state.offset_y = formula->offset_y;
  }
  loom::style::Style style;
  style.size.width = loom::geometry::Length(Pixels(formula->width));
  style.size.height = loom::geometry::Length(Pixels(formula->height));
  return {window.request_layout(style, {}, app), std::move(state)};
}

void TypstElement::paint(const std::optional<loom::element::GlobalElementId>&,
                         loom::element::Bounds<loom::element::Pixels> bounds, RequestLayoutState& state,
                         PrepaintState&, loom::window::Window& window, loom::app::App& app) {
  if (!state.document) return;
  GlyphPathCache& paths = *app.global<TypstManager>().glyph_paths;
  const float x = bounds.origin.x.value - state.offset_x;
  const float y = bounds.origin.y.value - state.offset_y;
  for (const frame::Page& page : state.document->pages) paint_frame(window, page.frame, x, y, paths);
}

}  // namespace xmath
