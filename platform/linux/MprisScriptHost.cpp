// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "platform/linux/MprisScriptHost.h"

#include "core/log/Log.h"
#include "core/platform/Workspace.h"
#include "core/spotify/SpotifyLocalSource.h"
#include "core/teams/TeamsProcesses.h"
#include "platform/linux/MprisPlayerChoice.h"
#include "platform/linux/MprisValues.h"

#include <QDBusMessage>

using namespace Qt::Literals::StringLiterals;

namespace brevito {

namespace {

const QString mprisPath = u"/org/mpris/MediaPlayer2"_s;
const QString playerInterface = u"org.mpris.MediaPlayer2.Player"_s;
// "Application isn't running", "AppleEvent timed out", "event not handled".
constexpr int processNotFound = -600;
constexpr int eventTimedOut = -1712;
constexpr int eventNotHandled = -1708;

ScriptResult answer(const QString &text) { return {ScriptResult::Kind::value, text, std::nullopt, {}, 0}; }

// Longer fields are cut: no status shows more, and a player may send megabytes.
constexpr qsizetype longestField = 4096;

// A field of the one-line answer: tabs and line breaks would split it.
QString field(QString text)
{
    // A cut between the halves of a surrogate pair would leave half a character. If the last unit
    // to be kept is a high surrogate it goes too, leaving 4095 units instead of 4096.
    if (text.size() > longestField)
        text.truncate(text.at(longestField - 1).isHighSurrogate() ? longestField - 1 : longestField);
    for (QChar &c : text) {
        if (c == u'\t' || c == u'\n' || c == u'\r')
            c = u' ';
    }
    return text;
}

// "/com/spotify/track/abc" → "com:spotify:track:abc": the last piece is the track id.
QString colonSeparated(const QString &trackID)
{
    QString id = trackID;
    // Slashes are replaced before the leading colon is dropped, so an id that is already
    // "spotify:track:abc" comes through unchanged.
    id.replace(u'/', u':');
    return id.startsWith(u':') ? id.mid(1) : id;
}

} // namespace

MprisScriptHost::MprisScriptHost(const MprisPlayerChoice &players, Workspace &workspace, int callTimeoutMs)
    : m_players(players), m_workspace(workspace), m_callTimeoutMs(callTimeoutMs)
{ }

ScriptResult MprisScriptHost::run(const QString &script)
{
    // Scripts are compared as whole texts, not parsed, so a sender that changes even one space of
    // its script ends at eventNotHandled below.
    if (script == SpotifyLocalSource::scriptSource())
        return playerStatus();
    if (script == u"tell application id \"%1\" to reopen"_s.arg(TeamsProcesses::bundleIdentifier()))
        return reopenTeams();
    return ScriptResult::error(eventNotHandled,
                               u"This desktop runs only the player status and Teams reopen scripts."_s);
}

ScriptResult MprisScriptHost::fromBusError(const QDBusError &error)
{
    // Qt has several types for a call that got no answer in time, and they share one script error.
    // An error without a counterpart carries no number, so its D-Bus name goes into the message to
    // keep it recognisable.
    switch (error.type()) {
    case QDBusError::ServiceUnknown: return ScriptResult::error(processNotFound, error.message());
    case QDBusError::NoReply:
    case QDBusError::Timeout:
    case QDBusError::TimedOut: return ScriptResult::error(eventTimedOut, error.message());
    default: return ScriptResult::error(std::nullopt, error.name() + u": "_s + error.message());
    }
}

ScriptResult MprisScriptHost::playerStatus()
{
    const QDBusConnection &bus = m_players.bus();
    // Checked before a player is looked for, so that a missing bus is an error and not the
    // ordinary answer NOTRUNNING.
    if (!bus.isConnected())
        return ScriptResult::error(std::nullopt, u"not connected to the session bus"_s);
    const auto player = m_players.current();
    if (!player)
        return answer(u"NOTRUNNING"_s);

    // Everything in one round trip, as the player's own script would.
    QDBusMessage request =
        QDBusMessage::createMethodCall(*player, mprisPath, u"org.freedesktop.DBus.Properties"_s, u"GetAll"_s);
    request << playerInterface;
    // Blocks the calling thread for at most m_callTimeoutMs. A timeout, or a player that left
    // after current(), comes back as an error message and gets its number in fromBusError.
    const QDBusMessage reply = bus.call(request, QDBus::Block, m_callTimeoutMs);
    if (reply.type() == QDBusMessage::ErrorMessage)
        return fromBusError(QDBusError(reply));
    // constFirst() below must not be called on an empty list.
    if (reply.arguments().isEmpty())
        return ScriptResult::error(std::nullopt, u"the player sent no properties"_s);
    // The readers used by statusLine throw on a value of the wrong type. One bad field therefore
    // fails the whole status, and the exception ends here rather than in the caller of run().
    try {
        return answer(statusLine(reply.arguments().constFirst()));
    } catch (const MprisValues::MalformedValue &error) {
        Log::spotify().error(u"the player %1 sent a malformed status: %2"_s.arg(*player, error.errorDescription()));
        return ScriptResult::error(std::nullopt, u"The player sent a malformed status: "_s + error.errorDescription());
    }
}

QString MprisScriptHost::statusLine(const QVariant &reply)
{
    using namespace MprisValues;
    const QVariantMap properties = dictionary(reply, u"the player's properties"_s);
    const QString status = text(properties.value(u"PlaybackStatus"_s), u"PlaybackStatus"_s);
    // Answered before the metadata is read, so a stopped player with missing or malformed metadata
    // still gives a status.
    if (status == u"Stopped")
        return u"STOPPED"_s;
    const QVariantMap metadata = dictionary(properties.value(u"Metadata"_s), u"Metadata"_s);
    // A missing key gives an empty field rather than none, which keeps the later fields in their
    // places.
    const auto entry = [&](const QString &key) { return field(text(metadata.value(key), key)); };
    // Seven fields in a fixed order, which the reader of the line relies on: state, title, artist,
    // album, track id, length, position. MPRIS counts both times in microseconds; the length is
    // cut to whole milliseconds and the position becomes seconds with three decimals. A length of
    // 215000400 gives "215000" and a position of 61500000 gives "61.500". A state other than
    // Playing or Paused passes through as sent.
    const QStringList fields{
        status == u"Playing"      ? u"playing"_s
            : status == u"Paused" ? u"paused"_s
                                  : field(status),
        entry(u"xesam:title"_s),
        entry(u"xesam:artist"_s),
        entry(u"xesam:album"_s),
        colonSeparated(entry(u"mpris:trackid"_s)),
        QString::number(integer(metadata.value(u"mpris:length"_s), u"mpris:length"_s) / 1000),
        QString::number(double(integer(properties.value(u"Position"_s), u"Position"_s)) / 1e6, 'f', 3),
    };
    return fields.join(u'\t');
}

ScriptResult MprisScriptHost::reopenTeams()
{
    const auto url = TeamsProcesses::applicationURL(m_workspace);
    if (!url)
        return ScriptResult::error(-1728,
                                   u"Can't get application id \"%1\"."_s.arg(TeamsProcesses::bundleIdentifier()));
    // Teams is opened without being brought to the front. A failure reaches only the log; the
    // script's result below does not depend on it.
    m_workspace.openApplication(*url, {.activates = false, .addsToRecentItems = false},
                                [](const std::optional<QString> &error) {
                                    if (error)
                                        Log::accessibility().error(u"reopening Teams failed: "_s + *error);
                                });
    return ScriptResult::noStringValue(0x6E756C6C);
}

} // namespace brevito
