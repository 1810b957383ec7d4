// View > Overlay Size: each size the record's overlay scale, its mark, a
// larger readout on the picture, and the size kept in a saved scene.
#include "scenario.h"

#include "Quarvel-SR.h"

#include <string>

using namespace scenario;

namespace {

// Pixels of the picture that differ from the same picture without the
// readout: how much room the readout takes.
long readoutPixels()
{
    const Picture with = shownPicture();
    choose(IDM_READOUT);
    const Picture without = shownPicture();
    choose(IDM_READOUT);
    long n = 0;
    for (std::size_t i = 0; i + 2 < with.rgb.size(); i += 3)
        if (with.rgb[i] != without.rgb[i] || with.rgb[i + 1] != without.rgb[i + 1] || with.rgb[i + 2] != without.rgb[i + 2])
            ++n;
    return n;
}

} // namespace

SCENARIO(OverlaySize, EachSizeIsTheRecordsScaleMarkedDrawnLargerAndKeptInScenes)
{
    ASSERT_TRUE(settle());
    // Room for the largest: the overlays shrink to fit a small picture.
    ui::test::resize(1600, 1200);
    settle();
    struct Size {
        unsigned id;
        double scale;
    };
    const Size sizes[] = {{IDM_OVERLAY_FIRST + 0, 1.0}, {IDM_OVERLAY_FIRST + 1, 1.5}, {IDM_OVERLAY_FIRST + 2, 2.0}};
    EXPECT_TRUE(marked(IDM_OVERLAY_FIRST)) << "the usual size is not marked at start";
    long last = 0;
    for (const Size &s : sizes) {
        choose(s.id);
        EXPECT_EQ(view.overlayScale, s.scale);
        for (const Size &o : sizes) EXPECT_EQ(marked(o.id), o.id == s.id) << s.scale;
        const long area = readoutPixels();
        // The readout's area grows about with the square of the scale.
        EXPECT_GT(area, last * 1.3) << "the readout at " << s.scale << " is not larger";
        last = area;
    }
    // Saved at 2 and opened again after going back to 1: 2 again.
    const std::string file = std::string(QUARVEL_SCENES_OUT) + "/overlay-size.qsr";
    ui::test::answerFileDialog(file);
    choose(IDM_SAVE_SCENE);
    choose(IDM_OVERLAY_FIRST);
    ui::test::answerFileDialog(file);
    choose(IDM_OPEN_SCENE);
    settle();
    EXPECT_EQ(view.overlayScale, 2.0) << "the scene did not keep the size";
    EXPECT_TRUE(marked(IDM_OVERLAY_FIRST + 2));
    ui::test::closeMainWindow();
}
