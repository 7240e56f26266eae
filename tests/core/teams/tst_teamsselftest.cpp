// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "core/coordinator/TeamsVersionTracker.h"
#include "core/presence/PresenceTargetError.h"
#include "core/teams/TeamsAccessibilityError.h"
#include "core/teams/TeamsSelfTest.h"
#include "core/teams/TeamsUI.h"
#include "tests/support/TeamsFixture.h"
#include "tests/support/TeamsLockHolder.h"

#include <QTest>

using namespace brevito;
using namespace Qt::Literals::StringLiterals;

using Control = SimTeams::Control;

namespace {

// Runs TeamsSelfTest against a simulated Teams whose controls are renamed, hidden or slow to
// answer, and checks the verdict, the log and what is left open; the last test covers
// TeamsVersionTracker on its own. A test changes f.teams first and runs the self-test afterwards,
// since the report describes the controls as the run found them. This helper turns a report into
// lines such as "doneButton editor open missing required", so that a whole run compares as one
// ordered list.
QStringList rows(const SelectorSelfTestReport &report)
{
    QStringList lines;
    for (const auto &entry : report.entries)
        lines << u"%1 %2 %3 %4"_s.arg(entry.selector, entry.stage, entry.found ? u"found"_s : u"missing"_s,
                                      entry.optional ? u"optional"_s : u"required"_s);
    return lines;
}

} // namespace

class TeamsSelfTestTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void healthyTeamsPasses()
    {
        TeamsFixture f({.ordinaryElements = 600, .version = u"25290.205"_s});
        // With a status set, the flyout offers the readout and the edit button instead of the set
        // item. That is why setStatusItem is missing below in a report that passes.
        f.teams.setStatusMessage(u"Busy"_s);
        const auto report = TeamsSelfTest(f.accessibility).run();
        QVERIFY(report.passed());
        QCOMPARE(report.teamsVersion, u"25290.205"_s);
        QCOMPARE(report.startedAt, VirtualClock::defaultStart());
        QCOMPARE(rows(report),
                 (QStringList{
                     u"profileButton idle found required"_s, u"statusReadout flyout open found optional"_s,
                     u"setStatusItem flyout open missing optional"_s, u"editStatusButton flyout open found optional"_s,
                     u"composeBox editor open found required"_s, u"doneButton editor open found required"_s,
                     u"clearAfterPopup editor open found required"_s, u"characterCounter editor open found optional"_s,
                     u"showWhenMessagedCheckbox editor open found optional"_s}));
        // A pass logs this one line; the missing optional setStatusItem is not mentioned.
        QCOMPARE(f.log.texts(u"selftest"_s), QStringList{u"selector self-test passed for Teams 25290.205"_s});
        QVERIFY(!f.teams.anySurfaceOpen());
        // The run opens the editor to look at its controls, but must leave the user's status as it
        // was.
        QCOMPARE(f.teams.statusMessage(), u"Busy"_s);
    }

    void renamedControlFails()
    {
        TeamsFixture f;
        // One required and one optional control are renamed, to show that only the first decides
        // the verdict.
        f.teams.setControlRenamed(Control::doneButton, true);
        f.teams.setControlRenamed(Control::characterCounter, true);
        const auto report = TeamsSelfTest(f.accessibility).run();
        QVERIFY(!report.passed());
        QCOMPARE(report.failures().size(), 1);
        // The two are characterCounter, renamed above, and editStatusButton, which is absent
        // because this fixture has no status set.
        QCOMPARE(report.warnings().size(), 2);
        // The log names only missing required controls; the warnings appear in the summary alone.
        QCOMPARE(f.log.texts(u"selftest"_s),
                 (QStringList{u"selector self-test FAILED for Teams 25122.1.0"_s,
                              u"  missing: doneButton \u2014 AXButton titled \"Done\""_s}));
        QVERIFY(!f.teams.anySurfaceOpen());
        // The summary lists entries in the order they were checked. Its last line counts failures
        // only, so two warnings still give "1 required selector(s) missing".
        QCOMPARE(report.summary().split(u'\n'),
                 (QStringList{
                     u"Teams selector self-test \u2014 version 25122.1.0"_s,
                     u"  [PASS] profileButton (idle) \u2014 AXButton with AXDOMIdentifier "
                     u"\"idna-me-control-avatar-trigger\", or AXDescription starting \"Your profile\""_s,
                     u"  [PASS] statusReadout (flyout open) \u2014 AXTextField with AXDescription starting \"Your "
                     u"current status message\""_s,
                     u"  [PASS] setStatusItem (flyout open) \u2014 AXMenuItem or AXButton whose name contains \"set "
                     u"status message\""_s,
                     u"  [WARN] editStatusButton (flyout open) \u2014 AXButton with AXDescription \"Edit status "
                     u"message\""_s,
                     u"  [PASS] composeBox (editor open) \u2014 element with AXDOMIdentifier \"status-note-compose\", "
                     u"or AXTextArea described \"\u2026mention someone in your status\""_s,
                     u"  [FAIL] doneButton (editor open) \u2014 AXButton titled \"Done\""_s,
                     u"  [PASS] clearAfterPopup (editor open) \u2014 AXPopUpButton whose AXTitle starts \"Clear status "
                     u"message after\""_s,
                     u"  [WARN] characterCounter (editor open) \u2014 AXStaticText whose AXValue matches \"N / 280\""_s,
                     u"  [PASS] showWhenMessagedCheckbox (editor open) \u2014 AXCheckBox titled \"Show when people "
                     u"message me\" (AXDOMIdentifier \"checkbox-rd2\")"_s,
                     u"RESULT: 1 required selector(s) missing"_s,
                 }));
    }

    void missingProfileButtonEndsEarly()
    {
        TeamsFixture f;
        f.teams.setControlMissing(Control::profileButton, true);
        // Recovery cannot find the profile button either, so the session reports the tree as unavailable.
        try {
            TeamsSelfTest(f.accessibility).run();
            // Reached only if run returns normally, which would mean the missing button went
            // unnoticed.
            QFAIL("the self-test ran without a profile button");
        } catch (const TeamsAccessibilityError &error) {
            QCOMPARE(error.kind(), TeamsAccessibilityError::Kind::treeUnavailable);
        }
    }

    void profileButtonMissingOnceHealthy()
    {
        TeamsFixture f;
        f.teams.setControlMissing(Control::profileButton, true);
        // A session that takes the main content as proof of a usable tree finds Teams healthy.
        TeamsAccessibility session(f.sim.platform(),
                                   AXSelector{u"mainContent"_s,
                                              u"the main content"_s,
                                              [](const AXElement &e) { return e.axDescription() == u"Main content"_s; },
                                              {u"AXDescription"_s}});
        const auto report = TeamsSelfTest(session).run();
        // The report ends after its first entry: the flyout opens from the profile button, so
        // nothing behind it can be judged.
        QCOMPARE(rows(report), QStringList{u"profileButton idle missing required"_s});
        QVERIFY(!report.passed());
        // This early end logs neither a pass nor a failure, so the verdict is to be had from the
        // report alone.
        QVERIFY(f.log.texts(u"selftest"_s).isEmpty());
    }

    void unreachableEditor()
    {
        TeamsFixture f;
        f.teams.setStatusMessage(u"Busy"_s);
        // The readout still shows that a status exists, but the way from it into the editor is
        // gone.
        f.teams.setControlMissing(Control::editStatusButton, true);
        const auto report = TeamsSelfTest(f.accessibility).run();
        QCOMPARE(rows(report),
                 (QStringList{u"profileButton idle found required"_s, u"statusReadout flyout open found optional"_s,
                              u"setStatusItem flyout open missing optional"_s,
                              u"editStatusButton flyout open missing optional"_s,
                              u"statusEditorNavigation opening editor missing required"_s}));
        // The edit button is optional, so its absence would not fail the run. This required
        // navigation entry does, and its text keeps a failed click path apart from a changed
        // selector.
        QCOMPARE(report.entries.last().description,
                 u"the status editor could not be opened after 3 attempts \u2014 navigation problem, not necessarily a "
                 u"changed selector"_s);
        // Three attempts give two lines about recovering, for the first and the second; after the
        // third the run gives up with the closing line.
        QCOMPARE(f.log.texts(u"selftest"_s),
                 (QStringList{u"could not open the status editor (attempt 1); recovering"_s,
                              u"could not open the status editor (attempt 2); recovering"_s,
                              u"selector self-test could not reach the status editor"_s}));
        QVERIFY(!f.teams.anySurfaceOpen());
    }

    void noEntryPoint()
    {
        TeamsFixture f;
        // Each of these two is optional by itself, because which one shows depends on whether a
        // status is set. With both gone there is no way in, and a statusEntryPoint entry records
        // that.
        f.teams.setControlMissing(Control::setStatusItem, true);
        f.teams.setControlMissing(Control::statusReadout, true);
        const auto report = TeamsSelfTest(f.accessibility).run();
        QCOMPARE(report.entries.last().selector, u"statusEntryPoint"_s);
        QCOMPARE(report.entries.last().description, u"either statusReadout or setStatusItem must be present"_s);
        // The run stops at the flyout: going on to the editor would have added its five controls.
        QCOMPARE(report.entries.size(), 4);
        QVERIFY(!f.teams.anySurfaceOpen());
    }

    // Controls that Teams was too busy to show are no verdict on their selectors.
    void aBusyTeamsIsNoVerdict()
    {
        int inconclusive = 0;
        // The seeds are fixed, so a failure can be repeated with the seed that caused it.
        for (quint32 seed = 1; seed <= 8; ++seed) {
            TeamsFixture f;
            f.teams.setBusyReadRate(0.15, seed);
            try {
                const auto report = TeamsSelfTest(f.accessibility).run();
                // A run that does return a report must have seen every required control, however
                // many reads were busy.
                QVERIFY2(report.passed(), qPrintable(rows(report).join(u", "_s)));
            } catch (const PresenceTargetError &error) {
                // The other permitted ending is notReady, which tells the caller to try later
                // rather than that a selector changed.
                QCOMPARE(error.kind(), PresenceTargetError::Kind::notReady);
                ++inconclusive;
            }
            QVERIFY(f.log.texts(u"selftest"_s).filter(u"FAILED"_s).isEmpty());
        }
        // Without at least one inconclusive run the catch branch would go untested, and the test
        // would pass without showing anything about a busy Teams.
        QVERIFY(inconclusive > 0);
    }

    void runIfIdleDoesNotWait()
    {
        TeamsFixture f;
        {
            // The holder lives only in this inner block. Its end releases the lock, which lets the
            // second runIfIdle below go ahead.
            TeamsLockHolder busy;
            QCOMPARE(TeamsSelfTest(f.accessibility).runIfIdle(), std::nullopt);
        }
        QVERIFY(TeamsSelfTest(f.accessibility).runIfIdle().has_value());
    }

    void summaryWithoutVersion()
    {
        SelectorSelfTestReport report;
        // A report without entries has nothing missing and therefore counts as passed, and an
        // absent version is written as "unknown".
        QCOMPARE(report.summary(), u"Teams selector self-test \u2014 version unknown\nRESULT: passed"_s);
    }

    void versionTracker()
    {
        InMemoryDefaults defaults;
        TeamsVersionTracker tracker(defaults);
        QVERIFY(tracker.needsVerification(u"1.0"_s));
        tracker.recordSuccess(u"1.0"_s);
        QVERIFY(!tracker.needsVerification(u"1.0"_s));
        QVERIFY(tracker.needsVerification(u"1.1"_s));
        // An unknown version can never equal the recorded one, so it always calls for
        // verification.
        QVERIFY(tracker.needsVerification(std::nullopt));
        // A success without a version is ignored: the "1.0" recorded earlier stays in place.
        tracker.recordSuccess(std::nullopt);
        QCOMPARE(tracker.lastVerifiedVersion(), u"1.0"_s);
        QCOMPARE(defaults.string(u"lastVerifiedTeamsVersion"_s), u"1.0"_s);
        tracker.setLastVerifiedVersion(std::nullopt);
        // Clearing the version removes the key itself instead of storing an empty text under it.
        QVERIFY(!defaults.contains(u"lastVerifiedTeamsVersion"_s));
    }
};

QTEST_GUILESS_MAIN(TeamsSelfTestTest)
#include "tst_teamsselftest.moc"
