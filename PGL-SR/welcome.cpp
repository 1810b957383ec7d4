// The welcome card: at the first start, over the start view, three ways
// to begin. Whichever is taken, or Close, the card is gone for good.
#include "program.h"

#include "Quarvel-SR.h"
#include "resources.h"

const char *const welcomeSetting = "welcome/dismissed";

namespace {

bool ending = false;

// The lattice at 0.5 c still ahead of the eye, the clock running: it comes
// towards you, sweeps through and goes away behind you.
void explore()
{
    view.restFrame = VIEW_WORLD_AT_REST;
    view.object = VIEW_LATTICE;
    view.speed = 0.5;
    view.localTime = -50.0;
    view.frozen = 0;
    ViewChanged();
}

} // namespace

void ShowWelcome()
{
    ui::DialogEvents e;
    e.clicked = [](ui::Dialog &d, unsigned id) {
        switch (id) {
        case IDC_WE_LESSON: OpenLessons(); break;
        case IDC_WE_EXPLORE: explore(); break;
        case IDC_WE_FIRST_LOOK: ui::showHelp(PANEL_FIRST_LOOK); break;
        case IDC_WE_CLOSE: break;
        default: return;
        }
        d.close(id);
    };
    e.closed = [](ui::Dialog &) {
        if (!ending) ui::setSetting(welcomeSetting, "1");
    };
    ui::openDialog(DialogTemplate(DLG_WELCOME), std::move(e));
}

void WelcomeAtEnd() { ending = true; }
