// The FFmpeg half of VideoWriter (media.h): the encoders and the muxer,
// built as a module of its own (libquarvel-video.so) that the writer loads
// with dlopen when it opens its first clip, so that a process that records
// nothing never loads FFmpeg's libraries and the hundred that they bring.
// Internal to media: the writer and the module are built together.
#pragma once

#include "media.h"

#include <cstdint>
#include <string>

namespace media {

// One row per format: the container, the encoder and its settings. Both
// encode at a constant quality (no bit rate to guess) with speed settings
// that keep recording at the pace of drawing.
struct Codec {
    VideoFormat format;
    const char *extension;
    const char *muxer;
    const char *encoder;
    const char *label;  // for messages
    bool evenSize;      // yuv420p in this codec needs an even width and height
    const char *options[6][2];
};

inline constexpr Codec kCodecs[] = {
    {VideoFormat::Mp4, ".mp4", "mp4", "libx264", "H.264 (libx264)", true,
     {{"preset", "veryfast"}, {"crf", "18"}, {"threads", "0"}}},
    {VideoFormat::WebM, ".webm", "webm", "libvpx-vp9", "VP9 (libvpx-vp9)", false,
     {{"deadline", "realtime"}, {"cpu-used", "8"}, {"crf", "24"}, {"b", "0"}, {"row-mt", "1"}, {"threads", "0"}}},
};

// One clip's encoder, converter and muxer, writing and seeking on a file
// descriptor that the writer owns. encode() runs on the writer's worker
// thread, the rest on the caller's; never two at once.
class VideoEncoder {
public:
    virtual ~VideoEncoder() = default;
    // Converts one picture (rows top first, or bottom first) and encodes
    // it; "" or the reason of a failure.
    virtual std::string encode(const std::uint8_t *rgba, bool bottomUp) = 0;
    // Drains the encoder and completes the file (not yet renamed).
    virtual std::string complete() = 0;
};

// What the module offers.
struct VideoEncoderModule {
    // "" when this FFmpeg can encode `codec`, else the reason.
    std::string (*lacks)(const Codec &codec);
    // A clip of `width` x `height` pictures at `fps` a second into `fd`,
    // its header written; null with `why` on a failure.
    VideoEncoder *(*open)(const Codec &codec, int width, int height, double fps, int fd, std::string &why);
};

} // namespace media

// The module's one entry point.
#define QUARVEL_VIDEO_MODULE_ENTRY "quarvelVideoEncoderModule"
extern "C" const media::VideoEncoderModule *quarvelVideoEncoderModule(void);
