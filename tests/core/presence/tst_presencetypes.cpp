// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "core/presence/PresenceSourceError.h"
#include "core/presence/PresenceSourceKind.h"
#include "core/presence/PresenceTargetError.h"
#include "core/presence/TrackPresence.h"

#include <QTest>

using namespace brevito;
using namespace Qt::Literals::StringLiterals;

// The error types are used as column types, and QTest passes column values through the meta-type
// system. The names are written with their namespace because the macro registers them as they are
// spelled.
Q_DECLARE_METATYPE(brevito::PresenceSourceError)
Q_DECLARE_METATYPE(brevito::PresenceTargetError)

class PresenceTypesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The last three columns are the expected results. The identity is the track id if there is
    // one, and otherwise the title, the character U+0001 and the joined artists.
    void trackPresenceDerivedFields_data()
    {
        QTest::addColumn<QStringList>("artists");
        QTest::addColumn<std::optional<QString>>("trackID");
        QTest::addColumn<QString>("joined");
        QTest::addColumn<QString>("primary");
        QTest::addColumn<QString>("identity");

        // The separator stays even with nothing behind it, so the identity is "Song" followed by
        // U+0001 and not the bare title.
        QTest::newRow("no artists") << QStringList{} << std::optional<QString>{} << QString() << QString()
                                    << u"Song\u0001"_s;
        // All artists go into the identity, not just the primary one. The control character marks
        // where the title ends, which a comma or a space could not do, as both occur in titles.
        QTest::newRow("two artists") << QStringList{u"A"_s, u"B"_s} << std::optional<QString>{} << u"A, B"_s << u"A"_s
                                     << u"Song\u0001A, B"_s;
        // With an id, title and artists play no part in the identity.
        QTest::newRow("track id wins") << QStringList{u"A"_s} << std::optional<QString>(u"id42"_s) << u"A"_s << u"A"_s
                                       << u"id42"_s;
    }

    void trackPresenceDerivedFields()
    {
        QFETCH(QStringList, artists);
        QFETCH(std::optional<QString>, trackID);
        // The values go in by position: title, artists, album, whether it is playing, and track
        // id.
        const TrackPresence presence{u"Song"_s, artists, std::nullopt, true, trackID};
        QTEST(presence.joinedArtists(), "joined");
        QTEST(presence.primaryArtist(), "primary");
        QTEST(presence.identity(), "identity");
    }

    // Pausing makes the presence a different value but leaves it the same track. Code that
    // compares presences sees the pause, and code that compares identities does not.
    void playingStateChangesEqualityButNotIdentity()
    {
        const TrackPresence playing{u"Song"_s, {u"A"_s}, u"Album"_s, true, std::nullopt};
        TrackPresence paused = playing;
        paused.isPlaying = false;
        QVERIFY(playing != paused);
        QCOMPARE(playing.identity(), paused.identity());
    }

    void sourceKindRawValues()
    {
        // The order of the list is part of the check, not only its contents.
        QCOMPARE(PresenceSourceKinds::allCases(),
                 (QList<PresenceSourceKind>{PresenceSourceKind::spotifyWebAPI, PresenceSourceKind::spotifyLocal}));
        // Going through allCases means that a kind added to that list is checked for its way to
        // text and back without a new line here.
        for (const auto kind : PresenceSourceKinds::allCases())
            QCOMPARE(PresenceSourceKinds::fromRawValue(PresenceSourceKinds::rawValue(kind)), kind);
        // Text that does not match a raw value exactly, even if only in case, gives no kind. There
        // is no fallback to a default.
        QCOMPARE(PresenceSourceKinds::fromRawValue(u"SpotifyLocal"_s), std::nullopt);
        QCOMPARE(PresenceSourceKinds::fromRawValue(QString()), std::nullopt);
        QCOMPARE(PresenceSourceKinds::displayName(PresenceSourceKind::spotifyWebAPI), u"Spotify Web API"_s);
        QCOMPARE(PresenceSourceKinds::displayName(PresenceSourceKind::spotifyLocal), u"Local Spotify app"_s);
        QCOMPARE(
            PresenceSourceKinds::summary(PresenceSourceKind::spotifyLocal),
            u"Reads the Spotify app on this Mac only. No sign-in, works offline, shows the primary artist only."_s);
        QCOMPARE(PresenceSourceKinds::summary(PresenceSourceKind::spotifyWebAPI),
                 u"Sees playback on any device signed in to your account. Requires a one-time Spotify sign-in."_s);
    }

    // The two flags answer separate questions: whether trying again may help, and whether the user
    // has to sign in again. No row sets both, and some set neither.
    void sourceErrors_data()
    {
        QTest::addColumn<PresenceSourceError>("error");
        QTest::addColumn<QString>("description");
        QTest::addColumn<bool>("transient");
        QTest::addColumn<bool>("reauthorize");

        QTest::newRow("permissionsMissing")
            << PresenceSourceError::permissionsMissing(u"user-read-currently-playing"_s)
            << u"Spotify refused the request because a permission is missing (user-read-currently-playing). "
               u"Reconnect Spotify to grant it."_s
            << false << true;
        // The seconds are cut, not rounded: 2.9 is shown as 2. The timedOut row does the same with
        // 5.99, shown as 5.
        QTest::newRow("rateLimited drops the fraction")
            << PresenceSourceError::rateLimited(2.9) << u"Spotify is rate limiting requests. Retrying in 2s."_s << true
            << false;
        // The detail ends the sentence as it is, with no full stop added.
        QTest::newRow("network") << PresenceSourceError::network(u"timed out"_s)
                                 << u"Could not reach Spotify: timed out"_s << true << false;
        // Without a message the status code stands alone before the full stop. With one, as in the
        // next row, a colon and the message follow the code, and the full stop comes after the
        // message.
        QTest::newRow("serviceError without message") << PresenceSourceError::serviceError(503, std::nullopt)
                                                      << u"Spotify returned an error (503)."_s << true << false;
        QTest::newRow("serviceError with message")
            << PresenceSourceError::serviceError(500, u"Server error"_s)
            << u"Spotify returned an error (500): Server error."_s << true << false;
        // This message brings its own full stop, and none is added after it.
        QTest::newRow("appleEventFailure")
            << PresenceSourceError::appleEventFailure(-1728, u"Can't get object."_s)
            << u"Could not read Spotify (Apple Event error -1728): Can't get object."_s << true << false;
        QTest::newRow("timedOut") << PresenceSourceError::timedOut(5.99) << u"Spotify did not answer within 5s."_s
                                  << true << false;
        // Neither flag is set: an answer that cannot be understood is cured neither by waiting nor
        // by a new sign-in.
        QTest::newRow("parseFailure") << PresenceSourceError::parseFailure(u"no tab"_s)
                                      << u"Could not understand Spotify's answer: no tab"_s << false << false;
        // An account that is not connected does not ask for reauthorization, while the expired
        // sign-in in the next row does.
        QTest::newRow("notAuthorized") << PresenceSourceError::notAuthorized() << u"Spotify is not connected."_s
                                       << false << false;
        QTest::newRow("authorizationExpired")
            << PresenceSourceError::authorizationExpired()
            << u"Your Spotify sign-in has expired. Reconnect Spotify to continue."_s << false << true;
        // This counts as transient, as the app may be started at any moment.
        QTest::newRow("appNotRunning") << PresenceSourceError::appNotRunning()
                                       << u"The Spotify app is not running on this Mac."_s << true << false;
        // The missing permission belongs to the system and not to the Spotify account, so a new
        // sign-in would not help and the reauthorize flag stays false.
        QTest::newRow("automationPermissionDenied")
            << PresenceSourceError::automationPermissionDenied()
            << u"Permission to control Spotify was denied. Grant it in System Settings \u25B8 Privacy & Security "
               u"\u25B8 Automation, then reopen this app."_s
            << false << false;
    }

    void sourceErrors()
    {
        QFETCH(PresenceSourceError, error);
        QTEST(error.errorDescription(), "description");
        QTEST(error.isTransient(), "transient");
        QTEST(error.requiresReauthorization(), "reauthorize");
        // what() must carry the same text as UTF-8. The arrows in the automation message lie
        // outside ASCII and would be damaged by a narrower encoding.
        QCOMPARE(QString::fromUtf8(error.what()), error.errorDescription());
    }

    void sourceErrorEqualityComparesPayload()
    {
        // Two missing messages count as equal. The next line shows that a missing message and a
        // present one do not.
        QCOMPARE(PresenceSourceError::serviceError(503, std::nullopt),
                 PresenceSourceError::serviceError(503, std::nullopt));
        QVERIFY(PresenceSourceError::serviceError(503, std::nullopt) != PresenceSourceError::serviceError(503, u"x"_s));
        // The same text in two different kinds of error is not equal, so the kind takes part in
        // the comparison. The line below shows the same for two errors that hold the number 1.
        QVERIFY(PresenceSourceError::network(u"a"_s) != PresenceSourceError::parseFailure(u"a"_s));
        QVERIFY(PresenceSourceError::rateLimited(1) != PresenceSourceError::timedOut(1));
    }

    // A state without a detail is written as its bare name. One with a detail has it added in
    // brackets and double quotes, and targetErrors relies on this form.
    void availabilityTextualForm()
    {
        QCOMPARE(TargetAvailability::ready().textualForm(), u"ready"_s);
        QCOMPARE(TargetAvailability::permissionMissing().textualForm(), u"permissionMissing"_s);
        QCOMPARE(TargetAvailability::appNotRunning().textualForm(), u"appNotRunning"_s);
        QCOMPARE(TargetAvailability::selectorsBroken(u"profileButton"_s).textualForm(),
                 u"selectorsBroken(\"profileButton\")"_s);
        QVERIFY(TargetAvailability::ready().isReady());
        QVERIFY(!TargetAvailability::needsRecovery(u"x"_s).isReady());
        // Both the detail and the kind take part in the comparison: "a" differs from "b" within
        // one kind, and "a" differs between two kinds.
        QVERIFY(TargetAvailability::needsRecovery(u"a"_s) != TargetAvailability::needsRecovery(u"b"_s));
        QVERIFY(TargetAvailability::needsRecovery(u"a"_s) != TargetAvailability::selectorsBroken(u"a"_s));
    }

    void targetErrors_data()
    {
        QTest::addColumn<PresenceTargetError>("error");
        QTest::addColumn<QString>("description");

        // The availability goes into the message in its textual form, so its own brackets end up
        // inside the brackets of the sentence.
        QTest::newRow("notReady with a reason")
            << PresenceTargetError::notReady(TargetAvailability::needsRecovery(u"Teams is minimized"_s))
            << u"Teams is not ready for automation (needsRecovery(\"Teams is minimized\"))."_s;
        QTest::newRow("notReady without payload") << PresenceTargetError::notReady(TargetAvailability::appNotRunning())
                                                  << u"Teams is not ready for automation (appNotRunning)."_s;
        // The first text names the control and is put in single quotes. The second must read on
        // after "while", as "opening the profile menu" does.
        QTest::newRow("elementNotFound")
            << PresenceTargetError::elementNotFound(u"Profile button"_s, u"opening the profile menu"_s)
            << u"Could not find the Teams control 'Profile button' while opening the profile menu. "
               u"Teams' interface may have changed."_s;
        QTest::newRow("activationFailed") << PresenceTargetError::activationFailed(u"Done"_s)
                                          << u"The Teams control 'Done' did not respond to activation."_s;
        // An empty text read back still appears as a pair of quotes, so the message shows that
        // nothing was there.
        QTest::newRow("verificationFailed")
            << PresenceTargetError::verificationFailed(u"\u266A Song"_s, u""_s)
            << u"Teams did not accept the status. Expected \"\u266A Song\" but read back \"\"."_s;
        QTest::newRow("clearDurationUnavailable")
            << PresenceTargetError::clearDurationUnavailable(u"1 hour"_s)
            << u"Could not set the Teams clear-duration to '1 hour'. Teams' interface may have changed."_s;
    }

    // Only the text is compared here; these errors are not checked for flags as the source errors
    // are.
    void targetErrors()
    {
        QFETCH(PresenceTargetError, error);
        QTEST(error.errorDescription(), "description");
    }
};

// The types under test hold only data and text, so no graphical application is started.
QTEST_GUILESS_MAIN(PresenceTypesTest)
#include "tst_presencetypes.moc"
