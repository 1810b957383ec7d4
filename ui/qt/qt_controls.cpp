// A dialog's controls: Qt widgets for buttons, check boxes, radios, static
// texts and the icon, sliders, the dial, numbers and fields. The user's hand
// reaches the program as clicked or changed; values the program sets notify
// nobody (the widget's signals are blocked while it sets them).
#include "qt_dialog.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDial>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

namespace ui::qt {

namespace {

// A dialog's labels show no mnemonic: its keys are the main window's.
QString label(const std::string &text)
{
    QString s = QString::fromStdString(text);
    return s.remove(QLatin1Char('~'));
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

QLabel *plainLabel(const std::string &text, Qt::Alignment align, bool wrap, QWidget *parent)
{
    auto *l = new QLabel(label(text), parent);
    // Never taken for markup, whatever the text holds.
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(wrap);
    l->setAlignment(align);
    return l;
}

} // namespace

void QtDialog::makeControl(const Control &src, QWidget *parent)
{
    controls.push_back(Ctl{src.kind, src.id, nullptr, nullptr, src.text ? src.text : "", true});
    byId[src.id] = controls.size() - 1;
    Ctl &c = controls.back();
    const unsigned id = src.id;
    QWidget *outer = nullptr;
    switch (src.kind) {
    case ControlKind::DefaultButton:
    case ControlKind::Button: {
        auto *b = new QPushButton(label(c.text), parent);
        if (src.kind == ControlKind::DefaultButton) b->setDefault(true);
        b->setAutoDefault(true);
        b->setFocusPolicy(Qt::StrongFocus);
        QObject::connect(b, &QPushButton::clicked, b, [this, id] { clickedBy(id); });
        // Keys of its own, for a dialog worked from the keyboard alone.
        for (unsigned key : {src.data & 0xFFu, (src.data >> 8) & 0xFFu}) {
            const int qtKey = key ? qtKeyOf(Key(key)) : 0;
            if (!qtKey) continue;
            auto *k = new QShortcut(QKeySequence(qtKey), parent);
            k->setContext(place == Place::Floating ? Qt::WindowShortcut : Qt::WidgetWithChildrenShortcut);
            QObject::connect(k, &QShortcut::activated, b, [b] {
                if (b->isEnabled()) b->click();
            });
        }
        outer = b;
        break;
    }
    case ControlKind::Check: {
        auto *b = new QCheckBox(label(c.text), parent);
        b->setFocusPolicy(Qt::StrongFocus);
        QObject::connect(b, &QCheckBox::clicked, b, [this, id] { clickedBy(id); });
        outer = b;
        break;
    }
    case ControlKind::Radio: {
        auto *b = new QRadioButton(label(c.text), parent);
        b->setAutoExclusive(false);
        b->setFocusPolicy(Qt::StrongFocus);
        // Radio buttons in a row form a group, until one starts a new one.
        QButtonGroup *group = nullptr;
        if (!src.group && controls.size() >= 2) {
            const Ctl &before = controls[controls.size() - 2];
            if (before.kind == ControlKind::Radio)
                if (auto *r = qobject_cast<QRadioButton *>(before.widget.data())) group = r->group();
        }
        if (!group) group = new QButtonGroup(parent);
        group->setExclusive(true);
        group->addButton(b);
        QObject::connect(b, &QRadioButton::clicked, b, [this, id] { clickedBy(id); });
        outer = b;
        break;
    }
    case ControlKind::Text: outer = plainLabel(c.text, Qt::AlignLeft | Qt::AlignTop, false, parent); break;
    case ControlKind::TextCentred: outer = plainLabel(c.text, Qt::AlignCenter, false, parent); break;
    case ControlKind::Paragraph: outer = plainLabel(c.text, Qt::AlignLeft | Qt::AlignTop, true, parent); break;
    case ControlKind::Icon: outer = new IconLabel(programIcon(), parent); break;
    case ControlKind::HSlider:
    case ControlKind::VSlider: {
        const bool vertical = src.kind == ControlKind::VSlider;
        auto *s = new QSlider(vertical ? Qt::Vertical : Qt::Horizontal, parent);
        // Positions count steps, 0 at the bottom or on the left.
        s->setRange(0, int(std::max(1u, src.data)) - 1);
        s->setSingleStep(1);
        s->setPageStep(1);
        s->setTickInterval(1);
        s->setTickPosition(vertical ? QSlider::TicksBothSides : QSlider::TicksBelow);
        s->setFocusPolicy(Qt::StrongFocus);
        QObject::connect(s, &QSlider::valueChanged, s, [this, id] { changedBy(id); });
        outer = s;
        break;
    }
    case ControlKind::Dial: {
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
        if (!c.text.empty()) {
            QLabel *l = plainLabel(c.text, Qt::AlignCenter, false, holder);
            l->setObjectName(QStringLiteral("dialLabel"));
            layout->addWidget(l);
        }
        QObject::connect(dial, &QDial::valueChanged, dial, [this, id] { changedBy(id); });
        c.widget = dial;
        outer = holder;
        break;
    }
    case ControlKind::Number: {
        auto *s = new QSpinBox(parent);
        s->setRange(0, int(std::min(src.data, 0x7FFFFFFFu)));
        s->setFocusPolicy(Qt::StrongFocus);
        s->setAlignment(Qt::AlignRight);
        QObject::connect(s, &QSpinBox::valueChanged, s, [this, id] { changedBy(id); });
        outer = s;
        break;
    }
    case ControlKind::Field: {
        auto *e = new QLineEdit(parent);
        e->setMaxLength(src.data ? int(src.data) : 32);
        e->setText(QString::fromStdString(c.text));
        e->setFocusPolicy(Qt::StrongFocus);
        QObject::connect(e, &QLineEdit::textEdited, e, [this, id] { changedBy(id); });
        outer = e;
        break;
    }
    }
    if (!c.widget) c.widget = outer;
    c.outer = outer;
    // F1 finds the control from the widget with the keyboard.
    outer->setProperty("uiControl", id);
    c.widget->setProperty("uiControl", id);
}

int QtDialog::value(unsigned control) const
{
    const Ctl *c = find(control);
    QWidget *w = c ? c->widget.data() : nullptr;
    if (auto *s = qobject_cast<QSlider *>(w)) return s->value();
    if (auto *d = qobject_cast<QDial *>(w)) return d->value();
    if (auto *n = qobject_cast<QSpinBox *>(w)) return n->value();
    if (auto *b = qobject_cast<QAbstractButton *>(w)) return b->isCheckable() && b->isChecked() ? 1 : 0;
    return 0;
}

void QtDialog::setValue(unsigned control, int v)
{
    Ctl *c = find(control);
    QWidget *w = c ? c->widget.data() : nullptr;
    if (!w) return;
    const QSignalBlocker quiet(w);
    if (auto *s = qobject_cast<QSlider *>(w)) s->setValue(v);
    else if (auto *d = qobject_cast<QDial *>(w)) d->setValue(v);
    else if (auto *n = qobject_cast<QSpinBox *>(w)) n->setValue(v);
    else if (auto *check = qobject_cast<QCheckBox *>(w)) check->setChecked(v != 0);
    else if (auto *radio = qobject_cast<QRadioButton *>(w)) {
        QButtonGroup *group = radio->group();
        // An exclusive group keeps one button checked: clearing needs it loosened.
        if (!v && group) group->setExclusive(false);
        radio->setChecked(v != 0); // checking clears the others of its group
        if (!v && group) group->setExclusive(true);
    }
}

void QtDialog::setRange(unsigned control, int low, int high)
{
    Ctl *c = find(control);
    QWidget *w = c ? c->widget.data() : nullptr;
    if (!w) return;
    const QSignalBlocker quiet(w);
    if (auto *d = qobject_cast<QDial *>(w)) d->setRange(low, high);
    else if (auto *n = qobject_cast<QSpinBox *>(w)) n->setRange(low, high);
}

std::string QtDialog::text(unsigned control) const
{
    const Ctl *c = find(control);
    if (!c) return "";
    if (auto *e = qobject_cast<QLineEdit *>(c->widget.data())) return e->text().toStdString();
    return c->text;
}

void QtDialog::setText(unsigned control, const std::string &text)
{
    Ctl *c = find(control);
    if (!c || !c->widget) return;
    c->text = text;
    if (auto *e = qobject_cast<QLineEdit *>(c->widget.data())) {
        const QSignalBlocker quiet(e);
        e->setText(QString::fromStdString(text));
    } else if (auto *b = qobject_cast<QAbstractButton *>(c->widget.data())) {
        b->setText(label(text));
    } else if (auto *l = qobject_cast<QLabel *>(c->widget.data())) {
        l->setText(label(text));
    } else if (auto *dialLabel = c->outer->findChild<QLabel *>(QStringLiteral("dialLabel"))) {
        dialLabel->setText(label(text));
    }
}

void QtDialog::setEnabled(unsigned control, bool on)
{
    Ctl *c = find(control);
    if (!c || !c->outer) return;
    c->enabled = on;
    c->outer->setEnabled(on);
}

bool QtDialog::enabled(unsigned control) const
{
    const Ctl *c = find(control);
    return c && c->enabled;
}

} // namespace ui::qt
