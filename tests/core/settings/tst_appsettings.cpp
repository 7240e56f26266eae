// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "core/common/Observe.h"
#include "core/settings/AppSettings.h"
#include "platform/sim/InMemoryDefaults.h"
#include "tests/support/LogCapture.h"

#include <QSignalSpy>
#include <QTest>
#include <limits>

using namespace brevito;
using namespace Qt::Literals::StringLiterals;

// Checks how AppSettings reads, guards and saves preferences on top of an in-memory key-value
// store. Tests that need stored values write them before they build AppSettings; what the setters
// do is checked through signals, the raw store and a second AppSettings on the same store.
// Unusable numbers fall back to their defaults with one log line. repairSourceKind settles the
// stored source against the credentials without marking it as the user's choice. DefaultsValue is
// declared as a metatype so that test columns can carry it.
Q_DECLARE_METATYPE(brevito::DefaultsValue)

class AppSettingsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void freshInstall()
    {
        InMemoryDefaults defaults;
        const AppSettings settings(defaults);
        QCOMPARE(settings.sourceKind(), PresenceSourceKind::spotifyLocal);
        QCOMPARE(settings.statusTemplate().raw(), u"\u266A {track} by {artists}"_s);
        QCOMPARE(settings.pauseGrace(), 300.0);
        QCOMPARE(settings.debounce(), 5.0);
        QCOMPARE(settings.pollInterval(), 3.0);
        QCOMPARE(settings.syncEnabled(), false);
        QCOMPARE(settings.clearAfter(), u"Never"_s);
        QCOMPARE(settings.showWhenMessaged(), true);
        QCOMPARE(settings.hasCompletedOnboarding(), false);
        QCOMPARE(settings.maskProfanity(), true);
        // The debounce and the pause grace are passed on from the settings. The 30 has no setting
        // in these tests and is the same in storedValuesWin.
        QCOMPARE(settings.syncConfiguration(), (SyncEngine::Configuration{5, 300, 30}));
        // Construction registers defaults but stores nothing.
        for (const auto &key : {u"statusTemplate"_s, u"sourceKind"_s, u"syncEnabled"_s, u"sourceChosenExplicitly"_s})
            QVERIFY(!defaults.contains(key));
    }

    void storedValuesWin()
    {
        InMemoryDefaults defaults;
        defaults.setString(u"sourceKind"_s, u"spotifyWebAPI"_s);
        defaults.setString(u"statusTemplate"_s, QString());
        defaults.setDouble(u"pauseGraceSeconds"_s, std::numeric_limits<double>::max());
        defaults.setDouble(u"debounceSeconds"_s, 10);
        defaults.setBool(u"maskProfanity"_s, false);
        defaults.setString(u"clearAfter"_s, u"1 hour"_s);
        // A value of the wrong type does not fall back to the registered default.
        defaults.setString(u"showWhenMessaged"_s, u"yes"_s);
        const AppSettings settings(defaults);
        QCOMPARE(settings.sourceKind(), PresenceSourceKind::spotifyWebAPI);
        QCOMPARE(settings.statusTemplate().raw(), QString());
        QCOMPARE(settings.pauseGrace(), std::numeric_limits<double>::max());
        QCOMPARE(settings.maskProfanity(), false);
        QCOMPARE(settings.clearAfter(), u"1 hour"_s);
        QCOMPARE(settings.showWhenMessaged(), false);
        QCOMPARE(settings.syncConfiguration(), (SyncEngine::Configuration{10, std::numeric_limits<double>::max(), 30}));
    }

    // A hand-edited or damaged file must not stop polling or make it spin.
    void storedNumbersOutOfRangeReadAsTheirDefaults_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<DefaultsValue>("stored");
        QTest::addColumn<double>("expected");
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();
        QTest::newRow("poll interval NaN") << u"pollIntervalSeconds"_s << DefaultsValue(nan) << 3.0;
        QTest::newRow("poll interval infinite") << u"pollIntervalSeconds"_s << DefaultsValue(inf) << 3.0;
        QTest::newRow("poll interval zero") << u"pollIntervalSeconds"_s << DefaultsValue(0.0) << 3.0;
        // Numbers are checked for their type: the text "7" is not converted to 7 but gives the
        // default 3.
        QTest::newRow("poll interval a text") << u"pollIntervalSeconds"_s << DefaultsValue(u"7"_s) << 3.0;
        QTest::newRow("poll interval in range") << u"pollIntervalSeconds"_s << DefaultsValue(7.0) << 7.0;
        QTest::newRow("debounce negative") << u"debounceSeconds"_s << DefaultsValue(-1.0) << 5.0;
        QTest::newRow("debounce NaN") << u"debounceSeconds"_s << DefaultsValue(nan) << 5.0;
        // A stored true must not be read as the number 1, which would be a plausible debounce.
        QTest::newRow("debounce a flag") << u"debounceSeconds"_s << DefaultsValue(true) << 5.0;
        QTest::newRow("pause grace infinite") << u"pauseGraceSeconds"_s << DefaultsValue(inf) << 300.0;
        // Unlike infinity in the row above, the largest finite double has to survive: it is the
        // value of the "Never" choice.
        QTest::newRow("pause grace never")
            << u"pauseGraceSeconds"_s << DefaultsValue(std::numeric_limits<double>::max())
            << std::numeric_limits<double>::max();
    }
    void storedNumbersOutOfRangeReadAsTheirDefaults()
    {
        QFETCH(QString, key);
        QFETCH(DefaultsValue, stored);
        QFETCH(double, expected);
        InMemoryDefaults defaults;
        // Each alternative goes in through its own setter, so the store holds the type the row
        // names. if constexpr is needed because visit instantiates this lambda once per
        // alternative, and setString would not take a double.
        std::visit(
            [&](const auto &value) {
                if constexpr (std::is_same_v<std::decay_t<decltype(value)>, QString>)
                    defaults.setString(key, value);
                else if constexpr (std::is_same_v<std::decay_t<decltype(value)>, bool>)
                    defaults.setBool(key, value);
                else
                    defaults.setDouble(key, value);
            },
            stored);
        // Capture starts before the settings are built, so a fallback logged while loading is
        // counted as well as one logged while reading.
        LogCapture log;
        const AppSettings settings(defaults);
        const double read = key == u"pollIntervalSeconds" ? settings.pollInterval()
            : key == u"debounceSeconds"                   ? settings.debounce()
                                                          : settings.pauseGrace();
        QCOMPARE(read, expected);
        // A double that reads back unchanged logs nothing; a value that was replaced logs once.
        // NaN equals nothing, so its row expects 1. The holds_alternative test comes first because
        // std::get throws when the variant holds a text or a flag.
        QCOMPARE(log.texts(u"app"_s).size(),
                 std::holds_alternative<double>(stored) && read == std::get<double>(stored) ? 0 : 1);
    }

    void unknownSourceReadsAsLocal()
    {
        InMemoryDefaults defaults;
        // Only the case of the first letter differs from the stored name "spotifyWebAPI"; names
        // are matched exactly.
        defaults.setString(u"sourceKind"_s, u"SpotifyWebAPI"_s);
        QCOMPARE(AppSettings(defaults).sourceKind(), PresenceSourceKind::spotifyLocal);
    }

    // Records the signals of one setter in a list, so their order can be compared as a whole:
    // aboutToChange, then the change signal, then the write.
    void everyAssignmentNotifiesThenPersists()
    {
        InMemoryDefaults defaults;
        AppSettings settings(defaults);
        QStringList events;
        connect(&settings, &AppSettings::aboutToChange, this, [&] { events << u"aboutToChange"_s; });
        connect(&settings, &AppSettings::debounceChanged, this, [&](double value) {
            // The new value is in place, but not yet written through.
            QCOMPARE(settings.debounce(), value);
            // During the first assignment the key is still missing, which gives "changed". The
            // second finds the key written by the first, so its text only shows that the first
            // write took place.
            events << (defaults.contains(u"debounceSeconds"_s) ? u"changed after write"_s : u"changed"_s);
        });
        settings.setDebounce(5);
        // The value equals the current one, as it did in the first call, where 5 was the default.
        // Setters must not skip equal values; both calls notify.
        settings.setDebounce(5);
        QCOMPARE(events, (QStringList{u"aboutToChange"_s, u"changed"_s, u"aboutToChange"_s, u"changed after write"_s}));
        QCOMPARE(defaults.number(u"debounceSeconds"_s), 5.0);
    }

    void assignmentsWriteThrough()
    {
        InMemoryDefaults defaults;
        {
            AppSettings settings(defaults);
            settings.setStatusTemplate(StatusTemplate(u"{track}"_s));
            settings.setPauseGrace(60);
            settings.setDebounce(2);
            settings.setPollInterval(7);
            settings.setSyncEnabled(true);
            settings.setClearAfter(u"Today"_s);
            settings.setShowWhenMessaged(false);
            settings.setHasCompletedOnboarding(true);
            settings.setMaskProfanity(false);
            settings.setSourceKind(PresenceSourceKind::spotifyWebAPI);
        }
        // The settings object is gone by now, so these values can only come from the store.
        QCOMPARE(defaults.string(u"statusTemplate"_s), u"{track}"_s);
        QCOMPARE(defaults.number(u"pauseGraceSeconds"_s), 60.0);
        QCOMPARE(defaults.number(u"pollIntervalSeconds"_s), 7.0);
        QCOMPARE(defaults.string(u"sourceKind"_s), u"spotifyWebAPI"_s);

        // A second object shows that every stored form can be read back, including the keys not
        // looked at above.
        const AppSettings reloaded(defaults);
        QCOMPARE(reloaded.statusTemplate().raw(), u"{track}"_s);
        QCOMPARE(reloaded.pauseGrace(), 60.0);
        QCOMPARE(reloaded.debounce(), 2.0);
        QCOMPARE(reloaded.pollInterval(), 7.0);
        QCOMPARE(reloaded.syncEnabled(), true);
        QCOMPARE(reloaded.clearAfter(), u"Today"_s);
        QCOMPARE(reloaded.showWhenMessaged(), false);
        QCOMPARE(reloaded.hasCompletedOnboarding(), true);
        QCOMPARE(reloaded.maskProfanity(), false);
        QCOMPARE(reloaded.sourceKind(), PresenceSourceKind::spotifyWebAPI);
    }

    void assigningTheSameSourceMarksItChosen()
    {
        InMemoryDefaults defaults;
        AppSettings settings(defaults);
        // The local source is already the default, but choosing it is a decision: the setter has
        // to write both the name and the flag that repairSourceKind respects.
        settings.setSourceKind(PresenceSourceKind::spotifyLocal);
        QCOMPARE(defaults.boolean(u"sourceChosenExplicitly"_s), true);
        QCOMPARE(defaults.string(u"sourceKind"_s), u"spotifyLocal"_s);
    }

    void repairSourceKind_data()
    {
        QTest::addColumn<std::optional<QString>>("stored");
        QTest::addColumn<bool>("chosenExplicitly");
        QTest::addColumn<bool>("credentials");
        QTest::addColumn<PresenceSourceKind>("kind");
        QTest::addColumn<std::optional<QString>>("storedAfter");
        QTest::addColumn<int>("notifications");
        QTest::addColumn<QString>("logLine");

        const auto web = std::optional<QString>(u"spotifyWebAPI"_s);
        const auto local = std::optional<QString>(u"spotifyLocal"_s);
        const auto bogus = std::optional<QString>(u"bogus"_s);
        const auto none = std::optional<QString>();
        const auto moved = u"moved to the local source: the stored Web API source has no credentials"_s;
        const auto kept = u"preserved the Spotify Web API source for an install that has credentials"_s;

        // The only row in which a stored Web API source is given up: it takes both a missing
        // choice and missing credentials.
        QTest::newRow("web without credentials or choice")
            << web << false << false << PresenceSourceKind::spotifyLocal << local << 1 << moved;
        QTest::newRow("web chosen explicitly")
            << web << true << false << PresenceSourceKind::spotifyWebAPI << web << 0 << QString();
        QTest::newRow("web with credentials")
            << web << false << true << PresenceSourceKind::spotifyWebAPI << web << 0 << QString();
        QTest::newRow("nothing stored, credentials")
            << none << false << true << PresenceSourceKind::spotifyWebAPI << web << 1 << kept;
        QTest::newRow("nothing stored, no credentials")
            << none << false << false << PresenceSourceKind::spotifyLocal << none << 0 << QString();
        // An unknown name counts as nothing stored, so credentials turn it into the Web API
        // source.
        QTest::newRow("unknown stored, credentials")
            << bogus << false << true << PresenceSourceKind::spotifyWebAPI << web << 1 << kept;
        // Without credentials the local source is merely read; the unknown name stays in the
        // store, and nobody is notified.
        QTest::newRow("unknown stored, no credentials")
            << bogus << false << false << PresenceSourceKind::spotifyLocal << bogus << 0 << QString();
        QTest::newRow("local stays local")
            << local << false << true << PresenceSourceKind::spotifyLocal << local << 0 << QString();
    }

    void repairSourceKind()
    {
        QFETCH(std::optional<QString>, stored);
        QFETCH(bool, chosenExplicitly);
        QFETCH(bool, credentials);
        QFETCH(QString, logLine);

        InMemoryDefaults defaults;
        if (stored)
            defaults.setString(u"sourceKind"_s, *stored);
        if (chosenExplicitly)
            defaults.setBool(u"sourceChosenExplicitly"_s, true);
        AppSettings settings(defaults);
        QSignalSpy spy(&settings, &AppSettings::sourceKindChanged);
        // Started after construction, so only lines from the repair itself are compared.
        LogCapture log;

        settings.repairSourceKind(credentials);

        QTEST(settings.sourceKind(), "kind");
        QTEST(defaults.string(u"sourceKind"_s), "storedAfter");
        // QTEST compares types too, so the qsizetype of the spy is cast to the column's int.
        QTEST(int(spy.size()), "notifications");
        // The repair may change the source but must leave the choice flag alone; setting it would
        // make an automatic move look like the user's decision.
        QCOMPARE(defaults.boolean(u"sourceChosenExplicitly"_s).value_or(false), chosenExplicitly);
        const QStringList expectedLines = logLine.isEmpty() ? QStringList() : QStringList{logLine};
        QCOMPARE(log.texts(u"coordinator"_s), expectedLines);
        for (const auto &entry : log.entries())
            QCOMPARE(entry.level, LogBackend::Level::info);

        // A later choice by the user still counts as explicit.
        settings.setSourceKind(settings.sourceKind());
        QCOMPARE(defaults.boolean(u"sourceChosenExplicitly"_s), true);
    }

    void observeDeliversTheCurrentValueFirst()
    {
        InMemoryDefaults defaults;
        AppSettings settings(defaults);
        QList<double> all;
        QList<double> later;
        observe(&settings, &AppSettings::pollInterval, &AppSettings::pollIntervalChanged, this,
                [&](double value) { all << value; });
        // The second observer skips the initial value, so its list lacks the 3 that the first one
        // gets on registering.
        observe(
            &settings, &AppSettings::pollInterval, &AppSettings::pollIntervalChanged, this,
            [&](double value) { later << value; }, InitialValue::skip);
        settings.setPollInterval(4);
        settings.setPollInterval(4);
        QCOMPARE(all, (QList<double>{3, 4, 4}));
        QCOMPARE(later, (QList<double>{4, 4}));
    }

    void pauseGraceChoices()
    {
        const auto choices = AppSettings::pauseGraceChoices();
        QCOMPARE(choices.size(), 5);
        QCOMPARE(choices.first(), (AppSettings::PauseGraceChoice{u"30 seconds"_s, 30}));
        // 300 seconds is also the pause grace of a fresh install, so the default is one of the
        // choices offered.
        QCOMPARE(choices[2], (AppSettings::PauseGraceChoice{u"5 minutes"_s, 300}));
        QCOMPARE(choices.last(), (AppSettings::PauseGraceChoice{u"Never"_s, std::numeric_limits<double>::max()}));
    }
};

QTEST_GUILESS_MAIN(AppSettingsTest)
#include "tst_appsettings.moc"
