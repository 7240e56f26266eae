// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
// What a run of failed target calls means: when the state stops saying
// "recovering", and when a missing control pauses syncing.
#include "core/coordinator/TargetFailureStreak.h"

#include <QTest>

using namespace brevito;
using namespace Qt::Literals::StringLiterals;

using Failures = QList<TargetFailure>;
// A whole sequence of failures is one column value, so the list type is declared rather than its
// element.
Q_DECLARE_METATYPE(Failures)

namespace {

const TargetFailure transient{TargetFailure::Kind::transient, u"timed out"_s, false};
// Same kind as the one above; the true flag and the text are what lead a streak to a Graph state
// instead of a Teams one.
const TargetFailure graphDown{TargetFailure::Kind::transient, u"Graph unreachable"_s, true};
// The detail is the control's name, which ends up quoted in the selectors-changed message.
const TargetFailure missing{TargetFailure::Kind::elementNotFound, u"doneButton"_s, false};
const TargetFailure notRunning{TargetFailure::Kind::teamsNotRunning, {}, false};
// Not a failure: the call that worked in between.
const TargetFailure worked{TargetFailure::Kind::accountNeedsAttention, u"<worked>"_s, false};

} // namespace

class TargetFailureStreakTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // State and pauses are expected of the response to the last failure in a row; backOff is the
    // streak's own count once the row has been played.
    void aStreakEndsInTheStateItsLastFailureMeans_data()
    {
        QTest::addColumn<Failures>("failures");
        QTest::addColumn<AppState>("state");
        QTest::addColumn<bool>("pauses");
        QTest::addColumn<int>("backOff");
        const auto recovering = AppState::of(AppState::Kind::recovering);
        const auto treeUnavailable = AppState::of(AppState::Kind::teamsAccessibilityTreeUnavailable);
        QTest::newRow("one transient") << Failures{transient} << recovering << false << 1;
        // The third transient failure in a row changes the state from recovering to a named cause,
        // yet syncing is not paused.
        QTest::newRow("three transient") << Failures{transient, transient, transient} << treeUnavailable << false << 3;
        QTest::newRow("the account's service, three times")
            << Failures{graphDown, graphDown, graphDown} << AppState::microsoftGraphUnreachable(u"Graph unreachable"_s)
            << false << 3;
        // Three transient failures, but the count goes 1, 2, back to 0 at the success, then 1, so
        // the state is still recovering.
        QTest::newRow("a success between")
            << Failures{transient, transient, worked, transient} << recovering << false << 1;
        QTest::newRow("a control missing three times")
            << Failures{missing, missing, missing} << recovering << false << 0;
        // Misses and transient failures are counted apart. The transient one in the middle does
        // not break the run of misses, so the last is the fourth and pauses syncing, while the
        // back-off count stays at 1.
        QTest::newRow("a control missing four times")
            << Failures{missing, missing, transient, missing, missing}
            << AppState::teamsSelectorsChanged(u"Could not find 'doneButton'."_s) << true << 1;
        // Four misses in all, but the success after the third starts the run again, so the last
        // one counts as the first.
        QTest::newRow("missing, then found")
            << Failures{missing, missing, missing, worked, missing} << recovering << false << 0;
        // Teams not running is shown as such and leaves the count at 0, however often it repeats.
        QTest::newRow("Teams quit: no back-off") << Failures{notRunning, notRunning, notRunning}
                                                 << AppState::of(AppState::Kind::teamsNotRunning) << false << 0;
    }
    void aStreakEndsInTheStateItsLastFailureMeans()
    {
        QFETCH(Failures, failures);
        QFETCH(AppState, state);
        QFETCH(bool, pauses);
        QFETCH(int, backOff);
        TargetFailureStreak streak;
        std::optional<TargetFailureStreak::Response> last;
        for (const TargetFailure &failure : failures) {
            // The marker is recognised by equality and never reaches add(); its odd detail keeps
            // it from equalling a real failure in the rows.
            if (failure == worked)
                streak.ended();
            else
                last = streak.add(failure, u"error"_s);
        }
        // Guards the dereferences below: a row without any failure would leave no response to
        // check.
        QVERIFY(last);
        QCOMPARE(last->state, state);
        QCOMPARE(last->pausesSyncing, pauses);
        QCOMPARE(streak.failures(), backOff);
    }
};

QTEST_GUILESS_MAIN(TargetFailureStreakTest)
#include "tst_targetfailurestreak.moc"
