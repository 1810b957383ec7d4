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
#include <functional>
#include <string>

namespace {

// The folder of the sample models, as an absolute path ("" when the data
// folder has none): the file dialog takes a relative path as one below the
// user's pictures folder.
std::string sampleFolder()
{
    const std::string found = ui::findDataFile("models/bars-cube.obj");
    char resolved[PATH_MAX];
    if (!realpath(found.c_str(), resolved)) return "";
    std::string path = resolved;
    return path.substr(0, path.rfind('/') + 1);
}

// "3-D models (*.obj *.gltf ...)": every format the model library reads.
std::string fileFilter()
{
    std::string patterns;
    for (std::size_t i = 0; i < modelFormatCount(); ++i)
        patterns += std::string(i ? " *." : "*.") + modelFormatExtension(i);
    return "3-D models (" + patterns + ")";
}

// A read that takes longer than a moment goes on under a timer of its own.
constexpr unsigned kReadTimer = 2;       // the animation's is 1
constexpr int kReadAtOnceMs = 250;       // what OpenModelFile waits before going on
constexpr unsigned kReadTickMs = 100;
constexpr unsigned kNoteAfterTicks = 10;  // a second of ticks: then the title says what is read

void finishRead(int result)
{
    std::function<void(int)> then = std::move(app.read.then);
    app.read.then = nullptr;
    if (then) then(result);
}

void endReading()
{
    ModelRead &r = app.read;
    ui::stopTimer(kReadTimer);
    const bool noted = r.noted;
    r.path.clear();
    r.noted = false;
    if (noted) ViewChanged(); // the title without the note
}

// The read of `path` for File > Open Model ended with `result`.
void opened(int result)
{
    if (result < 0) return;
    if (!result) {
        Complain(modelLastError());
        return;
    }
    view.object = VIEW_MODEL;
    NoteRecentFile(app.read.file);
    ViewChanged();
}

void readTick()
{
    ModelRead &r = app.read;
    if (!modelIsReading()) {
        endReading();
        finishRead(-1);
        return;
    }
    const int result = modelOpenPoll(0);
    if (result == MODEL_READING) {
        if (!r.noted && ++r.ticks >= kNoteAfterTicks) {
            r.noted = true;
            ViewChanged(); // the title says what goes on
        }
        return;
    }
    endReading();
    finishRead(result);
}

} // namespace

void NoteModelOpened(const char *path)
{
    ModelRead &r = app.read;
    r.file = path;
    const std::size_t slash = r.file.rfind('/');
    if (slash != std::string::npos) r.lastFolder = r.file.substr(0, slash + 1);
    // A new model (a new number, even for the same file) is a new picture.
    ++r.opened;
    view.model = r.opened;
    view.modelName = modelName(); // the model library's, valid while the model is open
}

void OpenModel()
{
    const std::string start = app.read.lastFolder.empty() ? sampleFolder() : app.read.lastFolder;
    const std::string path = ui::chooseFile({.save = false, .title = "Open Model", .type = fileFilter(), .defaultSuffix = "", .start = start});
    if (!path.empty()) OpenModelFile(path.c_str());
}

void OpenModelFile(const char *path)
{
    // The model is split at the detail and size that the record holds.
    modelSetDetail(view.detail);
    modelSetPlacement(view.modelRealSize ? MODEL_PLACE_REAL_SIZE : MODEL_PLACE_FIT);
    ReadModelThen(path, opened);
}

void ReadModelThen(const char *path, std::function<void(int result)> then)
{
    endReading();
    if (modelIsReading()) modelOpenCancel();
    finishRead(-1);  // the read that was under way, if any
    const std::string name = path ? path : "";
    app.read.then = [name, then](int result) {
        if (result == 1) NoteModelOpened(name.c_str());
        then(result);
    };
    int result = modelOpenBegin(path);
    if (result == MODEL_READING) result = modelOpenPoll(kReadAtOnceMs);
    if (result == MODEL_READING) {
        app.read.path = name;
        app.read.ticks = 0;
        ui::startTimer(kReadTimer, kReadTickMs, readTick);
        return;
    }
    finishRead(result);
}

bool ModelReadKey(const ui::KeyPress &k)
{
    if (!modelIsReading() || k.key != ui::Key::Escape) return false;
    modelOpenCancel();
    endReading();
    finishRead(-1);
    return true;
}

const char *CurrentModelFile() { return modelIsOpen() ? app.read.file.c_str() : ""; }
bool ModelTakesDetail(int detail)
{
    if (!modelIsOpen() || modelSetDetail(detail)) return true;
    Complain(modelLastError());
    return false;
}

bool ModelTakesRealSize(bool on)
{
    if (!modelIsOpen() || modelSetPlacement(on ? MODEL_PLACE_REAL_SIZE : MODEL_PLACE_FIT)) return true;
    Complain(modelLastError());
    return false;
}
