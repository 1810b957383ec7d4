// The pointer and the keyboard as messages to the client window: Qt's mouse,
// wheel and key events become WM_BUTTON*, WM_MOUSEMOVE, WM_MOUSEWHEEL and
// WM_CHAR, posted so that they take their turn with everything else in the
// queue. Also the one table between virtual keys and Qt's keys, which the
// accelerators use too.
#include "ws_internal.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace ws {

namespace {

struct VirtualKey {
    unsigned vk;
    Qt::Key key;
};
const VirtualKey virtualKeys[] = {
    {VK_BACKSPACE, Qt::Key_Backspace}, {VK_TAB, Qt::Key_Tab},       {VK_NEWLINE, Qt::Key_Return},
    {VK_NEWLINE, Qt::Key_Enter},       {VK_ESC, Qt::Key_Escape},    {VK_SPACE, Qt::Key_Space},
    {VK_PAGEUP, Qt::Key_PageUp},       {VK_PAGEDOWN, Qt::Key_PageDown}, {VK_END, Qt::Key_End},
    {VK_HOME, Qt::Key_Home},           {VK_LEFT, Qt::Key_Left},     {VK_UP, Qt::Key_Up},
    {VK_RIGHT, Qt::Key_Right},         {VK_DOWN, Qt::Key_Down},     {VK_INSERT, Qt::Key_Insert},
    {VK_DELETE, Qt::Key_Delete},       {VK_F10, Qt::Key_F10},       {VK_F11, Qt::Key_F11},
};

unsigned vkOf(int key)
{
    for (const VirtualKey &v : virtualKeys)
        if (v.key == key) return v.vk;
    return 0;
}

unsigned keysOf(Qt::KeyboardModifiers m)
{
    return (m & Qt::ShiftModifier ? unsigned(KC_SHIFT) : 0u) | (m & Qt::ControlModifier ? unsigned(KC_CTRL) : 0u) |
           (m & Qt::AltModifier ? unsigned(KC_ALT) : 0u);
}

// The client's pixels, from its lower-left corner, y up.
MPARAM pointOf(const ClientWin *c, QPointF logical)
{
    const qreal dpr = c->window ? c->window->devicePixelRatio() : 1.0;
    const int height = c->height > 0 ? c->height : 0;
    return wsMP2(short16(std::floor(logical.x() * dpr)), short16(height - 1 - std::floor(logical.y() * dpr)));
}

bool accepting(const ClientWin *c) { return c && c->alive && c->proc; }

} // namespace

unsigned buttonsOf(Qt::MouseButtons b)
{
    return (b & Qt::LeftButton ? unsigned(WS_BUTTON1) : 0u) | (b & Qt::RightButton ? unsigned(WS_BUTTON2) : 0u) |
           (b & Qt::MiddleButton ? unsigned(WS_BUTTON3) : 0u);
}

// A signed 16-bit value, as the messages carry coordinates and turns.
unsigned short16(double v)
{
    const long r = std::lround(std::clamp(v, -32768.0, 32767.0));
    return unsigned(r) & 0xFFFFu;
}


int qtKeyOf(unsigned vk)
{
    for (const VirtualKey &v : virtualKeys)
        if (v.vk == vk) return v.key;
    return 0;
}

bool pointerEvent(ClientWin *c, const QMouseEvent *e)
{
    if (!accepting(c)) return false;
    unsigned msg = 0;
    const bool down = e->type() == QEvent::MouseButtonPress;
    switch (e->type()) {
    case QEvent::MouseMove: msg = WM_MOUSEMOVE; break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
        switch (e->button()) {
        case Qt::LeftButton: msg = down ? WM_BUTTON1DOWN : WM_BUTTON1UP; break;
        case Qt::RightButton: msg = down ? WM_BUTTON2DOWN : WM_BUTTON2UP; break;
        case Qt::MiddleButton: msg = down ? WM_BUTTON3DOWN : WM_BUTTON3UP; break;
        default: return false;
        }
        break;
    default: return false;
    }
    post(c, msg, pointOf(c, e->position()), wsMP2(buttonsOf(e->buttons()), keysOf(e->modifiers())));
    return true;
}

bool wheelEvent(ClientWin *c, const QWheelEvent *e)
{
    if (!accepting(c)) return false;
    const int turn = e->angleDelta().y();
    if (turn == 0) return false; // sideways only
    post(c, WM_MOUSEWHEEL, pointOf(c, e->position()), wsMP2(short16(turn), keysOf(e->modifiers())));
    return true;
}

bool keyEvent(ClientWin *c, const QKeyEvent *e)
{
    if (!accepting(c)) return false;
    unsigned flags = keysOf(e->modifiers());
    const unsigned vk = vkOf(e->key());
    unsigned ch = 0;
    const QString text = e->text();
    if (text.size() == 1 && text[0].unicode() >= 0x20 && text[0].unicode() != 0x7F && text[0].unicode() <= 0xFF)
        ch = text[0].unicode();
    if (!vk && !ch) return false; // a modifier alone, or a key we have no name for
    if (vk) flags |= KC_VIRTUALKEY;
    if (ch) flags |= KC_CHAR;
    if (e->type() == QEvent::KeyRelease) flags |= KC_KEYUP;
    if (e->isAutoRepeat()) flags |= KC_PREVDOWN;
    post(c, WM_CHAR, wsMP2(flags, 1), wsMP2(ch, vk));
    return true;
}

QKeySequence acceleratorKeys(const wsAccel &acc)
{
    int key = 0;
    if (acc.flags & AF_VIRTUALKEY) {
        for (const VirtualKey &v : virtualKeys)
            if (v.vk == static_cast<unsigned char>(acc.key)) {
                key = v.key;
                break;
            }
    } else if (acc.flags & AF_CHAR) {
        key = QChar(acc.key).toUpper().unicode();
    }
    if (!key) return {};
    Qt::KeyboardModifiers mods;
    if (acc.flags & AF_CONTROL) mods |= Qt::ControlModifier;
    if (acc.flags & AF_SHIFT) mods |= Qt::ShiftModifier;
    return QKeySequence(QKeyCombination(mods, Qt::Key(key)));
}

} // namespace ws
