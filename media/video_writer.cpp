// VideoWriter: RGBA pictures to an H.264 MP4 or a VP9 WebM through FFmpeg's
// libraries, written through a SafeFile.
#include "media.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

namespace {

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

const Codec kCodecs[] = {
    {VideoFormat::Mp4, ".mp4", "mp4", "libx264", "H.264 (libx264)", true,
     {{"preset", "veryfast"}, {"crf", "18"}, {"threads", "0"}}},
    {VideoFormat::WebM, ".webm", "webm", "libvpx-vp9", "VP9 (libvpx-vp9)", false,
     {{"deadline", "realtime"}, {"cpu-used", "8"}, {"crf", "24"}, {"b", "0"}, {"row-mt", "1"}, {"threads", "0"}}},
};

const Codec *codecFor(VideoFormat f)
{
    for (const Codec &c : kCodecs)
        if (c.format == f) return &c;
    return nullptr;
}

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

} // namespace

VideoFormat mediaVideoFormatOf(const std::string &path)
{
    std::size_t dot = path.rfind('.');
    std::size_t slash = path.rfind('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return VideoFormat::None;
    for (const Codec &c : kCodecs)
        if (strcasecmp(path.c_str() + dot, c.extension) == 0) return c.format;
    return VideoFormat::None;
}

struct VideoWriter::State {
    SafeFile file;
    const Codec *codec = nullptr;
    int width = 0, height = 0;
    AVFormatContext *format = nullptr;
    AVIOContext *io = nullptr;
    AVCodecContext *encoder = nullptr;
    AVStream *stream = nullptr;
    SwsContext *scaler = nullptr;
    AVFrame *frame = nullptr;
    AVPacket *packet = nullptr;
    std::int64_t next = 0;  // pts of the next picture, in 1/fps
    int ioErrno = 0;        // the system's reason when a write or seek failed

    // The pictures go to a worker thread that converts and encodes them
    // while the caller draws the next; at most kQueued wait for it.
    static constexpr std::size_t kQueued = 2;
    std::thread worker;
    std::mutex mutex;
    std::condition_variable changed;
    struct Queued {
        std::vector<std::uint8_t> rgba;
        bool bottomUp = false; // rows bottom first
    };
    std::deque<Queued> queue;  // pictures to encode, in order
    std::vector<std::vector<std::uint8_t>> spare;  // buffers to reuse
    bool closing = false;   // no more pictures: the worker ends when the queue is empty
    bool stopping = false;  // cancel: the worker ends now
    std::string failure;    // the worker's first failure ("" while none)

    ~State()
    {
        stopWorker();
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

    // The muxer writes and seeks (MP4 goes back to fill in sizes) on the
    // temporary file's descriptor.
    static int writeOut(void *opaque, std::uint8_t *buf, int size)
    {
        auto *s = static_cast<State *>(opaque);
        const std::uint8_t *p = buf;
        int left = size;
        while (left > 0) {
            ssize_t n = ::write(s->file.fd(), p, std::size_t(left));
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

    std::string encode(const std::uint8_t *rgba, bool bottomUp)
    {
        int rc = av_frame_make_writable(frame);
        if (rc < 0) return reason(rc, "picture buffer");
        // Bottom first: from the last row upwards, a negative stride.
        const std::uint8_t *src[1] = {bottomUp ? rgba + std::size_t(height - 1) * width * 4 : rgba};
        const int stride[1] = {bottomUp ? -width * 4 : width * 4};
        sws_scale(scaler, src, stride, 0, height, frame->data, frame->linesize);
        frame->pts = next++;
        rc = avcodec_send_frame(encoder, frame);
        if (rc < 0) return reason(rc, "encoding");
        return drain(false);
    }

    // Drains the encoder and completes the file (not yet renamed).
    std::string complete()
    {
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

    void work()
    {
        lastLibraryError[0] = '\0';
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            changed.wait(lock, [&] { return stopping || closing || !queue.empty(); });
            if (stopping || queue.empty()) return;
            Queued picture = std::move(queue.front());
            queue.pop_front();
            const bool skip = !failure.empty();
            lock.unlock();
            std::string why = skip ? "" : encode(picture.rgba.data(), picture.bottomUp);
            lock.lock();
            if (!why.empty()) failure = why;
            spare.push_back(std::move(picture.rgba));
            changed.notify_all();
        }
    }

    void stopWorker()
    {
        if (!worker.joinable()) return;
        {
            std::lock_guard<std::mutex> lock(mutex);
            stopping = true;
        }
        changed.notify_all();
        worker.join();
    }

    static std::int64_t seekIn(void *opaque, std::int64_t offset, int whence)
    {
        auto *s = static_cast<State *>(opaque);
        if (whence & AVSEEK_SIZE) {
            struct stat st;
            if (fstat(s->file.fd(), &st) != 0) return AVERROR(errno);
            return st.st_size;
        }
        off_t at = lseek(s->file.fd(), off_t(offset), whence & ~AVSEEK_FORCE);
        if (at < 0) {
            s->ioErrno = errno;
            return AVERROR(errno);
        }
        return at;
    }
};

VideoWriter::VideoWriter() = default;

VideoWriter::~VideoWriter() { cancel(); }

bool VideoWriter::fail(const std::string &reason)
{
    error_ = "cannot write \"" + path_ + "\": " + reason;
    cancel();
    return false;
}

bool VideoWriter::failAv(int averror, const char *step) { return fail(s_->reason(averror, step)); }

bool VideoWriter::open(const std::string &path, int width, int height, double fps)
{
    cancel();
    path_ = path;
    error_.clear();
    pictures_ = 0;
    quietenLibraries();
    lastLibraryError[0] = '\0';

    const Codec *codec = codecFor(mediaVideoFormatOf(path));
    if (!codec) return fail("unknown video format (the name must end in .mp4 or .webm)");
    char size[64];
    std::snprintf(size, sizeof size, "%dx%d", width, height);
    if (width <= 0 || height <= 0) return fail(std::string("no picture of size ") + size);
    if (codec->evenSize && (width % 2 || height % 2))
        return fail(std::string(codec->label) + " needs an even width and height, not " + size);
    if (!(fps > 0.0 && fps <= 1000.0)) return fail("the rate must be more than 0 and at most 1000 pictures a second");
    const AVCodec *avCodec = avcodec_find_encoder_by_name(codec->encoder);
    if (!avCodec) return fail(std::string("this FFmpeg has no ") + codec->label + " encoder");

    s_.reset(new State);
    State &s = *s_;
    s.codec = codec;
    s.width = width;
    s.height = height;
    if (!s.file.open(path)) {
        error_ = s.file.error();
        s_.reset();
        return false;
    }

    int rc = avformat_alloc_output_context2(&s.format, nullptr, codec->muxer, nullptr);
    if (rc < 0 || !s.format) return failAv(rc, "no muxer");
    const int ioSize = 1 << 16;
    auto *ioBuffer = static_cast<unsigned char *>(av_malloc(ioSize));
    if (!ioBuffer) return fail("out of memory");
    s.io = avio_alloc_context(ioBuffer, ioSize, 1, &s, nullptr, State::writeOut, State::seekIn);
    if (!s.io) {
        av_free(ioBuffer);
        return fail("out of memory");
    }
    s.format->pb = s.io;
    s.format->flags |= AVFMT_FLAG_CUSTOM_IO;

    s.stream = avformat_new_stream(s.format, nullptr);
    s.encoder = avcodec_alloc_context3(avCodec);
    if (!s.stream || !s.encoder) return fail("out of memory");
    AVCodecContext *enc = s.encoder;
    const AVRational rate = av_d2q(fps, 100000);
    enc->width = width;
    enc->height = height;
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
    if (s.format->oformat->flags & AVFMT_GLOBALHEADER) enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    AVDictionary *options = nullptr;
    for (const auto &kv : codec->options)
        if (kv[0]) av_dict_set(&options, kv[0], kv[1], 0);
    rc = avcodec_open2(enc, avCodec, &options);
    av_dict_free(&options);
    if (rc < 0) return failAv(rc, "the encoder refused the settings");
    rc = avcodec_parameters_from_context(s.stream->codecpar, enc);
    if (rc < 0) return failAv(rc, "stream set-up");
    s.stream->time_base = enc->time_base;
    s.stream->avg_frame_rate = rate;
    rc = avformat_write_header(s.format, nullptr);
    if (rc < 0) return failAv(rc, "header");

    s.frame = av_frame_alloc();
    s.packet = av_packet_alloc();
    if (!s.frame || !s.packet) return fail("out of memory");
    s.frame->format = enc->pix_fmt;
    s.frame->width = width;
    s.frame->height = height;
    rc = av_frame_get_buffer(s.frame, 0);
    if (rc < 0) return failAv(rc, "picture buffer");

    // Full-range RGB to limited-range BT.709 YUV, as the stream is tagged.
    s.scaler = sws_getContext(width, height, AV_PIX_FMT_RGBA, width, height, AV_PIX_FMT_YUV420P,
                              SWS_BICUBIC | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
    if (!s.scaler) return fail("no RGBA to yuv420p conversion");
    const int *bt709 = sws_getCoefficients(SWS_CS_ITU709);
    sws_setColorspaceDetails(s.scaler, bt709, 1, bt709, 0, 0, 1 << 16, 1 << 16);
    s.worker = std::thread([&s] { s.work(); });
    return true;
}

int VideoWriter::width() const { return s_ ? s_->width : 0; }
int VideoWriter::height() const { return s_ ? s_->height : 0; }

bool VideoWriter::addPicture(const std::uint8_t *rgba) { return queuePicture(rgba, false); }
bool VideoWriter::addPictureBottomUp(const std::uint8_t *rgba) { return queuePicture(rgba, true); }

bool VideoWriter::queuePicture(const std::uint8_t *rgba, bool bottomUp)
{
    if (!s_) {
        if (error_.empty()) error_ = "cannot write \"" + path_ + "\": not open";
        return false;
    }
    State &s = *s_;
    std::vector<std::uint8_t> picture;
    {
        std::unique_lock<std::mutex> lock(s.mutex);
        s.changed.wait(lock, [&] { return !s.failure.empty() || s.queue.size() < State::kQueued; });
        if (!s.failure.empty()) {
            const std::string why = s.failure;
            lock.unlock();
            return fail(why);
        }
        if (!s.spare.empty()) {
            picture = std::move(s.spare.back());
            s.spare.pop_back();
        }
    }
    picture.assign(rgba, rgba + std::size_t(s.width) * s.height * 4);
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        s.queue.push_back({std::move(picture), bottomUp});
    }
    s.changed.notify_all();
    ++pictures_;
    return true;
}

bool VideoWriter::finish()
{
    if (!s_) {
        if (error_.empty()) error_ = "cannot write \"" + path_ + "\": not open";
        return false;
    }
    State &s = *s_;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        s.closing = true;
    }
    s.changed.notify_all();
    s.worker.join();  // after the last picture
    if (!s.failure.empty()) return fail(s.failure);
    lastLibraryError[0] = '\0';
    const std::string why = s.complete();
    if (!why.empty()) return fail(why);
    if (!s.file.commit()) {
        error_ = s.file.error();
        s_.reset();
        return false;
    }
    s_.reset();
    return true;
}

void VideoWriter::cancel()
{
    if (!s_) return;
    s_->stopWorker();  // before the file's descriptor goes
    s_->file.cancel();
    s_.reset();
}
