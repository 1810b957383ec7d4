// ui/null: the recording back end of ui.h (see ui_test.h). Every window is a
// record; the one queue holds the program's later() work and its picture
// requests in order; time is a manual clock that only passTime moves.
//
// Where a window system would act of itself, this one does as Qt does:
// - the main window, once opened, is laid out (`resized`) and exposed (one
//   paint); every change of its size (resize(), full screen on and off)
//   gives `resized` and one more paint, the window's own, which the
//   program did not request (picturesRequested() does not count it);
// - full screen covers a screen of 1280 x 1024 device pixels and gives the
//   window its size back when it ends;
// - a side window hears its size at its first show;
// - the modal dialogs and the file dialog let the queued work go on while
//   they show, before their answer; quitting ends them as cancelled;
// - message boxes are kept (boxes()) and written to standard error as
//   "ui/null error box: TEXT", so that a process that ends early still
//   says what it showed.
#include "null_gl.h"
#include "ui.h"
#include "ui_test.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <map>
#include <memory>
#include <unistd.h>

namespace ui {
namespace {

// ---- Dialogs ---------------------------------------------------------------

struct ControlState {
    Control control;
    std::string text;
    int value = 0, low = 0, high = 0;
    unsigned maxChars = 0; // a field's
    bool enabled = true;
    int radioGroup = -1;   // a radio's group within its dialog
};

class NullDialog final : public Dialog {
public:
    NullDialog(const DialogTemplate &t, DialogEvents e, Place p, bool isModal);
    unsigned id() const override { return tpl.id; }
    int value(unsigned control) const override;
    void setValue(unsigned control, int value) override;
    void setRange(unsigned control, int low, int high) override;
    std::string text(unsigned control) const override;
    void setText(unsigned control, const std::string &text) override;
    void setEnabled(unsigned control, bool enabled) override;
    bool enabled(unsigned control) const override;
    void setTitle(const std::string &t) override { title = t; }
    void setTextSize(int pixels) override { textSize = std::max(pixels, 0); }
    bool shown() const override { return !closing && !hiddenByOwner; }
    void raise() override { ++raised; }
    void close(int result = 0) override;

    ControlState *find(unsigned control);
    const ControlState *find(unsigned control) const;
    // Puts a value within the control's range, as its widget would.
    int clamp(const ControlState &c, int v) const { return std::min(std::max(v, c.low), c.high); }
    // A radio checked: the others of its group are cleared.
    void checkRadio(ControlState &c);

    DialogTemplate tpl;
    std::vector<ControlState> controls;
    std::string title;
    DialogEvents events;
    Place place;
    bool modal;
    bool hiddenByOwner = false;
    bool closing = false, closedSent = false;
    int busy = 0;     // callbacks of this dialog under way
    int result = 0;
    unsigned raised = 0;
    int offset = 0;   // title bars it was moved by, not to cover its twin
    int textSize = 0; // a line's height in device pixels, 0: the desktop's
};

// While a callback of `d` runs, a close only marks it: `closed` and the
// object's end follow once the outermost callback returned.
class Busy {
public:
    explicit Busy(NullDialog *d) : d_(d) { ++d_->busy; }
    ~Busy();
    Busy(const Busy &) = delete;
    Busy &operator=(const Busy &) = delete;

private:
    NullDialog *d_;
};

// ---- Side windows ----------------------------------------------------------

class NullSide final : public SideWindow {
public:
    void show(bool on) override;
    bool shown() const override { return visible && !hiddenByOwner; }
    void setPicture(int w, int h, const unsigned char *rgba) override
    {
        picWidth = w;
        picHeight = h;
        pic.assign(rgba, rgba + std::size_t(w > 0 ? w : 0) * (h > 0 ? h : 0) * 4);
    }

    unsigned helpWindow = 0;
    std::string title;
    int width = 0, height = 0;
    SideEvents events;
    bool visible = false, hiddenByOwner = false, sized = false;
    int picWidth = 0, picHeight = 0;
    std::vector<unsigned char> pic;
};

// ---- The whole state ---------------------------------------------------------

struct Timer {
    unsigned periodMs;
    unsigned long long dueMs;
    std::function<void()> tick;
};

struct Pending {
    enum Kind { Work, Picture } kind;
    std::function<void()> work;
};

// The size of the screen a full-screen window covers, in device pixels.
constexpr int screenWidth = 1280, screenHeight = 1024;

struct State {
    Application app;
    std::string refused;
    bool started = false, windowOpen = false, quitAsked = false, running = false;
    MainWindow window;
    std::string title, notice;
    unsigned long long noticeEndsMs = 0;
    std::map<unsigned, bool> marks, greys;
    std::map<unsigned, std::string> labels;
    int width = 640, height = 480;
    double ratio = 1.0;
    int screenWidth = 0, screenHeight = 0; // logical pixels; 0: no screen (screenShare unused)
    std::string documents; // the documents folder as the test set it; "": $HOME
    bool fullScreen = false;
    unsigned escapeCommand = 0; // Escape in a dialog is this command, 0: closes it
    unsigned menusPoppedUp = 0; // popUpMenu calls
    int windowedWidth = 0, windowedHeight = 0;
    unsigned idleMs = 0;
    unsigned long long lastMoveMs = 0;

    std::deque<Pending> queue;
    unsigned pictures = 0, requests = 0;
    unsigned long long nowMs = 0;
    std::map<unsigned, Timer> timers;
    std::function<void()> script;

    std::vector<std::unique_ptr<NullDialog>> held; // open and closing
    std::vector<NullDialog *> open;                // open, oldest first
    std::deque<std::function<void(Dialog &)>> dialogAnswers;
    std::vector<std::unique_ptr<NullSide>> sides;

    std::vector<test::BoxShown> boxes;
    std::deque<std::string> fileAnswers;
    std::vector<FileQuestion> fileQuestions;
    std::string clipText;
    std::vector<unsigned char> clipPicture;
    int clipWidth = 0, clipHeight = 0;

    std::string helpTitle, helpLibrary;
    std::vector<HelpWindow> helpWindows;
    unsigned lastHelpPanel = 0;
    bool helpShown = false, helpIndexShown = false;

    std::map<std::string, std::string> settings;
};

State &state()
{
    static State s;
    return s;
}

// The callbacks are the program's; an empty one is "not interested".
template <class F, class... A> void call(const F &f, A &&...args)
{
    if (f) f(std::forward<A>(args)...);
}

void hearClosed(NullDialog *d)
{
    if (d->closedSent) return;
    d->closedSent = true;
    ++d->busy;
    call(d->events.closed, *d);
    --d->busy;
}

void finishClose(NullDialog *d)
{
    hearClosed(d);
    auto &held = state().held;
    for (auto it = held.begin(); it != held.end(); ++it)
        if (it->get() == d) {
            std::unique_ptr<NullDialog> gone = std::move(*it);
            held.erase(it);
            return;
        }
}

Busy::~Busy()
{
    if (--d_->busy == 0 && d_->closing) finishClose(d_);
}

NullDialog::NullDialog(const DialogTemplate &t, DialogEvents e, Place p, bool isModal)
    : tpl(t), title(t.title ? t.title : ""), events(std::move(e)), place(p), modal(isModal)
{
    int group = -1;
    for (std::size_t i = 0; i < t.count; ++i) {
        ControlState c;
        c.control = t.controls[i];
        c.text = c.control.text ? c.control.text : "";
        switch (c.control.kind) {
        case ControlKind::HSlider:
        case ControlKind::VSlider:
            c.high = c.control.data > 0 ? int(c.control.data) - 1 : 0;
            break;
        case ControlKind::Number:
            c.high = int(c.control.data);
            break;
        case ControlKind::Dial:
            c.high = 100; // until setRange, as Qt's dial
            break;
        case ControlKind::Check:
            c.high = 1;
            break;
        case ControlKind::Radio:
            c.high = 1;
            // Radios in a row form a group, until one starts a new one.
            if (c.control.group || controls.empty() || controls.back().control.kind != ControlKind::Radio) ++group;
            c.radioGroup = group;
            break;
        case ControlKind::Field:
            c.maxChars = c.control.data ? c.control.data : 32;
            c.text.clear();
            break;
        default:
            break;
        }
        controls.push_back(c);
    }
}

ControlState *NullDialog::find(unsigned control)
{
    for (ControlState &c : controls)
        if (c.control.id == control) return &c;
    return nullptr;
}
const ControlState *NullDialog::find(unsigned control) const
{
    for (const ControlState &c : controls)
        if (c.control.id == control) return &c;
    return nullptr;
}

void NullDialog::checkRadio(ControlState &c)
{
    for (ControlState &o : controls)
        if (o.control.kind == ControlKind::Radio && o.radioGroup == c.radioGroup) o.value = 0;
    c.value = 1;
}

int NullDialog::value(unsigned control) const
{
    const ControlState *c = find(control);
    return c ? c->value : 0;
}

void NullDialog::setValue(unsigned control, int v)
{
    ControlState *c = find(control);
    if (!c) return;
    if (c->control.kind == ControlKind::Radio && v) checkRadio(*c);
    else c->value = clamp(*c, v);
}

void NullDialog::setRange(unsigned control, int low, int high)
{
    ControlState *c = find(control);
    if (!c) return;
    c->low = std::min(low, high);
    c->high = std::max(low, high);
    c->value = clamp(*c, c->value);
}

std::string NullDialog::text(unsigned control) const
{
    const ControlState *c = find(control);
    return c ? c->text : "";
}

// At most `chars` characters of UTF-8 text (a field's limit).
std::string firstChars(const std::string &s, unsigned chars)
{
    std::size_t i = 0;
    for (unsigned n = 0; i < s.size(); ++n) {
        if (n == chars) return s.substr(0, i);
        ++i;
        while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
    }
    return s;
}

void NullDialog::setText(unsigned control, const std::string &t)
{
    ControlState *c = find(control);
    if (!c) return;
    c->text = c->control.kind == ControlKind::Field ? firstChars(t, c->maxChars) : t;
}

void NullDialog::setEnabled(unsigned control, bool on)
{
    if (ControlState *c = find(control)) c->enabled = on;
}

bool NullDialog::enabled(unsigned control) const
{
    const ControlState *c = find(control);
    return c && c->enabled;
}

void NullDialog::close(int r)
{
    if (closing) return;
    closing = true;
    result = r;
    auto &open = state().open;
    open.erase(std::remove(open.begin(), open.end(), this), open.end());
    if (busy == 0) finishClose(this);
}

void NullSide::show(bool on)
{
    visible = on;
    hiddenByOwner = false;
    // The first show lays the window out: its size reaches the program.
    if (on && !sized) {
        sized = true;
        NullSide *self = this;
        state().queue.push_back({Pending::Work, [self] { call(self->events.resized, self->width, self->height); }});
    }
}

NullDialog *asNull(Dialog &d) { return static_cast<NullDialog *>(&d); }
const NullDialog *asNull(const Dialog &d) { return static_cast<const NullDialog *>(&d); }

void paintOnce()
{
    State &s = state();
    ++s.pictures;
    if (!s.windowOpen) return;
    null::Picture &p = null::picture();
    p.ensureCurrent();
    // An Offscreen the program draws into across events is bound again after.
    const null::Picture::Binding before = p.binding();
    p.bindForPaint();
    call(s.window.picture.paint);
    p.show();
    p.bindDrawn();
    call(s.window.picture.painted);
    p.restore(before);
}

// The window laid out at a new size: the program hears it, then draws.
void applySize(int width, int height, double ratio)
{
    State &s = state();
    s.width = width;
    s.height = height;
    s.ratio = ratio;
    if (!null::picture().resize(width, height)) {
        std::fprintf(stderr, "ui/null: cannot make a picture of %d x %d\n", width, height);
        std::fflush(stderr);
    }
    null::picture().ensureCurrent();
    call(s.window.picture.resized, width, height);
    s.queue.push_back({Pending::Picture, {}});
}

const MenuItem *menuItem(unsigned id)
{
    for (const MenuItem &m : state().window.menu)
        if (m.id == id && m.kind != ItemKind::Separator) return &m;
    return nullptr;
}

// Greyed itself or inside a greyed submenu: out of the user's reach.
bool unreachable(const MenuItem &m)
{
    for (const MenuItem *item = &m; item; item = item->parent ? menuItem(item->parent) : nullptr)
        if (ui::greyed(item->id)) return true;
    return false;
}

char lower(char32_t c) { return c < 128 ? char(std::tolower(int(c))) : 0; }

bool shortcutMatches(const Shortcut &s, const KeyPress &k)
{
    if (s.none() || s.key != k.key || s.modifiers != k.modifiers) return false;
    return s.key != Key::Character || lower(k.character) == lower(char32_t(static_cast<unsigned char>(s.character)));
}

const HelpWindow *helpWindow(unsigned window)
{
    for (const HelpWindow &w : state().helpWindows)
        if (w.window == window) return &w;
    return nullptr;
}

void showPanelFor(unsigned window, unsigned item)
{
    if (const unsigned panel = test::contextHelpPanel(window, item)) showHelp(panel);
}

} // namespace

// ---- The main window ------------------------------------------------------------

bool start(int &, char **, const Application &app)
{
    State &s = state();
    if (s.refused == "start") return false;
    // A process may run the program more than once (the back end's own tests).
    if (null::picture().isOpen()) null::picture().close();
    // What the test set before the program started stays: its script, its
    // answers, its settings, its screen and its refusals.
    State fresh;
    fresh.documents = s.documents;
    fresh.screenWidth = s.screenWidth;
    fresh.screenHeight = s.screenHeight;
    fresh.refused = std::move(s.refused);
    fresh.script = std::move(s.script);
    fresh.dialogAnswers = std::move(s.dialogAnswers);
    fresh.fileAnswers = std::move(s.fileAnswers);
    fresh.settings = std::move(s.settings);
    s = std::move(fresh);
    s.app = app;
    s.started = true;
    return true;
}

bool openMainWindow(const MainWindow &window)
{
    State &s = state();
    if (s.refused == "openMainWindow") return false;
    s.window = window;
    s.title = window.title;
    if (window.width > 0 && window.height > 0) {
        double w = window.width, h = window.height;
        if (window.screenShare > 0 && s.screenWidth > 0 && s.screenHeight > 0) {
            const double scale = std::min(s.screenWidth * window.screenShare / w, s.screenHeight * window.screenShare / h);
            w *= scale;
            h *= scale;
        }
        s.width = int(w * s.ratio + 0.5);
        s.height = int(h * s.ratio + 0.5);
    }
    // The place kept: here only the picture's size, "WIDTH HEIGHT" in logical pixels.
    if (!window.placeSetting.empty()) {
        int w = 0, h = 0;
        if (std::sscanf(setting(window.placeSetting).c_str(), "%d %d", &w, &h) == 2 && w > 0 && h > 0) {
            s.width = int(w * s.ratio + 0.5);
            s.height = int(h * s.ratio + 0.5);
        }
    }
    if (!null::picture().open(s.width, s.height)) {
        std::fprintf(stderr, "ui/null: %s\n", null::picture().error().c_str());
        std::fflush(stderr);
        return false;
    }
    s.windowOpen = true;
    // Shown: laid out at its size, then exposed once.
    s.queue.push_back({Pending::Work, [] {
                           State &st = state();
                           null::picture().ensureCurrent();
                           call(st.window.picture.resized, st.width, st.height);
                       }});
    s.queue.push_back({Pending::Picture, {}});
    return true;
}

void run()
{
    State &s = state();
    s.running = true;
    test::settle();
    if (s.script) {
        std::function<void()> script = std::move(s.script);
        s.script = nullptr;
        script();
    }
    while (!s.quitAsked) {
        if (test::settle() == 0 && !s.quitAsked) {
            // Nothing can happen any more: no hand, no clock.
            std::fprintf(stderr, "ui/null: nothing is left to do and the program never quit\n");
            std::fflush(stderr);
            std::_Exit(3);
        }
    }
    s.running = false;
}

void quit() { state().quitAsked = true; }

void finish()
{
    State &s = state();
    if (s.windowOpen && !s.window.placeSetting.empty() && !s.fullScreen)
        setSetting(s.window.placeSetting, std::to_string(int(s.width / s.ratio + 0.5)) + " " +
                                              std::to_string(int(s.height / s.ratio + 0.5)));
    // The owner goes: every dialog hears that it is closed.
    while (!s.open.empty()) s.open.back()->close(0);
    s.held.clear();
    s.sides.clear();
    s.timers.clear();
    s.queue.clear();
    s.windowOpen = false;
    null::picture().close();
}

void later(std::function<void()> work) { state().queue.push_back({Pending::Work, std::move(work)}); }

void setTitle(const std::string &title) { state().title = title; }

void showTitleNotice(const std::string &notice, unsigned ms)
{
    State &s = state();
    s.notice = notice;
    s.noticeEndsMs = s.nowMs + ms;
}

void setMarked(unsigned id, bool on) { state().marks[id] = on; }
bool marked(unsigned id)
{
    const auto &m = state().marks;
    const auto it = m.find(id);
    return it != m.end() && it->second;
}
void setGreyed(unsigned id, bool greyed) { state().greys[id] = greyed; }
bool greyed(unsigned id)
{
    const auto &g = state().greys;
    const auto it = g.find(id);
    return it != g.end() && it->second;
}
void setLabel(unsigned id, const std::string &label) { state().labels[id] = label; }

void setSubmenuItems(unsigned submenu, const std::vector<MenuItem> &items)
{
    std::vector<MenuItem> &menu = state().window.menu;
    auto at = std::find_if(menu.begin(), menu.end(),
                           [&](const MenuItem &m) { return m.id == submenu && m.kind == ItemKind::Submenu; });
    if (at == menu.end()) return;
    // The new items where the old ones were: right after the submenu's row.
    std::size_t place = std::size_t(at - menu.begin()) + 1;
    std::erase_if(menu, [&](const MenuItem &m) { return m.parent == submenu; });
    for (MenuItem m : items) {
        if (m.kind != ItemKind::Command && m.kind != ItemKind::Separator) continue;
        m.parent = submenu;
        m.shortcut = {};
        menu.insert(menu.begin() + std::ptrdiff_t(place++), m);
    }
}

void requestPicture()
{
    State &s = state();
    ++s.requests;
    s.queue.push_back({Pending::Picture, {}});
}

int pictureWidth() { return state().width; }
int pictureHeight() { return state().height; }
double pixelRatio() { return state().ratio; }

bool readPicture(unsigned char *rgba) { return null::picture().readDrawn(rgba); }

void makeCurrent() { null::picture().makeCurrent(); }

void setFullScreen(bool on)
{
    State &s = state();
    if (s.fullScreen == on) return;
    s.fullScreen = on;
    if (on) {
        s.windowedWidth = s.width;
        s.windowedHeight = s.height;
    }
    const int w = on ? screenWidth : s.windowedWidth, h = on ? screenHeight : s.windowedHeight;
    later([w, h] { applySize(w, h, state().ratio); });
}

bool fullScreen() { return state().fullScreen; }

void setEscapeCommand(unsigned id) { state().escapeCommand = id; }

void popUpMenu() { ++state().menusPoppedUp; }

int showOwnedWindows(bool show)
{
    State &s = state();
    int n = 0;
    for (NullDialog *d : s.open)
        if (show ? d->hiddenByOwner : !d->hiddenByOwner) {
            d->hiddenByOwner = !show;
            ++n;
        }
    for (auto &w : s.sides) {
        if (show ? w->hiddenByOwner : (w->visible && !w->hiddenByOwner)) {
            w->hiddenByOwner = !show;
            ++n;
        }
    }
    return n;
}

void hidePointerWhenIdle(unsigned idleMs)
{
    State &s = state();
    s.idleMs = idleMs;
    s.lastMoveMs = s.nowMs;
}

bool pointerHidden()
{
    const State &s = state();
    return s.idleMs > 0 && s.nowMs - s.lastMoveMs >= s.idleMs;
}

// ---- Dialogs ---------------------------------------------------------------------

Dialog *openDialog(const DialogTemplate &dialog, DialogEvents events, Place place)
{
    if (dialog.count == 0 || !dialog.controls) return nullptr;
    State &s = state();
    auto owned = std::make_unique<NullDialog>(dialog, std::move(events), place, false);
    NullDialog *d = owned.get();
    // Its twin, floating at the very same place: moved down a title bar.
    if (place == Place::Floating)
        for (NullDialog *o : s.open)
            if (o->tpl.controls == dialog.controls && o->place == Place::Floating && o->offset == d->offset) ++d->offset;
    s.held.push_back(std::move(owned));
    s.open.push_back(d);
    ++d->busy;
    call(d->events.opened, *d);
    --d->busy;
    if (d->closing) {
        // Closed as it opens: the program is still given it, not shown, and
        // it goes once the event being handled is done.
        hearClosed(d);
        later([d] { finishClose(d); });
    }
    return d;
}

int runDialog(const DialogTemplate &dialog, DialogEvents events)
{
    State &s = state();
    if (dialog.count == 0 || !dialog.controls) return 0;
    s.held.push_back(std::make_unique<NullDialog>(dialog, std::move(events), Place::Floating, true));
    NullDialog *d = s.held.back().get();
    s.open.push_back(d);
    int result = 0;
    bool done = false;
    // The result outlives the object, which goes with its close.
    auto *resultOut = &result;
    auto *doneOut = &done;
    const std::function<void(Dialog &)> userClosed = d->events.closed;
    d->events.closed = [resultOut, doneOut, userClosed](Dialog &dd) {
        *resultOut = asNull(dd)->result;
        *doneOut = true;
        call(userClosed, dd);
    };
    {
        Busy busy(d);
        call(d->events.opened, *d);
    }
    if (!done) test::settle(); // queued work goes on while it shows
    // Quitting ends it as cancelled, so that the program's loop can end.
    if (!done && !s.quitAsked && !s.dialogAnswers.empty()) {
        std::function<void(Dialog &)> answer = std::move(s.dialogAnswers.front());
        s.dialogAnswers.pop_front();
        Busy busy(d);
        answer(*d);
    }
    if (!done) d->close(0);
    return result;
}

// ---- Side windows -------------------------------------------------------------------

SideWindow *openSideWindow(unsigned helpWindow, const std::string &title, int width, int height, SideEvents events)
{
    auto w = std::make_unique<NullSide>();
    w->helpWindow = helpWindow;
    w->title = title;
    w->width = width;
    w->height = height;
    w->events = std::move(events);
    state().sides.push_back(std::move(w));
    return state().sides.back().get();
}

// ---- The desktop's services -------------------------------------------------------

void messageBox(const std::string &text, Box kind)
{
    state().boxes.push_back({text, kind});
    static const char *const kinds[] = {"error", "warning", "information"};
    std::fprintf(stderr, "ui/null %s box: %s\n", kinds[int(kind)], text.c_str());
    std::fflush(stderr);
}

std::string chooseFile(const FileQuestion &question)
{
    State &s = state();
    s.fileQuestions.push_back(question);
    test::settle(); // queued work goes on while it shows
    if (s.quitAsked || s.fileAnswers.empty()) return "";
    std::string path = std::move(s.fileAnswers.front());
    s.fileAnswers.pop_front();
    // A name typed without a suffix gets the default one, as the dialog adds it.
    if (!path.empty() && !question.defaultSuffix.empty()) {
        const std::size_t slash = path.rfind('/');
        const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
        if (name.find('.') == std::string::npos) path += "." + question.defaultSuffix;
    }
    return path;
}

bool copyText(const std::string &text)
{
    state().clipText = text;
    state().clipPicture.clear();
    return true;
}

bool copyPicture(int width, int height, const unsigned char *rgba)
{
    State &s = state();
    if (width <= 0 || height <= 0 || !rgba) return false;
    s.clipPicture.assign(rgba, rgba + std::size_t(width) * height * 4);
    s.clipWidth = width;
    s.clipHeight = height;
    s.clipText.clear();
    return true;
}

void startTimer(unsigned id, unsigned ms, std::function<void()> tick)
{
    State &s = state();
    const unsigned period = ms ? ms : 1;
    s.timers[id] = Timer{period, s.nowMs + period, std::move(tick)};
}

void stopTimer(unsigned id) { state().timers.erase(id); }

std::string documentsFolder()
{
    const State &s = state();
    if (!s.documents.empty()) return s.documents;
    const char *home = std::getenv("HOME");
    return home ? home : "";
}

std::string executableFolder()
{
    char buf[4096];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return ".";
    std::string path(buf, std::size_t(n));
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

std::string findDataFile(const std::string &name)
{
    if (access(name.c_str(), F_OK) == 0) return name;
    const std::string folder = state().app.dataFolder;
    if (!folder.empty()) {
        const std::string there = executableFolder() + "/" + folder + "/" + name;
        if (access(there.c_str(), F_OK) == 0) return there;
    }
    return name;
}

std::string setting(const std::string &key)
{
    const auto &m = state().settings;
    const auto it = m.find(key);
    return it == m.end() ? "" : it->second;
}

void setSetting(const std::string &key, const std::string &value) { state().settings[key] = value; }

// ---- Help -------------------------------------------------------------------------

void setHelp(const std::string &title, const std::string &library, std::vector<HelpWindow> windows)
{
    State &s = state();
    s.helpTitle = title;
    s.helpLibrary = library;
    s.helpWindows = std::move(windows);
    const std::string path = findDataFile(library);
    if (!std::ifstream(path)) {
        std::fprintf(stderr, "ui/null: cannot read the help library \"%s\"\n", library.c_str());
        std::fflush(stderr);
    }
}

void showHelp(unsigned panel)
{
    State &s = state();
    s.lastHelpPanel = panel;
    s.helpShown = true;
}

void showHelpIndex() { state().helpIndexShown = true; }

// ---- The test's side ------------------------------------------------------------

namespace test {

void refuse(const std::string &call) { state().refused = call; }

void setScript(std::function<void()> script) { state().script = std::move(script); }

int settle(int limit)
{
    State &s = state();
    int handled = 0;
    while (!s.queue.empty() && !s.quitAsked) {
        if (handled >= limit) {
            std::fprintf(stderr, "ui/null: the program keeps queueing (more than %d pieces of work)\n", limit);
            std::fflush(stderr);
            std::_Exit(3);
        }
        Pending p = std::move(s.queue.front());
        s.queue.pop_front();
        ++handled;
        if (p.kind == Pending::Picture) paintOnce();
        else {
            if (s.windowOpen) null::picture().ensureCurrent();
            p.work();
        }
    }
    return handled;
}

void passTime(unsigned ms)
{
    State &s = state();
    settle();
    while (ms > 0) {
        const unsigned step = ms < 10 ? ms : 10;
        ms -= step;
        s.nowMs += step;
        for (;;) {
            // The timer due first (by id among equals); at most one tick each.
            auto next = s.timers.end();
            for (auto it = s.timers.begin(); it != s.timers.end(); ++it)
                if (it->second.dueMs <= s.nowMs && (next == s.timers.end() || it->second.dueMs < next->second.dueMs))
                    next = it;
            if (next == s.timers.end()) break;
            Timer &t = next->second;
            t.dueMs += t.periodMs;
            if (t.dueMs <= s.nowMs) t.dueMs = s.nowMs + t.periodMs;
            const std::function<void()> tick = t.tick;
            if (s.windowOpen) null::picture().ensureCurrent();
            call(tick);
            settle();
        }
    }
}

void closeMainWindow()
{
    call(state().window.onClose);
    settle();
}

bool quitAsked() { return state().quitAsked; }

bool choose(unsigned id)
{
    const MenuItem *m = menuItem(id);
    if (!m || m->kind == ItemKind::Submenu || unreachable(*m)) return false;
    call(state().window.onCommand, id);
    settle();
    return true;
}

void press(const KeyPress &key)
{
    State &s = state();
    for (const MenuItem &m : s.window.menu)
        if (m.kind != ItemKind::Submenu && m.kind != ItemKind::Separator && shortcutMatches(m.shortcut, key) &&
            !unreachable(m)) {
            call(s.window.onCommand, m.id);
            settle();
            return;
        }
    if (key.key == Key::F1 && key.modifiers == 0) {
        pressHelpOnItem(0);
        return;
    }
    call(s.window.picture.key, key);
    settle();
}

void press(Key key, unsigned modifiers)
{
    KeyPress k;
    k.key = key;
    k.modifiers = modifiers;
    press(k);
}

void type(char32_t character, unsigned modifiers)
{
    KeyPress k;
    k.key = Key::Character;
    k.character = character;
    k.modifiers = modifiers;
    press(k);
}

bool marked(unsigned id) { return ui::marked(id); }
bool greyed(unsigned id) { return ui::greyed(id); }

std::string label(unsigned id)
{
    const State &s = state();
    const auto it = s.labels.find(id);
    std::string l;
    if (it != s.labels.end()) l = it->second;
    else if (const MenuItem *m = menuItem(id)) l = m->label;
    // The label alone, without its shortcut hint.
    return l.substr(0, l.find('\t'));
}

const std::vector<MenuItem> &menu() { return state().window.menu; }

std::string title()
{
    const State &s = state();
    if (!s.notice.empty() && s.nowMs < s.noticeEndsMs) return s.title + " \xE2\x80\x94 " + s.notice;
    return s.title;
}

MainWindow mainWindow() { return state().window; }
bool isFullScreen() { return state().fullScreen; }
bool isPointerHidden() { return ui::pointerHidden(); }

void resize(int width, int height, double ratio)
{
    State &s = state();
    if (s.fullScreen) {
        s.windowedWidth = width;
        s.windowedHeight = height;
    }
    applySize(width, height, ratio);
    settle();
}

void pointer(const Pointer &event)
{
    State &s = state();
    if (event.kind == Pointer::Move) s.lastMoveMs = s.nowMs;
    if (s.windowOpen) null::picture().ensureCurrent();
    if (s.window.picture.pointer) s.window.picture.pointer(event);
    settle();
}

void drop(const std::string &path)
{
    call(state().window.picture.dropped, path);
    settle();
}

unsigned pictures() { return state().pictures; }
unsigned picturesRequested() { return state().requests; }
std::vector<unsigned char> lastPicture() { return null::picture().readShown(); }

std::vector<Dialog *> dialogs()
{
    const auto &open = state().open;
    return std::vector<Dialog *>(open.begin(), open.end());
}

Dialog *dialog(unsigned id)
{
    const auto &open = state().open;
    for (auto it = open.rbegin(); it != open.rend(); ++it)
        if ((*it)->id() == id) return *it;
    return nullptr;
}

Place placeOf(const Dialog &d) { return asNull(d)->place; }
unsigned menusPoppedUp() { return state().menusPoppedUp; }
int textSizeOf(const Dialog &d) { return asNull(d)->textSize; }

bool click(Dialog &dd, unsigned control)
{
    NullDialog *d = asNull(dd);
    ControlState *c = d->find(control);
    if (!c || !c->enabled || d->closing) return false;
    switch (c->control.kind) {
    case ControlKind::DefaultButton:
    case ControlKind::Button:
        break;
    case ControlKind::Check:
        c->value = c->value ? 0 : 1;
        break;
    case ControlKind::Radio:
        d->checkRadio(*c);
        break;
    default:
        return false;
    }
    {
        Busy busy(d);
        call(d->events.clicked, *d, control);
    }
    settle();
    return true;
}

bool setValue(Dialog &dd, unsigned control, int value)
{
    NullDialog *d = asNull(dd);
    ControlState *c = d->find(control);
    if (!c || !c->enabled || d->closing) return false;
    switch (c->control.kind) {
    case ControlKind::HSlider:
    case ControlKind::VSlider:
    case ControlKind::Dial:
    case ControlKind::Number:
        break;
    default:
        return false;
    }
    const int v = d->clamp(*c, value);
    // No move, no notification, as the widget's own signal.
    if (v == c->value) return true;
    c->value = v;
    {
        Busy busy(d);
        call(d->events.changed, *d, control);
    }
    settle();
    return true;
}

bool typeText(Dialog &dd, unsigned control, const std::string &text)
{
    NullDialog *d = asNull(dd);
    ControlState *c = d->find(control);
    if (!c || !c->enabled || d->closing || c->control.kind != ControlKind::Field) return false;
    c->text = firstChars(text, c->maxChars);
    {
        Busy busy(d);
        call(d->events.changed, *d, control);
    }
    settle();
    return true;
}

void press(Dialog &dd, Key key, unsigned modifiers)
{
    NullDialog *d = asNull(dd);
    State &s = state();
    if (modifiers == 0 && key != Key::Character) {
        for (const ControlState &c : d->controls) {
            const bool button = c.control.kind == ControlKind::Button || c.control.kind == ControlKind::DefaultButton;
            const unsigned k1 = c.control.data & 0xFF, k2 = (c.control.data >> 8) & 0xFF;
            if (button && c.enabled && (k1 == unsigned(key) || k2 == unsigned(key))) {
                click(*d, c.control.id);
                return;
            }
        }
        if (key == Key::Enter) {
            for (const ControlState &c : d->controls)
                if (c.control.kind == ControlKind::DefaultButton && c.enabled) {
                    click(*d, c.control.id);
                    return;
                }
        }
        if (key == Key::Escape && s.escapeCommand) {
            call(s.window.onCommand, s.escapeCommand);
            settle();
            return;
        }
        if (key == Key::Escape) {
            closeDialog(*d);
            return;
        }
        if (key == Key::F1) {
            pressHelp(*d, 0);
            return;
        }
    }
    press(key, modifiers);
}

void closeDialog(Dialog &d)
{
    d.close(0);
    settle();
}

std::vector<Control> controls(const Dialog &d)
{
    std::vector<Control> all;
    for (const ControlState &c : asNull(d)->controls) all.push_back(c.control);
    return all;
}

std::string dialogTitle(const Dialog &d) { return asNull(d)->title; }

std::pair<int, int> rangeOf(const Dialog &d, unsigned control)
{
    const ControlState *c = asNull(d)->find(control);
    return c ? std::pair<int, int>(c->low, c->high) : std::pair<int, int>(0, 0);
}

unsigned windowObjects() { return unsigned(state().held.size() + state().sides.size()); }

void answerNextDialog(std::function<void(Dialog &)> answer) { state().dialogAnswers.push_back(std::move(answer)); }

std::vector<BoxShown> boxes() { return state().boxes; }
void clearBoxes() { state().boxes.clear(); }
void answerFileDialog(const std::string &path) { state().fileAnswers.push_back(path); }
std::vector<FileQuestion> fileQuestions() { return state().fileQuestions; }
std::string clipboardText() { return state().clipText; }

std::vector<unsigned char> clipboardPicture(int *width, int *height)
{
    const State &s = state();
    if (width) *width = s.clipPicture.empty() ? 0 : s.clipWidth;
    if (height) *height = s.clipPicture.empty() ? 0 : s.clipHeight;
    return s.clipPicture;
}

unsigned lastHelpPanel() { return state().lastHelpPanel; }
bool helpShown() { return state().helpShown; }
bool helpIndexShown() { return state().helpIndexShown; }

unsigned contextHelpPanel(unsigned window, unsigned item)
{
    const State &s = state();
    const HelpWindow *w = helpWindow(window);
    if (item) {
        if (w)
            for (const HelpItem &i : w->items)
                if (i.item == item) return i.panel;
        if (s.windowOpen && window == s.window.helpWindow)
            if (const MenuItem *m = menuItem(item); m && m->helpPanel) return m->helpPanel;
    }
    return w ? w->panel : 0;
}

void pressHelp(Dialog &d, unsigned control)
{
    showPanelFor(d.id(), control);
    settle();
}

void pressHelpOnItem(unsigned item)
{
    showPanelFor(state().window.helpWindow, item);
    settle();
}

void pressHelp(SideWindow &w)
{
    showPanelFor(static_cast<NullSide &>(w).helpWindow, 0);
    settle();
}

std::string helpLibrary() { return state().helpLibrary; }

void setSettingForTest(const std::string &key, const std::string &value) { state().settings[key] = value; }
void setDocumentsFolder(const std::string &folder) { state().documents = folder; }
void setScreen(int width, int height)
{
    state().screenWidth = width;
    state().screenHeight = height;
}
std::vector<std::pair<std::string, std::string>> settings()
{
    const auto &m = state().settings;
    return {m.begin(), m.end()};
}

std::vector<SideWindow *> sideWindows()
{
    std::vector<SideWindow *> all;
    for (auto &w : state().sides) all.push_back(w.get());
    return all;
}

std::string sideTitle(const SideWindow &w) { return static_cast<const NullSide &>(w).title; }

void sidePointer(SideWindow &w, const Pointer &event)
{
    auto &side = static_cast<NullSide &>(w);
    if (state().windowOpen) null::picture().ensureCurrent();
    if (side.events.pointer) side.events.pointer(event);
    settle();
}

void resizeSide(SideWindow &w, int width, int height)
{
    auto &side = static_cast<NullSide &>(w);
    side.width = width;
    side.height = height;
    side.sized = true;
    if (state().windowOpen) null::picture().ensureCurrent();
    call(side.events.resized, width, height);
    settle();
}

void closeSide(SideWindow &w)
{
    auto &side = static_cast<NullSide &>(w);
    side.visible = false;
    side.hiddenByOwner = false;
    call(side.events.closed);
    settle();
}

std::vector<unsigned char> sidePicture(const SideWindow &w, int *width, int *height)
{
    const auto &side = static_cast<const NullSide &>(w);
    if (width) *width = side.picWidth;
    if (height) *height = side.picHeight;
    return side.pic;
}

} // namespace test
} // namespace ui
