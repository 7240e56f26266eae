// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
// A program built with a Spotify.plist finds its client id there, after the
// environment.
#include "core/app/AppConfiguration.h"

#include <QTest>

using namespace brevito;
using namespace Qt::Literals::StringLiterals;

class EmbeddedClientIDTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void thePropertyListInTheResourcesCounts()
    {
        qunsetenv("SPOTIFY_CLIENT_ID");
        QCOMPARE(AppConfiguration::spotifyClientID(), u"from-the-resource"_s);
        qputenv("SPOTIFY_CLIENT_ID", "from-the-environment");
        QCOMPARE(AppConfiguration::spotifyClientID(), u"from-the-environment"_s);
        qunsetenv("SPOTIFY_CLIENT_ID");
    }
};

QTEST_GUILESS_MAIN(EmbeddedClientIDTest)
#include "tst_embeddedclientid.moc"
