/*
 * Turns vertex and fragment source into a linked GL program and owns its name. build compiles both
 * stages, links them and frees the shader objects whether or not that succeeds; a failure comes
 * back as an error with the driver's log. The program is deleted with its owner, so the GL context
 * must be current when an owner that holds one is destroyed or assigned over.
 */
#include "loom-linux/renderer/gl_program.h"

#include <string>
#include <utility>

#include <epoxy/gl.h>
#include <fmt/format.h>

namespace loom_linux::renderer {

namespace {
// The info log of a shader or program, without its trailing newline.
template <class GetLength, class GetLog>
std::string info_log(GLuint object, GetLength get_length, GetLog get_log) {
  // GL counts the terminating NUL in this length and reports 0 when there is no log. The buffer
  // therefore has at least one byte, and the NUL is trimmed with the newlines.
  GLint length = 0;
  get_length(object, GL_INFO_LOG_LENGTH, &length);
  std::string log(std::size_t(std::max(length, 1)), '\0');
  get_log(object, length, nullptr, log.data());
  while (!log.empty() && (log.back() == '\0' || log.back() == '\n')) log.pop_back();
  return log;
}
std::string shader_log(GLuint shader) { return info_log(shader, glGetShaderiv, glGetShaderInfoLog); }
std::string program_log(GLuint program) { return info_log(program, glGetProgramiv, glGetProgramInfoLog); }

xstd::Result<GLuint> compile(GLenum stage, std::string_view label, std::string_view source) {
  const GLuint shader = glCreateShader(stage);
  const char* text = source.data();
  const auto length = GLint(source.size());
  // The explicit length lets `source` be a view without a terminating NUL.
  glShaderSource(shader, 1, &text, &length);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok != GL_TRUE) {
    // The log belongs to the shader object, so it is read before the delete.
    std::string log = shader_log(shader);
    glDeleteShader(shader);
    return xstd::error(fmt::format("Compiling the {} shader of {} failed: {}",
                                   stage == GL_VERTEX_SHADER ? "vertex" : "fragment", label, log));
  }
  return shader;
}
}  // namespace

xstd::Result<GlProgram> GlProgram::build(std::string_view label, std::string_view vertex_source,
                                         std::string_view fragment_source) {
  const GLuint vertex = TRY(compile(GL_VERTEX_SHADER, label, vertex_source));
  auto fragment = compile(GL_FRAGMENT_SHADER, label, fragment_source);
  if (!fragment) {
    // The vertex shader compiled and belongs to no program yet, so it must be freed here.
    glDeleteShader(vertex);
    return std::move(fragment).error();
  }
  const GLuint program = glCreateProgram();
  glAttachShader(program, vertex);
  glAttachShader(program, *fragment);
  glLinkProgram(program);
  // Detached, the shaders go at once: the driver frees their compiled
  // form, which the linked program no longer needs.
  glDetachShader(program, vertex);
  glDetachShader(program, *fragment);
  glDeleteShader(vertex);
  glDeleteShader(*fragment);
  GLint ok = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (ok != GL_TRUE) {
    std::string log = program_log(program);
    glDeleteProgram(program);
    return xstd::error(fmt::format("Linking {} failed: {}", label, log));
  }
  return GlProgram(program);
}

// Name 0 marks an owner with nothing to delete, so a moved-from program is destroyed without a GL
// call.
GlProgram::GlProgram(GlProgram&& other) noexcept : m_id(std::exchange(other.m_id, 0)) {}

GlProgram& GlProgram::operator=(GlProgram&& other) noexcept {
  if (this != &other) {
    if (m_id) glDeleteProgram(m_id);
    m_id = std::exchange(other.m_id, 0);
  }
  return *this;
}

GlProgram::~GlProgram() {
  if (m_id) glDeleteProgram(m_id);
}

}  // namespace loom_linux::renderer
