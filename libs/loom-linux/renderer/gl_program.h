#pragma once
// Compiling and linking one GLSL program; a failure is an error value that
// carries the driver's log.

#include <cstdint>
#include <string_view>

#include "xstd/result.h"

namespace loom_linux::renderer {

// A linked program, deleted with the object. The GL context must be current.
class GlProgram {
 public:
  static xstd::Result<GlProgram> build(std::string_view label, std::string_view vertex_source,
                                       std::string_view fragment_source);
  GlProgram() = default;
  GlProgram(GlProgram&& other) noexcept;
  GlProgram& operator=(GlProgram&& other) noexcept;
  ~GlProgram();

  std::uint32_t id() const { return m_id; }

 private:
  explicit GlProgram(std::uint32_t id) : m_id(id) {}
  std::uint32_t m_id { 0 };
};

}  // namespace loom_linux::renderer
