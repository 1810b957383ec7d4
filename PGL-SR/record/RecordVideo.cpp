// File > Record Video...: the dialogs, and the clip drawn off screen in
// chunks driven by its progress dialog's timer (see record.h).
#include "record.h"

#include "Quarvel-SR.h"
#include "media.h"
#include "picture.h"
#include "offscreen.h"
#include "program.h"
#include "resources.h"

#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using namespace offscreen;

namespace {

constexpr int longest = 100000;         // pictures (and units of local time) in one clip at most
constexpr int fastestRate = 120;        // pictures per second at most
// A chunk draws pictures for about this long, then lets the window system
// paint and read the user's input: Cancel and Escape take effect well
// within a second even for the largest pictures.
constexpr std::chrono::milliseconds chunkTime{60};
// The progress dialogs' timers that ask for the next chunk, one each from
// this id on. A timer of 0 ms ticks once the window system's own events are
// handled, and a tick waits while the last one is pending, so chunks never
// crowd out paints and input.
constexpr unsigned firstChunkTimer = 100;

// The radio buttons of what the clip shows, in the order of Shows.
const unsigned showsButtons[] = {IDC_RV_SHOWS_PICTURE, IDC_RV_SHOWS_DIAGRAM, IDC_RV_SHOWS_BOTH};

} // namespace

struct Recording {
    VideoWriter writer;
    std::string path;
    viewSettings settings; // of the next picture
    Shows shows = Shows::Picture;
    int width = 0, height = 0, total = 0, done = 0; // the picture's size; the frames may be wider
    unsigned timer = 0; // its chunk timer
};

namespace {

void failed(const std::string &path, const std::string &reason)
{
    Complain("The video could not be recorded as \"" + path + "\": " + reason + ".");
}


// Ends the recording of progress dialog `dlg`: the file completed (or not),
// the dialog closed unless it is going already.
void endRecording(ui::Dialog &dlg, bool complete, bool close = true)
{
    auto &all = app.windows.recordings;
    auto it = all.find(&dlg);
    if (it == all.end()) return;
    std::shared_ptr<Recording> r = std::move(it->second);
    all.erase(it);
    ui::stopTimer(r->timer);
    if (close) dlg.close(complete ? 1 : 0);
    if (!complete) {
        r->writer.cancel();
    } else if (!r->writer.finish()) {
        failed(r->path, writerReason(r->writer.error(), r->path));
    } else {
        app.choices.videoFile = r->path;
    }
    // The encoders' threads leave their freed buffers with the allocator:
    // a large clip would keep the program's memory grown for good.
    r.reset();
    mediaReturnFreedMemory();
}

// Pictures of `r` for about chunkTime, into a framebuffer of this chunk
// (the window paints into its own between chunks). False with `reason` on
// a failure.
bool drawChunk(Recording &r, std::string &reason)
{
    Canvas canvas(r.width, r.height, Canvas::OwnFramebuffer, r.shows);
    if (!canvas.ready()) {
        reason = "the picture cannot be drawn at " + sizeText(r.width, r.height) + " pixels";
        return false;
    }
    // Each picture is read back while the next one is drawn (media.h); the
    // diagram, drawn without OpenGL, goes beside it or alone as it is.
    ClipReadback readback(r.writer);
    const auto end = std::chrono::steady_clock::now() + chunkTime;
    do {
        picturePaint(&r.settings); // leaves the time the scene's loop leaves
        bool added = false;
        if (r.shows == Shows::Picture) {
            added = readback.add();
        } else {
            const std::vector<std::uint8_t> diagram = canvas.diagram(r.settings);
            added = r.shows == Shows::Both ? readback.addBeside(r.width, diagram.data())
                                           : r.writer.addPicture(diagram.data());
        }
        if (!added) {
            reason = writerReason(r.writer.error(), r.path);
            return false;
        }
        // One tick of the animation at the clock's rate (Control > Time Rate).
        r.settings.localTime += r.settings.timeRate;
        ++r.done;
    } while (r.done < r.total && std::chrono::steady_clock::now() < end);
    if (!readback.flush()) {
        reason = writerReason(r.writer.error(), r.path);
        return false;
    }
    return true;
}

void nextChunk(ui::Dialog &dlg)
{
    auto it = app.windows.recordings.find(&dlg);
    if (it == app.windows.recordings.end()) return;
    Recording &r = *it->second;
    std::string reason;
    if (!drawChunk(r, reason)) {
        const std::string path = r.path;
        endRecording(dlg, false);
        failed(path, reason);
        return;
    }
    if (r.done >= r.total) endRecording(dlg, true);
    show(app); // the count, in the follow pass
}

bool hasSuffix(const std::string &path, const char *suffix)
{
    const std::string s = suffix;
    if (path.size() < s.size()) return false;
    for (std::size_t i = 0; i < s.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(path[path.size() - s.size() + i])) != s[i]) return false;
    return true;
}

} // namespace

namespace {

ui::DialogEvents recordVideoEvents()
{
    ui::DialogEvents e;
    e.opened = [](ui::Dialog &d) {
        const Choices &c = app.choices;
        nameShownSize(d, IDC_RV_AS_SHOWN);
        const struct {
            unsigned id;
            int low, high, value;
        } numbers[] = {
            {IDC_RV_TIME, 1, longest, c.videoTime},
            {IDC_RV_PICTURES, 1, longest, c.videoPictures},
            {IDC_RV_RATE, 1, fastestRate, c.videoRate},
            {IDC_RV_WIDTH, smallestSide, largestWidth, c.videoWidth},
            {IDC_RV_HEIGHT, smallestSide, largestHeight, c.videoHeight},
        };
        for (const auto &n : numbers) {
            d.setRange(n.id, n.low, n.high);
            d.setValue(n.id, n.value);
        }
        d.setValue(c.videoByTime ? IDC_RV_BY_TIME : IDC_RV_BY_PICTURES, 1);
        d.setValue(c.videoAsShown ? IDC_RV_AS_SHOWN : IDC_RV_OTHER, 1);
        d.setValue(c.videoMp4 ? IDC_RV_MP4 : IDC_RV_WEBM, 1);
        d.setValue(showsButtons[int(c.videoShows)], 1);
    };
    // Typing a number chooses what it belongs to.
    e.changed = [](ui::Dialog &d, unsigned id) {
        if (id == IDC_RV_WIDTH || id == IDC_RV_HEIGHT) d.setValue(IDC_RV_OTHER, 1);
        else if (id == IDC_RV_TIME) d.setValue(IDC_RV_BY_TIME, 1);
        else if (id == IDC_RV_PICTURES) d.setValue(IDC_RV_BY_PICTURES, 1);
    };
    e.clicked = [](ui::Dialog &d, unsigned id) {
        Choices &c = app.choices;
        switch (id) {
        case IDC_RV_OK:
            c.videoByTime = d.value(IDC_RV_BY_TIME) == 1;
            c.videoTime = d.value(IDC_RV_TIME);
            c.videoPictures = d.value(IDC_RV_PICTURES);
            c.videoRate = d.value(IDC_RV_RATE);
            c.videoAsShown = d.value(IDC_RV_AS_SHOWN) == 1;
            c.videoWidth = d.value(IDC_RV_WIDTH);
            c.videoHeight = d.value(IDC_RV_HEIGHT);
            c.videoMp4 = d.value(IDC_RV_MP4) == 1;
            c.videoShows = checkedShows(d, showsButtons);
            d.close(1);
            return;
        case IDC_RV_CANCEL: d.close(0); return;
        default: return;
        }
    };
    return e;
}

// The progress dialog: Cancel, Escape and its close button cancel; so does
// the end of the program, which closes it.
ui::DialogEvents progressEvents()
{
    ui::DialogEvents e;
    e.clicked = [](ui::Dialog &d, unsigned id) {
        if (id == IDC_RP_CANCEL) endRecording(d, false);
    };
    e.closed = [](ui::Dialog &d) { endRecording(d, false, false); };
    return e;
}

} // namespace

void RecordVideo()
{
    if (ui::runDialog(DialogTemplate(DLG_RECORD_VIDEO), recordVideoEvents()) != 1) return;
    const Choices &c = app.choices;
    const char *suffix = c.videoMp4 ? ".mp4" : ".webm";
    std::string start = c.videoFile;
    if (mediaVideoFormatOf(start) != (c.videoMp4 ? VideoFormat::Mp4 : VideoFormat::WebM))
        start = start.substr(0, start.rfind('.')) + suffix;
    std::string path = ui::chooseFile({.save = true,
                                       .title = "Record Video As",
                                       .type = c.videoMp4 ? "MP4 video (*.mp4)" : "WebM video (*.webm)",
                                       .defaultSuffix = suffix + 1,
                                       .start = start});
    if (path.empty()) return;
    if (!hasSuffix(path, suffix)) path += suffix;

    auto r = std::make_shared<Recording>();
    r->path = path;
    r->settings = view;
    r->shows = c.videoShows;
    chosenSize(c.videoAsShown, c.videoWidth, c.videoHeight, &r->width, &r->height);
    if (c.videoMp4) {
        r->width &= ~1;
        r->height &= ~1;
    }
    // A length in local time is as many ticks of the clock's rate; a
    // shortened last tick would not be a picture of the animation.
    r->total = c.videoByTime ? int(std::floor(c.videoTime / view.timeRate + 1e-9)) : c.videoPictures;
    if (r->total < 1) r->total = 1;
    if (r->total > longest) {
        failed(path, "at this time rate the clip would have " + std::to_string(r->total) + " pictures, more than " +
                         std::to_string(longest));
        return;
    }
    if (r->width < smallestSide || r->height < smallestSide) {
        failed(path, "the picture is smaller than " + sizeText(smallestSide, smallestSide) + " pixels");
        return;
    }
    const int frameWidth = imageWidth(r->shows, r->width, r->height); // even when the picture's width is
    if (!r->writer.open(path, frameWidth, r->height, double(c.videoRate))) {
        failed(path, writerReason(r->writer.error(), path));
        return;
    }
    r->timer = firstChunkTimer + app.windows.recordingsStarted++;
    ui::Dialog *dlg = ui::openDialog(DialogTemplate(DLG_RECORD_PROGRESS), progressEvents());
    if (!dlg) {
        failed(path, "the progress window could not be opened");
        return; // the writer cancels
    }
    app.windows.recordings[dlg] = r;
    show(app);
    ui::startTimer(r->timer, 0, [dlg] { nextChunk(*dlg); });
}

void RecordingsFollow()
{
    for (const auto &[dlg, r] : app.windows.recordings)
        dlg->setText(IDC_RP_TEXT, std::to_string(r->done) + " of " + std::to_string(r->total) + " pictures");
}

bool RecordVideoProgress(const ui::Dialog *dlg, int *done, int *total)
{
    auto it = app.windows.recordings.find(const_cast<ui::Dialog *>(dlg));
    if (it == app.windows.recordings.end()) return false;
    if (done) *done = it->second->done;
    if (total) *total = it->second->total;
    return true;
}
