// The Qt back end's tests: the demo program (demo.h) opened on the real
// back end under a real X server (a private Xvfb per test process), and
// ways to reach its real widgets.
#pragma once

#include "demo.h"
#include "ui.h"

#include <gtest/gtest.h>

#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <string>
#include <vector>

class QAction;
class QDialog;
class QMainWindow;
class QWidget;
class QWindow;

namespace fx {

// Handles events until `cond` holds or `ms` ran out; returns cond().
bool waitFor(const std::function<bool()> &cond, int ms = 10000);
// Handles events until the work queued so far (pictures too) is done.
void settle();
// The fixture's icon: 128 x 128, a quarter of it in each of four colours.
std::vector<unsigned char> iconPng();

QMainWindow *mainWidget();
QWindow *surface();
QWidget *container();
// The window (QDialog) or pane (QDockWidget) of a dialog.
QWidget *windowOf(ui::Dialog *d);
// The widget of control `id` of a dialog (the QDial of a dial).
QWidget *controlOf(ui::Dialog *d, unsigned id);
// The menu's action of item `id`.
QAction *actionOf(unsigned id);
// Dialogs alive, and widgets of any kind, as Qt counts them.
int dialogsAlive();
int widgetsAlive();
// Makes `w` the active window with the keyboard.
bool activate(QWidget *w);

class UiQt : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    QTemporaryDir dataDir;
    std::string oldCwd;
};

} // namespace fx
