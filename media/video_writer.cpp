// VideoWriter: RGBA pictures to an H.264 MP4 or a VP9 WebM, written through
// a SafeFile. The encoding is the video module's (video_encoder.h), loaded
// when the first clip is opened; here are the checks that need no FFmpeg,
// the file and the worker thread.
#include "media.h"
#include "video_encoder.h"

#include <dlfcn.h>
#include <strings.h>
#include <unistd.h>

#include <climits>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>

namespace {

using media::Codec;
using media::kCodecs;

const Codec *codecFor(VideoFormat f)
{
    for (const Codec &c : kCodecs)
        if (c.format == f) return &c;
    return nullptr;
}

// The folder of this executable, "" if it cannot be told.
std::string executableFolder()
{
    char buf[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return "";
    const std::string path(buf, std::size_t(n));
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash);
}

// The video module, loaded once: from the libraries' folder beside the
// executable's (an installed program, and the build's bin/, which stages
// it there), else where the build made it (the tests' executables). Its
// FFmpeg stays out of the process's global symbols. Null with `why`.
const media::VideoEncoderModule *videoModule(std::string &why)
{
    static std::once_flag once;
    static const media::VideoEncoderModule *module = nullptr;
    static std::string failure;
    std::call_once(once, [] {
        void *handle = nullptr;
        const std::string folder = executableFolder();
        if (!folder.empty()) handle = dlopen((folder + "/" QUARVEL_VIDEO_MODULE_BESIDE).c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) handle = dlopen(QUARVEL_VIDEO_MODULE_BUILT, RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char *e = dlerror();
            failure = std::string("the video encoders cannot be loaded: ") + (e ? e : "no module");
            return;
        }
        auto entry = reinterpret_cast<const media::VideoEncoderModule *(*)()>(dlsym(handle, QUARVEL_VIDEO_MODULE_ENTRY));
        if (!entry) {
            failure = "the video encoders' module has no entry point";
            return;
        }
        module = entry();
    });
    why = failure;
    return module;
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
    SafeFile file;  // outlives the encoder, which writes on its descriptor
    std::unique_ptr<media::VideoEncoder> encoder;
    int width = 0, height = 0;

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
        encoder.reset();
    }

    void work()
    {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            changed.wait(lock, [&] { return stopping || closing || !queue.empty(); });
            if (stopping || queue.empty()) return;
            Queued picture = std::move(queue.front());
            queue.pop_front();
            const bool skip = !failure.empty();
            lock.unlock();
            std::string why = skip ? "" : encoder->encode(picture.rgba.data(), picture.bottomUp);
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
};

VideoWriter::VideoWriter() = default;

VideoWriter::~VideoWriter() { cancel(); }

bool VideoWriter::fail(const std::string &reason)
{
    error_ = "cannot write \"" + path_ + "\": " + reason;
    cancel();
    return false;
}

bool VideoWriter::open(const std::string &path, int width, int height, double fps)
{
    cancel();
    path_ = path;
    error_.clear();
    pictures_ = 0;

    const Codec *codec = codecFor(mediaVideoFormatOf(path));
    if (!codec) return fail("unknown video format (the name must end in .mp4 or .webm)");
    char size[64];
    std::snprintf(size, sizeof size, "%dx%d", width, height);
    if (width <= 0 || height <= 0) return fail(std::string("no picture of size ") + size);
    if (codec->evenSize && (width % 2 || height % 2))
        return fail(std::string(codec->label) + " needs an even width and height, not " + size);
    if (!(fps > 0.0 && fps <= 1000.0)) return fail("the rate must be more than 0 and at most 1000 pictures a second");
    std::string why;
    const media::VideoEncoderModule *module = videoModule(why);
    if (!module) return fail(why);
    why = module->lacks(*codec);
    if (!why.empty()) return fail(why);

    s_.reset(new State);
    State &s = *s_;
    s.width = width;
    s.height = height;
    if (!s.file.open(path)) {
        error_ = s.file.error();
        s_.reset();
        return false;
    }
    s.encoder.reset(module->open(*codec, width, height, fps, s.file.fd(), why));
    if (!s.encoder) return fail(why);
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
    const std::string why = s.encoder->complete();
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
