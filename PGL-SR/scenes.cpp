// Scene files in the program: File > Open Scene..., Save Scene..., a scene
// named on the command line, a lesson's step; File > Copy Render Command.
// A scene replaces the whole view record at once; the menu's marks, which
// the commands read as the options' state, are then set from the record.
#include "program.h"

#include "Quarvel-SR.h"
#include "model.h"
#include "outside_text.h"
#include "render_command.h"
#include "scene_file.h"

#include <functional>
#include <string>
#include <vector>

namespace {

// The folder of the scene opened or saved last: the file dialog starts there.
void remember(const std::string &path)
{
    if (path.rfind('/') != std::string::npos) app.choices.sceneFolder = path.substr(0, path.rfind('/') + 1);
}

// Save Scene offers the folder saved to last, at first the user's
// documents: not the folder a scene was opened from (a lesson's, which the
// user may not write to).
std::string saveFolder()
{
    if (!app.choices.sceneSaveFolder.empty()) return app.choices.sceneSaveFolder;
    const std::string documents = ui::documentsFolder();
    return documents.empty() ? "" : documents + "/";
}

auto placement(const viewSettings &v) { return v.modelRealSize ? MODEL_PLACE_REAL_SIZE : MODEL_PLACE_FIT; }

// The model library as it was: the detail and size of the view.
void keepTheView()
{
    modelSetDetail(view.detail);
    modelSetPlacement(placement(view));
}

// The record as the scene makes it: the model open stays the record's (a
// scene names a file, not a number), and presenting is the room's, not the
// scene's.
viewSettings viewOf(const Scene &scene)
{
    viewSettings v = scene.view;
    v.model = view.model;
    v.modelName = view.modelName;
    v.presenting = view.presenting;
    return v;
}

// A scene whose motion cannot be drawn (an object reaching its horizon, a
// rim at c) is refused with the line why, as quarvel-render refuses it.
bool motionRefused(const Scene &scene)
{
    const viewSettings v = viewOf(scene);
    const std::string why = viewMotionWhyNot(&v);
    if (why.empty()) return false;
    keepTheView();
    Complain(why);
    return true;
}

// The record, the marks, the dialogs and one picture: the scene's.
void takeView(const Scene &scene)
{
    view = viewOf(scene);
    ViewChanged();
}

// The view becomes the scene's: its model read first (the only part that
// can fail, and the only one that takes time: read as File > Open Model
// reads, so the window stays live and Escape cancels), then the record.
// `shown` follows when the view is the scene's. False when the scene was
// refused at once.
bool applyScene(const Scene &scene, const std::string &path, std::function<void()> shown)
{
    const bool newModel = scene.view.object == VIEW_MODEL && std::string(CurrentModelFile()) != scene.model;
    if (!modelSetDetail(scene.view.detail) || !modelSetPlacement(placement(scene.view))) {
        const std::string why = modelLastError();
        keepTheView();
        Complain(why);
        return false;
    }
    auto done = [scene, path, shown] {
        if (motionRefused(scene)) return;
        takeView(scene);
        remember(path);
        if (shown) shown();
    };
    if (!newModel) {
        if (motionRefused(scene)) return false;
        done();
        return true;
    }
    ReadModelThen(scene.model.c_str(), [path, done](int result) {
        if (result == 1) return done();
        // Failed or cancelled: nothing changes; a failure is the scene's.
        const std::string why = modelLastError();
        keepTheView();
        if (result == 0) Complain("scene \"" + shownName(path) + "\": model: " + why);
    });
    return true;
}

Scene currentScene(const viewSettings &v)
{
    Scene s;
    s.view = v;
    if (v.object == VIEW_MODEL) s.model = CurrentModelFile();
    return s;
}

} // namespace

bool ShowScene(const Scene &scene, const std::string &path, std::function<void()> shown)
{
    return applyScene(scene, path, std::move(shown));
}

bool OpenSceneFile(const char *path)
{
    Scene scene;
    std::string error;
    std::vector<std::string> warnings;
    if (!sceneRead(path, scene, error, &warnings)) {
        Complain(error);
        return false;
    }
    if (!ShowScene(scene, path, [file = std::string(path)] { NoteRecentFile(file); })) return false;
    if (!warnings.empty()) {
        std::string text;
        for (const std::string &w : warnings) text += (text.empty() ? "" : "\n") + w;
        Complain(text, ui::Box::Warning);
    }
    return true;
}

void OpenScene()
{
    const std::string path =
        ui::chooseFile(
        {.save = false, .title = "Open Scene", .type = "Scenes (*.qsr)", .defaultSuffix = "", .start = app.choices.sceneFolder});
    if (!path.empty()) OpenSceneFile(path.c_str());
}

void SaveScene()
{
    const std::string path = ui::chooseFile({.save = true,
                                             .title = "Save Scene",
                                             .type = "Scenes (*.qsr)",
                                             .defaultSuffix = "qsr",
                                             .start = saveFolder() + "scene.qsr"});
    if (path.empty()) return;
    std::string error;
    // The view as the picture on screen shows it.
    if (!sceneWrite(path, currentScene(app.screen.shown), error)) {
        Complain(error);
        return;
    }
    remember(path);
    app.choices.sceneSaveFolder = app.choices.sceneFolder;
}

void CopyRenderCommand()
{
    const std::string line =
        shellCommandLine(sceneRenderArguments(currentScene(app.screen.shown), app.screen.width, app.screen.height));
    if (!ui::copyText(line)) Complain("The render command could not be put on the clipboard.");
}
