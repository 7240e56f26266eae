// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include <QSemaphore>
#include <QThread>

namespace brevito {

class AXObserver;

// The thread whose event loop carries the accessibility observer's events.
// The observer's callback does nothing: its registration alone keeps Teams'
// web-view tree alive. Qt's event loop runs until quit() without needing a
// source of its own.
class TeamsObserverThread : public QThread {
public:
    explicit TeamsObserverThread(AXObserver &observer);

    // Waits (real time, bounded) until the event loop is about to run.
    bool waitUntilRunning(int milliseconds);

protected:
    void run() override;

private:
    AXObserver &m_observer;
    QSemaphore m_running;
};

} // namespace brevito
