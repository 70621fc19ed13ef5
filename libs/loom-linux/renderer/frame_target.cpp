/*
 * Owns the off-screen GL buffers a frame is drawn through: an optional frame of its own, the glass
 * backdrop with two smaller blur buffers, and path buffers made on first need. create() builds the
 * fixed set at one size, make_path_targets() adds the rest, and the finished frame is then copied
 * to the window or read back. Moving hands over the GL names and zeroes them in the source, so
 * each is deleted once. Creating, copying, reading and releasing live buffers need the GL context
 * current.
 */
#include "loom-linux/renderer/frame_target.h"

#include <algorithm>
#include <utility>

#include <epoxy/gl.h>
#include <fmt/format.h>

namespace loom_linux::renderer {

// GL cannot complete a frame buffer with a zero-sized attachment, so a side of 0 becomes 1.
DeviceSize clamp_device_size(std::uint32_t width, std::uint32_t height) {
  return {std::max<std::uint32_t>(width, 1), std::max<std::uint32_t>(height, 1)};
}

// A quarter of each side, rounded down but at least 1: 1921 by 3 gives 480 by 1.
DeviceSize blur_size(DeviceSize size) {
  return {std::max<std::uint32_t>(size.width / 4, 1), std::max<std::uint32_t>(size.height / 4, 1)};
}

namespace {
xstd::Result<GlColorTarget> make_color_target(DeviceSize size, const char* what) {
  GlColorTarget target;
  glGenTextures(1, &target.texture);
  glBindTexture(GL_TEXTURE_2D, target.texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, GLsizei(size.width), GLsizei(size.height), 0, GL_RGBA, GL_UNSIGNED_BYTE,
               nullptr);
  // The default minifying filter wants mipmaps, and with level 0 alone the texture would be
  // incomplete and could not be sampled.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glGenFramebuffers(1, &target.framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target.texture, 0);
  const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  // Both names are deleted here because the caller gets only the error; the status is read before
  // unbinding, as it belongs to the bound frame buffer.
  if (status != GL_FRAMEBUFFER_COMPLETE) {
    glDeleteFramebuffers(1, &target.framebuffer);
    glDeleteTextures(1, &target.texture);
    return xstd::error(fmt::format("Creating the {} frame buffer failed: status 0x{:x}", what, status));
  }
  return target;
}

void drop(GlColorTarget& target) {
  if (target.framebuffer) glDeleteFramebuffers(1, &target.framebuffer);
  if (target.texture) glDeleteTextures(1, &target.texture);
  target = {};
}
}  // namespace

// If a later buffer fails, the early return destroys `t`, whose destructor frees those already
// made. Without FrameSurface::Own, m_frame keeps no buffer of its own.
xstd::Result<FrameTarget> FrameTarget::create(DeviceSize size, FrameSurface surface) {
  FrameTarget t;
  t.m_size = clamp_device_size(size.width, size.height);
  if (surface == FrameSurface::Own) t.m_frame = TRY(make_color_target(t.m_size, "frame"));
  t.m_glass_backdrop = TRY(make_color_target(t.m_size, "glass backdrop"));
  t.m_glass_blur = TRY(make_color_target(blur_size(t.m_size), "glass blur"));
  t.m_glass_blur_scratch = TRY(make_color_target(blur_size(t.m_size), "glass blur pass"));
  return t;
}

// May be called before every use: once the multisample frame buffer exists it returns at once.
// That member is set last, so it also marks success, and a retry after a failure reuses the
// resolved path texture.
xstd::Result<void> FrameTarget::make_path_targets() {
  if (m_path_msaa_framebuffer) return xstd::ok();
  if (!m_path_resolved.framebuffer) m_path_resolved = TRY(make_color_target(m_size, "path"));
  glGenRenderbuffers(1, &m_path_msaa_renderbuffer);
  glBindRenderbuffer(GL_RENDERBUFFER, m_path_msaa_renderbuffer);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, 4, GL_RGBA8, GLsizei(m_size.width), GLsizei(m_size.height));
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  GLuint framebuffer = 0;
  glGenFramebuffers(1, &framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_path_msaa_renderbuffer);
  const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (status != GL_FRAMEBUFFER_COMPLETE) {
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteRenderbuffers(1, &m_path_msaa_renderbuffer);
    // Zeroed so that release() does not delete a name GL may since have given to something else.
    m_path_msaa_renderbuffer = 0;
    return xstd::error(fmt::format("Creating the 4-sample path frame buffer failed: status 0x{:x}", status));
  }
  m_path_msaa_framebuffer = framebuffer;
  return xstd::ok();
}

// The assignment calls release() on this new object first, so the GL names must start at zero.
FrameTarget::FrameTarget(FrameTarget&& other) noexcept { *this = std::move(other); }

FrameTarget& FrameTarget::operator=(FrameTarget&& other) noexcept {
  if (this == &other) return *this;
  release();
  m_size = other.m_size;
  // Exchanging with empty values leaves `other` with nothing to delete; only its size remains.
  m_frame = std::exchange(other.m_frame, {});
  m_path_resolved = std::exchange(other.m_path_resolved, {});
  m_path_msaa_renderbuffer = std::exchange(other.m_path_msaa_renderbuffer, 0);
  m_path_msaa_framebuffer = std::exchange(other.m_path_msaa_framebuffer, 0);
  m_glass_backdrop = std::exchange(other.m_glass_backdrop, {});
  m_glass_blur = std::exchange(other.m_glass_blur, {});
  m_glass_blur_scratch = std::exchange(other.m_glass_blur_scratch, {});
  return *this;
}

FrameTarget::~FrameTarget() { release(); }

// Zero names are skipped, so a moved-from target makes no GL call, and zeroing afterwards makes a
// second call harmless.
void FrameTarget::release() {
  drop(m_frame);
  drop(m_path_resolved);
  if (m_path_msaa_framebuffer) glDeleteFramebuffers(1, &m_path_msaa_framebuffer);
  if (m_path_msaa_renderbuffer) glDeleteRenderbuffers(1, &m_path_msaa_renderbuffer);
  m_path_msaa_framebuffer = m_path_msaa_renderbuffer = 0;
  drop(m_glass_backdrop);
  drop(m_glass_blur);
  drop(m_glass_blur_scratch);
}

void FrameTarget::blit_to_default_framebuffer() const {
  if (in_window()) return;
  // Clip space puts the top device row last in the frame buffer, as on the
  // window's surface, so the copy is straight.
  glBindFramebuffer(GL_READ_FRAMEBUFFER, m_frame.framebuffer);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  const auto w = GLint(m_size.width), h = GLint(m_size.height);
  // Source and destination are the same size, so pixels are copied one to one without scaling.
  glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
}

std::vector<std::uint8_t> FrameTarget::read_pixels() const {
  std::vector<std::uint8_t> pixels(std::size_t(m_size.width) * m_size.height * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, m_frame.framebuffer);
  // The back buffer holds the frame only until the buffers are swapped, so an in-window frame must
  // be read before that.
  if (in_window()) glReadBuffer(GL_BACK);
  // Rows come without padding, which the row arithmetic below relies on.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, GLsizei(m_size.width), GLsizei(m_size.height), GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  // GL reads the bottom row first.
  const std::size_t row = std::size_t(m_size.width) * 4;
  // Swaps rows from both ends inwards: with 5 rows, 0 with 4 and 1 with 3, while row 2 stays. The
  // height is at least 1 after create(), so the subtraction does not wrap.
  for (std::size_t top = 0, bottom = m_size.height - 1; top < bottom; ++top, --bottom)
    std::swap_ranges(pixels.begin() + std::ptrdiff_t(top * row), pixels.begin() + std::ptrdiff_t((top + 1) * row),
                     pixels.begin() + std::ptrdiff_t(bottom * row));
  return pixels;
}

}  // namespace loom_linux::renderer
