// Dialog controls: Qt widgets standing in for buttons, check boxes, static
// text and icons, linear sliders and the circular dial, and the control
// messages the program sends them. Notifications go to the dialog
// procedure at once; values set by the program notify nobody.
#include "ws_internal.h"

#include <QCheckBox>
#include <QDial>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <cstdint>

namespace ws {

namespace {

enum : unsigned { SOURCE_PUSHBUTTON = 1 };

void notify(ControlWin *c, unsigned code, MPARAM mp2)
{
    DialogWin *d = c->dialog;
    if (c->alive && d->alive) deliver(d, WM_CONTROL, wsMP2(c->id, code), mp2);
}

QString label(const char *text)
{
    QString s = QString::fromUtf8(text ? text : "");
    return s.remove(QLatin1Char('~'));
}

QWidget *makeDial(ControlWin *c, const wsControl &src, QWidget *parent)
{
    auto *holder = new QWidget(parent);
    auto *layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *dial = new QDial(holder);
    dial->setWrapping(true); // a full circle: the ends meet
    dial->setNotchesVisible(true);
    dial->setRange(0, 100);
    dial->setFocusPolicy(Qt::StrongFocus);
    layout->addWidget(dial, 1);
    if (src.text && *src.text) {
        auto *l = new QLabel(label(src.text), holder);
        l->setAlignment(Qt::AlignCenter);
        layout->addWidget(l);
    }
    QObject::connect(dial, &QDial::valueChanged, dial, [c](int v) { notify(c, CSN_CHANGED, MPARAM(unsigned(v) & 0xFFFFu)); });
    c->widget = dial;
    return holder;
}

QWidget *makeSlider(ControlWin *c, const wsControl &src, QWidget *parent)
{
    const bool vertical = src.kind == WS_CTL_VSLIDER;
    auto *s = new QSlider(vertical ? Qt::Vertical : Qt::Horizontal, parent);
    // Arm positions count increments, 0 at the bottom or on the left.
    s->setRange(0, std::max(1u, src.data) - 1);
    s->setSingleStep(1);
    s->setPageStep(1);
    s->setTickInterval(1);
    s->setTickPosition(vertical ? QSlider::TicksBothSides : QSlider::TicksBelow);
    s->setFocusPolicy(Qt::StrongFocus);
    QObject::connect(s, &QSlider::valueChanged, s, [c](int v) { notify(c, SLN_CHANGE, MPARAM(unsigned(v))); });
    c->widget = s;
    return s;
}

// A static icon: the whole icon, as large as its slot allows, in its own
// proportions and centred; the best of the icon's images for that size.
class IconLabel : public QLabel {
public:
    IconLabel(const QIcon &icon, QWidget *parent) : QLabel(parent), icon_(icon)
    {
        setAlignment(Qt::AlignCenter);
        fit();
    }

protected:
    void resizeEvent(QResizeEvent *e) override
    {
        QLabel::resizeEvent(e);
        fit();
    }

private:
    void fit()
    {
        const QSize largest = icon_.isNull() ? QSize() : icon_.actualSize(QSize(1 << 14, 1 << 14));
        if (largest.isEmpty() || size().isEmpty()) {
            setPixmap(QPixmap());
            return;
        }
        const QSize shown = largest.scaled(size(), Qt::KeepAspectRatio);
        const qreal dpr = devicePixelRatioF();
        QPixmap p = icon_.pixmap(shown, dpr);
        // The icon gives no image larger than its largest: enlarge that one.
        if (p.deviceIndependentSize().toSize() != shown) {
            p = p.scaled(shown * dpr, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            p.setDevicePixelRatio(dpr);
        }
        setPixmap(p);
    }
    QIcon icon_;
};

} // namespace

QIcon programIcon()
{
    // Kept for the process's life, never destroyed after Qt's statics.
    static auto *icon = new QIcon;
    static const wsResources *madeFor = nullptr;
    static auto *loadedFrom = new std::string;
    const wsResources *res = state().res;
    if (res && res->icon && res->iconCount) {
        if (madeFor != res) {
            *icon = QIcon();
            for (std::size_t i = 0; i < res->iconCount; ++i) {
                QPixmap image;
                if (image.loadFromData(res->icon[i].png, uint(res->icon[i].size), "PNG")) icon->addPixmap(image);
            }
            madeFor = res;
            loadedFrom->clear();
        }
        return *icon;
    }
    madeFor = nullptr;
    const std::string path = res && res->iconFile ? wsFindDataFile(res->iconFile) : "";
    if (path != *loadedFrom) {
        *icon = path.empty() ? QIcon() : QIcon(QPixmap(QString::fromStdString(path)));
        *loadedFrom = path;
    }
    return *icon;
}

ControlWin *createControl(DialogWin *d, const wsControl &src, QWidget *parent)
{
    ControlWin *c = adopt(std::make_unique<ControlWin>());
    c->id = src.id;
    c->ctlKind = src.kind;
    c->dialog = d;
    d->controls.push_back(c);
    QWidget *outer = nullptr;
    switch (src.kind) {
    case WS_CTL_DEFBUTTON:
    case WS_CTL_PUSHBUTTON: {
        auto *b = new QPushButton(label(src.text), parent);
        if (src.kind == WS_CTL_DEFBUTTON) b->setDefault(true);
        b->setAutoDefault(true);
        b->setFocusPolicy(Qt::StrongFocus);
        QObject::connect(b, &QPushButton::clicked, b, [c] {
            DialogWin *dlg = c->dialog;
            if (c->alive && dlg->alive) deliver(dlg, WM_COMMAND, wsMP2(c->id, 0), wsMP2(SOURCE_PUSHBUTTON, 0));
        });
        outer = b;
        break;
    }
    case WS_CTL_AUTOCHECK: {
        auto *b = new QCheckBox(label(src.text), parent);
        b->setFocusPolicy(Qt::StrongFocus);
        QObject::connect(b, &QCheckBox::clicked, b, [c] { notify(c, BN_CLICKED, MPARAM(c)); });
        outer = b;
        break;
    }
    case WS_CTL_TEXT:
    case WS_CTL_TEXT_CENTER: {
        auto *l = new QLabel(label(src.text), parent);
        l->setTextFormat(Qt::PlainText);
        l->setAlignment(src.kind == WS_CTL_TEXT_CENTER ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignTop);
        outer = l;
        break;
    }
    case WS_CTL_ICON: {
        const wsResources *res = state().res;
        outer = new IconLabel(res && src.data == res->menuId ? programIcon() : QIcon(), parent);
        break;
    }
    case WS_CTL_VSLIDER:
    case WS_CTL_HSLIDER: outer = makeSlider(c, src, parent); break;
    case WS_CTL_DIAL: outer = makeDial(c, src, parent); break;
    }
    if (!c->widget) c->widget = outer;
    c->outer = outer;
    return c;
}

MRESULT controlMessage(ControlWin *c, unsigned msg, MPARAM mp1, MPARAM mp2)
{
    auto *slider = qobject_cast<QSlider *>(c->widget.data());
    auto *dial = qobject_cast<QDial *>(c->widget.data());
    switch (msg) {
    case SLM_QUERYSLIDERINFO:
        if (!slider || wsLow(mp1) != SMA_SLIDERARMPOSITION || wsHigh(mp1) != SMA_INCREMENTVALUE) return 0;
        return MRESULT(unsigned(slider->value()) & 0xFFFFu);
    case SLM_SETSLIDERINFO: {
        if (!slider || wsLow(mp1) != SMA_SLIDERARMPOSITION || wsHigh(mp1) != SMA_INCREMENTVALUE) return 0;
        const QSignalBlocker quiet(slider);
        slider->setValue(int(wsLow(mp2)));
        return 1;
    }
    case CSM_SETRANGE: {
        if (!dial) return 0;
        const QSignalBlocker quiet(dial);
        dial->setRange(std::int16_t(wsLow(mp1)), std::int16_t(wsLow(mp2)));
        return 1;
    }
    case CSM_SETVALUE: {
        if (!dial) return 0;
        const QSignalBlocker quiet(dial);
        dial->setValue(std::int16_t(wsLow(mp1)));
        return 1;
    }
    case CSM_QUERYVALUE:
        if (!dial || !mp1) return 0;
        *reinterpret_cast<std::int16_t *>(mp1) = std::int16_t(dial->value());
        return 1;
    default: return 0;
    }
}

ControlWin *controlOfWidget(const QWidget *w)
{
    for (; w; w = w->parentWidget()) {
        for (auto &rec : state().windows) {
            if (!rec->alive || rec->kind != Kind::Control) continue;
            auto *c = static_cast<ControlWin *>(rec.get());
            if (c->widget == w || c->outer == w) return c;
        }
    }
    return nullptr;
}

} // namespace ws
