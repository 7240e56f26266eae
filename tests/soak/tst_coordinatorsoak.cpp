// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
// Runs the coordinator for thousands of ticks over random playback and random
// Teams faults on the simulated desktop, some of them in mid-operation (hand
// edits, lost read-backs, Teams quitting, the switch flipped), with sources
// switched and the app relaunched, checking after every tick that no flyout
// is left open, that nothing is written while a manual override stands, that
// the stored ownership matches the coordinator's, and that the user's own
// status comes back once playback has stayed away long enough on a healthy Teams. A failure prints the seed; set
// BRV_SOAK_SEED to replay it (and BRV_SOAK_TICKS to change the length).
#include "core/log/Log.h"
#include "core/presence/PresenceSourceError.h"
#include "core/presence/UnicodeSanitizer.h"
#include "tests/support/CoordinatorFixture.h"
#include "tests/support/SoakRun.h"

#include <QDir>
#include <QElapsedTimer>
#include <QPointer>
#include <QRandomGenerator>
#include <QTest>
#include <QThread>
#include <atomic>
#include <cstdio>
#include <mutex>

using namespace brevito;
using namespace Qt::Literals::StringLiterals;

using Control = SimTeams::Control;

namespace {

constexpr double grace = 60;
// Playback and Teams must have been quiet this long before the status must be
// back: the pause grace, the longest back-off after failures, and a margin.
constexpr double settleTime = grace + 300 + 120;

qsizetype threadCount() { return QDir(u"/proc/self/task"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(); }

const QStringList tracks{u"Dreams"_s, u"The Chain"_s, u"Landslide"_s, u"Rhiannon"_s,       u"Everywhere"_s,
                         u"Gypsy"_s,  u"Sara"_s,      u"Tusk"_s,      u"Side A\nTrack 1"_s};
const QStringList userStatuses{u"In a meeting"_s, u"Lunch"_s, u"Focus time"_s, u"Out sick \U0001F912"_s,
                               u"Back at 3"_s};
const QList<Control> renamable{Control::profileButton, Control::editStatusButton, Control::composeBox,
                               Control::doneButton,    Control::statusReadout,    Control::deleteStatusButton};

// What the world does while Teams is being driven: on the automation's own
// thread, as a control is activated. Guarded by its own lock, taken inside
// the desktop's and never the other way round.
class MidOperation {
public:
    MidOperation(CoordinatorFixture &fixture, quint32 seed) : f(fixture), rng(seed) { }

    struct Happened {
        std::optional<std::optional<QString>> handEdit; // the status the user typed, if any
        bool teamsQuit = false;
        int toggles = 0;
        bool teamsDriven = false;
        // Clicked away or re-rendered: an operation under way may have failed.
        bool upset = false;
        // What the app had stored when Teams was last asked to save a text.
        std::optional<QHash<QString, DefaultsValue>> storedAtDone;
    };

    void install(PresenceCoordinator &coordinator)
    {
        QPointer<PresenceCoordinator> target(&coordinator);
        f.teams.setActivationHook([this, target](Control control) { react(control, target); });
    }

    Happened take()
    {
        std::lock_guard guard(m_lock);
        return std::exchange(m_happened, Happened());
    }

    // While a hand edit stands, the user edits only between ticks, so that
    // the checks see every change (the self-test may open the editor any time).
    void allowHandEdits(bool allowed) { m_handEditsAllowed = allowed; }

    // Teams quits at the next control the app activates.
    void quitAtNextActivation()
    {
        std::lock_guard guard(m_lock);
        m_quitNext = true;
    }

private:
    void react(Control control, const QPointer<PresenceCoordinator> &coordinator)
    {
        std::lock_guard guard(m_lock);
        m_happened.teamsDriven = true;
        const double roll = rng.generateDouble();
        if (std::exchange(m_quitNext, false)) {
            f.teams.quit();
            m_happened.teamsQuit = true;
            return;
        }
        // Opening the editor comes after the write's read of Teams and before its commit.
        if ((control == Control::editStatusButton || control == Control::setStatusItem) && roll < 0.05
            && m_handEditsAllowed) {
            const std::optional<QString> status = roll < 0.005
                ? std::nullopt
                : std::optional<QString>(userStatuses[rng.bounded(int(userStatuses.size()))]);
            f.teams.setStatusMessage(status);
            m_happened.handEdit = status;
        } else if (control == Control::doneButton && roll < 0.08) {
            // Teams takes the text, but the write cannot read it back.
            f.teams.setControlRenamed(Control::statusReadout, true);
        }
        if (control == Control::doneButton)
            m_happened.storedAtDone = f.sim.defaults.storedValues();
        else if (roll > 0.995) {
            f.teams.quit();
            m_happened.teamsQuit = true;
        } else if (roll > 0.99) {
            // The user flips the switch off and on while the write runs.
            ++m_happened.toggles;
            if (coordinator)
                QMetaObject::invokeMethod(
                    coordinator,
                    [coordinator] {
                        coordinator->setEnabled(false);
                        coordinator->setEnabled(true);
                    },
                    Qt::QueuedConnection);
        } else if (roll > 0.98) {
            f.teams.clickElsewhere();
            m_happened.upset = true;
        } else if (roll > 0.97) {
            f.teams.rerender();
            m_happened.upset = true;
        } else if (roll > 0.96 && coordinator) {
            // The player announces a change while the write runs: another tick follows it at once.
            QMetaObject::invokeMethod(
                coordinator, [coordinator] { coordinator->pollNow(); }, Qt::QueuedConnection);
        }
    }

    CoordinatorFixture &f;
    std::mutex m_lock;
    QRandomGenerator rng;
    Happened m_happened;
    bool m_quitNext = false;
    std::atomic<bool> m_handEditsAllowed = true;
};

// The simulated world around the coordinator: playback, Teams faults, the
// user's own edits, sources switched, the app relaunched. Most changes come
// between ticks; MidOperation adds those that strike during a Teams operation.
class World {
public:
    World(CoordinatorFixture &fixture, quint32 seed)
        : midOperation(fixture, seed + 1), f(fixture), rng(seed), m_seed(seed)
    {
        m_sources = {f.source, std::make_shared<ScriptedSource>(f.sim.clock, PresenceSourceKind::spotifyWebAPI)};
    }
    // The fixture outlives the world: nothing of it may call back into a world that has gone.
    ~World() { f.teams.setActivationHook({}); }

    QString failure;
    int ticks = 0;
    int reenabled = 0;
    int relaunches = 0;
    int offSteps = 0;
    MidOperation midOperation;

    void afterTick()
    {
        ++ticks;
        // A write of the app's own puts any edit of the user's before it behind it.
        if (const auto at = c().engineState().lastWriteAt; at && at != m_lastWriteSeen) {
            m_lastWriteSeen = at;
            m_userEdited = false;
        }
        const auto storedAtDone = absorbMidOperation();
        check();
        if (!failure.isEmpty())
            return;
        // Now and then the app dies as Teams saves its text, after nothing else has touched Teams.
        if (storedAtDone && !c().isBusy() && chance(0.01)) {
            QMetaObject::invokeMethod(
                &m_ticks, [this, stored = *storedAtDone] { dieAndStartAgain(stored); }, Qt::QueuedConnection);
            return;
        }
        change();
    }

    // The app is started (again): a new coordinator over the same stores, syncing as before.
    void startApp()
    {
        auto &c = f.create();
        if (m_currentSource != 0)
            c.setSource(m_sources[m_currentSource]);
        midOperation.install(c);
        // Ends with the world.
        QObject::connect(&c, &PresenceCoordinator::tickFinished, &m_ticks, [this] { afterTick(); });
        c.setEnabled(true);
    }

    void fail(const QString &what)
    {
        if (failure.isEmpty())
            failure =
                u"tick %1 (%2 s): %3 [replay with BRV_SOAK_SEED=%4]"_s.arg(ticks).arg(f.now()).arg(what).arg(m_seed);
    }

    bool relaunchDue() const { return m_relaunchApp; }
    // The run is over: no more deaths.
    void finish() { m_finished = true; }

    void relaunchApp()
    {
        f.coordinator.reset();
        m_relaunchApp = false;
        m_overrideStood = false;
        m_offSteps = 0;
        ++relaunches;
        startApp();
    }

    // The user has switched sync off for a while.
    bool isSyncOff() const { return m_offSteps > 0; }
    // With sync off there are no ticks: time and the world move on here.
    void stepWhileOff()
    {
        if (c().isEnabled()) {
            note(u"sync was switched back on in mid-operation"_s);
            m_offSteps = 0;
            return;
        }
        ++offSteps;
        f.sim.clock.advance(30);
        absorbMidOperation();
        checkWhileOff();
        if (!failure.isEmpty())
            return;
        if (--m_offSteps == 0) {
            note(u"user switches sync on"_s);
            c().setEnabled(true);
            // The app sees the playback afresh: a give-back still owed waits out the pause grace again.
            disturbed();
            return;
        }
        changeTeams();
        relaunchTeamsIfDue();
    }

private:
    PresenceCoordinator &c() { return *f.coordinator; }
    double now() const { return f.now(); }
    bool chance(double p) { return rng.generateDouble() < p; }
    template <typename T> const T &pick(const QList<T> &list) { return list[rng.bounded(int(list.size()))]; }

    bool teamsHealthy() const
    {
        return f.teams.isRunning() && !f.teams.windows().isEmpty()
            && f.teams.windows().first().title == SimTeams::mainWindowTitle() && !f.teams.windows().first().minimized
            && m_renamed.isEmpty() && !m_treeHidden && !m_userInTeams && m_moods.isEmpty();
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

    // Returns what the app had stored as Teams saved a text, if it did, with nothing else happening.
    std::optional<QHash<QString, DefaultsValue>> absorbMidOperation()
    {
        const auto happened = midOperation.take();
        if (m_unreadClear && teamsReads() != m_unreadClear->readsBefore)
            m_unreadClear.reset();
        if (m_launchUnread && teamsReads() != m_teamsReadsAtLaunch)
            m_launchUnread = false;
        if (happened.teamsQuit) {
            note(u"Teams quit in mid-operation"_s);
            m_relaunchIn = 1 + int(rng.bounded(5));
            disturbed();
        }
        if (happened.upset && isSyncOff())
            disturbed();
        if (happened.toggles > 0) {
            note(u"switched off and on in mid-operation"_s);
            disturbed();
        }
        if (happened.handEdit) {
            note(u"user set status "_s % happened.handEdit->value_or(u"<none>"_s) % u" in mid-operation"_s);
            // An edit typed between the app's read and its write is overwritten by the write: a known gap
            // (Teams offers no compare-and-write), so the user's status stays the one from before.
            // An edit made while the self-test had the editor open is read by the write that follows.
            const bool seenByTheApp = c().engineState().savedUserStatus == knownStatus(*happened.handEdit);
            if (f.teams.statusMessage() == *happened.handEdit || seenByTheApp) {
                m_userStatus = *happened.handEdit;
                m_userEdited = true;
                m_statusAfterChanges = f.teams.statusMessage();
                if (m_userStatus)
                    m_unreadClear.reset();
            } else {
                note(u"the app's write overwrote it"_s);
            }
            disturbed();
        }
        // A readout renamed in mid-operation heals like any other rename.
        if (!m_renamed.contains(Control::statusReadout))
            f.teams.setControlRenamed(Control::statusReadout, false);
        if (happened.teamsQuit || happened.upset || happened.toggles > 0 || happened.handEdit)
            return std::nullopt;
        return happened.storedAtDone;
    }

    // Outcomes the app reaches only after reading the status in Teams.
    qsizetype teamsReads() const
    {
        static const QStringList afterARead{
            u"Teams status updated"_s, u"restored the previous"_s, u"cleared the Teams status"_s,
            u"manual status edit"_s,   u"Teams took a status"_s,   u"Teams shows no status"_s,
            u"not restoring"_s,        u"Teams already shows"_s,   u"Teams took back"_s};
        qsizetype n = 0;
        for (const QString &line : f.log.texts(u"coordinator"_s)) {
            for (const QString &prefix : afterARead)
                n += line.startsWith(prefix) ? 1 : 0;
            // A switch-off says "not restoring" also when its read failed.
            n -= line.startsWith(u"could not read Teams to give"_s) ? 1 : 0;
        }
        return n;
    }

    void check()
    {
        // The self-test runs beside the ticks, with the menu open.
        if (f.teams.anySurfaceOpen() && !c().isSelfTesting())
            fail(u"a status flyout is open after the tick (%1)"_s.arg(f.teams.openSurfaces().join(u", "_s)));
        const bool override = c().engineState().manualOverrideDetected;
        if (override && !m_overrideStood) {
            if (!m_userEdited)
                fail(
                    u"a hand edit was reported (Teams shows \"%1\"), but the user edited nothing since the app's last write"_s
                        .arg(f.teams.statusMessage().value_or(u"<none>"_s)));
            m_userEdited = false;
        }
        if (m_overrideStood && override && f.teams.statusMessage() != m_statusAfterChanges)
            fail(u"Teams changed from \"%1\" to \"%2\" while a manual override stood"_s.arg(
                m_statusAfterChanges.value_or(u"<none>"_s), f.teams.statusMessage().value_or(u"<none>"_s)));
        if (m_absentSince && now() - std::max(*m_absentSince, m_disturbedAt) > settleTime && teamsHealthy()
            && !showsUsersStatus())
            fail(u"playback stayed away since %1 s, Teams is healthy, but shows \"%2\" instead of the user's \"%3\""_s
                     .arg(*m_absentSince)
                     .arg(f.teams.statusMessage().value_or(u"<none>"_s), m_userStatus.value_or(u"<none>"_s)));
        if (!override && !c().isBusy()) {
            const RestoreStateStore store(f.sim.defaults);
            const auto &state = c().engineState();
            if (store.lastWrittenByApp() != state.lastWrittenByApp || store.savedUserStatus() != state.savedUserStatus)
                fail(u"stored ownership (%1) differs from the coordinator's (%2)"_s.arg(
                    store.lastWrittenByApp().value_or(u"<none>"_s), state.lastWrittenByApp.value_or(u"<none>"_s)));
        }
        m_overrideStood = override;
        midOperation.allowHandEdits(!override);
    }

    // What starts a tick at once (Teams launching, the user resuming, a new
    // source) comes last.
    void change()
    {
        changePlayback();
        changeTeams();
        m_statusAfterChanges = f.teams.statusMessage();
        if (relaunchTeamsIfDue())
            return;
        if (c().engineState().manualOverrideDetected && chance(0.05)) {
            note(u"user resumes"_s);
            m_overrideStood = false;
            c().resumeAfterManualOverride();
        } else if (chance(0.01)) {
            m_currentSource = 1 - m_currentSource;
            note(u"source switched"_s);
            c().setSource(m_sources[m_currentSource]);
        } else if (chance(0.004)) {
            note(u"app relaunched"_s);
            m_relaunchApp = true;
        } else if (!c().engineState().manualOverrideDetected && chance(0.004)) {
            // Giving the status back at switch-off is where a Teams that quits costs the most.
            note(u"user switches sync off"_s);
            if (chance(0.5))
                midOperation.quitAtNextActivation();
            m_offSteps = 3 + int(rng.bounded(20));
            m_offSince = now();
            m_offLaunchAt.reset();
            c().setEnabled(false);
        }
    }

    // Whatever the app was doing, it stops at once, and starts again with only what it had stored.
    void dieAndStartAgain(const QHash<QString, DefaultsValue> &stored)
    {
        if (m_finished || !failure.isEmpty())
            return;
        note(u"the app died as Teams saved its text"_s);
        f.coordinator.reset();
        f.sim.defaults.replaceStoredValues(stored);
        disturbed();
        relaunchApp();
    }

    bool relaunchTeamsIfDue()
    {
        if (m_relaunchIn <= 0 || --m_relaunchIn > 0)
            return false;
        note(u"Teams relaunched"_s);
        if (m_unreadClear) {
            // A clear Teams quit before saving never reached the account (which the app cannot tell
            // from a Teams that has not loaded the status yet).
            note(u"the user's clear was lost with Teams"_s);
            f.teams.setStatusMessage(m_unreadClear->shown);
            m_userStatus = m_unreadClear->user;
            m_userEdited = true;
            m_unreadClear.reset();
            // The launch below may run a tick, and its checks, at once.
            m_statusAfterChanges = f.teams.statusMessage();
        }
        m_launchUnread = true;
        m_teamsReadsAtLaunch = teamsReads();
        f.teams.launch();
        disturbed();
        if (isSyncOff())
            m_offLaunchAt = now();
        return true;
    }

    // With sync off, the user's own status must be back once Teams came back
    // and has been left alone since.
    void checkWhileOff()
    {
        if (c().isBusy() || !teamsHealthy() || c().engineState().manualOverrideDetected)
            return;
        const bool cameBack = m_offLaunchAt && m_disturbedAt <= *m_offLaunchAt;
        if (cameBack && !showsUsersStatus())
            fail(
                u"sync is off since %1 s (Teams came back at %2 s), but Teams shows \"%3\" instead of the user's \"%4\""_s
                    .arg(m_offSince)
                    .arg(m_offLaunchAt.value_or(-1))
                    .arg(f.teams.statusMessage().value_or(u"<none>"_s), m_userStatus.value_or(u"<none>"_s)));
    }

    void answer(const ScriptedSource::Answer &answer)
    {
        for (const auto &source : m_sources)
            source->answer(answer);
    }

    void changePlayback()
    {
        if (!chance(0.15))
            return;
        const double roll = rng.generateDouble();
        if (roll < 0.45) {
            const QString track = pick(tracks);
            answer(playing(track));
            m_absentSince.reset();
            note(u"plays "_s % track);
        } else if (roll < 0.85) {
            answer(roll < 0.65 ? std::optional<TrackPresence>() : paused(pick(tracks)));
            if (!m_absentSince)
                m_absentSince = now();
            note(roll < 0.65 ? u"stops"_s : u"pauses"_s);
        } else {
            const QList<PresenceSourceError> errors{
                PresenceSourceError::network(u"offline"_s), PresenceSourceError::timedOut(10),
                PresenceSourceError::rateLimited(20), PresenceSourceError::serviceError(503, std::nullopt)};
            answer(pick(errors));
            m_absentSince.reset();
            note(u"source fails"_s);
            return;
        }
        // A player says when it plays, pauses or stops; errors come unannounced.
        if (chance(0.5))
            c().pollNow();
    }

    void disturbed() { m_disturbedAt = now(); }

    // A behaviour that Teams shows for a few ticks, then drops.
    struct Mood {
        int ticksLeft;
        std::function<void()> heal;
    };
    void mood(const std::function<void()> &begin, std::function<void()> heal)
    {
        begin();
        m_moods.append({1 + int(rng.bounded(10)), std::move(heal)});
    }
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
            f.teams.setWindows({{SimTeams::mainWindowTitle(), false}});
            disturbed();
        }
        if (m_userInTeams && chance(0.1)) {
            f.sim.desktop.activate(0);
            m_userInTeams = false;
            disturbed();
        }
        for (auto it = m_moods.begin(); it != m_moods.end();) {
            if (--it->ticksLeft <= 0) {
                it->heal();
                it = m_moods.erase(it);
                disturbed();
            } else {
                ++it;
            }
        }
        if (m_treeHidden && chance(0.2)) {
            f.teams.setTreeHiddenUntilEnabled(false);
            m_treeHidden = false;
            disturbed();
        }

        if (!chance(0.06))
            return;
        // The last fault is a browser's only.
        const int fault = int(rng.bounded(f.teams.isInBrowser() ? 18 : 17));
        note(u"Teams fault %1"_s.arg(fault));
        switch (fault) {
        case 0:
            // A browser's click always reaches the page.
            if (!f.teams.isInBrowser())
                f.teams.setAllPressesIgnored(chance(0.5));
            break;
        case 1:
            // A browser started with accessibility on shows its page's tree all along.
            if (!f.teams.isInBrowser()) {
                f.teams.setTreeHiddenUntilEnabled(true);
                m_treeHidden = true;
            }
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
            note(u"renames control "_s % QString::number(int(control)));
            f.teams.setControlRenamed(control, true);
            m_renamed.insert(control, 1 + int(rng.bounded(8)));
            break;
        }
        case 6:
            if (f.teams.isRunning()) {
                f.teams.setWindows({{u"Sign in to Microsoft Teams"_s, false}});
                m_restoreWindowIn = 1 + int(rng.bounded(20));
            }
            break;
        case 7:
            if (const auto pid = f.teams.pid()) {
                f.sim.desktop.activate(*pid);
                m_userInTeams = true;
            }
            break;
        // A meaner Teams for a while.
        case 10:
            mood([this] { f.teams.setBusyReadRate(chance(0.5) ? 0.003 : 0.03, rng.generate()); },
                 [this] { f.teams.setBusyReadRate(0); });
            break;
        case 11:
            mood(
                [this] {
                    // Now and then slower than any read waits.
                    const double delay = (chance(0.2) ? 4.2 : 0.3) + rng.generateDouble();
                    f.teams.setReadoutFillDelay(delay, chance(0.5));
                },
                [this] { f.teams.setReadoutFillDelay(0); });
            break;
        case 12:
            mood([this] { f.teams.setSurfaceDelay(SimTeams::Surface::profileMenu, 1); },
                 [this] { f.teams.setSurfaceDelay(SimTeams::Surface::profileMenu, 0); });
            break;
        case 13:
            mood([this] { f.teams.setDetachedEditorLayout(true); }, [this] { f.teams.setDetachedEditorLayout(false); });
            break;
        case 14:
            mood([this] { f.teams.setProfileMenuLifetime(0.2 + rng.generateDouble()); },
                 [this] { f.teams.setProfileMenuLifetime(std::nullopt); });
            break;
        case 15:
            mood([this] { f.teams.setFocusNeedsForeground(true); }, [this] { f.teams.setFocusNeedsForeground(false); });
            break;
        case 16:
            // The user runs the self-test from the diagnostics, perhaps while Teams is busy.
            c().runSelfTestIfNeeded(true);
            break;
        case 17:
            // In a browser under load, the next pastes land nowhere.
            f.teams.loseNextPastes(1 + int(rng.bounded(3)));
            break;
        default: {
            // The user sets a status of their own by hand, or adds a line under the app's. A freshly
            // launched Teams that shows no message has not loaded the account's status yet, as far as
            // the app can tell.
            const auto shown = f.teams.statusMessage();
            const bool underTheApps = shown && shown == f.target.lastAppliedStatus()
                && shown == c().engineState().lastWrittenByApp && chance(0.3);
            const std::optional<QString> status = underTheApps ? std::optional<QString>(*shown % u"\nback at 2"_s)
                : chance(0.2) && !m_launchUnread               ? std::nullopt
                                                               : std::optional<QString>(pick(userStatuses));
            if (!status && !m_unreadClear)
                m_unreadClear = UnreadClear{f.teams.statusMessage(), m_userStatus, teamsReads()};
            else if (status)
                m_unreadClear.reset();
            f.teams.setStatusMessage(status);
            m_userStatus = status;
            m_userEdited = true;
            note(u"user sets status "_s % status.value_or(u"<none>"_s));
            break;
        }
        }
        disturbed();
    }

    CoordinatorFixture &f;
    QRandomGenerator rng;
    quint32 m_seed;
    QObject m_ticks;
    QList<std::shared_ptr<ScriptedSource>> m_sources;
    int m_currentSource = 0;
    bool m_relaunchApp = false;
    std::optional<QString> m_userStatus;
    std::optional<QString> m_statusAfterChanges;
    bool m_overrideStood = false;
    std::optional<double> m_absentSince = 0;
    double m_disturbedAt = 0;
    QHash<Control, int> m_renamed;
    int m_relaunchIn = 0;
    int m_restoreWindowIn = 0;
    bool m_treeHidden = false;
    bool m_userInTeams = false;
    QList<Mood> m_moods;
    bool m_launchUnread = false;
    qsizetype m_teamsReadsAtLaunch = 0;
    struct UnreadClear {
        std::optional<QString> shown;
        std::optional<QString> user;
        // The app's reads of Teams so far: one more, and the app has seen the clear.
        qsizetype readsBefore = 0;
    };
    std::optional<UnreadClear> m_unreadClear;
    bool m_finished = false;
    int m_offSteps = 0;
    double m_offSince = 0;
    std::optional<double> m_offLaunchAt;
    // Whether the user changed the status since the app last wrote it.
    bool m_userEdited = false;
    std::optional<TimePoint> m_lastWriteSeen;
};

} // namespace

class CoordinatorSoakTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void soak()
    {
        const auto [seed, wantedTicks, budgetMs] = SoakRun::fromEnvironment();
        std::printf("soak seed %u\n", seed);
        if (qgetenv("BRV_SOAK_LOG") == "debug")
            Log::setDebugEnabled(true);
        const qsizetype threadsBefore = threadCount();
        QElapsedTimer clock;
        clock.start();
        {
            // Part of the seeds run on a page as large as a long chat makes it, each seed with its own layout.
            // The largest page makes every re-render and relaunch slow in real time: it gets a quarter of the ticks.
            const int pageSizes[] = {40, 40, 600, 3000, 40, 40, 600, 20000};
            const int elements = pageSizes[seed % 8];
            const int ticksToRun = elements >= 20000 ? wantedTicks / 4 : wantedTicks;
            // A quarter of the seeds (all with BRV_SOAK_BROWSER=1) drive Teams in a browser, where no key
            // reaches it and text goes in as a paste.
            const bool inBrowser = seed % 4 == 1 || qEnvironmentVariableIntValue("BRV_SOAK_BROWSER") == 1;
            CoordinatorFixture f({.ordinaryElements = elements, .layoutSeed = seed}, inBrowser);
            f.settings.setPauseGrace(grace);
            f.teams.setEscapeFocusesMainWindow(true);
            f.teams.setStatusMessage(std::nullopt);
            // Teams' own note under the status, which is no edit of the user's.
            if (seed % 3 == 0)
                f.teams.setReadoutSecondLine(u"Available"_s);
            World world(f, seed);
            world.startApp();
            QElapsedTimer sinceTick;
            sinceTick.start();
            int ticksSeen = 0;
            const bool finished = f.runUntil(
                [&] {
                    if (!world.failure.isEmpty() || world.ticks >= ticksToRun)
                        return true;
                    if (world.ticks + world.offSteps != ticksSeen) {
                        ticksSeen = world.ticks + world.offSteps;
                        sinceTick.restart();
                    }
                    // Generous: with sync off, give-backs that each wait out a hidden tree run many enabler
                    // rounds between two steps, which take seconds under the sanitizers on a busy machine.
                    if (sinceTick.elapsed() > 30000)
                        world.fail(u"no tick for 30 s of real time (deadlock?)"_s);
                    auto &c = *f.coordinator;
                    if (c.isBusy())
                        return false;
                    if (world.relaunchDue()) {
                        world.relaunchApp();
                    } else if (world.isSyncOff()) {
                        world.stepWhileOff();
                    } else if (!c.isEnabled()) {
                        // Broken selectors switch sync off; the user switches it on again.
                        ++world.reenabled;
                        c.setEnabled(true);
                    }
                    return false;
                },
                budgetMs);
            if (!world.failure.isEmpty()) {
                const auto entries = f.log.entries();
                const qsizetype shown = qEnvironmentVariableIsSet("BRV_SOAK_LOG") ? entries.size() : 60;
                for (qsizetype i = std::max<qsizetype>(0, entries.size() - shown); i < entries.size(); ++i)
                    std::printf("  %s: %s\n", qPrintable(entries[i].category), qPrintable(entries[i].text));
            }
            QVERIFY2(world.failure.isEmpty(), qPrintable(world.failure));
            QVERIFY2(
                finished,
                qPrintable(u"only %1 ticks in %2 s (seed %3)"_s.arg(world.ticks).arg(budgetMs / 1000.0).arg(seed)));
            // No more switching in mid-operation; let any switch already posted land first.
            world.finish();
            f.teams.setActivationHook({});
            QCoreApplication::processEvents();
            QVERIFY(f.runUntil([&] { return !f.coordinator->isBusy(); }));
            QVERIFY(f.disable());
            f.accessibility.teardownObserver();

            const auto count = [&](const QString &category, const QStringList &prefixes) {
                qsizetype n = 0;
                for (const QString &line : f.log.texts(category)) {
                    for (const QString &prefix : prefixes)
                        n += line.contains(prefix) ? 1 : 0;
                }
                return n;
            };
            std::printf(
                "soak: %d ticks over %.0f simulated hours in %.1f s: %lld writes, %lld restores, %lld "
                "recoveries, %lld writes and %lld give-backs of unknown effect settled, %lld self-tests put "
                "off for a busy Teams, %lld deaths in mid-write, %lld times switched off by the user, %d app "
                "relaunches, %d times switched back on\n",
                world.ticks, f.now() / 3600, clock.elapsed() / 1000.0,
                qlonglong(count(u"coordinator"_s, {u"Teams status updated"_s})),
                qlonglong(count(u"coordinator"_s, {u"restored the previous"_s, u"cleared the Teams status"_s})),
                qlonglong(count(u"accessibility"_s, {u"Teams accessibility recovered"_s, u"dismissed a stale"_s})),
                qlonglong(count(u"coordinator"_s, {u"Teams took a status whose write"_s})),
                qlonglong(count(u"coordinator"_s, {u"Teams took back the user's status"_s})),
                qlonglong(count(u"selftest"_s, {u"Teams is busy"_s})), qlonglong(count(u"app"_s, {u"the app died"_s})),
                qlonglong(count(u"app"_s, {u"user switches sync off"_s})), world.relaunches, world.reenabled);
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
