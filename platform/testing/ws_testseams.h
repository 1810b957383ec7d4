// The test library's seams (ws_internal.h's Seams and TimerClock): its
// message sink, refused step, loop and modal hooks, paint count, file-dialog
// answer and manual clock. Installed when the process starts, in any
// program that links a hook of ws_testhooks.h or ws_testinput.h; the
// shipped program links none of this.
#pragma once

#include "ws_internal.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>

namespace ws_testing {

struct TestSeams final : ws::Seams {
    std::string failStep;
    void (*messageBoxHook)(const char *, const char *) = nullptr;
    void (*loopHook)() = nullptr;
    void (*modalHook)(HWND) = nullptr;
    unsigned paintCount = 0;
    std::optional<std::optional<std::string>> fileDlgAnswer;
    unsigned fileDlgCount = 0;

    bool refuses(const char *step) override { return failStep == step; }
    bool sinkMessageBox(const char *text, const char *caption) override;
    void loopRunning() override;
    void modalShown(HWND dlg) override;
    void deliveredToClient(unsigned msg) override;
    std::optional<std::optional<std::string>> fileDlgShown() override;
};

// The timers' clock that the tests move on themselves (wsTestSetManualClock).
struct ManualClock final : ws::TimerClock {
    struct Due {
        unsigned periodMs;
        std::uint64_t dueMs;
    };
    std::uint64_t nowMs = 0;
    std::map<std::pair<wsWindow *, unsigned>, Due> timers;

    void started(wsWindow *w, unsigned id, unsigned periodMs) override
    {
        timers[{w, id}] = Due{periodMs, nowMs + periodMs};
    }
    void stopped(wsWindow *w, unsigned id) override { timers.erase({w, id}); }
    void advance(unsigned ms);
};

TestSeams &testSeams();
ManualClock &manualClock();

} // namespace ws_testing
