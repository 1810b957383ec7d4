// Keys and the pointer in the program's words: the one table between ui's
// keys and Qt's, which the shortcuts use too, and Qt's mouse, wheel and key
// events as Pointer and KeyPress, in device pixels from the lower-left
// corner, y up.
#include "qt_internal.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace ui::qt {

namespace {

struct KeyName {
    Key key;
    Qt::Key qt;
};
const KeyName keyNames[] = {
    {Key::Backspace, Qt::Key_Backspace}, {Key::Tab, Qt::Key_Tab},         {Key::Enter, Qt::Key_Return},
    {Key::Enter, Qt::Key_Enter},         {Key::Escape, Qt::Key_Escape},   {Key::Space, Qt::Key_Space},
    {Key::PageUp, Qt::Key_PageUp},       {Key::PageDown, Qt::Key_PageDown}, {Key::End, Qt::Key_End},
    {Key::Home, Qt::Key_Home},           {Key::Left, Qt::Key_Left},       {Key::Up, Qt::Key_Up},
    {Key::Right, Qt::Key_Right},         {Key::Down, Qt::Key_Down},       {Key::Insert, Qt::Key_Insert},
    {Key::Delete, Qt::Key_Delete},       {Key::F1, Qt::Key_F1},           {Key::F10, Qt::Key_F10},
    {Key::F11, Qt::Key_F11},
};

bool keyOfQt(int qt, Key *out)
{
    for (const KeyName &k : keyNames)
        if (k.qt == qt) {
            *out = k.key;
            return true;
        }
    return false;
}

} // namespace

int qtKeyOf(Key key)
{
    for (const KeyName &k : keyNames)
        if (k.key == key) return k.qt;
    return 0;
}

QKeySequence sequenceOf(const Shortcut &s)
{
    if (s.none()) return {};
    int key = s.key == Key::Character ? QChar(QLatin1Char(s.character)).toUpper().unicode() : qtKeyOf(s.key);
    if (!key) return {};
    Qt::KeyboardModifiers mods;
    if (s.modifiers & Ctrl) mods |= Qt::ControlModifier;
    if (s.modifiers & Shift) mods |= Qt::ShiftModifier;
    if (s.modifiers & Alt) mods |= Qt::AltModifier;
    return QKeySequence(QKeyCombination(mods, Qt::Key(key)));
}

unsigned modifiersOf(Qt::KeyboardModifiers m)
{
    return (m & Qt::ShiftModifier ? unsigned(Shift) : 0u) | (m & Qt::ControlModifier ? unsigned(Ctrl) : 0u) |
           (m & Qt::AltModifier ? unsigned(Alt) : 0u);
}

unsigned buttonsOf(Qt::MouseButtons b)
{
    return (b & Qt::LeftButton ? unsigned(LeftButton) : 0u) | (b & Qt::RightButton ? unsigned(RightButton) : 0u) |
           (b & Qt::MiddleButton ? unsigned(MiddleButton) : 0u);
}

bool keyPressOf(const QKeyEvent *e, KeyPress *out)
{
    KeyPress k;
    k.modifiers = modifiersOf(e->modifiers());
    k.repeat = e->isAutoRepeat();
    if (!keyOfQt(e->key(), &k.key)) {
        k.key = Key::Character;
        const QString text = e->text();
        const char32_t typed = text.size() >= 1 ? char32_t(text.toUcs4().value(0)) : 0;
        if (typed >= 0x20 && typed != 0x7F) {
            k.character = typed;
        } else if (e->key() >= 0x20 && e->key() < 0x7F) {
            // With Ctrl held the text is a control character: the key's own.
            const QChar c(e->key());
            k.character = char32_t((k.modifiers & Shift ? c.toUpper() : c.toLower()).unicode());
        } else {
            return false; // a modifier alone, or a key without a name here
        }
    }
    *out = k;
    return true;
}

namespace {

void placeOf(QPointF logical, double dpr, int height, Pointer *out)
{
    out->x = int(std::floor(logical.x() * dpr));
    out->y = height - 1 - int(std::floor(logical.y() * dpr));
}

} // namespace

bool pointerOf(const QMouseEvent *e, double dpr, int height, Pointer *out)
{
    Pointer p;
    switch (e->type()) {
    case QEvent::MouseMove: p.kind = Pointer::Move; break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: p.kind = Pointer::Press; break;
    case QEvent::MouseButtonRelease: p.kind = Pointer::Release; break;
    default: return false;
    }
    if (p.kind != Pointer::Move) {
        p.button = buttonsOf(e->button());
        if (!p.button) return false;
    }
    p.buttons = buttonsOf(e->buttons());
    p.modifiers = modifiersOf(e->modifiers());
    placeOf(e->position(), dpr, height, &p);
    *out = p;
    return true;
}

bool wheelOf(const QWheelEvent *e, double dpr, int height, Pointer *out)
{
    const int turn = e->angleDelta().y();
    if (turn == 0) return false; // sideways only
    Pointer p;
    p.kind = Pointer::Wheel;
    p.wheel = turn;
    p.buttons = buttonsOf(e->buttons());
    p.modifiers = modifiersOf(e->modifiers());
    placeOf(e->position(), dpr, height, &p);
    *out = p;
    return true;
}

} // namespace ui::qt
