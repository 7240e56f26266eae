// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "core/log/Log.h"
#include "core/teams/AXActivator.h"
#include "platform/sim/SimPlatform.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SimTreeApp.h"

#include <QTest>

using namespace brevito;
using namespace Qt::Literals::StringLiterals;

using Key = AXKeyboard::Key;

namespace {

// One control in a simulated app whose AXPress always reports success but has an effect only if
// pressWorks is set. The app is built on sim.desktop, so sim must be declared first.
struct Fixture {
    SimPlatform sim;
    SimTreeApp app{sim.desktop};
    LogCapture log;
    std::shared_ptr<SimNode> control;
    bool pressWorks = false;
    // Whether the last press had an effect. A press made while pressWorks is false sets it back to
    // false.
    bool pressed = false;
    // The number of keys already received when the current activation began; received() ignores
    // those before it.
    qsizetype keysBefore = 0;

    explicit Fixture(const QString &role = u"AXButton"_s)
    {
        control = app.add(app.root(), {{u"AXRole"_s, role}});
        control->actions = {u"AXPress"_s};
        // The handler keeps a pointer to this fixture, so the fixture must stay where it was
        // built.
        app.onPress = [this](SimNode &) {
            pressed = pressWorks;
            return AXErrorCode::success;
        };
        // The no-op count is shared by the whole process. Without the reset, one test's no-ops
        // could make the next one skip AXPress.
        AXActivator::resetNoOpCount();
    }

    // Whether the key arrived since the current activation began.
    bool received(Key key) const
    {
        const auto &keys = app.receivedKeys();
        // Starting at zero would let a key from an earlier activation meet the expectation before
        // anything was tried.
        for (qsizetype i = keysBefore; i < keys.size(); ++i) {
            if (keys[i].keyCode == static_cast<quint16>(key))
                return true;
        }
        return false;
    }

    ActivationOutcome activate(const std::function<bool()> &expecting, double timeout = 1)
    {
        // Must come before activate(), as that call evaluates the expectation while it runs.
        keysBefore = app.receivedKeys().size();
        return AXActivator::activate(app.element(sim.accessibility, control), AXKeyboard(sim.keys, app.pid()),
                                     sim.clock, timeout, u"testControl"_s, expecting);
    }

    // Each key press arrives as a down and an up event, and counting only the first kind lists
    // every press once, in order.
    QList<quint16> keyCodesDown() const
    {
        QList<quint16> codes;
        for (const KeyEvent &event : app.receivedKeys()) {
            if (event.keyDown)
                codes.append(event.keyCode);
        }
        return codes;
    }
};

} // namespace

// Checks the chain of attempts behind one activation: AXPress first, then Return and Space in an
// order set by the control's role, until the caller's expectation holds. A press that reports
// success proves nothing, so each test supplies the expectation that decides the outcome. The
// no-op count outlives single activations, and at 4 it takes AXPress out of the chain.
class AXActivatorTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void keyboardPostsPairsToOneProcess()
    {
        SimPlatform sim;
        SimTreeApp target(sim.desktop);
        SimTreeApp frontmost(sim.desktop, u"/usr/bin/other"_s);
        // The other app is in front, so the keys can reach the target only by its process id and
        // not by following the focus.
        sim.desktop.activate(frontmost.pid());
        const AXKeyboard keyboard(sim.keys, target.pid());
        keyboard.send(Key::a, AXKeyboard::commandFlag);
        // Empty text still posts a pair, with an empty string and not nullopt. Typed text travels
        // in the event under key code 0, the same code as the A key, so the string is what tells
        // the two apart.
        keyboard.type(QString());
        keyboard.type(u"\U0001F3B5x"_s);
        QCOMPARE(target.receivedKeys(),
                 (QList<KeyEvent>{
                     {0, true, AXKeyboard::commandFlag, std::nullopt},
                     {0, false, AXKeyboard::commandFlag, std::nullopt},
                     {0, true, 0, QString()},
                     {0, false, 0, QString()},
                     {0, true, 0, u"\U0001F3B5x"_s},
                     {0, false, 0, u"\U0001F3B5x"_s},
                 }));
        QVERIFY(frontmost.receivedKeys().isEmpty());

        // Without an event source the keyboard stays silent and does not fail. The count remains
        // at 6, the three pairs from above.
        sim.keys.setSourcesAvailable(false);
        const AXKeyboard silent(sim.keys, target.pid());
        QVERIFY(!silent.hasSource());
        silent.send(Key::escape);
        QCOMPARE(target.receivedKeys().size(), 6);
    }

    void keysAndMethods()
    {
        QCOMPARE(AXKeyboard::keyFromRawValue(36), Key::returnKey);
        QCOMPARE(AXKeyboard::keyFromRawValue(51), Key::deleteKey);
        // Key codes outside the enum give nullopt, and method names must match in full, so "press"
        // is not taken for "AXPress".
        QCOMPARE(AXKeyboard::keyFromRawValue(1), std::nullopt);
        QCOMPARE(ActivationMethods::rawValue(ActivationMethod::returnKey), u"focus+Return"_s);
        QCOMPARE(ActivationMethods::fromRawValue(u"focus+Space"_s), ActivationMethod::spaceKey);
        QCOMPARE(ActivationMethods::fromRawValue(u"AXPress"_s), ActivationMethod::axPress);
        QCOMPARE(ActivationMethods::fromRawValue(u"press"_s), std::nullopt);
        QVERIFY(ActivationOutcome::failed() == ActivationOutcome::failed());
        QVERIFY(ActivationOutcome::succeeded(ActivationMethod::axPress)
                != ActivationOutcome::succeeded(ActivationMethod::spaceKey));
        QVERIFY(!ActivationOutcome::failed().didSucceed());
    }

    // The expectation is asked before anything else. If it already holds, the result names AXPress
    // although nothing was pressed, and neither the app nor the log is touched.
    void expectationAlreadyMetTouchesNothing()
    {
        Fixture f;
        f.app.resetCounters();
        QCOMPARE(f.activate([] { return true; }), ActivationOutcome::succeeded(ActivationMethod::axPress));
        QCOMPARE(f.app.counters(), SimAccessibleApp::Counters{});
        QVERIFY(f.log.entries().isEmpty());
    }

    void workingPressResetsTheCounter()
    {
        Fixture f;
        // The press has no effect and Return has to step in, which brings the count to 1, so the
        // reset to 0 below is visible.
        f.activate([&] { return f.received(Key::returnKey); });
        QCOMPARE(AXActivator::noOpCount(), 1);
        f.pressWorks = true;
        f.log.clear();
        // A working press is logged at debug level only. The switch is global, so it is turned off
        // again right after the call.
        Log::setDebugEnabled(true);
        QCOMPARE(f.activate([&] { return f.pressed; }), ActivationOutcome::succeeded(ActivationMethod::axPress));
        Log::setDebugEnabled(false);
        QCOMPARE(AXActivator::noOpCount(), 0);
        QCOMPARE(f.log.texts(u"accessibility"_s), QStringList{u"[debug] activate[testControl]: AXPress worked"_s});
    }

    // Return is key code 36 and Space 49. A button tries Return first and a checkbox Space first,
    // and the second key is sent only if the first did not meet the expectation.
    void fallbackOrderFollowsTheRole_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<int>("workingKey");
        QTest::addColumn<ActivationOutcome>("outcome");
        QTest::addColumn<QList<quint16>>("keysSent");
        const auto ret = static_cast<int>(Key::returnKey);
        const auto space = static_cast<int>(Key::space);
        QTest::newRow("button, Return works")
            << u"AXButton"_s << ret << ActivationOutcome::succeeded(ActivationMethod::returnKey) << QList<quint16>{36};
        QTest::newRow("button, only Space works")
            << u"AXButton"_s << space << ActivationOutcome::succeeded(ActivationMethod::spaceKey)
            << QList<quint16>{36, 49};
        QTest::newRow("checkbox tries Space first")
            << u"AXCheckBox"_s << space << ActivationOutcome::succeeded(ActivationMethod::spaceKey)
            << QList<quint16>{49};
        QTest::newRow("checkbox, only Return works")
            << u"AXCheckBox"_s << ret << ActivationOutcome::succeeded(ActivationMethod::returnKey)
            << QList<quint16>{49, 36};
    }

    void fallbackOrderFollowsTheRole()
    {
        QFETCH(QString, role);
        QFETCH(int, workingKey);
        QFETCH(ActivationOutcome, outcome);
        // pressWorks stays false, so every row falls through to the keys, and the log must name
        // the one that worked.
        Fixture f(role);
        QCOMPARE(f.activate([&] { return f.received(static_cast<Key>(workingKey)); }), outcome);
        QTEST(f.keyCodesDown(), "keysSent");
        QCOMPARE(f.log.texts(u"accessibility"_s),
                 QStringList{u"activate[testControl]: AXPress was a no-op, %1 worked"_s.arg(
                     ActivationMethods::rawValue(*outcome.method()))});
    }

    void fourNoOpsRetireAXPress()
    {
        Fixture f;
        // An action error counts like a press without effect.
        f.control->actions.clear();
        // This first no-op comes from the missing action, and the loop adds three more: 1 + 3 = 4.
        f.activate([&] { return f.received(Key::returnKey); });
        f.control->actions = {u"AXPress"_s};
        for (int i = 0; i < 3; ++i) {
            f.app.mutableCounters() = {};
            f.activate([&] { return f.received(Key::returnKey); });
            // One action per round shows that AXPress is still tried up to and including the
            // fourth no-op.
            QCOMPARE(f.app.counters().actions, 1);
        }
        QCOMPARE(AXActivator::noOpCount(), 4);
        const auto skipping = u"AXPress has been a no-op 4 times; skipping it from now on"_s;
        QCOMPARE(f.log.texts(u"accessibility"_s).count(skipping), 1);

        f.app.resetCounters();
        // The press would work now, but it is no longer tried: Return wins, no action is counted
        // and the count stays at 4. The notice is logged just once, not at every skipped press.
        f.pressWorks = true;
        QCOMPARE(f.activate([&] { return f.pressed || f.received(Key::returnKey); }),
                 ActivationOutcome::succeeded(ActivationMethod::returnKey));
        QCOMPARE(f.app.counters().actions, 0);
        QCOMPARE(AXActivator::noOpCount(), 4);
        QCOMPARE(f.log.texts(u"accessibility"_s).count(skipping), 1);
    }

    void nothingWorks()
    {
        Fixture f;
        // Time is read from the simulated clock, so the bounds below measure the waits asked for
        // and not the speed of the machine.
        const TimePoint start = f.sim.clock.now();
        QCOMPARE(f.activate([] { return false; }, 2), ActivationOutcome::failed());
        QCOMPARE(f.keyCodesDown(), (QList<quint16>{36, 49}));
        QCOMPARE(f.log.texts(u"accessibility"_s).last(),
                 u"activate[testControl]: AXPress, Return and Space all failed to produce the expected state"_s);
        QCOMPARE(f.log.entries().last().level, LogBackend::Level::error);
        // 0.6 s for the press, then two key attempts of 2 s each (the element takes focus at once).
        QVERIFY(secondsBetween(start, f.sim.clock.now()) >= 4.6);
        // 0.6 + 2 * 2 = 4.6 s, and the upper bound leaves no room for another attempt of 2 s.
        QVERIFY(secondsBetween(start, f.sim.clock.now()) < 5);
    }
};

QTEST_GUILESS_MAIN(AXActivatorTest)
#include "tst_axactivator.moc"
