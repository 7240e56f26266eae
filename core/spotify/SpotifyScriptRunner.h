// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include "core/platform/Clock.h"

#include <QObject>
#include <functional>
#include <memory>
#include <optional>

class QThread;

namespace brevito {

// The one thread that runs every player script, one at a time in arrival
// order. It lives as long as the process.
class SpotifyScriptRunner {
public:
    static SpotifyScriptRunner &shared();

    // Runs the work on the runner's thread and hands back its value, or
    // nothing when the time limit (on the clock) passed first. Work that
    // overruns is not stopped: it runs to its end, its value is dropped, and
    // later work waits behind it. Blocks the caller; never call it from the
    // runner's own thread. The work must not outlive what it refers to.
    template <typename T> std::optional<T> run(Clock &clock, double timeout, std::function<T()> work)
    {
        const TimePoint deadline = addSeconds(clock.now(), timeout);
        auto box = std::make_shared<ResultBox<T>>();
        post([box, &clock, work = std::move(work)] {
            box->value = work();
            box->done->complete(clock.now());
        });
        if (!clock.waitUntil(box->done, deadline))
            return std::nullopt;
        return std::move(box->value);
    }

    QThread *thread() const { return m_thread; }

private:
    template <typename T> struct ResultBox {
        std::optional<T> value;
        std::shared_ptr<Completion> done = std::make_shared<Completion>();
    };

    SpotifyScriptRunner();
    void post(std::function<void()> item);

    QThread *m_thread;
    QObject *m_context;
};

} // namespace brevito
