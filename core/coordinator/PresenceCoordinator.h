// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include "core/common/AsyncMutex.h"
#include "core/coordinator/AppState.h"
#include "core/coordinator/OwnershipLedger.h"
#include "core/coordinator/TargetFailureStreak.h"
#include "core/platform/Platform.h"
#include "core/presence/PresenceSource.h"
#include "core/presence/SelectorSelfTestReport.h"
#include "core/sync/RestoreStateStore.h"
#include "core/sync/SyncEngine.h"

#include <QCoro/QCoroTask>
#include <QFuture>
#include <QObject>
#include <QStringList>
#include <QThreadPool>
#include <functional>
#include <memory>
#include <stop_token>

namespace brevito {

class AppSettings;
class PresenceSourceError;
class PresenceTarget;
class TeamsAppTarget;
struct RunningApplication;

// The program's main loop: while enabled, each tick reads the playback
// source, renders the status, asks the sync engine what to do and carries it
// out against the status target; it handles every failure and paces itself by
// state. With a target that drives the Teams app, it also follows Teams
// launching and quitting, waits while the user works in Teams, and runs the
// selector self-test. Lives on the main thread; blocking target calls run on
// its own thread pool.
class PresenceCoordinator : public QObject {
    Q_OBJECT
    Q_PROPERTY(brevito::AppState state READ state NOTIFY stateChanged)
    Q_PROPERTY(std::optional<brevito::TrackPresence> currentPresence READ currentPresence NOTIFY currentPresenceChanged)
    Q_PROPERTY(std::optional<QString> renderedStatus READ renderedStatus NOTIFY renderedStatusChanged)
    Q_PROPERTY(QStringList lastWarnings READ lastWarnings NOTIFY lastWarningsChanged)
    Q_PROPERTY(std::optional<brevito::SelectorSelfTestReport> lastSelfTest READ lastSelfTest NOTIFY lastSelfTestChanged)
    Q_PROPERTY(bool enabled READ isEnabled WRITE setEnabled NOTIFY isEnabledChanged)
    Q_PROPERTY(std::optional<brevito::PresenceCoordinator::SeenStatus> lastSeenStatus READ lastSeenStatus NOTIFY
                   lastSeenStatusChanged)

public:
    PresenceCoordinator(PresenceTarget &target, const Platform &platform, std::shared_ptr<PresenceSource> source,
                        AppSettings &settings, RestoreStateStore restoreStore, QObject *parent = nullptr);
    ~PresenceCoordinator() override;

    const AppState &state() const { return m_state; }
    const std::optional<TrackPresence> &currentPresence() const { return m_currentPresence; }
    const std::optional<QString> &renderedStatus() const { return m_renderedStatus; }
    const QStringList &lastWarnings() const { return m_lastWarnings; }
    const std::optional<SelectorSelfTestReport> &lastSelfTest() const { return m_lastSelfTest; }
    // What the target was last seen to show (a read, or a write or give-back it
    // took), and since when it has shown that; nothing before the first.
    struct SeenStatus {
        std::optional<QString> text;
        TimePoint since;
        friend bool operator==(const SeenStatus &, const SeenStatus &) = default;
    };
    const std::optional<SeenStatus> &lastSeenStatus() const { return m_lastSeen; }
    // While the app owns the status on a target it does not watch (the account),
    // it reads it back this often at least, to see a hand edit.
    static constexpr double ownedStatusCheckInterval = 60;
    // How often a source that announces its changes is read while nothing plays.
    static constexpr double announcedIdleInterval = 30;
    bool isEnabled() const { return m_isEnabled; }
    // The sync switch: a change starts or stops syncing; the same value again does nothing.
    void setEnabled(bool enabled);

    void applySettings();
    // Restarts the poll loop so that a tick runs now (when enabled).
    void refreshSoon();
    // The source says playback may have changed: the loop's wait ends now, or
    // right after a tick in flight, which is left to finish.
    void pollNow();
    void setSource(std::shared_ptr<PresenceSource> source);
    // Gives the user's status back on the current target (when syncing), then
    // syncs to the new one. Settles at once when it is the current one.
    QCoro::Task<> setTarget(PresenceTarget &target);
    const PresenceTarget &target() const { return *m_target; }
    void resumeAfterManualOverride();
    // Gives the user's status back now, then runs `leave` in the same turn, so
    // that no write comes between; when the give-back fails, says why and does
    // not leave. Syncing stays as it was.
    QCoro::Task<std::optional<QString>> giveBackThen(std::function<void()> leave);
    QCoro::Task<> runSelfTestIfNeeded(bool force);

    const SyncEngine::State &engineState() const { return m_ledger.state(); }
    const SyncEngine &engine() const { return m_engine; }
    std::optional<qint32> knownTeamsPID() const { return m_knownTeamsPID; }
    // Failed source reads in a row.
    int consecutiveFailures() const { return m_consecutiveFailures; }
    // Failed Teams operations since the last one that worked; drives the back-off.
    int consecutiveTeamsFailures() const { return m_targetFailures.failures(); }
    // Whether a tick, a give-back or a self-test is in progress or waiting its turn.
    bool isBusy() const { return m_exclusive.isLocked() || m_isSelfTesting || m_giveBackRetriesWaiting > 0; }
    bool isSelfTesting() const { return m_isSelfTesting; }

Q_SIGNALS:
    void stateChanged(const brevito::AppState &state);
    void currentPresenceChanged(const std::optional<brevito::TrackPresence> &presence);
    void renderedStatusChanged(const std::optional<QString> &status);
    void lastWarningsChanged(const QStringList &warnings);
    void lastSelfTestChanged(const std::optional<brevito::SelectorSelfTestReport> &report);
    void isEnabledChanged(bool enabled);
    void lastSeenStatusChanged(const std::optional<brevito::PresenceCoordinator::SeenStatus> &seen);
    // After every tick of the poll loop (for diagnostics and tests).
    void tickFinished();
    // After the settings were applied (for diagnostics and tests).
    void settingsApplied();

private:
    QCoro::Task<> pollLoop(std::stop_token stop);
    QCoro::Task<> tick(std::stop_token stop);
    QCoro::Task<> performWrite(QString text);
    QCoro::Task<> performRestore(std::optional<QString> text, SyncEngine::State beforeStep);
    // Nothing when it worked, else what went wrong.
    QCoro::Task<std::optional<QString>> giveStatusBack(std::optional<QString> text);
    // Gives back what the app still owns, in its turn; nothing when nothing is owed any more.
    QCoro::Task<std::optional<QString>> giveBackOwned();
    // Reads Teams to settle a write or give-back of unknown effect; false when the read failed (and was handled).
    QCoro::Task<bool> settleUnconfirmed();
    // Runs a call to the target on the pool; a failure is handled (state, back-off) and described.
    QCoro::Task<std::optional<QString>> onTarget(std::function<void(PresenceTarget &)> call);
    // The status Teams shows now, read on the pool; a failure is left to the caller.
    QCoro::Task<std::optional<QString>> readTeamsStatus();
    // The same, with a failure handled: nothing then (the outer optional).
    QCoro::Task<std::optional<std::optional<QString>>> readTeamsStatusHandlingFailure();
    // Settles the books with what Teams shows before a write; false when it shows a hand edit (noted).
    bool keepsOwnership(const std::optional<QString> &current);
    void finishRestore();
    void noteManualEdit(const std::optional<QString> &shown);
    void noteSeen(const std::optional<QString> &shown);
    // Reads an owned status back when it has gone unread too long; false when the read failed (and was handled).
    QCoro::Task<bool> checkOwnedStatus();
    // When the owned status is next due to be read back; nothing when it is not read back.
    std::optional<double> secondsUntilOwnedCheck() const;
    QCoro::Task<> giveBackAfterDisabling();
    void startLoop();
    void pauseSyncing(const AppState &reason);

    void handleSourceFailure(const PresenceSourceError &error);
    void handleTargetFailure(const std::exception &error);
    void onApplicationLaunched(const RunningApplication &application);
    void onApplicationTerminated(const RunningApplication &application);
    SyncEngine::TeamsInteraction teamsInteraction();

    void setState(const AppState &state);
    void setCurrentPresence(const std::optional<TrackPresence> &presence);
    void setRenderedStatus(const std::optional<QString> &status);
    void setLastWarnings(const QStringList &warnings);
    void setLastSelfTest(const std::optional<SelectorSelfTestReport> &report);
    template <typename Value, typename Signal> void publish(Value &member, const Value &value, Signal changed)
    {
        member = value;
        Q_EMIT(this->*changed)(member);
    }

    PresenceTarget *m_target;
    // The target's Teams app, when it drives one.
    TeamsAppTarget *m_teamsApp;
    std::shared_ptr<PresenceSource> m_source;
    AppSettings &m_settings;
    Platform m_platform;
    QThreadPool m_pool;
    // The start-up check for a flyout an earlier run left open.
    QFuture<void> m_flyoutCleanUp;

    AppState m_state = AppState::of(AppState::Kind::disabled);
    std::optional<TrackPresence> m_currentPresence;
    std::optional<QString> m_renderedStatus;
    QStringList m_lastWarnings;
    std::optional<SelectorSelfTestReport> m_lastSelfTest;
    std::optional<SeenStatus> m_lastSeen;
    std::optional<TimePoint> m_lastTargetContact;
    bool m_isEnabled = false;

    SyncEngine m_engine;
    OwnershipLedger m_ledger;
    // Ticks and give-backs take turns: each drives Teams and the engine state.
    AsyncMutex m_exclusive;
    std::stop_source m_loopStop;
    // Ends the wait before a give-back is tried again; switching on makes it moot.
    std::stop_source m_giveBackRetryStop;
    // Give-backs waiting to be tried again (a switch-on and -off can leave an ended one still waking).
    int m_giveBackRetriesWaiting = 0;
    // Ends the loop's current wait; pollNow() during a tick skips the next wait.
    std::stop_source m_wake;
    bool m_wakeRequested = false;
    std::optional<qint32> m_knownTeamsPID;
    int m_consecutiveFailures = 0;
    TargetFailureStreak m_targetFailures;
    bool m_isSelfTesting = false;
    // A self-test that Teams was too busy for runs again after the next tick (with its force flag).
    std::optional<bool> m_selfTestOwed;
    // Why the coordinator switched itself off; shown once the give-back is done.
    std::optional<AppState> m_pauseReason;
};

} // namespace brevito
