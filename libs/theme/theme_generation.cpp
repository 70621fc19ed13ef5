/*
 * Turns a Theme into a counter that moves when its look does: the one-argument next compares with
 * a stored copy, and the two-argument one skips that while the revision repeats.
 */
#include "theme/theme_generation.h"

namespace theme {

// tooltip_container compares by pointer, so a new builder object counts as another look.
bool same_look(const Theme& a, const Theme& b) {
  return a.font_family == b.font_family && a.serif_font_family == b.serif_font_family &&
         a.light_polychromy == b.light_polychromy && a.dark_polychromy == b.dark_polychromy &&
         a.radius_kind == b.radius_kind && a.custom_radius == b.custom_radius && a.radius_steps == b.radius_steps &&
         a.scales == b.scales && a.scaling == b.scaling && a.line_heights == b.line_heights &&
         a.font_sizes == b.font_sizes && a.space == b.space && a.condensed_space == b.condensed_space &&
         a.font_weights == b.font_weights && a.variant == b.variant && a.dark == b.dark &&
         a.animation_off == b.animation_off && a.icon_paths == b.icon_paths &&
         a.tooltip_container == b.tooltip_container;
}

std::uint64_t ThemeGeneration::next(const Theme& theme) {
  if (m_last && same_look(*m_last, theme)) return m_generation;
  // The first Theme only fills m_last and leaves the count at 0.
  if (m_last) ++m_generation;
  m_last = theme;
  return m_generation;
}

std::uint64_t ThemeGeneration::next(const Theme& theme, std::uint64_t revision) {
  // m_last guards a first revision of 0, which equals the initial m_revision.
  if (m_last && revision == m_revision) return m_generation;
  m_revision = revision;
  return next(theme);
}

}  // namespace theme
