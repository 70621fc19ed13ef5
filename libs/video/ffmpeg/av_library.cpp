/*
 * Opens FFmpeg's five libraries with dlopen and fills a table of function pointers from them, once
 * per process. load_av_library() and av() both read the one static result in loaded(), which holds
 * either the resolved entries or the first error met. load_av_library() hands that error to the
 * caller, while av() panics on it, so the former has to succeed before the latter is used.
 */
#include "video/ffmpeg/av_library.h"

#include <dlfcn.h>

#include <optional>
#include <string>
#include <string_view>

#include "xstd/panic.h"

namespace video::ffmpeg {

namespace {

struct Loaded {
  AvLibrary entries;
  std::optional<xstd::Error> error;
};

// The soname of each library as this build's headers name its ABI.
std::string soname(std::string_view library) {
  // With a header major of 61, "avcodec" becomes "libavcodec.so.61".
  int major = 0;
  if (library == "avutil") major = LIBAVUTIL_VERSION_MAJOR;
  else if (library == "avcodec") major = LIBAVCODEC_VERSION_MAJOR;
  else if (library == "avformat") major = LIBAVFORMAT_VERSION_MAJOR;
  else if (library == "swresample") major = LIBSWRESAMPLE_VERSION_MAJOR;
  else if (library == "swscale") major = LIBSWSCALE_VERSION_MAJOR;
  return "lib" + std::string(library) + ".so." + std::to_string(major);
}

// NOTE: the handles stay open for the life of the process: decoded frames
// and codec state may outlive any one engine.
void* open_library(std::string_view library, std::optional<xstd::Error>& error) {
  // After one failure the remaining opens are skipped, so the error kept is that of the first
  // library that failed.
  if (error) return nullptr;
  const std::string name = soname(library);
  void* handle = ::dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = ::dlerror();
    error = xstd::Error("FFmpeg cannot be loaded: " + (why ? std::string(why) : name));
  }
  return handle;
}

Loaded load() {
  Loaded out;
  void* avutil = open_library("avutil", out.error);
  void* swresample = open_library("swresample", out.error);
  void* swscale = open_library("swscale", out.error);
  void* avcodec = open_library("avcodec", out.error);
  void* avformat = open_library("avformat", out.error);
  if (out.error) return out;
// The cast takes its type from FFmpeg's own declaration, so calls through the table are checked
// like direct ones. Only the first missing entry is recorded.
#define QUORVEL_AV_RESOLVE(library, entry)                                                          \
  out.entries.entry = reinterpret_cast<decltype(&::entry)>(::dlsym(library, #entry));               \
  if (!out.entries.entry && !out.error) out.error = xstd::Error("FFmpeg lacks the entry " #entry);
  QUORVEL_AV_ENTRIES(QUORVEL_AV_RESOLVE)
#undef QUORVEL_AV_RESOLVE
  return out;
}

const Loaded& loaded() {
  // The language runs this initialiser once even when several threads arrive together; the others
  // wait for it.
  static const Loaded once = load();
  return once;
}

}  // namespace

xstd::Result<void> load_av_library() {
  if (loaded().error) return *loaded().error;
  return xstd::ok();
}

const AvLibrary& av() {
  if (loaded().error) xstd::panic("FFmpeg used without its libraries");
  return loaded().entries;
}

}  // namespace video::ffmpeg
