// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include <QDBusConnection>
#include <QStringList>
#include <functional>
#include <mutex>
#include <optional>

namespace brevito {

// Which media player on the session bus stands for Spotify: the preferred one
// while it is there, else the one that is playing, else a paused one, else
// any, as playerctl picks. Asked afresh on every read, so a player that starts
// or a changed preference counts at once. Usable from any thread.
class MprisPlayerChoice {
public:
    static constexpr int defaultCallTimeoutMs = 1000;

    // `preferred` is asked on every choice, from any thread.
    MprisPlayerChoice(QDBusConnection bus, std::function<QString()> preferred,
                      int callTimeoutMs = defaultCallTimeoutMs);
    MprisPlayerChoice(QDBusConnection bus, const QString &preferred, int callTimeoutMs = defaultCallTimeoutMs);

    // The bus name of the chosen player; nothing when no player is on the bus.
    std::optional<QString> current() const;
    // Told (on the choosing thread) each time the choice differs from the last one.
    using Observer = std::function<void(const std::optional<QString> &)>;
    void setObserver(Observer observer);
    // The bus names of every player on the bus, in order.
    QStringList players() const;
    const QDBusConnection &bus() const { return m_bus; }

private:
    // 0 playing, 1 paused, 2 anything else or no answer.
    int rank(const QString &player) const;
    std::optional<QString> choose() const;

    QDBusConnection m_bus;
    std::function<QString()> m_preferred;
    int m_callTimeoutMs;
    mutable std::mutex m_lock;
    Observer m_observer;
    mutable std::optional<std::optional<QString>> m_lastChoice;
};

} // namespace brevito
