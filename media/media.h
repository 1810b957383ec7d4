// media: pictures and clips of the scene written to files, safely. Qt-free
// (only the read-back, 4, calls OpenGL); used by quarvel-render and by the
// program's File menu.
//
// Four services (the fourth feeds the third), the first three usable alone:
//
//  1. SafeFile: a file is written under a temporary name beside its target
//     (same folder, a unique hidden name, created with O_EXCL and the mode
//     0666 & ~umask) and renamed over the target only when it is complete
//     and flushed to the disk. Any failure (an unwritable folder, a full
//     disk, a cancel, a signal) leaves no half-written file: the temporary
//     file is removed and the target is untouched. A symbolic link at the
//     target is replaced, not followed; a device or pipe there is refused.
//       SafeFile f;  f.open(path) -> f.write(...)... -> f.commit()  (or f.cancel())
//     What a writer killed outright (SIGKILL, a crash) leaves is removed the
//     first time the process writes into that folder: a file of this user
//     named as these temporaries are (".NAME.<12 hex digits>.tmp"), not a
//     link, untouched for an hour.
//
//  2. PNG: an RGBA picture (rows top first, 4 bytes a pixel) written as an
//     8-bit RGB PNG (the window shows no alpha, so none is written). The
//     encoding favours speed (zlib level 2, the Up filter on every row):
//     four to five times faster than libpng's defaults for files about 1.4
//     times larger; the decoded pixels are the same bytes either way.
//       mediaWritePng(path, rgba, w, h, error)             one picture, now
//       PngSequenceWriter q; q.submit(...)... q.waitAll()  a sequence, encoded
//                                                          on worker threads
//
//  3. VideoWriter: a clip from RGBA pictures through FFmpeg's libraries, the
//     format chosen by the file's extension: .mp4 is H.264 (libx264), .webm
//     is VP9 (libvpx-vp9); both in yuv420p (converted with libswscale,
//     BT.709 coefficients, limited range, tagged so in the stream). H.264 in
//     yuv420p needs an even width and height; other sizes are refused.
//       VideoWriter v;  v.open(path, w, h, fps) -> v.addPicture(rgba)... -> v.finish()
//     Pictures are converted and encoded on a worker thread of the writer
//     while the caller draws the next (the encoders add threads of their own).
//     The clip is encoded straight into a SafeFile: until finish() succeeds
//     only the temporary file exists, and cancel() (or the destructor, or a
//     failure) removes it. Encoder settings: libx264 preset veryfast, CRF 18;
//     libvpx-vp9 realtime, cpu-used 8, CRF 24; both on all processors, with a
//     key picture every 5 seconds.
//     MP4's index is written at the end of the file (no "faststart").
//     FFmpeg's libraries (and the hundred they bring) are loaded when the
//     first clip is opened, from a module of media's own beside the
//     program's libraries (libquarvel-video.so): a process that records
//     nothing starts without them.
//     FFmpeg's own log is kept quiet; its last error, if any, is added to
//     the reason of a failure.
//
//  4. ClipReadback: the pictures of a clip read from OpenGL's framebuffer
//     through two pixel buffers, each collected once the next is drawn, and
//     handed to a VideoWriter, which turns the rows upright on its thread:
//     the drawing thread neither waits for the driver's copy nor flips rows.
//       VideoWriter v;  v.open(path, w, h, fps)                  start
//       { ClipReadback r(v);  draw, r.add()...  }                per picture
//       v.finish()                                               finish
//     The clip's bytes are those of glReadPixels, the rows turned and
//     VideoWriter::addPicture (the encoders read no alpha).
//
// Pictures are RGBA rows, top row first (glReadPixels gives the bottom row
// first: a caller reading the window flips the rows).
//
// Errors: every call that can fail returns false (or an empty result) and
// leaves one line of text, "cannot write \"NAME\": REASON", where NAME is the
// target as given and REASON is the system's own text (strerror) or the
// library's; the caller adds its program name and prints it.
//
// Signals: mediaRemoveTemporariesOnSignal() makes SIGINT, SIGTERM and SIGHUP
// remove every temporary file that any SafeFile of the process has open, then
// end the process by that same signal (so the parent sees it). The handler
// only uses async-signal-safe calls (unlink, nanosleep, raise) and lock-free
// atomics; files are created with those signals blocked on the creating
// thread, and the handler waits for creations in progress on other threads,
// so no temporary file escapes it. A signal that was ignored stays ignored.
// SIGXFSZ is ignored from then on, so that a file size limit makes a write
// fail (EFBIG, reported and cleaned up like a full disk) instead of ending
// the process in the middle of a file.
//
// State: each object keeps its own; the only process-wide state is the table
// of open temporary names that the signal handler reads (fixed size, 128
// files at once, no allocation, lock-free) and FFmpeg's log callback. Objects are not shared between threads; different
// objects may be used on different threads at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// ---- 1. Safe file writing ------------------------------------------------------

class SafeFile {
public:
    SafeFile() = default;
    ~SafeFile();  // cancels what was not committed
    SafeFile(const SafeFile &) = delete;
    SafeFile &operator=(const SafeFile &) = delete;

    // Creates the temporary file beside `target`. Fails (and creates nothing)
    // when the target is a folder or its folder cannot be written. The file
    // that replaces an existing target gets that target's permission bits;
    // a new file gets 0666 less the umask.
    bool open(const std::string &target);
    // Appends all `size` bytes (retrying short writes and EINTR).
    bool write(const void *data, std::size_t size);
    // Flushes the file to the disk, closes it and renames it over the target.
    // On failure the temporary file is removed.
    bool commit();
    // Closes and removes the temporary file; the target stays as it was.
    // Does nothing when no file is open.
    void cancel();

    bool isOpen() const { return fd_ >= 0; }
    int fd() const { return fd_; }  // the temporary file's descriptor, -1 if none
    const std::string &target() const { return target_; }
    const std::string &temporaryPath() const { return temp_; }
    // The last failure: "cannot write \"TARGET\": REASON".
    const std::string &error() const { return error_; }
    // Records a failure found by a caller that writes through fd() itself
    // (errno value `err`, or `reason` when it is not a system error) and
    // cancels: the writer of a format reports through the same text.
    void fail(int err, const std::string &reason = "");

private:
    int fd_ = -1;
    int slot_ = -1;  // entry in the signal handler's table
    std::string target_, temp_, error_;
};

// SIGINT, SIGTERM and SIGHUP remove the temporary files of every open
// SafeFile and end the process by the signal. Call once, early.
void mediaRemoveTemporariesOnSignal();

// Gives the memory that the encoders freed (held by the C library's
// allocator in the arenas of their threads) back to the system: for a
// long-running program after a large clip. Cheap when there is little.
void mediaReturnFreedMemory();

// ---- 2. PNG --------------------------------------------------------------------

// The RGB PNG of a top-down RGBA picture, in memory; empty (and `error` set
// to the library's reason) on failure.
std::vector<std::uint8_t> mediaEncodePng(const std::uint8_t *rgba, int width, int height, std::string &error);

// Encodes the picture and writes it to `path` through a SafeFile.
bool mediaWritePng(const std::string &path, const std::uint8_t *rgba, int width, int height, std::string &error);

// A sequence of PNG files encoded and written on worker threads while the
// caller draws the next picture. Pictures finish in any order; results are
// handed back in the order they were submitted. submit() waits while as many
// pictures as twice the threads are pending, so memory stays bounded.
class PngSequenceWriter {
public:
    // `threads` workers (0: one per processor, at most 8).
    explicit PngSequenceWriter(int threads = 0);
    ~PngSequenceWriter();  // waits for the pictures in hand; cancel() first to drop them
    PngSequenceWriter(const PngSequenceWriter &) = delete;
    PngSequenceWriter &operator=(const PngSequenceWriter &) = delete;

    struct Result {
        std::string path;
        bool ok = false;
        std::string error;  // "cannot write ..." when !ok
    };

    // Queues a picture (rows top first, width * height * 4 bytes) for `path`.
    void submit(const std::string &path, std::vector<std::uint8_t> rgba, int width, int height);
    // The pictures finished since the last call, in submission order (stops
    // at the first that is still being written). Does not wait.
    std::vector<Result> takeFinished();
    // Waits for every queued picture; then takeFinished() returns the rest.
    void waitAll();
    // Drops the pictures not yet started and waits for those being written;
    // the dropped ones come back from takeFinished() with ok = false.
    void cancel();

private:
    struct State;
    std::unique_ptr<State> s_;
};

// ---- 3. Video ------------------------------------------------------------------

enum class VideoFormat { None, Mp4, WebM };

// The format that the extension of `path` asks for (.mp4 or .webm, in any
// case); None for any other.
VideoFormat mediaVideoFormatOf(const std::string &path);

class VideoWriter {
public:
    VideoWriter();
    ~VideoWriter();  // cancels what was not finished
    VideoWriter(const VideoWriter &) = delete;
    VideoWriter &operator=(const VideoWriter &) = delete;

    // Starts a clip of `width` x `height` pictures at `fps` pictures a second
    // (0 < fps <= 1000). Fails before any picture when the extension is
    // unknown, the encoder is missing, the size does not suit the codec or
    // the file cannot be created.
    bool open(const std::string &path, int width, int height, double fps);
    // Queues one picture (rows top first, width * height * 4 bytes; copied)
    // for the worker thread that converts and encodes it, waiting while two
    // are queued. A failure in encoding or writing shows at the next call.
    bool addPicture(const std::uint8_t *rgba);
    // The same for a picture with its rows bottom first, as OpenGL reads
    // them: the conversion reads the rows upwards, so the clip's bytes are
    // those of the picture turned the right way up and given to addPicture.
    bool addPictureBottomUp(const std::uint8_t *rgba);
    // Drains the encoder, completes the file and renames it over the target.
    bool finish();
    // Stops and removes the temporary file.
    void cancel();

    int pictures() const { return pictures_; }  // pictures added since open()
    int width() const;   // of the open clip's pictures (0 when none is open)
    int height() const;
    const std::string &error() const { return error_; }

private:
    friend class ClipReadback;  // reports a failed read-back as the clip's failure
    struct State;
    bool queuePicture(const std::uint8_t *rgba, bool bottomUp);
    bool fail(const std::string &reason);
    std::unique_ptr<State> s_;
    std::string path_, error_;
    int pictures_ = 0;
};

// ---- 4. Clips read back from OpenGL --------------------------------------------

// The framebuffer's pictures of a clip, read back while the next is drawn.
// A reader lives in the OpenGL context that draws the pictures, current on
// its thread from construction to destruction (a run of pictures; another
// reader may follow on the same writer, in this or another framebuffer).
// Each add() asks the driver to copy the bound read framebuffer's lower
// left writer.width() x writer.height() pixels into a pixel buffer and
// hands the picture asked for before it to the writer; at most two wait.
// It binds no framebuffer and leaves no pixel buffer bound.
class ClipReadback {
public:
    explicit ClipReadback(VideoWriter &writer);
    ~ClipReadback();  // flush(), then the buffers are freed
    ClipReadback(const ClipReadback &) = delete;
    ClipReadback &operator=(const ClipReadback &) = delete;

    // The picture just drawn. False (the writer's error() says why) when
    // the writer failed or the driver could not hand a picture over.
    bool add();
    // The picture just drawn, `pictureWidth` pixels wide, with `beside`
    // (RGBA rows top first, writer.width() - pictureWidth wide; copied) on
    // its right: one picture of the clip, as two images side by side.
    bool addBeside(int pictureWidth, const std::uint8_t *beside);
    // Hands every picture asked for to the writer, waiting for the driver.
    bool flush();

    int waiting() const;  // pictures asked for and not yet handed over (0 to 2)

private:
    struct State;
    std::unique_ptr<State> s_;
};
