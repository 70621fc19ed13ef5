#pragma once
// FFmpeg's libraries, opened when the first video is, not with the
// program: they bring some sixty shared libraries of codecs, whose loading
// and set-up cost a start tens of milliseconds and memory it may never use.
// The entries are the ones this engine calls, typed as FFmpeg's headers
// declare them; the sonames follow the headers' major versions, so a
// library of another ABI is never picked up.
//
//   TRY(load_av_library());                 // before the first call
//   AVFrame* frame = av().av_frame_alloc();

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include "xstd/result.h"

namespace video::ffmpeg {

// (library, entry) for every FFmpeg function the engine calls.
#define QUORVEL_AV_ENTRIES(X)                                  \
  X(avutil, av_channel_layout_default)                         \
  X(avutil, av_channel_layout_uninit)                          \
  X(avutil, av_dict_free)                                      \
  X(avutil, av_dict_set)                                       \
  X(avutil, av_dict_set_int)                                   \
  X(avutil, av_frame_alloc)                                    \
  X(avutil, av_frame_free)                                     \
  X(avutil, av_frame_unref)                                    \
  X(avutil, av_log_set_callback)                               \
  X(avutil, av_strerror)                                       \
  X(avcodec, av_packet_alloc)                                  \
  X(avcodec, av_packet_free)                                   \
  X(avcodec, av_packet_unref)                                  \
  X(avcodec, avcodec_alloc_context3)                           \
  X(avcodec, avcodec_flush_buffers)                            \
  X(avcodec, avcodec_free_context)                             \
  X(avcodec, avcodec_open2)                                    \
  X(avcodec, avcodec_parameters_to_context)                    \
  X(avcodec, avcodec_receive_frame)                            \
  X(avcodec, avcodec_send_packet)                              \
  X(avformat, av_find_best_stream)                             \
  X(avformat, av_guess_frame_rate)                             \
  X(avformat, av_read_frame)                                   \
  X(avformat, av_seek_frame)                                   \
  X(avformat, avformat_alloc_context)                          \
  X(avformat, avformat_close_input)                            \
  X(avformat, avformat_find_stream_info)                       \
  X(avformat, avformat_open_input)                             \
  X(swresample, swr_alloc_set_opts2)                           \
  X(swresample, swr_convert)                                   \
  X(swresample, swr_free)                                      \
  X(swresample, swr_get_out_samples)                           \
  X(swresample, swr_init)                                      \
  X(swscale, sws_freeContext)                                  \
  X(swscale, sws_getCachedContext)                             \
  X(swscale, sws_getCoefficients)                              \
  X(swscale, sws_scale)                                        \
  X(swscale, sws_setColorspaceDetails)

struct AvLibrary {
#define QUORVEL_AV_FIELD(library, entry) decltype(&::entry) entry {nullptr};
  QUORVEL_AV_ENTRIES(QUORVEL_AV_FIELD)
#undef QUORVEL_AV_FIELD
};

// Opens the libraries once for the process; every later call answers as
// the first did. An error names the library or entry that is missing.
xstd::Result<void> load_av_library();

// The loaded entries. Calling it before a successful load_av_library() is
// a fault of the caller.
const AvLibrary& av();

}  // namespace video::ffmpeg
