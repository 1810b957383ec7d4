// File > Record Video...: the dialogs, and the clip drawn off screen in
// chunks driven by messages posted to its progress dialog (see record.h).
#include "record.h"

#include "Quarvel-SR.h"
#include "media.h"
#include "picture.h"
#include "program.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int largestWidth = 3840, largestHeight = 2160, smallestSide = 16;
constexpr int longest = 100000;         // pictures (and units of local time) in one clip at most
constexpr int fastestRate = 120;        // pictures per second at most
constexpr int picturesPerChunk = 4;     // drawn between two looks at the user's input
constexpr double timePerPicture = 1.0;  // one tick of the animation
// Asks the progress dialog for its next chunk; beyond the window system's
// own messages and the program's other ones.
constexpr unsigned WM_RECORD_CHUNK = 0x7F00A001u;

// What the dialog offers next time: at the start, one loop of the scene's
// time at the animation's own rate, as shown, in MP4.
struct Choice {
    bool byTime = true;
    int time = 100, pictures = 100;
    int rate = 10;
    bool asShown = true;
    int width = 1280, height = 720;
    bool mp4 = true;
};
Choice chosen;
std::string lastFile = "Quarvel-SR.mp4";

struct Recording {
    VideoWriter writer;
    std::string path;
    viewSettings settings; // of the next picture
    int width = 0, height = 0, total = 0, done = 0;
    std::vector<unsigned char> rgb;
    std::vector<std::uint8_t> rgba;
};
std::map<HWND, std::unique_ptr<Recording>> recordings;

void complain(const std::string &text)
{
    wsMessageBox(HWND_DESKTOP, hwndClient, text.c_str(), "Quarvel - SR", 0, MB_OK | MB_ERROR);
}

// The writer's reason without its "cannot write "NAME": ", which the
// message says in its own words.
std::string reasonOf(const std::string &error, const std::string &path)
{
    const std::string prefix = "cannot write \"" + path + "\": ";
    return error.compare(0, prefix.size(), prefix) == 0 ? error.substr(prefix.size()) : error;
}

void failed(const std::string &path, const std::string &reason)
{
    complain("The video could not be recorded as \"" + path + "\": " + reason + ".");
}

std::string sizeText(int width, int height)
{
    char text[64];
    std::snprintf(text, sizeof text, "%d \xC3\x97 %d", width, height); // U+00D7 MULTIPLICATION SIGN
    return text;
}

bool checked(HWND dlg, unsigned id) { return wsSendMsg(wsWindowFromID(dlg, id), BM_QUERYCHECK, 0, 0) == 1; }
void check(HWND dlg, unsigned id) { wsSendMsg(wsWindowFromID(dlg, id), BM_SETCHECK, 1, 0); }

int querySpin(HWND dlg, unsigned id)
{
    std::int32_t value = 0;
    wsSendMsg(wsWindowFromID(dlg, id), SPBM_QUERYVALUE, MPARAM(&value), 0);
    return int(value);
}

void setSpin(HWND dlg, unsigned id, int lowest, int highest, int value)
{
    const HWND spin = wsWindowFromID(dlg, id);
    wsSendMsg(spin, SPBM_SETLIMITS, MPARAM(std::uint32_t(highest)), MPARAM(std::uint32_t(lowest)));
    wsSendMsg(spin, SPBM_SETCURRENTVALUE, MPARAM(std::uint32_t(value)), 0);
}

void showProgress(HWND dlg, const Recording &r)
{
    const std::string text = std::to_string(r.done) + " of " + std::to_string(r.total) + " pictures";
    wsSetWindowText(wsWindowFromID(dlg, IDC_RP_TEXT), text.c_str());
}

// Ends the recording of `dlg`: the file completed (or not), the dialog
// dismissed unless it is going already.
void endRecording(HWND dlg, bool complete, bool dismiss = true)
{
    auto it = recordings.find(dlg);
    if (it == recordings.end()) return;
    std::unique_ptr<Recording> r = std::move(it->second);
    recordings.erase(it);
    if (dismiss) wsDismissDlg(dlg, complete ? 1 : 0);
    if (!complete) {
        r->writer.cancel();
        return;
    }
    if (!r->writer.finish()) {
        failed(r->path, reasonOf(r->writer.error(), r->path));
        return;
    }
    lastFile = r->path;
}

// Up to picturesPerChunk pictures of `r`, into a framebuffer of this chunk;
// then the window's framebuffer, size and settings again. False with
// `reason` on a failure.
bool drawChunk(Recording &r, std::string &reason)
{
    const HOFFSCREEN off = glbCreateOffscreen(hab, hwndClient, r.width, r.height);
    if (!off) {
        reason = "the picture cannot be drawn at " + sizeText(r.width, r.height) + " pixels";
        return false;
    }
    pictureResize(r.width, r.height);
    bool ok = true;
    for (int i = 0; ok && i < picturesPerChunk && r.done < r.total; ++i) {
        picturePaint(&r.settings); // writes back the time the scene's loop leaves
        r.settings.localTime += timePerPicture;
        if (!glbReadOffscreen(hab, off, r.rgb.data())) {
            reason = "the picture could not be read back";
            ok = false;
            break;
        }
        const std::size_t pixels = std::size_t(r.width) * std::size_t(r.height);
        for (std::size_t p = 0; p < pixels; ++p) {
            r.rgba[4 * p] = r.rgb[3 * p];
            r.rgba[4 * p + 1] = r.rgb[3 * p + 1];
            r.rgba[4 * p + 2] = r.rgb[3 * p + 2];
            r.rgba[4 * p + 3] = 255;
        }
        if (!r.writer.addPicture(r.rgba.data())) {
            reason = reasonOf(r.writer.error(), r.path);
            ok = false;
            break;
        }
        ++r.done;
    }
    glbDestroyOffscreen(hab, off); // binds the window's framebuffer again
    pictureResize(clientWidth, clientHeight);
    pictureApply(&view);
    return ok;
}

void nextChunk(HWND dlg)
{
    auto it = recordings.find(dlg);
    if (it == recordings.end()) return;
    Recording &r = *it->second;
    std::string reason;
    if (!drawChunk(r, reason)) {
        const std::string path = r.path;
        endRecording(dlg, false);
        failed(path, reason);
        return;
    }
    showProgress(dlg, r);
    if (r.done >= r.total) endRecording(dlg, true);
    else wsPostMsg(dlg, WM_RECORD_CHUNK, 0, 0);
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

MRESULT RecordVideoDlgProc(HWND hwnd, unsigned msg, MPARAM mp1, MPARAM mp2)
{
    switch (msg) {
    case WM_INITDLG: {
        const std::string shown = "As shown (" + sizeText(clientWidth, clientHeight) + ")";
        wsSetWindowText(wsWindowFromID(hwnd, IDC_RV_AS_SHOWN), shown.c_str());
        setSpin(hwnd, IDC_RV_TIME, 1, longest, chosen.time);
        setSpin(hwnd, IDC_RV_PICTURES, 1, longest, chosen.pictures);
        setSpin(hwnd, IDC_RV_RATE, 1, fastestRate, chosen.rate);
        setSpin(hwnd, IDC_RV_WIDTH, smallestSide, largestWidth, chosen.width);
        setSpin(hwnd, IDC_RV_HEIGHT, smallestSide, largestHeight, chosen.height);
        check(hwnd, chosen.byTime ? IDC_RV_BY_TIME : IDC_RV_BY_PICTURES);
        check(hwnd, chosen.asShown ? IDC_RV_AS_SHOWN : IDC_RV_OTHER);
        check(hwnd, chosen.mp4 ? IDC_RV_MP4 : IDC_RV_WEBM);
        return 0;
    }
    case WM_CONTROL: {
        // Typing a number chooses what it belongs to.
        const unsigned id = wsLow(mp1);
        if (wsHigh(mp1) != SPBN_CHANGE) return 0;
        if (id == IDC_RV_WIDTH || id == IDC_RV_HEIGHT) check(hwnd, IDC_RV_OTHER);
        else if (id == IDC_RV_TIME) check(hwnd, IDC_RV_BY_TIME);
        else if (id == IDC_RV_PICTURES) check(hwnd, IDC_RV_BY_PICTURES);
        return 0;
    }
    case WM_COMMAND:
        switch (wsLow(mp1)) {
        case IDC_RV_OK:
            chosen.byTime = checked(hwnd, IDC_RV_BY_TIME);
            chosen.time = querySpin(hwnd, IDC_RV_TIME);
            chosen.pictures = querySpin(hwnd, IDC_RV_PICTURES);
            chosen.rate = querySpin(hwnd, IDC_RV_RATE);
            chosen.asShown = checked(hwnd, IDC_RV_AS_SHOWN);
            chosen.width = querySpin(hwnd, IDC_RV_WIDTH);
            chosen.height = querySpin(hwnd, IDC_RV_HEIGHT);
            chosen.mp4 = checked(hwnd, IDC_RV_MP4);
            wsDismissDlg(hwnd, 1);
            return 0;
        case IDC_RV_CANCEL: wsDismissDlg(hwnd, 0); return 0;
        default: return wsDefDlgProc(hwnd, msg, mp1, mp2);
        }
    default: return wsDefDlgProc(hwnd, msg, mp1, mp2);
    }
}

MRESULT RecordProgressDlgProc(HWND hwnd, unsigned msg, MPARAM mp1, MPARAM mp2)
{
    switch (msg) {
    case WM_RECORD_CHUNK: nextChunk(hwnd); return 0;
    case WM_COMMAND:
        if (wsLow(mp1) == IDC_RP_CANCEL) {
            endRecording(hwnd, false);
            return 0;
        }
        return wsDefDlgProc(hwnd, msg, mp1, mp2);
    case WM_CLOSE: endRecording(hwnd, false); return 0;
    case WM_DESTROY: endRecording(hwnd, false, false); return 0; // with the program's window
    default: return wsDefDlgProc(hwnd, msg, mp1, mp2);
    }
}

void RecordVideo()
{
    if (wsDlgBox(HWND_DESKTOP, hwndClient, RecordVideoDlgProc, 0, DLG_RECORD_VIDEO, nullptr) != 1) return;
    const char *suffix = chosen.mp4 ? ".mp4" : ".webm";
    std::string start = lastFile;
    if (mediaVideoFormatOf(start) != (chosen.mp4 ? VideoFormat::Mp4 : VideoFormat::WebM))
        start = start.substr(0, start.rfind('.')) + suffix;
    FILEDLG fild{};
    fild.cbSize = sizeof fild;
    fild.fl = FDS_SAVEAS_DIALOG | FDS_CENTER;
    fild.pszTitle = "Record Video As";
    fild.pszIType = chosen.mp4 ? "MP4 video (*.mp4)" : "WebM video (*.webm)";
    fild.pszDefaultSuffix = suffix + 1;
    start.copy(fild.szFullFile, sizeof fild.szFullFile - 1);
    if (!wsFileDlg(HWND_DESKTOP, hwndClient, &fild) || fild.lReturn != DID_OK) return;
    std::string path = fild.szFullFile;
    if (!hasSuffix(path, suffix)) path += suffix;

    auto r = std::make_unique<Recording>();
    r->path = path;
    r->settings = view;
    // The size shown now: the window may have changed while the dialogs were up.
    r->width = chosen.asShown ? clientWidth : chosen.width;
    r->height = chosen.asShown ? clientHeight : chosen.height;
    if (chosen.mp4) {
        r->width &= ~1;
        r->height &= ~1;
    }
    r->total = chosen.byTime ? int(chosen.time / timePerPicture) : chosen.pictures;
    if (r->width < smallestSide || r->height < smallestSide) {
        failed(path, "the picture is smaller than " + sizeText(smallestSide, smallestSide) + " pixels");
        return;
    }
    if (!r->writer.open(path, r->width, r->height, double(chosen.rate))) {
        failed(path, reasonOf(r->writer.error(), path));
        return;
    }
    r->rgb.resize(std::size_t(r->width) * std::size_t(r->height) * 3);
    r->rgba.resize(std::size_t(r->width) * std::size_t(r->height) * 4);
    const HWND dlg = wsLoadDlg(HWND_DESKTOP, hwndClient, RecordProgressDlgProc, 0, DLG_RECORD_PROGRESS, nullptr);
    if (!dlg) {
        failed(path, "the progress window could not be opened");
        return; // the writer cancels
    }
    wsDestroyDlgOnDismiss(dlg);
    Recording &rec = *r;
    recordings[dlg] = std::move(r);
    showProgress(dlg, rec);
    wsPostMsg(dlg, WM_RECORD_CHUNK, 0, 0);
}

bool RecordVideoProgress(HWND dlg, int *done, int *total)
{
    auto it = recordings.find(dlg);
    if (it == recordings.end()) return false;
    if (done) *done = it->second->done;
    if (total) *total = it->second->total;
    return true;
}
