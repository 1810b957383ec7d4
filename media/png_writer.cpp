// PNG pictures: fast encoding with libpng, one at a time or on worker threads.
#include "media.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <condition_variable>
#include <csetjmp>
#include <cstring>
#include <deque>
#include <mutex>
#include <new>
#include <thread>

namespace {

// zlib level 2 with the Up filter on every row: the scene's pictures are
// mostly flat colour and smooth gradients, where Up removes nearly as much
// as libpng's adaptive choice of all five filters, and level 2 spends a
// fifth of the default level's time for about 1.4 times the bytes.
constexpr int kZlibLevel = 2;
constexpr int kRowFilter = PNG_FILTER_UP;

struct Encoder {
    std::vector<std::uint8_t> *out;
    char message[256];
};

void onWrite(png_structp png, png_bytep data, png_size_t size)
{
    auto *enc = static_cast<Encoder *>(png_get_io_ptr(png));
    try {
        enc->out->insert(enc->out->end(), data, data + size);
    } catch (const std::bad_alloc &) {
        png_error(png, "out of memory");
    }
}

void onFlush(png_structp) {}

void onError(png_structp png, png_const_charp message)
{
    auto *enc = static_cast<Encoder *>(png_get_error_ptr(png));
    std::snprintf(enc->message, sizeof enc->message, "%s", message);
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

// libpng reports errors by longjmp: nothing with a destructor lives between
// the setjmp and the calls that may jump.
bool encode(const std::uint8_t *rgba, int width, int height, Encoder &enc)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &enc, onError, onWarning);
    if (!png) {
        std::snprintf(enc.message, sizeof enc.message, "out of memory");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        if (!info) std::snprintf(enc.message, sizeof enc.message, "out of memory");
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &enc, onWrite, onFlush);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, kZlibLevel);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, kRowFilter);
    png_write_info(png, info);
    // The rows are RGBA: libpng drops the fourth byte of each pixel.
    png_set_filler(png, 0, PNG_FILLER_AFTER);
    for (int y = 0; y < height; ++y) png_write_row(png, rgba + std::size_t(y) * width * 4);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

std::vector<std::uint8_t> mediaEncodePng(const std::uint8_t *rgba, int width, int height, std::string &error)
{
    std::vector<std::uint8_t> out;
    if (width <= 0 || height <= 0 || !rgba) {
        error = "no picture (empty size)";
        return out;
    }
    // Room for the usual result, so the writer seldom grows the buffer.
    out.reserve(std::size_t(width) * height + 4096);
    Encoder enc{&out, {0}};
    if (!encode(rgba, width, height, enc)) {
        error = enc.message;
        out.clear();
    }
    return out;
}

bool mediaWritePng(const std::string &path, const std::uint8_t *rgba, int width, int height, std::string &error)
{
    SafeFile file;
    if (!file.open(path)) {
        error = file.error();
        return false;
    }
    std::string why;
    std::vector<std::uint8_t> png = mediaEncodePng(rgba, width, height, why);
    if (png.empty()) {
        file.fail(0, why);
        error = file.error();
        return false;
    }
    if (!file.write(png.data(), png.size()) || !file.commit()) {
        error = file.error();
        return false;
    }
    return true;
}

// ---- PngSequenceWriter -----------------------------------------------------------

struct PngSequenceWriter::State {
    struct Job {
        std::string path;
        std::vector<std::uint8_t> rgba;
        int width = 0, height = 0;
        bool started = false, done = false;
        Result result;
    };

    std::mutex mutex;
    std::condition_variable wake;      // a job was queued, or the writer stops
    std::condition_variable finished;  // a job was done
    std::deque<std::shared_ptr<Job>> jobs;  // submission order, until taken
    std::size_t pending = 0;                // queued or being written
    std::size_t limit = 2;
    bool stopping = false;
    std::vector<std::thread> workers;

    void work()
    {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            std::shared_ptr<Job> job;
            wake.wait(lock, [&] {
                if (stopping) return true;
                for (auto &j : jobs)
                    if (!j->started && !j->done) return true;
                return false;
            });
            for (auto &j : jobs)
                if (!j->started && !j->done) {
                    job = j;
                    break;
                }
            if (!job) return;  // stopping and nothing left
            job->started = true;
            lock.unlock();
            job->result.path = job->path;
            job->result.ok = mediaWritePng(job->path, job->rgba.data(), job->width, job->height, job->result.error);
            std::vector<std::uint8_t>().swap(job->rgba);
            lock.lock();
            job->done = true;
            --pending;
            finished.notify_all();
        }
    }
};

PngSequenceWriter::PngSequenceWriter(int threads) : s_(new State)
{
    if (threads <= 0) threads = int(std::min(8u, std::max(1u, std::thread::hardware_concurrency())));
    s_->limit = 2 * std::size_t(threads);
    for (int i = 0; i < threads; ++i) s_->workers.emplace_back([this] { s_->work(); });
}

PngSequenceWriter::~PngSequenceWriter()
{
    {
        std::lock_guard<std::mutex> lock(s_->mutex);
        s_->stopping = true;
    }
    s_->wake.notify_all();
    for (auto &t : s_->workers) t.join();
}

void PngSequenceWriter::submit(const std::string &path, std::vector<std::uint8_t> rgba, int width, int height)
{
    auto job = std::make_shared<State::Job>();
    job->path = path;
    job->rgba = std::move(rgba);
    job->width = width;
    job->height = height;
    std::unique_lock<std::mutex> lock(s_->mutex);
    s_->finished.wait(lock, [&] { return s_->pending < s_->limit; });
    s_->jobs.push_back(job);
    ++s_->pending;
    s_->wake.notify_one();
}

std::vector<PngSequenceWriter::Result> PngSequenceWriter::takeFinished()
{
    std::vector<Result> out;
    std::lock_guard<std::mutex> lock(s_->mutex);
    while (!s_->jobs.empty() && s_->jobs.front()->done) {
        out.push_back(std::move(s_->jobs.front()->result));
        s_->jobs.pop_front();
    }
    return out;
}

void PngSequenceWriter::waitAll()
{
    std::unique_lock<std::mutex> lock(s_->mutex);
    s_->finished.wait(lock, [&] { return s_->pending == 0; });
}

void PngSequenceWriter::cancel()
{
    std::unique_lock<std::mutex> lock(s_->mutex);
    for (auto &j : s_->jobs)
        if (!j->started && !j->done) {
            j->done = true;
            j->result.path = j->path;
            j->result.ok = false;
            j->result.error = "cannot write \"" + j->path + "\": cancelled";
            std::vector<std::uint8_t>().swap(j->rgba);
            --s_->pending;
        }
    s_->finished.notify_all();
    s_->finished.wait(lock, [&] { return s_->pending == 0; });
}
