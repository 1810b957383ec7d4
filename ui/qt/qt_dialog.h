// Inside ui/qt only: an open dialog, its window (a QDialog, or a
// QDockWidget for a pane of the main window) and its controls.
#pragma once

#include "qt_internal.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class QEventLoop;

namespace ui::qt {

class QtDialog final : public Dialog {
public:
    struct Ctl {
        ControlKind kind;
        unsigned id;
        QPointer<QWidget> widget; // the control itself (the QDial of a dial)
        QPointer<QWidget> outer;  // what is placed in the dialog (a dial's holder with its label)
        std::string text;         // its label as last given
        bool enabled = true;
    };

    QtDialog(const DialogTemplate &t, DialogEvents events, Place place, bool modal);
    ~QtDialog() override;

    unsigned id() const override { return templateId; }
    int value(unsigned control) const override;
    void setValue(unsigned control, int value) override;
    void setRange(unsigned control, int low, int high) override;
    std::string text(unsigned control) const override;
    void setText(unsigned control, const std::string &text) override;
    void setEnabled(unsigned control, bool enabled) override;
    bool enabled(unsigned control) const override;
    void setTitle(const std::string &title) override;
    void setTextSize(int pixels) override;
    bool shown() const override;
    void raise() override;
    void close(int result = 0) override;

    // Builds the window and its controls; false when the template has none.
    bool build(const DialogTemplate &t);
    void showNow();
    // The user's hand reached a control.
    void clickedBy(unsigned control);
    void changedBy(unsigned control);
    // The control record of `id`, or null.
    Ctl *find(unsigned id);
    const Ctl *find(unsigned id) const;
    // Makes control `c` of the template in `parent` (qt_controls.cpp).
    void makeControl(const Control &c, QWidget *parent);

    unsigned templateId;
    Place place;
    bool modal;
    bool closing = false;
    bool hiddenWithOwned = false;
    int result = 0;
    QEventLoop *modalLoop = nullptr; // runDialog's, while it runs
    int *modalResult = nullptr;
    DialogEvents events;
    QPointer<QWidget> window; // the QDialog or the QDockWidget
    QPointer<QWidget> body;   // what holds the controls
    std::vector<Ctl> controls;
    std::unordered_map<unsigned, std::size_t> byId;
    int lineHeight = 0;         // of the body's font as the controls were laid out (device pixels)
    std::unique_ptr<QObject> tally; // a child of the application named "ui::Dialog": dialogs alive can be counted
};

} // namespace ui::qt
