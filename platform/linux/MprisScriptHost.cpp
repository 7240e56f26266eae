#include "platform/linux/MprisScriptHost.h"

#include "core/platform/Workspace.h"
#include "core/log/Log.h"
#include "core/spotify/SpotifyLocalSource.h"
#include "core/teams/TeamsProcesses.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusReply>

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

// A field of the one-line answer: tabs and line breaks would split it.
QString field(QString text)
{
    for (QChar &c : text) {
        if (c == u'\t' || c == u'\n' || c == u'\r')
            c = u' ';
    }
    return text;
}

QVariant unwrapped(const QVariant &value)
{
    if (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>())
        return value.value<QDBusVariant>().variant();
    return value;
}

QVariantMap asMap(const QVariant &value)
{
    const QVariant plain = unwrapped(value);
    if (plain.userType() == qMetaTypeId<QDBusArgument>()) {
        QVariantMap map;
        plain.value<QDBusArgument>() >> map;
        return map;
    }
    return plain.toMap();
}

QString text(const QVariant &value)
{
    const QVariant plain = unwrapped(value);
    if (plain.userType() == qMetaTypeId<QDBusObjectPath>())
        return plain.value<QDBusObjectPath>().path();
    if (plain.userType() == qMetaTypeId<QDBusArgument>()) {
        QStringList list;
        plain.value<QDBusArgument>() >> list;
        return list.join(u", ");
    }
    if (plain.userType() == QMetaType::QStringList)
        return plain.toStringList().join(u", ");
    return plain.toString();
}

// "/com/spotify/track/abc" → "com:spotify:track:abc": the last piece is the track id.
QString colonSeparated(const QString &trackID)
{
    QString id = trackID;
    id.replace(u'/', u':');
    return id.startsWith(u':') ? id.mid(1) : id;
}

qint64 microseconds(const QVariant &value) { return unwrapped(value).toLongLong(); }

} // namespace

MprisScriptHost::MprisScriptHost(QDBusConnection bus, QString playerBusName, Workspace &workspace, int callTimeoutMs)
    : m_bus(std::move(bus)), m_playerBusName(std::move(playerBusName)), m_workspace(workspace),
      m_callTimeoutMs(callTimeoutMs)
{
}

ScriptResult MprisScriptHost::run(const QString &script)
{
    if (script == SpotifyLocalSource::scriptSource())
        return playerStatus();
    if (script == u"tell application id \"%1\" to reopen"_s.arg(TeamsProcesses::bundleIdentifier()))
        return reopenTeams();
    return ScriptResult::error(eventNotHandled, u"This desktop runs only the player status and Teams reopen scripts."_s);
}

ScriptResult MprisScriptHost::fromBusError(const QDBusError &error)
{
    switch (error.type()) {
    case QDBusError::ServiceUnknown:
        return ScriptResult::error(processNotFound, error.message());
    case QDBusError::NoReply:
    case QDBusError::Timeout:
    case QDBusError::TimedOut:
        return ScriptResult::error(eventTimedOut, error.message());
    default:
        return ScriptResult::error(std::nullopt, error.name() + u": "_s + error.message());
    }
}

ScriptResult MprisScriptHost::playerStatus()
{
    if (!m_bus.isConnected())
        return ScriptResult::error(std::nullopt, u"not connected to the session bus"_s);
    const QDBusReply<bool> registered = m_bus.interface()->isServiceRegistered(m_playerBusName);
    if (!registered.isValid())
        return fromBusError(registered.error());
    if (!registered.value())
        return answer(u"NOTRUNNING"_s);

    // Everything in one round trip, as the player's own script would.
    QDBusMessage request = QDBusMessage::createMethodCall(m_playerBusName, mprisPath,
                                                          u"org.freedesktop.DBus.Properties"_s, u"GetAll"_s);
    request << playerInterface;
    const QDBusMessage reply = m_bus.call(request, QDBus::Block, m_callTimeoutMs);
    if (reply.type() == QDBusMessage::ErrorMessage)
        return fromBusError(QDBusError(reply));
    if (reply.arguments().isEmpty())
        return ScriptResult::error(std::nullopt, u"the player sent no properties"_s);
    const QVariantMap properties = asMap(reply.arguments().constFirst());

    const QString status = text(properties.value(u"PlaybackStatus"_s));
    if (status == u"Stopped")
        return answer(u"STOPPED"_s);
    const QVariantMap metadata = asMap(properties.value(u"Metadata"_s));
    const QStringList fields{
        status == u"Playing" ? u"playing"_s : status == u"Paused" ? u"paused"_s : field(status),
        field(text(metadata.value(u"xesam:title"_s))),
        field(text(metadata.value(u"xesam:artist"_s))),
        field(text(metadata.value(u"xesam:album"_s))),
        field(colonSeparated(text(metadata.value(u"mpris:trackid"_s)))),
        QString::number(microseconds(metadata.value(u"mpris:length"_s)) / 1000),
        QString::number(microseconds(properties.value(u"Position"_s)) / 1e6, 'f', 3),
    };
    return answer(fields.join(u'\t'));
}

ScriptResult MprisScriptHost::reopenTeams()
{
    const auto url = TeamsProcesses::applicationURL(m_workspace);
    if (!url)
        return ScriptResult::error(-1728, u"Can't get application id \"%1\"."_s.arg(TeamsProcesses::bundleIdentifier()));
    m_workspace.openApplication(*url, {.activates = false, .addsToRecentItems = false},
                                [](const std::optional<QString> &error) {
                                    if (error)
                                        Log::accessibility().error(u"reopening Teams failed: "_s + *error);
                                });
    return ScriptResult::noStringValue(0x6E756C6C);
}

} // namespace brevito
