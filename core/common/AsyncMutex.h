// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QPointer>
#include <QQueue>
#include <coroutine>

namespace brevito {

// Lets coroutines of one thread take turns. lock() completes at once when the
// mutex is free, else suspends; unlocking hands the mutex straight to the
// longest waiter and posts its resumption to the event loop exactly once, so
// nobody can slip in between and no waiter is ever resumed twice. Waiters
// still queued when the mutex is destroyed are never resumed.
class AsyncMutex : public QObject {
    Q_OBJECT

public:
    // Holds the mutex until destroyed; safe to outlive the mutex.
    class Guard {
    public:
        explicit Guard(AsyncMutex *mutex) : m_mutex(mutex) { }
        Guard(Guard &&other) noexcept : m_mutex(other.m_mutex) { other.m_mutex = nullptr; }
        Guard(const Guard &) = delete;
        Guard &operator=(const Guard &) = delete;
        Guard &operator=(Guard &&) = delete;
        ~Guard()
        {
            if (m_mutex)
                m_mutex->unlock();
        }

    private:
        QPointer<AsyncMutex> m_mutex;
    };

    class Locking {
    public:
        explicit Locking(AsyncMutex &mutex) : m_mutex(mutex) { }
        bool await_ready() { return m_mutex.tryTake(); }
        void await_suspend(std::coroutine_handle<> waiter) { m_mutex.m_waiters.enqueue(waiter); }
        Guard await_resume() { return Guard(&m_mutex); }

    private:
        AsyncMutex &m_mutex;
    };

    using QObject::QObject;

    Locking lock() { return Locking(*this); }
    // Held, or handed to a waiter that has not run yet.
    bool isLocked() const { return m_locked; }

private:
    bool tryTake();
    void unlock();

    bool m_locked = false;
    QQueue<std::coroutine_handle<>> m_waiters;
};

} // namespace brevito
