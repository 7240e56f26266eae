// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
// Each target's own errors as what they mean to the program, so that the loop
// knows nothing of Teams' or Graph's error types.
#include "core/graph/GraphError.h"
#include "core/presence/PresenceTargetError.h"
#include "core/teams/TeamsAccessibilityError.h"
#include "tests/support/GraphFixture.h"
#include "tests/support/TeamsFixture.h"

#include <QTest>
#include <functional>

using namespace brevito;
using namespace Qt::Literals::StringLiterals;

using Kind = TargetFailure::Kind;
using Throw = std::function<void()>;
Q_DECLARE_METATYPE(Kind)
Q_DECLARE_METATYPE(Throw)

namespace {

// Turns a throwing callable into the failure the target makes of it. A callable that throws
// nothing yields a default TargetFailure.
TargetFailure classified(const PresenceTarget &target, const Throw &fail)
{
    // Catching by reference keeps the error's dynamic type, which classify needs to tell one error
    // from another. It is called inside the handler, while the exception still exists.
    try {
        fail();
    } catch (const std::exception &error) {
        return target.classify(error);
    }
    return {};
}

} // namespace

class TargetFailureTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void eachTargetSaysWhatItsErrorsMean_data()
    {
        // Picks the target that classifies the error: true for the Graph account, false for the
        // Teams app.
        QTest::addColumn<bool>("account");
        QTest::addColumn<Throw>("fail");
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("detail"); // empty: not compared
        QTest::addColumn<bool>("ofTheAccount");
        // A throw expression uses the static type of its operand, so each error type gets its own
        // wrapper. One wrapper taking a common base by value would slice the error and lose what
        // it was.
        const auto teams = [](TeamsAccessibilityError error) { return Throw([error] { throw error; }); };
        const auto graph = [](GraphError error) { return Throw([error] { throw error; }); };
        QTest::newRow("app: tree unavailable") << false << teams(TeamsAccessibilityError::treeUnavailable(3, 1.5))
                                               << Kind::accessibilityTreeUnavailable << QString() << false;
        QTest::newRow("app: permission") << false << teams(TeamsAccessibilityError::permissionMissing())
                                         << Kind::accessibilityPermissionMissing << QString() << false;
        QTest::newRow("app: not running") << false << teams(TeamsAccessibilityError::notRunning())
                                          << Kind::teamsNotRunning << QString() << false;
        QTest::newRow("app: signed out") << false << teams(TeamsAccessibilityError::signedOut())
                                         << Kind::teamsSignedOut << QString() << false;
        // Not every Teams error has a kind of its own: a window that would not reopen counts as
        // transient.
        QTest::newRow("app: window would not reopen") << false << teams(TeamsAccessibilityError::couldNotReopenWindow())
                                                      << Kind::transient << QString() << false;
        // The detail is the control's name alone, without the second argument. The name is what a
        // message to the user can be built from.
        QTest::newRow("app: a control missing")
            << false << Throw([] { throw PresenceTargetError::elementNotFound(u"doneButton"_s, u"save"_s); })
            << Kind::elementNotFound << u"doneButton"_s << false;
        // An exception of a foreign type still gets an answer: it is transient, and its what()
        // text becomes the detail.
        QTest::newRow("app: anything else") << false << Throw([] { throw std::runtime_error("odd"); })
                                            << Kind::transient << u"odd"_s << false;
        // The account flag stays false here although the error comes from the account: this kind
        // already points to it. The expected text is taken from the error itself, so a new wording
        // does not break the row.
        QTest::newRow("account: signed out") << true << graph(GraphError::notSignedIn()) << Kind::accountNeedsAttention
                                             << GraphError::notSignedIn().errorDescription() << false;
        QTest::newRow("account: sign-in expired") << true << graph(GraphError::signInExpired())
                                                  << Kind::accountNeedsAttention
                                                  << GraphError::signInExpired().errorDescription() << false;
        QTest::newRow("account: refused") << true << graph(GraphError::forbidden(u"No"_s))
                                          << Kind::accountNeedsAttention << QString() << false;
        // Busy and out of reach are transient like the app's passing errors, so the flag is what
        // tells the account's service from Teams. A failure streak uses it to choose which state
        // to show.
        QTest::newRow("account: busy") << true << graph(GraphError::rateLimited(30)) << Kind::transient << QString()
                                       << true;
        QTest::newRow("account: out of reach") << true << graph(GraphError::network(u"Host not found"_s))
                                               << Kind::transient << QString() << true;
        // The Graph target does not recognise Teams errors: the error that means teamsNotRunning
        // to the app target is here just transient, and not of the account.
        QTest::newRow("account: a Teams error is no account's")
            << true << teams(TeamsAccessibilityError::notRunning()) << Kind::transient << QString() << false;
    }

    void eachTargetSaysWhatItsErrorsMean()
    {
        QFETCH(bool, account);
        QFETCH(Throw, fail);
        QFETCH(QString, detail);
        TeamsFixture app;
        // The Graph fixture is built on the app fixture's simulation, so app has to be declared
        // first and is destroyed last.
        GraphFixture graph(app.sim);
        // The two targets are of different types, and the conditional needs a common one; casting
        // one side lets the other convert to the base reference.
        const PresenceTarget &target = account ? static_cast<const PresenceTarget &>(graph.target) : app.target;
        const TargetFailure failure = classified(target, fail);
        // QTEST compares with the current row's column of that name, which is why kind and
        // ofTheAccount are not fetched above.
        QTEST(failure.kind, "kind");
        QTEST(failure.ofTheAccount, "ofTheAccount");
        if (!detail.isEmpty())
            QCOMPARE(failure.detail, detail);
    }
};

QTEST_GUILESS_MAIN(TargetFailureTest)
#include "tst_targetfailure.moc"
