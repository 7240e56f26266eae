// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "core/sync/RestoreStateStore.h"
#include "platform/sim/InMemoryDefaults.h"

#include <QTest>

using namespace brevito;
using namespace Qt::Literals::StringLiterals;

// Checks how the restore state is kept across runs. The store works on the defaults it is given,
// so a second store on the same InMemoryDefaults plays the part of a restarted app. The saved user
// status has three states (not captured, captured without a message, captured with text), which
// are spread over a flag key and a value key.
class RestoreStateStoreTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The state starts with stale values because load() must overwrite both fields when the keys
    // are absent, not merely leave them alone.
    void freshDomainOwnsNothing()
    {
        InMemoryDefaults defaults;
        SyncEngine::State state;
        state.lastWrittenByApp = u"stale"_s;
        state.savedUserStatus = knownStatus(u"stale"_s);
        RestoreStateStore(defaults).load(state);
        QCOMPARE(state.lastWrittenByApp, std::nullopt);
        QCOMPARE(state.savedUserStatus, statusNotKnown());
    }

    // One key could not tell "no message" from "not captured": both lack a value, and only the
    // flag separates them. Empty text keeps its value key and so stays distinct from no message.
    void threeStatesRoundTrip_data()
    {
        QTest::addColumn<KnownStatus>("saved");
        QTest::addColumn<bool>("capturedKey");
        QTest::addColumn<bool>("valueKey");
        QTest::newRow("not captured") << statusNotKnown() << false << false;
        QTest::newRow("captured, no message") << knownStatus(std::nullopt) << true << false;
        QTest::newRow("captured with text") << knownStatus(u"In a meeting"_s) << true << true;
        QTest::newRow("captured with empty text") << knownStatus(QString()) << true << true;
    }

    void threeStatesRoundTrip()
    {
        QFETCH(KnownStatus, saved);
        InMemoryDefaults defaults;
        RestoreStateStore store(defaults);
        // Leftovers of an earlier capture must not leak into the new encoding.
        store.setSavedUserStatus(knownStatus(u"old"_s));

        SyncEngine::State state;
        state.lastWrittenByApp = u"\u266A Song"_s;
        state.savedUserStatus = saved;
        // In the "no message" row this has to remove the value key left by "old", or the status
        // would load as captured text.
        store.save(state);

        // An absent flag counts as false, so the test accepts both a stored false and a removed
        // key.
        QTEST(defaults.boolean(RestoreStateStore::savedUserStatusCapturedKey).value_or(false), "capturedKey");
        QTEST(defaults.contains(RestoreStateStore::savedUserStatusValueKey), "valueKey");

        // A fresh store and a fresh state, so the values can only have come from the defaults.
        SyncEngine::State loaded;
        RestoreStateStore(defaults).load(loaded);
        QCOMPARE(loaded.lastWrittenByApp, u"\u266A Song"_s);
        QCOMPARE(loaded.savedUserStatus, saved);
    }

    // The flag decides. A value on its own is ignored, so a leftover text is never taken for the
    // user's status.
    void valueWithoutCapturedFlagIsNotCaptured()
    {
        InMemoryDefaults defaults;
        defaults.setString(RestoreStateStore::savedUserStatusValueKey, u"orphan"_s);
        QCOMPARE(RestoreStateStore(defaults).savedUserStatus(), statusNotKnown());
    }

    void clearRemovesOnlyTheRestoreKeys()
    {
        InMemoryDefaults defaults;
        defaults.setBool(u"syncEnabled"_s, true);
        RestoreStateStore store(defaults);
        SyncEngine::State state;
        // Fills both persisted fields in one go: "X" as the owned text and "Busy" as the captured
        // status.
        SyncEngine::recordWrite(state, u"X"_s, u"Busy"_s, TimePoint{});
        store.save(state);
        store.clear();

        // Set after the save, so they exist only in memory. load() must reset the two persisted
        // fields and leave these and lastWriteAt as they are.
        state.manualOverrideDetected = true;
        state.pendingCandidate = u"P"_s;
        store.load(state);
        QCOMPARE(state.lastWrittenByApp, std::nullopt);
        QCOMPARE(state.savedUserStatus, statusNotKnown());
        QVERIFY(state.manualOverrideDetected);
        QCOMPARE(state.pendingCandidate, u"P"_s);
        QCOMPARE(state.lastWriteAt, TimePoint{});
        for (const auto &key : {RestoreStateStore::lastWrittenByAppKey, RestoreStateStore::savedUserStatusCapturedKey,
                                RestoreStateStore::savedUserStatusValueKey})
            QVERIFY(!defaults.contains(key));
        // A setting outside the three restore keys survives clear().
        QVERIFY(defaults.contains(u"syncEnabled"_s));
    }

    // nullopt removes the key instead of storing an empty text, so the key exists only while a
    // text is owned.
    void settingNothingRemovesTheOwnedText()
    {
        InMemoryDefaults defaults;
        RestoreStateStore store(defaults);
        store.setLastWrittenByApp(u"X"_s);
        store.setLastWrittenByApp(std::nullopt);
        QVERIFY(!defaults.contains(RestoreStateStore::lastWrittenByAppKey));
    }
};

QTEST_GUILESS_MAIN(RestoreStateStoreTest)
#include "tst_restorestatestore.moc"
