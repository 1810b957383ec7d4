// The File menu's pictures. Each is drawn afresh from the settings of the
// picture on screen (offscreen.h), so it shows exactly that picture (or, at
// another size, the same scene through the same camera), whatever covers the
// window just then: a picture of the size shown has the screen's very
// pixels. Files are written whole or not at all, through media's safe writer;
// a failure is told in a message box that names the file and the reason.
#include "program.h"

#include "Quarvel-SR.h"
#include "picture.h"
#include "media.h"
#include "offscreen.h"
#include "resources.h"

#include <cstdint>
#include <string>
#include <vector>

using namespace offscreen;

namespace {

const char *const copiedNotice = "Picture copied";
constexpr unsigned copiedNoticeMs = 2000;

// The radio buttons of what a picture shows, in the order of Shows.
const unsigned showsButtons[] = {IDC_PIC_SHOWS_PICTURE, IDC_PIC_SHOWS_DIAGRAM, IDC_PIC_SHOWS_BOTH};

// The image of what `settings` show at a picture of width x height pixels,
// as RGBA rows; `widthOfImage` says how wide it came out.
bool drawPicture(const viewSettings &settings, int width, int height, std::vector<std::uint8_t> &rgba,
                 int *widthOfImage)
{
    const Shows shows = app.choices.pictureShows;
    *widthOfImage = imageWidth(shows, width, height);
    rgba.assign(std::size_t(*widthOfImage) * std::size_t(height) * 4, 0);
    Canvas canvas(width, height, Canvas::WindowAtItsSize, shows);
    viewSettings copy = settings;
    return canvas.paint(copy, rgba.data());
}

// The Save Picture dialog: the size and the content, kept for the next one.
ui::DialogEvents savePictureEvents()
{
    ui::DialogEvents e;
    e.opened = [](ui::Dialog &d) {
        const Choices &c = app.choices;
        nameShownSize(d, IDC_PIC_AS_SHOWN);
        d.setRange(IDC_PIC_WIDTH, smallestSide, largestWidth);
        d.setValue(IDC_PIC_WIDTH, c.pictureWidth);
        d.setRange(IDC_PIC_HEIGHT, smallestSide, largestHeight);
        d.setValue(IDC_PIC_HEIGHT, c.pictureHeight);
        d.setValue(c.pictureAsShown ? IDC_PIC_AS_SHOWN : IDC_PIC_OTHER, 1);
        d.setValue(showsButtons[int(c.pictureShows)], 1);
    };
    // Typing a size means that size.
    e.changed = [](ui::Dialog &d, unsigned id) {
        if (id == IDC_PIC_WIDTH || id == IDC_PIC_HEIGHT) d.setValue(IDC_PIC_OTHER, 1);
    };
    e.clicked = [](ui::Dialog &d, unsigned id) {
        Choices &c = app.choices;
        switch (id) {
        case IDC_PIC_OK:
            c.pictureAsShown = d.value(IDC_PIC_AS_SHOWN) == 1;
            c.pictureWidth = d.value(IDC_PIC_WIDTH);
            c.pictureHeight = d.value(IDC_PIC_HEIGHT);
            c.pictureShows = checkedShows(d, showsButtons);
            d.close(1);
            return;
        case IDC_PIC_CANCEL: d.close(0); return;
        default: return;
        }
    };
    return e;
}

} // namespace

void SavePicture()
{
    if (ui::runDialog(DialogTemplate(DLG_SAVE_PICTURE), savePictureEvents()) != 1) return;
    Choices &c = app.choices;
    const std::string path = ui::chooseFile({.save = true,
                                             .title = "Save Picture As",
                                             .type = "PNG picture (*.png)",
                                             .defaultSuffix = "png",
                                             .start = c.pictureFile});
    if (path.empty()) return;
    int width = 0, height = 0;
    chosenSize(c.pictureAsShown, c.pictureWidth, c.pictureHeight, &width, &height);
    std::vector<std::uint8_t> rgba;
    int fileWidth = 0;
    if (!drawPicture(app.screen.shown, width, height, rgba, &fileWidth)) {
        Complain("The picture could not be drawn at " + sizeText(width, height) + " pixels, so \"" + path +
                 "\" was not written.");
        return;
    }
    std::string error;
    if (!mediaWritePng(path, rgba.data(), fileWidth, height, error)) {
        Complain("The picture could not be saved as \"" + path + "\": " + writerReason(error, path) + ".");
        return;
    }
    c.pictureFile = path;
}

void CopyPicture()
{
    std::vector<std::uint8_t> rgba;
    int width = 0;
    const int height = app.screen.height;
    if (!drawPicture(app.screen.shown, app.screen.width, height, rgba, &width) ||
        !ui::copyPicture(width, height, rgba.data())) {
        Complain("The picture could not be copied to the clipboard.");
        return;
    }
    // Nothing else shows that it worked: the title says so for a moment.
    ui::showTitleNotice(copiedNotice, copiedNoticeMs);
}
