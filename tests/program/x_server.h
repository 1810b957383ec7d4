// The X server that the tests run against (DISPLAY).
//
// An X server without -noreset resets itself whenever its last client
// leaves, and a client that connects during the reset is turned away
// (connection reset by peer). A test process that starts programs one after
// another would meet such resets between them, so it holds one connection
// of its own for as long as it runs; its own first connection may meet a
// reset left by an earlier process and is tried again for a while.
#pragma once

#include <X11/Xlib.h>

#include <chrono>
#include <thread>

// An open connection that stays open until the process ends, or null when
// no server could be reached within `ms`.
inline Display *holdXServer(int ms = 20000)
{
    static Display *held = nullptr;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!held) {
        held = XOpenDisplay(nullptr);
        if (held || std::chrono::steady_clock::now() > deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return held;
}
