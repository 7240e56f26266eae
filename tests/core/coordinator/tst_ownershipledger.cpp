// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
// The books of what the app owns, without a target or a loop: what a reading
// settles, and that a run started on the same preferences finds the same books.
#include "core/coordinator/OwnershipLedger.h"
#include "platform/sim/InMemoryDefaults.h"

#include <QTest>

using namespace brevito;
using namespace Qt::Literals::StringLiterals;

using MaybeText = std::optional<QString>;
Q_DECLARE_METATYPE(MaybeText)

namespace {

const TimePoint now{};
const auto ours = u"♪ Song by Band"_s;
const auto theirs = u"In a meeting"_s;

} // namespace

class OwnershipLedgerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A quit in mid-write: the next run reads Teams and learns whose text it shows.
    void aWriteOfUnknownEffectIsSettledByTheNextRunsReading_data()
    {
        QTest::addColumn<MaybeText>("shown");
        QTest::addColumn<MaybeText>("owned");
        QTest::addColumn<bool>("owes");
        QTest::newRow("Teams took it") << MaybeText(ours) << MaybeText(ours) << true;
        QTest::newRow("Teams kept the user's") << MaybeText(theirs) << MaybeText() << false;
        QTest::newRow("Teams shows nothing") << MaybeText() << MaybeText() << false;
    }
    void aWriteOfUnknownEffectIsSettledByTheNextRunsReading()
    {
        QFETCH(MaybeText, shown);
        QFETCH(MaybeText, owned);
        QFETCH(bool, owes);
        InMemoryDefaults defaults;
        {
            OwnershipLedger ledger(defaults, RestoreStateStore(defaults));
            // Captured by the step that decided the write.
            ledger.state().savedUserStatus = knownStatus(theirs);
            ledger.save();
            ledger.expectWrite(UnconfirmedWrite{ours, theirs});
            QVERIFY(ledger.owesGiveBack());
        }
        OwnershipLedger next(defaults, RestoreStateStore(defaults));
        QVERIFY(next.hasUnconfirmed());
        QVERIFY(!next.settleUnconfirmedWith(shown, now));
        QVERIFY(!next.hasUnconfirmed());
        QCOMPARE(next.state().lastWrittenByApp, owned);
        QCOMPARE(next.owesGiveBack(), owes);
        // The user's status is kept only while something of the app's is owned.
        QCOMPARE(next.state().savedUserStatus, owes ? knownStatus(theirs) : statusNotKnown());
        OwnershipLedger after(defaults, RestoreStateStore(defaults));
        QCOMPARE(after.state().lastWrittenByApp, owned);
        QVERIFY(!after.hasUnconfirmed());
    }

    void aGiveBackOfUnknownEffectCountsOnlyWhenTeamsShowsIt_data()
    {
        QTest::addColumn<MaybeText>("givenBack");
        QTest::addColumn<MaybeText>("shown");
        QTest::addColumn<bool>("taken");
        QTest::newRow("restored, shown") << MaybeText(theirs) << MaybeText(theirs) << true;
        QTest::newRow("restored, still ours") << MaybeText(theirs) << MaybeText(ours) << false;
        QTest::newRow("cleared, blank") << MaybeText() << MaybeText() << true;
        QTest::newRow("cleared, still ours") << MaybeText() << MaybeText(ours) << false;
    }
    void aGiveBackOfUnknownEffectCountsOnlyWhenTeamsShowsIt()
    {
        QFETCH(MaybeText, givenBack);
        QFETCH(MaybeText, shown);
        QFETCH(bool, taken);
        InMemoryDefaults defaults;
        OwnershipLedger ledger(defaults, RestoreStateStore(defaults));
        ledger.recordWrite(ours, givenBack, now);
        ledger.expectGiveBack(UnconfirmedRestore{givenBack});
        QCOMPARE(ledger.settleUnconfirmedWith(shown, now), taken);
        QCOMPARE(ledger.owesGiveBack(), !taken);
        OwnershipLedger after(defaults, RestoreStateStore(defaults));
        QCOMPARE(after.state().lastWrittenByApp, taken ? MaybeText() : MaybeText(ours));
        QCOMPARE(after.state().savedUserStatus, taken ? statusNotKnown() : knownStatus(givenBack));
    }

    // The status lives in the account: a new Teams that shows nothing yet gets a fresh write,
    // and the user's own status is still owed back.
    void aBlankTeamsAfterALaunchIsWrittenAfresh_data()
    {
        QTest::addColumn<bool>("launched");
        QTest::addColumn<MaybeText>("shown");
        QTest::addColumn<MaybeText>("owned");
        QTest::newRow("launched, blank") << true << MaybeText() << MaybeText();
        QTest::newRow("launched, shows ours") << true << MaybeText(ours) << MaybeText(ours);
        QTest::newRow("no launch, blank") << false << MaybeText() << MaybeText(ours);
    }
    void aBlankTeamsAfterALaunchIsWrittenAfresh()
    {
        QFETCH(bool, launched);
        QFETCH(MaybeText, shown);
        QFETCH(MaybeText, owned);
        InMemoryDefaults defaults;
        OwnershipLedger ledger(defaults, RestoreStateStore(defaults));
        ledger.recordWrite(ours, theirs, now);
        if (launched)
            ledger.teamsLaunched();
        ledger.settleWith(shown, now);
        QCOMPARE(ledger.state().lastWrittenByApp, owned);
        QCOMPARE(ledger.state().savedUserStatus, knownStatus(theirs));
        // Settled once: a second reading is an ordinary one.
        QVERIFY(!ledger.takeLaunchUnsettled());
    }

    void aHandEditEndsWhatIsOwedUntilTheUserResumes()
    {
        InMemoryDefaults defaults;
        OwnershipLedger ledger(defaults, RestoreStateStore(defaults));
        ledger.recordWrite(ours, theirs, now);
        ledger.noteManualEdit();
        QVERIFY(!ledger.owesGiveBack());
        {
            // Nothing of it is stored: a restart gives nothing back over the user's edit.
            OwnershipLedger next(defaults, RestoreStateStore(defaults));
            QVERIFY(!next.owesGiveBack());
            QCOMPARE(next.state().lastWrittenByApp, MaybeText());
        }
        ledger.expectWrite(UnconfirmedWrite{ours, theirs});
        ledger.resumeAfterManualOverride();
        QVERIFY(!ledger.owesGiveBack());
        QVERIFY(!ledger.state().manualOverrideDetected);
        QVERIFY(!OwnershipLedger(defaults, RestoreStateStore(defaults)).hasUnconfirmed());
    }
};

QTEST_GUILESS_MAIN(OwnershipLedgerTest)
#include "tst_ownershipledger.moc"
