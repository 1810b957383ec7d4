// The test library's seams, put in place as the process starts (see
// ws_testseams.h).
#include "ws_testseams.h"

#include <QCoreApplication>

namespace ws_testing {

bool TestSeams::sinkMessageBox(const char *text, const char *caption)
{
    if (!messageBoxHook) return false;
    messageBoxHook(text, caption);
    return true;
}

void TestSeams::loopRunning()
{
    // Once, from inside the first wsGetMsg after it was set.
    void (*hook)() = loopHook;
    if (!hook) return;
    loopHook = nullptr;
    if (QCoreApplication::instance()) QCoreApplication::processEvents();
    hook();
}

void TestSeams::modalShown(HWND dlg)
{
    void (*hook)(HWND) = modalHook;
    modalHook = nullptr;
    if (hook) hook(dlg);
}

void TestSeams::deliveredToClient(unsigned msg)
{
    if (msg == WM_PAINT) ++paintCount;
}

std::optional<std::optional<std::string>> TestSeams::fileDlgShown()
{
    ++fileDlgCount;
    std::optional<std::optional<std::string>> answer = std::move(fileDlgAnswer);
    fileDlgAnswer.reset();
    return answer;
}

void ManualClock::advance(unsigned ms)
{
    const std::uint64_t until = nowMs + ms;
    for (;;) {
        // The timer due first; a zero period ticks once per call.
        auto next = timers.end();
        for (auto it = timers.begin(); it != timers.end(); ++it)
            if (it->second.dueMs <= until && (next == timers.end() || it->second.dueMs < next->second.dueMs))
                next = it;
        if (next == timers.end()) break;
        Due &d = next->second;
        nowMs = d.dueMs;
        d.dueMs += d.periodMs ? d.periodMs : until + 1 - d.dueMs;
        ws::tickTimer(next->first.first, next->first.second);
    }
    nowMs = until;
}

TestSeams &testSeams()
{
    static TestSeams s;
    return s;
}

ManualClock &manualClock()
{
    static ManualClock c;
    return c;
}

namespace {

// In place before main(): the first paint is counted and the first step
// can fail.
const bool installed = [] {
    ws::installSeams(&testSeams());
    return true;
}();

} // namespace

} // namespace ws_testing
