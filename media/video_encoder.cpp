// The video module (video_encoder.h): RGBA pictures to H.264 in MP4 or VP9
// in WebM through FFmpeg's libraries, written on the writer's descriptor.
#include "video_encoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace {

using media::Codec;

// FFmpeg's log goes to standard error by default, with a line for every
// encoder's start; here it is kept quiet, and the last error a library
// reported on this thread is added to the reason of a failure.
thread_local char lastLibraryError[256];

void quietLog(void *avcl, int level, const char *format, va_list args)
{
    if (level > AV_LOG_ERROR) return;
    (void)avcl;
    std::vsnprintf(lastLibraryError, sizeof lastLibraryError, format, args);
    std::size_t n = std::strlen(lastLibraryError);
    while (n > 0 && (lastLibraryError[n - 1] == '\n' || lastLibraryError[n - 1] == ' ')) lastLibraryError[--n] = '\0';
}

void quietenLibraries()
{
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_callback(quietLog); });
}

std::string avText(int averror)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {0};
    av_strerror(averror, text, sizeof text);
    return text;
}

class Encoder final : public media::VideoEncoder {
public:
    Encoder(int fd, int width, int height) : fd_(fd), width_(width), height_(height) {}

    ~Encoder() override
    {
        sws_freeContext(scaler);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&encoder);
        if (format) avformat_free_context(format);
        if (io) {
            av_freep(&io->buffer);
            avio_context_free(&io);
        }
    }

    // "" or the reason.
    std::string open(const Codec &codec, const AVCodec *avCodec, double fps)
    {
        int rc = avformat_alloc_output_context2(&format, nullptr, codec.muxer, nullptr);
        if (rc < 0 || !format) return reason(rc, "no muxer");
        const int ioSize = 1 << 16;
        auto *ioBuffer = static_cast<unsigned char *>(av_malloc(ioSize));
        if (!ioBuffer) return "out of memory";
        io = avio_alloc_context(ioBuffer, ioSize, 1, this, nullptr, writeOut, seekIn);
        if (!io) {
            av_free(ioBuffer);
            return "out of memory";
        }
        format->pb = io;
        format->flags |= AVFMT_FLAG_CUSTOM_IO;

        stream = avformat_new_stream(format, nullptr);
        encoder = avcodec_alloc_context3(avCodec);
        if (!stream || !encoder) return "out of memory";
        AVCodecContext *enc = encoder;
        const AVRational rate = av_d2q(fps, 100000);
        enc->width = width_;
        enc->height = height_;
        enc->pix_fmt = AV_PIX_FMT_YUV420P;
        enc->framerate = rate;
        enc->time_base = av_inv_q(rate);
        // A key picture every 5 seconds: seeking stays quick, and the encoders
        // do not start afresh every 12 pictures (FFmpeg's default).
        enc->gop_size = int(std::max(1L, std::lround(fps * 5.0)));
        enc->color_range = AVCOL_RANGE_MPEG;
        enc->colorspace = AVCOL_SPC_BT709;
        enc->color_primaries = AVCOL_PRI_BT709;
        enc->color_trc = AVCOL_TRC_BT709;
        if (format->oformat->flags & AVFMT_GLOBALHEADER) enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        AVDictionary *options = nullptr;
        for (const auto &kv : codec.options)
            if (kv[0]) av_dict_set(&options, kv[0], kv[1], 0);
        rc = avcodec_open2(enc, avCodec, &options);
        av_dict_free(&options);
        if (rc < 0) return reason(rc, "the encoder refused the settings");
        rc = avcodec_parameters_from_context(stream->codecpar, enc);
        if (rc < 0) return reason(rc, "stream set-up");
        stream->time_base = enc->time_base;
        stream->avg_frame_rate = rate;
        rc = avformat_write_header(format, nullptr);
        if (rc < 0) return reason(rc, "header");

        frame = av_frame_alloc();
        packet = av_packet_alloc();
        if (!frame || !packet) return "out of memory";
        frame->format = enc->pix_fmt;
        frame->width = width_;
        frame->height = height_;
        rc = av_frame_get_buffer(frame, 0);
        if (rc < 0) return reason(rc, "picture buffer");

        // Full-range RGB to limited-range BT.709 YUV, as the stream is tagged.
        scaler = sws_getContext(width_, height_, AV_PIX_FMT_RGBA, width_, height_, AV_PIX_FMT_YUV420P,
                                SWS_BICUBIC | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
        if (!scaler) return "no RGBA to yuv420p conversion";
        const int *bt709 = sws_getCoefficients(SWS_CS_ITU709);
        sws_setColorspaceDetails(scaler, bt709, 1, bt709, 0, 0, 1 << 16, 1 << 16);
        return "";
    }

    std::string encode(const std::uint8_t *rgba, bool bottomUp) override
    {
        lastLibraryError[0] = '\0';
        int rc = av_frame_make_writable(frame);
        if (rc < 0) return reason(rc, "picture buffer");
        // Bottom first: from the last row upwards, a negative stride.
        const std::uint8_t *src[1] = {bottomUp ? rgba + std::size_t(height_ - 1) * width_ * 4 : rgba};
        const int stride[1] = {bottomUp ? -width_ * 4 : width_ * 4};
        sws_scale(scaler, src, stride, 0, height_, frame->data, frame->linesize);
        frame->pts = next++;
        rc = avcodec_send_frame(encoder, frame);
        if (rc < 0) return reason(rc, "encoding");
        return drain(false);
    }

    std::string complete() override
    {
        lastLibraryError[0] = '\0';
        int rc = avcodec_send_frame(encoder, nullptr);
        if (rc < 0) return reason(rc, "encoding");
        std::string why = drain(true);
        if (!why.empty()) return why;
        rc = av_write_trailer(format);
        if (rc < 0) return reason(rc, "completing the file");
        avio_flush(io);
        if (io->error < 0 || ioErrno) return reason(io->error, "writing");
        return "";
    }

private:
    // The reason of a failed FFmpeg call: the system's when a write or a
    // seek failed, else FFmpeg's, with the last error its log reported.
    std::string reason(int averror, const char *step) const
    {
        if (ioErrno) return std::strerror(ioErrno);
        std::string text = std::string(step) + ": " + avText(averror);
        if (lastLibraryError[0]) text += std::string(" (") + lastLibraryError + ")";
        return text;
    }

    // Hands the encoder's packets to the muxer; "" or the reason.
    std::string drain(bool flush)
    {
        for (;;) {
            int rc = avcodec_receive_packet(encoder, packet);
            if (rc == AVERROR(EAGAIN) && !flush) return "";
            if (rc == AVERROR_EOF) return "";
            if (rc < 0) return reason(rc, "encoding");
            av_packet_rescale_ts(packet, encoder->time_base, stream->time_base);
            packet->stream_index = stream->index;
            rc = av_interleaved_write_frame(format, packet);  // takes the packet's data
            if (rc < 0) return reason(rc, "writing");
        }
    }

    // The muxer writes and seeks (MP4 goes back to fill in sizes) on the
    // temporary file's descriptor.
    static int writeOut(void *opaque, std::uint8_t *buf, int size)
    {
        auto *s = static_cast<Encoder *>(opaque);
        const std::uint8_t *p = buf;
        int left = size;
        while (left > 0) {
            ssize_t n = ::write(s->fd_, p, std::size_t(left));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                s->ioErrno = n < 0 ? errno : ENOSPC;
                return AVERROR(s->ioErrno);
            }
            p += n;
            left -= int(n);
        }
        return size;
    }

    static std::int64_t seekIn(void *opaque, std::int64_t offset, int whence)
    {
        auto *s = static_cast<Encoder *>(opaque);
        if (whence & AVSEEK_SIZE) {
            struct stat st;
            if (fstat(s->fd_, &st) != 0) return AVERROR(errno);
            return st.st_size;
        }
        off_t at = lseek(s->fd_, off_t(offset), whence & ~AVSEEK_FORCE);
        if (at < 0) {
            s->ioErrno = errno;
            return AVERROR(errno);
        }
        return at;
    }

    int fd_, width_, height_;
    AVFormatContext *format = nullptr;
    AVIOContext *io = nullptr;
    AVCodecContext *encoder = nullptr;
    AVStream *stream = nullptr;
    SwsContext *scaler = nullptr;
    AVFrame *frame = nullptr;
    AVPacket *packet = nullptr;
    std::int64_t next = 0;  // pts of the next picture, in 1/fps
    int ioErrno = 0;        // the system's reason when a write or seek failed
};

std::string lacks(const Codec &codec)
{
    quietenLibraries();
    if (avcodec_find_encoder_by_name(codec.encoder)) return "";
    return std::string("this FFmpeg has no ") + codec.label + " encoder";
}

media::VideoEncoder *open(const Codec &codec, int width, int height, double fps, int fd, std::string &why)
{
    quietenLibraries();
    lastLibraryError[0] = '\0';
    const AVCodec *avCodec = avcodec_find_encoder_by_name(codec.encoder);
    if (!avCodec) {
        why = lacks(codec);
        return nullptr;
    }
    auto *e = new Encoder(fd, width, height);
    why = e->open(codec, avCodec, fps);
    if (why.empty()) return e;
    delete e;
    return nullptr;
}

const media::VideoEncoderModule kModule{lacks, open};

} // namespace

extern "C" __attribute__((visibility("default"))) const media::VideoEncoderModule *quarvelVideoEncoderModule(void)
{
    return &kModule;
}
