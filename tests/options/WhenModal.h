// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>

// Runs `act` on the next modal window as soon as it is open, so a test can
// drive a dialog that a call under test shows with exec().
inline void whenModal(const std::function<void(QWidget *)> &act)
{
    QTimer::singleShot(0, qApp, [act] {
        QWidget *w = nullptr;
        if (QTest::qWaitFor([&] { return (w = QApplication::activeModalWidget()) != nullptr; }, 60000))
            act(w);
    });
}
