// The typed calls for menus and controls (ws.h): each is the message the
// control takes, sent only when the value would change.
#include "ws.h"

namespace {

const MPARAM armInIncrements = wsMP2(SMA_SLIDERARMPOSITION, SMA_INCREMENTVALUE);

bool menuAttribute(HWND menu, unsigned id, unsigned attribute)
{
    return wsSendMsg(menu, MM_QUERYITEMATTR, wsMP2(id, 1), attribute) != 0;
}

void setMenuAttribute(HWND menu, unsigned id, unsigned attribute, bool on)
{
    if (menuAttribute(menu, id, attribute) == on) return;
    wsSendMsg(menu, MM_SETITEMATTR, wsMP2(id, 1), wsMP2(attribute, on ? attribute : 0u));
}

} // namespace

bool wsMenuMarked(HWND menu, unsigned id) { return menuAttribute(menu, id, MIA_CHECKED); }
void wsMenuSetMarked(HWND menu, unsigned id, bool on) { setMenuAttribute(menu, id, MIA_CHECKED, on); }
bool wsMenuGreyed(HWND menu, unsigned id) { return menuAttribute(menu, id, MIA_DISABLED); }
void wsMenuSetGreyed(HWND menu, unsigned id, bool greyed) { setMenuAttribute(menu, id, MIA_DISABLED, greyed); }

int wsSliderArm(HWND slider) { return int(wsLow(wsSendMsg(slider, SLM_QUERYSLIDERINFO, armInIncrements, 0))); }

void wsSliderSetArm(HWND slider, int position)
{
    if (wsSliderArm(slider) == position) return;
    wsSendMsg(slider, SLM_SETSLIDERINFO, armInIncrements, MPARAM(unsigned(position) & 0xFFFFu));
}

int wsDialValue(HWND dial)
{
    std::int16_t value = 0;
    wsSendMsg(dial, CSM_QUERYVALUE, MPARAM(&value), 0);
    return value;
}

void wsDialSetValue(HWND dial, int value)
{
    if (wsDialValue(dial) == value) return;
    wsSendMsg(dial, CSM_SETVALUE, MPARAM(unsigned(value) & 0xFFFFu), 0);
}

void wsDialSetRange(HWND dial, int low, int high) { wsSendMsg(dial, CSM_SETRANGE, MPARAM(low), MPARAM(high)); }
