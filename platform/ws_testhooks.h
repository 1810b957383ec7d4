/* Hooks of the platform layer for the test suites; the program never calls
 * them and does not include this header. (The older hooks are at the end of
 * ws.h.)
 */
#ifndef WS_TESTHOOKS_H
#define WS_TESTHOOKS_H

#include "ws.h"

/* A clock for the window timers that the tests move on themselves, so that
 * "nothing ticks in the next 600 ms" is shown without waiting 600 ms.
 * While it is on, no timer ticks by the real clock; wsTestAdvanceClock moves
 * it on by `ms` and fires, in time order, every tick that falls due on the
 * way, each under the rule of a real tick (skipped while the timer's last
 * tick still waits in the queue). Posted messages are not handled meanwhile.
 * A timer's first tick is one period after its wsStartTimer, or after the
 * clock was switched on. Off (the start value) gives the timers back to the
 * real clock, each starting a fresh period. */
void wsTestSetManualClock(bool on);
void wsTestAdvanceClock(unsigned ms);

#endif /* WS_TESTHOOKS_H */
