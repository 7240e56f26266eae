// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "platform/linux/MprisPlayerChoice.h"

#include "platform/linux/MprisValues.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>

using namespace Qt::Literals::StringLiterals;

namespace brevito {

namespace {
// Picks one media player from those on the session bus. current() delegates to choose(), which
// takes the preferred name if it is registered and otherwise ranks the names from players() by
// asking each for its playback status. These are blocking D-Bus calls made without holding m_lock,
// which guards just the observer and the last choice.
const QString playerPrefix = u"org.mpris.MediaPlayer2."_s;
} // namespace

MprisPlayerChoice::MprisPlayerChoice(QDBusConnection bus, std::function<QString()> preferred, int callTimeoutMs)
    : m_bus(std::move(bus)), m_preferred(std::move(preferred)), m_callTimeoutMs(callTimeoutMs)
{ }

MprisPlayerChoice::MprisPlayerChoice(QDBusConnection bus, const QString &preferred, int callTimeoutMs)
    : MprisPlayerChoice(
        std::move(bus), [preferred] { return preferred; }, callTimeoutMs)
{ }

QStringList MprisPlayerChoice::players() const
{
    if (!m_bus.isConnected())
        return {};
    const QDBusReply<QStringList> names = m_bus.interface()->registeredServiceNames();
    if (!names.isValid())
        return {};
    QStringList players = names.value();
    players.removeIf([](const QString &name) { return !name.startsWith(playerPrefix); });
    // A fixed order makes ties between equally ranked players fall the same way each time.
    players.sort();
    return players;
}

void MprisPlayerChoice::setObserver(Observer observer)
{
    std::lock_guard guard(m_lock);
    m_observer = std::move(observer);
}

std::optional<QString> MprisPlayerChoice::current() const
{
    const auto chosen = choose();
    Observer observer;
    {
        std::lock_guard guard(m_lock);
        if (m_lastChoice == chosen)
            return chosen;
        m_lastChoice = chosen;
        // Copied under the lock but called after its release, so an observer may call current() or
        // setObserver() without deadlocking.
        observer = m_observer;
    }
    if (observer)
        observer(chosen);
    return chosen;
}

std::optional<QString> MprisPlayerChoice::choose() const
{
    if (!m_bus.isConnected())
        return std::nullopt;
    const QString preferred = m_preferred();
    if (m_bus.interface()->isServiceRegistered(preferred).value())
        return preferred;
    std::optional<QString> chosen;
    // One worse than the worst rank, so even a silent player is taken when there is no better.
    // With ranks 1, 0, 2 the first is chosen, then replaced by the second, and the third is never
    // asked.
    int chosenRank = 3;
    for (const QString &player : players()) {
        const int playerRank = rank(player);
        if (playerRank < chosenRank) {
            chosen = player;
            chosenRank = playerRank;
        }
        if (chosenRank == 0)
            break;
    }
    return chosen;
}

int MprisPlayerChoice::rank(const QString &player) const
{
    QDBusMessage request = QDBusMessage::createMethodCall(player, u"/org/mpris/MediaPlayer2"_s,
                                                          u"org.freedesktop.DBus.Properties"_s, u"Get"_s);
    request << u"org.mpris.MediaPlayer2.Player"_s << u"PlaybackStatus"_s;
    const QDBusMessage reply = m_bus.call(request, QDBus::Block, m_callTimeoutMs);
    // An error or timeout ranks last rather than excluding the player. Each silent player can hold
    // up the choice for the full call timeout.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return 2;
    try {
        const QString status = MprisValues::text(reply.arguments().constFirst(), u"PlaybackStatus"_s);
        return status == u"Playing" ? 0 : status == u"Paused" ? 1 : 2;
    } catch (const MprisValues::MalformedValue &) {
        return 2; // a player that answers nonsense is no better than a silent one
    }
}

} // namespace brevito
