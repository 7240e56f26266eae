// Runs the coordinator for thousands of ticks over random playback and random
// Teams faults on the simulated desktop, checking after every tick that no
// flyout is left open, that nothing is written while a manual override
// stands, and that the user's own status comes back once playback has stayed
// away long enough on a healthy Teams. A failure prints the seed; set
// BRV_SOAK_SEED to replay it (and BRV_SOAK_TICKS to change the length).
#include "core/presence/PresenceSourceError.h"
#include "core/presence/UnicodeSanitizer.h"
#include "core/shell/Log.h"
#include "tests/support/CoordinatorFixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QThread>
#include <QTest>
#include <cstdio>

using namespace brevito;
using namespace Qt::Literals::StringLiterals;

using Control = SimTeams::Control;

namespace {

constexpr double grace = 60;
// Playback and Teams must have been quiet this long before the status must be back.
constexpr double settleTime = grace + 60;

qsizetype threadCount() { return QDir(u"/proc/self/task"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(); }

const QStringList tracks{u"Dreams"_s, u"The Chain"_s, u"Landslide"_s, u"Rhiannon"_s, u"Everywhere"_s,
                         u"Gypsy"_s, u"Sara"_s, u"Tusk"_s};
const QStringList userStatuses{u"In a meeting"_s, u"Lunch"_s, u"Focus time"_s, u"Out sick \U0001F912"_s,
                               u"Back at 3"_s};
const QList<Control> renamable{Control::profileButton, Control::editStatusButton, Control::composeBox,
                               Control::doneButton, Control::statusReadout, Control::deleteStatusButton};

// The simulated world around the coordinator, changed at random between ticks.
class World {
public:
    World(CoordinatorFixture &fixture, quint32 seed) : f(fixture), rng(seed), m_seed(seed) {}

    QString failure;
    int ticks = 0;
    int reenabled = 0;

    void afterTick()
    {
        ++ticks;
        check();
        if (failure.isEmpty())
            change();
    }

    void fail(const QString &what)
    {
        if (failure.isEmpty())
            failure = u"tick %1 (%2 s): %3 [replay with BRV_SOAK_SEED=%4]"_s.arg(ticks).arg(f.now()).arg(what).arg(m_seed);
    }

private:
    PresenceCoordinator &c() { return *f.coordinator; }
    double now() const { return f.now(); }
    bool chance(double p) { return rng.generateDouble() < p; }
    template <typename T>
    const T &pick(const QList<T> &list) { return list[rng.bounded(int(list.size()))]; }

    bool teamsHealthy() const
    {
        return f.teams.isRunning() && !f.teams.windows().isEmpty() && !f.teams.windows().first().minimized
            && m_renamed.isEmpty() && !m_treeHidden;
    }

    // The user's own status, as set, or as the app can type it back (without
    // characters outside the Basic Multilingual Plane, which Teams drops).
    bool showsUsersStatus() const
    {
        const auto shown = f.teams.statusMessage();
        if (shown == m_userStatus)
            return true;
        return m_userStatus && shown == UnicodeSanitizer::sanitize(*m_userStatus).text;
    }

    void check()
    {
        if (f.teams.anySurfaceOpen())
            fail(u"a status flyout is open after the tick"_s);
        const bool override = c().engineState().manualOverrideDetected;
        if (m_overrideStood && override && f.teams.statusMessage() != m_statusAfterChanges)
            fail(u"Teams changed from \"%1\" to \"%2\" while a manual override stood"_s.arg(
                m_statusAfterChanges.value_or(u"<none>"_s), f.teams.statusMessage().value_or(u"<none>"_s)));
        if (m_absentSince && now() - std::max(*m_absentSince, m_disturbedAt) > settleTime && teamsHealthy()
            && !showsUsersStatus())
            fail(u"playback stayed away since %1 s, Teams is healthy, but shows \"%2\" instead of the user's \"%3\""_s
                     .arg(*m_absentSince)
                     .arg(f.teams.statusMessage().value_or(u"<none>"_s), m_userStatus.value_or(u"<none>"_s)));
        m_overrideStood = override;
    }

    // The world acts between ticks only. What starts a tick at once (Teams
    // launching, the user resuming) comes last, so that nothing changes under
    // a Teams operation in flight.
    void change()
    {
        changePlayback();
        changeTeams();
        m_statusAfterChanges = f.teams.statusMessage();
        if (m_relaunchIn > 0 && --m_relaunchIn == 0) {
            note(u"Teams relaunched"_s);
            f.teams.launch();
            disturbed();
        } else if (c().engineState().manualOverrideDetected && chance(0.05)) {
            note(u"user resumes"_s);
            m_overrideStood = false;
            c().resumeAfterManualOverride();
        }
    }

    void changePlayback()
    {
        if (!chance(0.15))
            return;
        const double roll = rng.generateDouble();
        if (roll < 0.45) {
            const QString track = pick(tracks);
            f.source->answer(playing(track));
            m_absentSince.reset();
            note(u"plays "_s % track);
        } else if (roll < 0.85) {
            f.source->answer(roll < 0.65 ? std::optional<TrackPresence>() : paused(pick(tracks)));
            if (!m_absentSince)
                m_absentSince = now();
            note(roll < 0.65 ? u"stops"_s : u"pauses"_s);
        } else {
            const QList<PresenceSourceError> errors{
                PresenceSourceError::network(u"offline"_s), PresenceSourceError::timedOut(10),
                PresenceSourceError::rateLimited(20), PresenceSourceError::serviceError(503, std::nullopt)};
            f.source->answer(pick(errors));
            m_absentSince.reset();
            note(u"source fails"_s);
        }
    }

    void disturbed() { m_disturbedAt = now(); }
    // The world's doings go into the same log, so a replay shows them among the app's lines.
    void note(const QString &what) { Log::app().info(u"soak %1 s: "_s.arg(now()) % what); }

    void changeTeams()
    {
        // Faults that heal on their own after a while.
        for (auto it = m_renamed.begin(); it != m_renamed.end();) {
            if (--it.value() <= 0) {
                f.teams.setControlRenamed(it.key(), false);
                it = m_renamed.erase(it);
                disturbed();
            } else {
                ++it;
            }
        }
        if (m_restoreWindowIn > 0 && --m_restoreWindowIn == 0) {
            f.teams.setAllMinimized(false);
            disturbed();
        }
        if (m_treeHidden && chance(0.2)) {
            f.teams.setTreeHiddenUntilEnabled(false);
            m_treeHidden = false;
            disturbed();
        }

        if (!chance(0.06))
            return;
        const int fault = int(rng.bounded(8));
        note(u"Teams fault %1"_s.arg(fault));
        switch (fault) {
        case 0:
            f.teams.setAllPressesIgnored(chance(0.5));
            break;
        case 1:
            f.teams.setTreeHiddenUntilEnabled(true);
            m_treeHidden = true;
            break;
        case 2:
            if (f.teams.isRunning()) {
                f.teams.setAllMinimized(true);
                m_restoreWindowIn = 1 + int(rng.bounded(20));
            }
            break;
        case 3:
            if (f.teams.isRunning())
                f.teams.setWindows({});
            break;
        case 4:
            if (f.teams.isRunning()) {
                f.teams.quit();
                m_relaunchIn = 1 + int(rng.bounded(10));
            }
            break;
        case 5: {
            const Control control = pick(renamable);
            f.teams.setControlRenamed(control, true);
            m_renamed.insert(control, 1 + int(rng.bounded(8)));
            break;
        }
        default: {
            // The user sets a status of their own by hand.
            const std::optional<QString> status =
                chance(0.2) ? std::nullopt : std::optional<QString>(pick(userStatuses));
            f.teams.setStatusMessage(status);
            m_userStatus = status;
            note(u"user sets status "_s % status.value_or(u"<none>"_s));
            break;
        }
        }
        disturbed();
    }

    CoordinatorFixture &f;
    QRandomGenerator rng;
    quint32 m_seed;
    std::optional<QString> m_userStatus;
    std::optional<QString> m_statusAfterChanges;
    bool m_overrideStood = false;
    std::optional<double> m_absentSince = 0;
    double m_disturbedAt = 0;
    QHash<Control, int> m_renamed;
    int m_relaunchIn = 0;
    int m_restoreWindowIn = 0;
    bool m_treeHidden = false;
};

} // namespace

class CoordinatorSoakTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void soak()
    {
        const quint32 seed = qEnvironmentVariableIsSet("BRV_SOAK_SEED")
            ? qgetenv("BRV_SOAK_SEED").toUInt()
            : QRandomGenerator::system()->generate();
        const int wantedTicks =
            qEnvironmentVariableIsSet("BRV_SOAK_TICKS") ? qEnvironmentVariableIntValue("BRV_SOAK_TICKS") : 10000;
        std::printf("soak seed %u\n", seed);
        const qsizetype threadsBefore = threadCount();
        QElapsedTimer clock;
        clock.start();
        {
            CoordinatorFixture f({.ordinaryElements = 40});
            f.settings.setPauseGrace(grace);
            f.teams.setStatusMessage(std::nullopt);
            World world(f, seed);
            auto &c = f.create();
            QElapsedTimer sinceTick;
            sinceTick.start();
            connect(&c, &PresenceCoordinator::tickFinished, this, [&] {
                world.afterTick();
                sinceTick.restart();
            });
            c.setEnabled(true);
            const bool finished = f.runUntil(
                [&] {
                    if (!world.failure.isEmpty() || world.ticks >= wantedTicks)
                        return true;
                    if (sinceTick.elapsed() > 10000)
                        world.fail(u"no tick for 10 s of real time (deadlock?)"_s);
                    // Broken selectors switch sync off; the user switches it on again.
                    if (!c.isEnabled() && !c.isBusy()) {
                        ++world.reenabled;
                        c.setEnabled(true);
                    }
                    return false;
                },
                55000);
            if (!world.failure.isEmpty()) {
                const auto entries = f.log.entries();
                const qsizetype shown = qEnvironmentVariableIsSet("BRV_SOAK_LOG") ? entries.size() : 60;
                for (qsizetype i = std::max<qsizetype>(0, entries.size() - shown); i < entries.size(); ++i)
                    std::printf("  %s: %s\n", qPrintable(entries[i].category), qPrintable(entries[i].text));
            }
            QVERIFY2(world.failure.isEmpty(), qPrintable(world.failure));
            QVERIFY2(finished, qPrintable(u"only %1 ticks in 55 s (seed %2)"_s.arg(world.ticks).arg(seed)));
            QVERIFY(f.disable());
            f.accessibility.teardownObserver();

            const auto count = [&](const QString &category, const QStringList &prefixes) {
                qsizetype n = 0;
                for (const QString &line : f.log.texts(category)) {
                    for (const QString &prefix : prefixes)
                        n += line.startsWith(prefix) ? 1 : 0;
                }
                return n;
            };
            std::printf("soak: %d ticks over %.0f simulated hours in %.1f s: %lld writes, %lld restores, %lld "
                        "recoveries, %d times switched back on\n",
                        world.ticks, f.now() / 3600, clock.elapsed() / 1000.0,
                        qlonglong(count(u"coordinator"_s, {u"Teams status updated"_s})),
                        qlonglong(count(u"coordinator"_s, {u"restored the previous"_s, u"cleared the Teams status"_s})),
                        qlonglong(count(u"accessibility"_s, {u"Teams accessibility recovered"_s, u"dismissed a stale"_s})),
                        world.reenabled);
        }
        // A joined thread may take a moment to leave the process's task list.
        QElapsedTimer settle;
        settle.start();
        while (threadCount() != threadsBefore && settle.elapsed() < 2000)
            QThread::msleep(10);
        QCOMPARE(threadCount(), threadsBefore);
    }
};

QTEST_GUILESS_MAIN(CoordinatorSoakTest)
#include "tst_coordinatorsoak.moc"
