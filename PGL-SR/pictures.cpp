// The File menu's pictures. Each is drawn afresh from the settings of the
// picture on screen, so it shows exactly that picture (or, at another size,
// the same scene through the same camera), whatever covers the window just
// then: a picture of the size shown has the screen's very pixels. Files are written whole or not at all (wsSavePicture); a
// failure is told in a message box that names the file and the reason.
#include "program.h"

#include "Quarvel-SR.h"
#include "picture.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// The largest picture the program draws, and the smallest.
constexpr int largestWidth = 3840, largestHeight = 2160, smallestSide = 16;

// The size chosen in the Save Picture dialog, kept for the next one.
struct PictureSize {
    bool asShown = true;
    int width = 1920, height = 1080;
};
PictureSize chosen;
// The file saved last: the next file dialog starts there.
std::string lastFile = "Quarvel-SR.png";

void complain(const std::string &text)
{
    wsMessageBox(HWND_DESKTOP, hwndClient, text.c_str(), "Quarvel - SR", 0, MB_OK | MB_ERROR);
}

std::string sizeText(int width, int height)
{
    char text[64];
    std::snprintf(text, sizeof text, "%d \xC3\x97 %d", width, height); // U+00D7 MULTIPLICATION SIGN
    return text;
}

// The picture that `settings` show, width x height pixels, drawn afresh.
// At the window's size it is drawn into the window's back buffer, which
// shows nothing until the next picture is swapped in, and so has the
// screen's very pixels; at any other size it is drawn off screen. The
// window's viewport, projection and scene settings are put back afterwards.
bool drawPicture(const viewSettings &settings, int width, int height, std::vector<unsigned char> &rgb)
{
    rgb.assign(std::size_t(width) * std::size_t(height) * 3, 0);
    if (width == clientWidth && height == clientHeight) {
        viewSettings copy = settings;
        picturePaint(&copy);
        const bool read = glbReadWindow(hab, hwndClient, rgb.data());
        pictureApply(&view);
        return read;
    }
    const HOFFSCREEN off = glbCreateOffscreen(hab, hwndClient, width, height);
    if (!off) return false;
    pictureResize(width, height);
    viewSettings copy = settings;
    picturePaint(&copy);
    const bool read = glbReadOffscreen(hab, off, rgb.data());
    glbDestroyOffscreen(hab, off);
    pictureResize(clientWidth, clientHeight);
    pictureApply(&view);
    return read;
}

unsigned queryCheck(HWND dlg, unsigned id) { return unsigned(wsSendMsg(wsWindowFromID(dlg, id), BM_QUERYCHECK, 0, 0)); }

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

} // namespace

MRESULT SavePictureDlgProc(HWND hwnd, unsigned msg, MPARAM mp1, MPARAM mp2)
{
    switch (msg) {
    case WM_INITDLG: {
        const std::string shown = "As shown (" + sizeText(clientWidth, clientHeight) + ")";
        wsSetWindowText(wsWindowFromID(hwnd, IDC_PIC_AS_SHOWN), shown.c_str());
        setSpin(hwnd, IDC_PIC_WIDTH, smallestSide, largestWidth, chosen.width);
        setSpin(hwnd, IDC_PIC_HEIGHT, smallestSide, largestHeight, chosen.height);
        wsSendMsg(wsWindowFromID(hwnd, chosen.asShown ? IDC_PIC_AS_SHOWN : IDC_PIC_OTHER), BM_SETCHECK, 1, 0);
        return 0;
    }
    case WM_CONTROL: {
        // Typing a size means that size.
        const unsigned id = wsLow(mp1);
        if ((id == IDC_PIC_WIDTH || id == IDC_PIC_HEIGHT) && wsHigh(mp1) == SPBN_CHANGE)
            wsSendMsg(wsWindowFromID(hwnd, IDC_PIC_OTHER), BM_SETCHECK, 1, 0);
        return 0;
    }
    case WM_COMMAND:
        switch (wsLow(mp1)) {
        case IDC_PIC_OK:
            chosen.asShown = queryCheck(hwnd, IDC_PIC_AS_SHOWN) == 1;
            chosen.width = querySpin(hwnd, IDC_PIC_WIDTH);
            chosen.height = querySpin(hwnd, IDC_PIC_HEIGHT);
            wsDismissDlg(hwnd, 1);
            return 0;
        case IDC_PIC_CANCEL: wsDismissDlg(hwnd, 0); return 0;
        default: return wsDefDlgProc(hwnd, msg, mp1, mp2);
        }
    default: return wsDefDlgProc(hwnd, msg, mp1, mp2);
    }
}

void SavePicture()
{
    if (wsDlgBox(HWND_DESKTOP, hwndClient, SavePictureDlgProc, 0, DLG_SAVE_PICTURE, nullptr) != 1) return;
    FILEDLG fild{};
    fild.cbSize = sizeof fild;
    fild.fl = FDS_SAVEAS_DIALOG | FDS_CENTER;
    fild.pszTitle = "Save Picture As";
    fild.pszIType = "PNG picture (*.png)";
    fild.pszDefaultSuffix = "png";
    lastFile.copy(fild.szFullFile, sizeof fild.szFullFile - 1);
    if (!wsFileDlg(HWND_DESKTOP, hwndClient, &fild) || fild.lReturn != DID_OK) return;
    const std::string path = fild.szFullFile;
    // The size shown now: the window may have changed while the dialogs were up.
    const int width = chosen.asShown ? clientWidth : chosen.width;
    const int height = chosen.asShown ? clientHeight : chosen.height;
    std::vector<unsigned char> rgb;
    if (!drawPicture(shownView, width, height, rgb)) {
        complain("The picture could not be drawn at " + sizeText(width, height) + " pixels, so \"" + path +
                 "\" was not written.");
        return;
    }
    char reason[512] = "";
    if (!wsSavePicture(path.c_str(), width, height, rgb.data(), reason, sizeof reason)) {
        complain("The picture could not be saved as \"" + path + "\": " + reason + ".");
        return;
    }
    lastFile = path;
}

void CopyPicture()
{
    std::vector<unsigned char> rgb;
    if (!drawPicture(shownView, clientWidth, clientHeight, rgb) ||
        !wsCopyPicture(clientWidth, clientHeight, rgb.data()))
        complain("The picture could not be copied to the clipboard.");
}
