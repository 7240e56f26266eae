// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "core/teams/AXKeyboard.h"

namespace brevito {

// Sends keys and text to one process as pairs of events from a source created once in the
// constructor. The send and type methods build only the key-down event; post derives the key-up
// from it and delivers both in order.
std::optional<AXKeyboard::Key> AXKeyboard::keyFromRawValue(quint16 raw)
{
    for (const Key key : {Key::a, Key::returnKey, Key::space, Key::deleteKey, Key::escape}) {
        if (static_cast<quint16>(key) == raw)
            return key;
    }
    return std::nullopt;
}

AXKeyboard::AXKeyboard(KeyEventPoster &poster, qint32 pid)
    : m_poster(&poster), m_pid(pid), m_source(poster.createPrivateSource())
{ }

void AXKeyboard::send(Key key, quint64 flags) const { send(static_cast<quint16>(key), flags); }

void AXKeyboard::send(quint16 keyCode, quint64 flags) const
{
    post({.keyCode = keyCode, .keyDown = true, .flags = flags, .unicodeString = std::nullopt});
}

void AXKeyboard::type(const QString &text) const
{
    post({.keyCode = 0, .keyDown = true, .flags = 0, .unicodeString = text});
}

void AXKeyboard::post(const KeyEvent &down) const
{
    if (!m_source)
        return;
    // A copy with only keyDown changed, so both events carry the same code, flags and text.
    KeyEvent up = down;
    up.keyDown = false;
    m_poster->postToProcess(*m_source, m_pid, down);
    m_poster->postToProcess(*m_source, m_pid, up);
}

} // namespace brevito
