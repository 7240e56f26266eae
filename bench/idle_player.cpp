// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
// A media player that sits paused on the session bus, for measuring how
// quietly Brevito idles against it: bench/measure-idle starts it.
//   idle_player BUS-NAME
#include "tests/support/FakeMprisPlayer.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QStringList>
#include <QTextStream>

using namespace brevito;
using namespace Qt::Literals::StringLiterals;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString address = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
    if (app.arguments().size() != 2 || address.isEmpty()) {
        QTextStream(stderr) << "usage: DBUS_SESSION_BUS_ADDRESS=... idle_player BUS-NAME" << Qt::endl;
        return 2;
    }
    FakeMprisPlayer player(address, app.arguments().at(1));
    if (!player.isOnBus())
        return 1;
    player.set(u"Paused"_s,
               {{u"mpris:trackid"_s, QVariant::fromValue(QDBusObjectPath(u"/track/1"_s))},
                {u"xesam:title"_s, u"Dreams"_s},
                {u"xesam:artist"_s, QStringList{u"Fleetwood Mac"_s}},
                {u"xesam:album"_s, u"Rumours"_s}},
               60'000'000);
    QTextStream(stdout) << "paused on the bus" << Qt::endl;
    return app.exec();
}
