// Handling events for a while, or until the queue is empty: how the tests
// let the layer run between their steps (ws_testhooks.h).
#include "ws_testhooks.h"

#include "ws_internal.h"

#include <QCoreApplication>
#include <QElapsedTimer>

using namespace ws;

void wsTestProcessEvents(int ms)
{
    if (!QCoreApplication::instance()) return;
    QElapsedTimer t;
    t.start();
    for (;;) {
        // A handler may post the next message itself: watch the clock here too.
        while (t.elapsed() < ms && dispatchOnePending()) {}
        deleteDestroyedWidgets();
        const qint64 left = ms - t.elapsed();
        if (left <= 0) return;
        waitForEvents(int(left));
    }
}

void wsTestDrainQueue(int ms)
{
    if (!QCoreApplication::instance()) return;
    QElapsedTimer t;
    t.start();
    do {
        QCoreApplication::processEvents();
        deleteDestroyedWidgets();
        if (!dispatchOnePending()) return;
    } while (t.elapsed() < ms);
}
