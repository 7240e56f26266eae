// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include "core/platform/KeyEventPoster.h"

#include <optional>

namespace brevito {

// Key presses and typed text for one process. Without an event source every
// call does nothing.
class AXKeyboard {
public:
    // Virtual key codes.
    enum class Key : quint16 { a = 0, returnKey = 36, space = 49, deleteKey = 51, escape = 53 };
    static std::optional<Key> keyFromRawValue(quint16 raw);

    static constexpr quint64 commandFlag = 0x100000;

    // Creates a private event source for the process.
    AXKeyboard(KeyEventPoster &poster, qint32 pid);

    qint32 pid() const { return m_pid; }
    bool hasSource() const { return m_source != nullptr; }

    // Key-down then key-up, each with exactly these modifier flags.
    void send(Key key, quint64 flags = 0) const;
    void send(quint16 keyCode, quint64 flags = 0) const;
    // One key-down and key-up (key code 0, no flags) carrying the whole text as UTF-16.
    void type(const QString &text) const;

private:
    void post(const KeyEvent &down) const;

    KeyEventPoster *m_poster;
    qint32 m_pid;
    std::shared_ptr<KeyEventSource> m_source;
};

} // namespace brevito
