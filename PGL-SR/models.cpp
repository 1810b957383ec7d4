// A model file as the scene's object: File > Open Model..., a file dropped
// on the window, and the model library's word on the detail and the size.
// The model library (model.h) holds the model open; the program only asks
// it, and shows its reason in a message box when it refuses. A file that
// cannot be read changes nothing: the object shown before stays.
#include "program.h"

#include "Quarvel-SR.h"
#include "model.h"

#include <climits>
#include <cstdlib>
#include <string>

namespace {

// The folder of the file opened last: the next file dialog starts there.
// Empty until a model was opened, when it starts in the sample models'.
std::string lastFolder;
// The file of the model open, for scenes that name it.
std::string currentModel;

void complain(const char *text)
{
    wsMessageBox(HWND_DESKTOP, hwndClient, text, "Quarvel - SR", 0, MB_OK | MB_ERROR);
}

// The folder of the sample models, as an absolute path ("" when the data
// folder has none): the file dialog takes a relative path as one below the
// user's pictures folder.
std::string sampleFolder()
{
    const char *sample = "models/bars-cube.obj";
    const char *found = wsFindDataFile(sample);
    char resolved[PATH_MAX];
    if (!found || !realpath(found, resolved)) return "";
    std::string path = resolved;
    return path.substr(0, path.rfind('/') + 1);
}

void mark(unsigned id, unsigned attribute, bool on)
{
    wsSendMsg(hwndMenu, MM_SETITEMATTR, wsMP2(id, 1), wsMP2(attribute, on ? attribute : 0u));
}

bool marked(unsigned id) { return wsSendMsg(hwndMenu, MM_QUERYITEMATTR, wsMP2(id, 1), MIA_CHECKED) != 0; }

} // namespace

void OpenModel()
{
    FILEDLG fild{};
    fild.cbSize = sizeof fild;
    fild.fl = FDS_OPEN_DIALOG | FDS_CENTER;
    fild.pszTitle = "Open Model";
    fild.pszIType = "3-D models (*.obj *.gltf *.glb *.stl *.ply)";
    const std::string start = lastFolder.empty() ? sampleFolder() : lastFolder;
    start.copy(fild.szFullFile, sizeof fild.szFullFile - 1);
    if (!wsFileDlg(HWND_DESKTOP, hwndClient, &fild) || fild.lReturn != DID_OK) return;
    OpenModelFile(fild.szFullFile);
}

void OpenModelFile(const char *path)
{
    // The model is split at the detail and size that the menu shows.
    modelSetDetail(view.detail);
    modelSetPlacement(view.modelRealSize ? MODEL_PLACE_REAL_SIZE : MODEL_PLACE_FIT);
    if (!modelOpen(path)) {
        complain(modelLastError());
        return;
    }
    NoteModelOpened(path);
    mark(IDM_MODEL, MIA_DISABLED, false);
    if (!marked(IDM_MODEL)) {
        RunCommand(IDM_MODEL); // the object, the marks and one picture
        return;
    }
    // The model was shown already: the new one takes its place.
    pictureApply(&view);
    RequestPaint();
}

const char *CurrentModelFile() { return modelIsOpen() ? currentModel.c_str() : ""; }

void NoteModelOpened(const char *path)
{
    currentModel = path;
    if (currentModel.rfind('/') != std::string::npos) lastFolder = currentModel.substr(0, currentModel.rfind('/') + 1);
}

bool ModelTakesDetail(int detail)
{
    if (!modelIsOpen() || modelSetDetail(detail)) return true;
    complain(modelLastError());
    return false;
}

bool ModelTakesRealSize(bool on)
{
    if (!modelIsOpen() || modelSetPlacement(on ? MODEL_PLACE_REAL_SIZE : MODEL_PLACE_FIT)) return true;
    complain(modelLastError());
    return false;
}
