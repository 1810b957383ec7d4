// Inside ui/qt only: a side window and what it shows.
#pragma once

#include "qt_internal.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

namespace ui::qt {

class QtSideWindow final : public SideWindow {
public:
    QtSideWindow(unsigned help, SideEvents ev) : helpWindow(help), events(std::move(ev)) {}
    ~QtSideWindow() override;
    void show(bool on) override;
    bool shown() const override;
    void setPicture(int width, int height, const unsigned char *rgba) override;

    unsigned helpWindow;
    SideEvents events;
    QPointer<QWidget> widget;
    QImage picture;              // what it shows
    int width = 0, height = 0;   // device pixels, as last told
    bool hiddenWithOwned = false;
};

} // namespace ui::qt
