// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "core/teams/AXPoll.h"
#include "core/teams/AXSelector.h"
#include "platform/sim/SimPlatform.h"
#include "tests/support/SimTreeApp.h"

#include <QTest>

using namespace brevito;
using namespace Qt::Literals::StringLiterals;

namespace {

// Builds a selector that matches a title exactly and names AXTitle as the attribute its predicate
// reads, so a search can fetch the title together with the children. The lambda holds its own copy
// of the title and does not depend on the argument staying alive.
AXSelector titled(const QString &title)
{
    return {u"titled"_s, title, [title](const AXElement &e) { return e.title() == title; }, {u"AXTitle"_s}};
}

} // namespace

// Checks element reads, tree searches and polling on simulated parts. A tree test creates the
// SimPlatform first and the SimTreeApp on its desktop second, fills the tree with add, and then
// reaches it through an AXElement. The app's counters show how many calls a search cost, so
// several tests reset them just before the search. The polling tests need no app: they run on the
// platform's virtual clock, which makes their waits exact.
class AXElementTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void typedReads()
    {
        SimPlatform sim;
        SimTreeApp app(sim.desktop);
        // The attributes mix strings, doubles and a bool, so the typed reads below meet matching
        // types as well as foreign ones.
        auto box = app.add(app.root(),
                           {{u"AXRole"_s, u"AXCheckBox"_s},
                            {u"AXValue"_s, 1.0},
                            {u"AXTitle"_s, u"Show"_s},
                            {u"AXMinimized"_s, true},
                            {u"AXDescription"_s, 0.5}});
        const AXElement element = app.element(sim.accessibility, box);
        // A number read as text loses an empty fraction: 1.0 gives "1", while 0.5 stays "0.5".
        QCOMPARE(element.value(), u"1"_s);
        QCOMPARE(element.axDescription(), u"0.5"_s);
        // A number can be read as a boolean, with 1.0 as true. A string cannot: "Show" gives no
        // value, which callers can tell from false.
        QCOMPARE(element.boolean(u"AXValue"_s), true);
        QCOMPARE(element.boolean(u"AXMinimized"_s), true);
        QCOMPARE(element.boolean(u"AXTitle"_s), std::nullopt);
        // A bool read as text takes the form of a number, so true gives "1".
        QCOMPARE(element.string(u"AXMinimized"_s), u"1"_s);
        QCOMPARE(element.placeholder(), std::nullopt);
        // A string where elements are expected gives an empty list, not a failure.
        QVERIFY(element.elements(u"AXTitle"_s).isEmpty());
        QVERIFY(element.children().isEmpty());
    }

    void readsOfAGoneOrUntrustedElementAreAbsent()
    {
        SimPlatform sim;
        // Declared outside the inner block so that the element outlives the app it points to.
        std::optional<AXElement> element;
        {
            SimTreeApp app(sim.desktop);
            element = app.element(sim.accessibility, app.add(app.root(), {{u"AXRole"_s, u"AXButton"_s}}));
            QCOMPARE(element->role(), u"AXButton"_s);
            // Trust counts at the time of each call: an element made while trusted stops answering
            // once trust is gone. A read then gives no value, while an action reports its error
            // code.
            sim.desktop.setTrusted(false);
            QCOMPARE(element->role(), std::nullopt);
            QCOMPARE(element->setFocused(true), AXErrorCode::apiDisabled);
            // Trust returns before the app goes, so the results after the block come from the
            // missing app and not from missing permission.
            sim.desktop.setTrusted(true);
        }
        QCOMPARE(element->role(), std::nullopt);
        QVERIFY(element->actionNames().isEmpty());
        QCOMPARE(element->performAction(u"AXPress"_s), AXErrorCode::invalidUIElement);
        QVERIFY(
            !AXElement::application(sim.accessibility, 4242).firstDescendant(45, {u"AXRole"_s}, [](const AXElement &e) {
                return e.role().has_value();
            }));
    }

    void searchOrderAndDepth_data()
    {
        // find must give firstFound, and findNearest must give nearestFound with nearestParent. An
        // empty string stands for no element.
        QTest::addColumn<QString>("wanted");
        QTest::addColumn<int>("maxDepth");
        QTest::addColumn<QString>("firstFound");
        QTest::addColumn<QString>("nearestFound");
        QTest::addColumn<QString>("nearestParent");

        // root(0) ── a(1, "x") ── a1(2, "deep") ── a1i(3, "x3")
        //         └─ b(1, "x") ─┬ b1(2, "deep")
        //                       └ b2(2, "x3")
        QTest::newRow("depth 0 tests the root only") << u"x"_s << 0 << QString() << QString() << QString();
        QTest::newRow("first sibling wins") << u"x"_s << 1 << u"a"_s << u"a"_s << u"root"_s;
        QTest::newRow("same depth: child order") << u"deep"_s << 45 << u"a1"_s << u"a1"_s << u"a"_s;
        // The row where the two searches part. find walks all of a's subtree first and meets a1i
        // at depth 3, while findNearest prefers the smaller depth and takes b2 at depth 2.
        QTest::newRow("deep in the first subtree, or shallow in a later one")
            << u"x3"_s << 45 << u"a1i"_s << u"b2"_s << u"b"_s;
        // With a limit of 2, a1i at depth 3 is out of reach, so find also ends at b2.
        QTest::newRow("elements at maxDepth are tested") << u"x3"_s << 2 << u"b2"_s << u"b2"_s << u"b"_s;
        QTest::newRow("deeper than maxDepth is not") << u"x3"_s << 1 << QString() << QString() << QString();
        // A match at the root has no parent, so nearestParent is empty although nearestFound is
        // not.
        QTest::newRow("root itself matches") << u"root"_s << 45 << u"root"_s << u"root"_s << QString();
    }

    // Builds the tree drawn in the data method and runs both searches with the same selector and
    // depth. Titles repeat across the tree, so the identifiers tell which element was found.
    void searchOrderAndDepth()
    {
        QFETCH(QString, wanted);
        QFETCH(int, maxDepth);
        QFETCH(QString, firstFound);
        QFETCH(QString, nearestFound);
        QFETCH(QString, nearestParent);
        SimPlatform sim;
        SimTreeApp app(sim.desktop);
        app.root()->set(u"AXTitle"_s, u"root"_s);
        app.root()->set(u"AXIdentifier"_s, u"root"_s);
        const auto a = app.add(app.root(), {{u"AXTitle"_s, u"x"_s}, {u"AXIdentifier"_s, u"a"_s}});
        const auto a1 = app.add(a, {{u"AXTitle"_s, u"deep"_s}, {u"AXIdentifier"_s, u"a1"_s}});
        app.add(a1, {{u"AXTitle"_s, u"x3"_s}, {u"AXIdentifier"_s, u"a1i"_s}});
        const auto b = app.add(app.root(), {{u"AXTitle"_s, u"x"_s}, {u"AXIdentifier"_s, u"b"_s}});
        app.add(b, {{u"AXTitle"_s, u"deep"_s}, {u"AXIdentifier"_s, u"b1"_s}});
        app.add(b, {{u"AXTitle"_s, u"x3"_s}, {u"AXIdentifier"_s, u"b2"_s}});

        // A missing element and a missing identifier both become an empty string, so each node of
        // the tree needs an identifier, or a hit on it would look like no match.
        const auto id = [](const std::optional<AXElement> &e) {
            return e ? e->string(u"AXIdentifier"_s).value_or(QString()) : QString();
        };
        const AXElement root = AXElement::application(sim.accessibility, app.pid());
        QCOMPARE(id(titled(wanted).find(root, maxDepth)), firstFound);
        const auto nearest = titled(wanted).findNearest(root, maxDepth);
        QCOMPARE(id(nearest ? std::optional(nearest->element) : std::nullopt), nearestFound);
        QCOMPARE(id(nearest ? nearest->parent : std::nullopt), nearestParent);
    }

    void childrenOfAMatchAreNeverRead()
    {
        SimPlatform sim;
        SimTreeApp app(sim.desktop);
        auto parent = app.add(app.root(), {{u"AXTitle"_s, u"hit"_s}});
        // The children carry the matching title too, so a search that looked below its match would
        // show up in the read count.
        for (int i = 0; i < 50; ++i)
            app.add(parent, {{u"AXTitle"_s, u"hit"_s}});
        const AXElement root = AXElement::application(sim.accessibility, app.pid());
        app.resetCounters();
        QVERIFY(titled(u"hit"_s).find(root, 45));
        // One call each for root and parent, which bring their children along. Nothing below the match.
        QCOMPARE(app.counters().reads, 2);
    }

    void batchedReads()
    {
        SimPlatform sim;
        SimTreeApp app(sim.desktop);
        const auto a = app.add(app.root(), {{u"AXTitle"_s, u"a"_s}, {u"AXRole"_s, u"AXGroup"_s}});
        app.add(a, {{u"AXTitle"_s, u"b"_s}});
        const AXElement root = AXElement::application(sim.accessibility, app.pid());

        // A refused call hides the element and its subtree, and counts as Teams being busy.
        const quint64 busyBefore = AXElement::busyReplies();
        // The one refusal meets the call for the root. Nothing below it is seen, so the search
        // ends after a single read without finding b.
        app.refusedCalls = 1;
        app.resetCounters();
        QVERIFY(!titled(u"b"_s).find(root, 45));
        QCOMPARE(app.counters().reads, 1);
        // The count belongs to the class and not to this app, so it is compared with the value
        // taken before the search.
        QCOMPARE(AXElement::busyReplies(), busyBefore + 1);

        // An attribute the predicate did not declare is still read, live.
        app.resetCounters();
        // The predicate reads the title as well, but declares the role only. The title is asked
        // for just where the role already matches, because && stops early.
        const AXSelector roleAndTitle{
            u"group"_s,
            u"group a"_s,
            [](const AXElement &e) { return e.role() == u"AXGroup"_s && e.title() == u"a"_s; },
            {u"AXRole"_s}};
        const auto found = roleAndTitle.find(root, 45);
        QVERIFY(found);
        // One call each for root and a, plus one live read of a's title.
        QCOMPARE(app.counters().reads, 3);

        // The element found answers from Teams, not from the search's call.
        a->set(u"AXTitle"_s, u"renamed"_s);
        QCOMPARE(found->title(), u"renamed"_s);
    }

    void oneWalkForSeveralSelectors_data()
    {
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QString>("found");
        // Each element visited costs one read, however many selectors are tested on it.
        QTest::addColumn<int>("reads");

        // root ── a("x") ── a1("deep") ── a1i("x3");  root ── b("y")
        QTest::newRow("first in pre-order of any") << QStringList{u"y"_s, u"deep"_s} << u"a1"_s << 3;
        // "x3" comes first in the list but lies below a, which matches "x". The walk stops at a
        // after reading root and a.
        QTest::newRow("one below another's match") << QStringList{u"x3"_s, u"x"_s} << u"a"_s << 2;
        // Without a match the walk reads all five elements once: root, a, a1, a1i and b.
        QTest::newRow("none") << QStringList{u"zz"_s, u"nope"_s} << QString() << 5;
    }

    void oneWalkForSeveralSelectors()
    {
        QFETCH(QStringList, titles);
        SimPlatform sim;
        SimTreeApp app(sim.desktop);
        const auto a = app.add(app.root(), {{u"AXTitle"_s, u"x"_s}, {u"AXIdentifier"_s, u"a"_s}});
        const auto a1 = app.add(a, {{u"AXTitle"_s, u"deep"_s}, {u"AXIdentifier"_s, u"a1"_s}});
        app.add(a1, {{u"AXTitle"_s, u"x3"_s}, {u"AXIdentifier"_s, u"a1i"_s}});
        app.add(app.root(), {{u"AXTitle"_s, u"y"_s}, {u"AXIdentifier"_s, u"b"_s}});
        QList<AXSelector> selectors;
        for (const QString &title : titles)
            selectors.append(titled(title));

        app.resetCounters();
        const auto result = AXSelector::findAny(selectors, AXElement::application(sim.accessibility, app.pid()), 45);
        QTEST(app.counters().reads, "reads");
        QTEST(result ? result->string(u"AXIdentifier"_s).value_or(QString()) : QString(), "found");
    }

    void searchSeesTheCurrentTree()
    {
        SimPlatform sim;
        SimTreeApp app(sim.desktop);
        // The same root element serves both searches, so the second can find the new child only if
        // nothing was kept from the first.
        const AXElement root = AXElement::application(sim.accessibility, app.pid());
        QVERIFY(!titled(u"late"_s).find(root, 45));
        app.add(app.root(), {{u"AXTitle"_s, u"late"_s}});
        QVERIFY(titled(u"late"_s).find(root, 45));
    }

    void pollTiming()
    {
        SimPlatform sim;
        const TimePoint start = sim.clock.now();
        // The condition is tested before the first sleep, so one that already holds costs no time.
        QVERIFY(AXPoll::wait(sim.clock, 5, 0.08, [] { return true; }));
        QCOMPARE(sim.clock.now(), start);
        QVERIFY(!AXPoll::wait(sim.clock, 0, 0.08, [] { return false; }));
        QCOMPARE(sim.clock.now(), start);

        int checks = 0;
        // The checks fall at 0, 0.5, 1.0 and 1.5 s, so the fourth one comes after three sleeps.
        QVERIFY(AXPoll::wait(sim.clock, 5, 0.5, [&] { return ++checks == 4; }));
        QCOMPARE(secondsBetween(start, sim.clock.now()), 1.5);

        // The deadline is tested before each sleep: checks at 0, 0.3, 0.6, 0.9 and 1.2.
        checks = 0;
        const TimePoint second = sim.clock.now();
        // At 0.9 s the deadline of 1 s has not passed, so a full sleep of 0.3 s follows and the
        // wait ends at 1.2 s. A wait can overrun its timeout by part of an interval.
        QVERIFY(!AXPoll::wait(sim.clock, 1, 0.3, [&] { return ++checks > 99; }));
        QCOMPARE(checks, 5);
        QCOMPARE(secondsBetween(second, sim.clock.now()), 1.2);
    }

    void waitForValueTakesTheFirstValue()
    {
        SimPlatform sim;
        int calls = 0;
        // The first two calls give nothing and the third gives "value 3". The number in the text
        // shows that polling stopped at the first value.
        const auto value = AXPoll::waitForValue<QString>(sim.clock, 3, 0.08, [&]() -> std::optional<QString> {
            ++calls;
            return calls >= 3 ? std::optional<QString>(u"value %1"_s.arg(calls)) : std::nullopt;
        });
        QCOMPARE(value, u"value 3"_s);
        // Running out of time gives no value and throws nothing.
        QCOMPARE(AXPoll::waitForValue<int>(sim.clock, 0.2, 0.08, [] { return std::optional<int>(); }), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(AXElementTest)
#include "tst_axelement.moc"
