// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <memory>
#include <optional>

namespace brevito {

// A private keyboard event source; its events carry no state of the user's keyboard.
class KeyEventSource {
public:
    virtual ~KeyEventSource() = default;
};

struct KeyEvent {
    quint16 keyCode = 0;
    bool keyDown = true;
    quint64 flags = 0;
    // Text attached to the event, typed instead of the key's own character.
    std::optional<QString> unicodeString;

    friend bool operator==(const KeyEvent &, const KeyEvent &) = default;
};

// Synthetic keyboard events posted to one process, never to the frontmost one.
class KeyEventPoster {
public:
    virtual ~KeyEventPoster() = default;

    // nullptr when no source can be created.
    virtual std::shared_ptr<KeyEventSource> createPrivateSource() = 0;
    virtual void postToProcess(const KeyEventSource &source, qint32 pid, const KeyEvent &event) = 0;
};

} // namespace brevito
