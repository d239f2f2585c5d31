// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The engine's browser side and the folder workers hand their results to this
// thread's event loop: a real loop, which sleeps in poll() and wakes at once for
// each of them. QTest's waits sleep between passes and stretch every measurement.

#include <QEventLoop>
#include <QObject>
#include <QTimer>

#include <functional>

// Runs the event loop until `done` holds or the time is up, looking every pollMs.
inline bool waitUntil(const std::function<bool()> &done, int timeoutMs, int pollMs)
{
    if (done())
        return true;
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    check.start(pollMs);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    return done();
}
