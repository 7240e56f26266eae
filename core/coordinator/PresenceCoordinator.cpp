// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "core/coordinator/PresenceCoordinator.h"

#include "core/common/Cancelled.h"
#include "core/common/OffThread.h"
#include "core/coordinator/PollInterval.h"
#include "core/coordinator/SourceFailure.h"
#include "core/log/Log.h"
#include "core/log/Redact.h"
#include "core/platform/Clock.h"
#include "core/platform/Workspace.h"
#include "core/presence/PresenceSourceError.h"
#include "core/presence/PresenceTarget.h"
#include "core/presence/PresenceTargetError.h"
#include "core/presence/StatusMessage.h"
#include "core/settings/AppSettings.h"
#include "core/teams/TeamsAppTarget.h"
#include "core/teams/TeamsVersionTracker.h"

#include <QMetaEnum>
#include <QPointer>
#include <QTimer>
#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace brevito {

namespace {

QString boolText(bool value) { return value ? u"true"_s : u"false"_s; }

const auto editorNavigation = u"statusEditorNavigation"_s;
// With sync off, nothing else would finish a give-back that failed for a passing reason.
constexpr int giveBackAttempts = 3;
constexpr double giveBackRetryDelay = 30;

} // namespace

PresenceCoordinator::PresenceCoordinator(PresenceTarget &target, const Platform &platform,
                                         std::shared_ptr<PresenceSource> source, AppSettings &settings,
                                         RestoreStateStore restoreStore, QObject *parent)
    : QObject(parent), m_target(&target), m_teamsApp(dynamic_cast<TeamsAppTarget *>(&target)),
      m_source(std::move(source)), m_settings(settings), m_restoreStore(restoreStore), m_platform(platform),
      m_engine(settings.syncConfiguration())
{
    m_restoreStore.load(m_engineState);
    m_unconfirmedWrite = UnconfirmedWrite::load(m_platform.defaults);
    m_unconfirmedRestore = UnconfirmedRestore::load(m_platform.defaults);
    forgetCaptureIfUnowned();
    if (m_engineState.lastWrittenByApp)
        Log::coordinator().info(u"resuming ownership of a status written before relaunch: %1"_s.arg(
            Redact::status(m_engineState.lastWrittenByApp)));
    m_target->setClearAfter(m_settings.clearAfter());
    m_target->setShowWhenMessaged(m_settings.showWhenMessaged());

    connect(&m_platform.workspace, &Workspace::applicationLaunched, this, &PresenceCoordinator::onApplicationLaunched);
    connect(&m_platform.workspace, &Workspace::applicationTerminated, this,
            &PresenceCoordinator::onApplicationTerminated);
    if (m_teamsApp) {
        m_knownTeamsPID = m_teamsApp->teamsPID();
        // A flyout left open by an earlier run; given up at once when Teams is busy.
        m_flyoutCleanUp = QtConcurrent::run(&m_pool, [teamsApp = m_teamsApp] { teamsApp->closeAbandonedFlyout(); });
    }
    // A give-back an earlier run still owes is finished even when syncing stays off.
    QTimer::singleShot(0, this, [this] {
        if (!m_isEnabled && owesGiveBack())
            giveBackAfterDisabling();
    });
}

PresenceCoordinator::~PresenceCoordinator()
{
    m_loopStop.request_stop();
    m_giveBackRetryStop.request_stop();
    m_pool.waitForDone();
}

// --- Observable properties ----------------------------------------------------

void PresenceCoordinator::setState(const AppState &state)
{
    m_state = state;
    Q_EMIT stateChanged(m_state);
}

void PresenceCoordinator::setCurrentPresence(const std::optional<TrackPresence> &presence)
{
    m_currentPresence = presence;
    Q_EMIT currentPresenceChanged(m_currentPresence);
}

void PresenceCoordinator::setRenderedStatus(const std::optional<QString> &status)
{
    m_renderedStatus = status;
    Q_EMIT renderedStatusChanged(m_renderedStatus);
}

void PresenceCoordinator::setLastWarnings(const QStringList &warnings)
{
    m_lastWarnings = warnings;
    Q_EMIT lastWarningsChanged(m_lastWarnings);
}

void PresenceCoordinator::setLastSelfTest(const std::optional<SelectorSelfTestReport> &report)
{
    m_lastSelfTest = report;
    Q_EMIT lastSelfTestChanged(m_lastSelfTest);
}

// --- Settings, switching, sources -------------------------------------------

void PresenceCoordinator::applySettings()
{
    m_engine.configuration = m_settings.syncConfiguration();
    m_target->setClearAfter(m_settings.clearAfter());
    m_target->setShowWhenMessaged(m_settings.showWhenMessaged());
    Q_EMIT settingsApplied();
}

void PresenceCoordinator::setEnabled(bool enabled)
{
    const bool previous = m_isEnabled;
    m_isEnabled = enabled;
    Q_EMIT isEnabledChanged(enabled);
    if (enabled == previous)
        return;
    Log::coordinator().info(u"isEnabled %1 -> %2"_s.arg(boolText(previous), boolText(enabled)));
    if (enabled) {
        m_giveBackRetryStop.request_stop();
        m_giveBackRetryStop = std::stop_source();
        m_pauseReason.reset();
        Log::coordinator().info(u"status sync enabled (source: %1)"_s.arg(m_source->displayName()));
        setState(AppState::of(AppState::Kind::ready));
        startLoop();
    } else {
        Log::coordinator().info(u"status sync disabled"_s);
        m_loopStop.request_stop();
        giveBackAfterDisabling();
    }
}

void PresenceCoordinator::refreshSoon()
{
    if (m_isEnabled)
        startLoop();
}

void PresenceCoordinator::pollNow()
{
    if (!m_isEnabled)
        return;
    m_wakeRequested = true;
    m_wake.request_stop();
}

void PresenceCoordinator::pauseSyncing(const AppState &reason)
{
    m_pauseReason = reason;
    setState(reason);
    setEnabled(false);
}

void PresenceCoordinator::startLoop()
{
    m_loopStop.request_stop();
    m_loopStop = std::stop_source();
    pollLoop(m_loopStop.get_token());
}

QCoro::Task<> PresenceCoordinator::setTarget(PresenceTarget &target)
{
    if (&target == m_target)
        co_return;
    QPointer<PresenceCoordinator> self(this);
    const bool wasEnabled = m_isEnabled;
    // The user's own status comes back where it was taken from.
    if (wasEnabled)
        setEnabled(false);
    {
        auto locking = m_exclusive.lock();
        const AsyncMutex::Guard turn = co_await locking;
        if (!self)
            co_return;
        Log::coordinator().info(u"status target: %1 -> %2"_s.arg(m_target->displayName(), target.displayName()));
        m_target = &target;
        m_teamsApp = dynamic_cast<TeamsAppTarget *>(&target);
        m_knownTeamsPID = m_teamsApp ? m_teamsApp->teamsPID() : std::nullopt;
        m_consecutiveTeamsFailures = 0;
        m_consecutiveSelectorFailures = 0;
        applySettings();
    }
    if (wasEnabled && !m_isEnabled)
        setEnabled(true);
}

void PresenceCoordinator::setSource(std::shared_ptr<PresenceSource> source)
{
    m_source = std::move(source);
    m_engineState.pendingCandidate.reset();
    m_engineState.pendingSince.reset();
    Log::coordinator().info(u"source switched to %1"_s.arg(m_source->displayName()));
    refreshSoon();
}

void PresenceCoordinator::resumeAfterManualOverride()
{
    m_engineState.manualOverrideDetected = false;
    m_engineState.savedUserStatus = statusNotKnown();
    m_engineState.lastWrittenByApp.reset();
    setUnconfirmedWrite(std::nullopt);
    setUnconfirmedRestore(std::nullopt);
    m_restoreStore.clear();
    Log::coordinator().info(u"user resumed automatic status updates"_s);
    refreshSoon();
}

// --- The loop -------------------------------------------------------------------

QCoro::Task<> PresenceCoordinator::pollLoop(std::stop_token stop)
{
    QPointer<PresenceCoordinator> self(this);
    while (!stop.stop_requested() && m_isEnabled) {
        {
            // A tick of a replaced loop, or a give-back, may still be running.
            auto locking = m_exclusive.lock();
            const AsyncMutex::Guard turn = co_await locking;
            if (!self || stop.stop_requested() || !m_isEnabled)
                co_return;
            auto ticked = tick(stop);
            co_await ticked;
            if (!self)
                co_return;
        }
        Q_EMIT tickFinished();
        if (stop.stop_requested())
            co_return;
        if (m_selfTestOwed && !m_isSelfTesting)
            runSelfTestIfNeeded(*std::exchange(m_selfTestOwed, std::nullopt));
        if (std::exchange(m_wakeRequested, false))
            continue;
        double interval =
            pollIntervalAfter(m_state, m_consecutiveTeamsFailures, m_settings.pollInterval(), m_platform.clock.now());
        // Told of every change, the loop polls an idle source only as a backstop.
        if (m_state.kind() == AppState::Kind::noPlayback && m_source->announcesChanges())
            interval = std::max(interval, announcedIdleInterval);
        if (const auto untilCheck = secondsUntilOwnedCheck())
            interval = std::min(interval, std::max(*untilCheck, 1.0));
        m_wake = std::stop_source();
        const std::stop_callback stopWaking(stop, [wake = m_wake]() mutable { wake.request_stop(); });
        auto slept = m_platform.clock.sleepAsync(interval, m_wake.get_token());
        co_await slept;
        if (!self || stop.stop_requested())
            co_return;
        // The tick that follows reads what the wake was for.
        m_wakeRequested = false;
    }
}

SyncEngine::TeamsInteraction PresenceCoordinator::teamsInteraction()
{
    if (!m_teamsApp)
        return SyncEngine::TeamsInteraction::available;
    if (m_teamsApp->isShowingSignIn())
        return SyncEngine::TeamsInteraction::signInRequired;
    if (m_teamsApp->isMinimized())
        return SyncEngine::TeamsInteraction::minimized;
    if (m_teamsApp->isFrontmost())
        return SyncEngine::TeamsInteraction::userIsInTeams;
    return SyncEngine::TeamsInteraction::available;
}

QCoro::Task<> PresenceCoordinator::tick(std::stop_token stop)
{
    QPointer<PresenceCoordinator> self(this);
    // A new source, a restarted loop or a switch-off makes what this tick read stale.
    const auto stale = [&] { return !self || stop.stop_requested() || !m_isEnabled; };
    if (stale())
        co_return;

    const std::shared_ptr<PresenceSource> source = m_source;
    std::optional<TrackPresence> presence;
    try {
        auto read = source->fetch(stop);
        presence = co_await read;
    } catch (const PresenceSourceError &error) {
        if (!stale())
            handleSourceFailure(error);
        co_return;
    } catch (const Cancelled &) {
        co_return;
    } catch (const std::exception &error) {
        if (!stale())
            setState(AppState::spotifyUnreachable(Redact::error(error)));
        co_return;
    }
    if (stale())
        co_return;

    m_consecutiveFailures = 0;
    setCurrentPresence(presence);
    std::optional<QString> rendered;
    if (presence)
        rendered =
            m_settings.statusTemplate().render(*presence, StatusMessage::characterLimit, m_settings.maskProfanity());
    const bool playing = presence && presence->isPlaying;
    setRenderedStatus(playing ? rendered : std::nullopt);

    const auto interaction = teamsInteraction();
    // Settled only when Teams may be touched; until then the engine decides
    // without it, and only a write or restore (which read Teams first) can act.
    if ((m_unconfirmedWrite || m_unconfirmedRestore) && interaction == SyncEngine::TeamsInteraction::available) {
        auto settled = settleUnconfirmed();
        const bool read = co_await settled;
        if (!read || stale())
            co_return;
    }
    const SyncEngine::Input input{presence, rendered, statusNotKnown(), interaction};
    const SyncEngine::State beforeStep = m_engineState;
    const SyncEngine::Action action = m_engine.step(m_engineState, input, m_platform.clock.now());
    Log::debug(Log::coordinator(), [&]() -> QString {
        return u"tick: enabled="_s % boolText(m_isEnabled) % u" source="_s
            % PresenceSourceKinds::rawValue(m_settings.sourceKind()) % u" playing="_s % boolText(playing)
            % u" interaction="_s
            % QString::fromLatin1(QMetaEnum::fromType<SyncEngine::TeamsInteraction>().valueToKey(int(interaction)))
            % u" override="_s % boolText(m_engineState.manualOverrideDetected) % u" owns="_s
            % boolText(m_engineState.lastWrittenByApp.has_value()) % u" action="_s % action.logLabel();
    });

    switch (action.kind) {
    case SyncEngine::Action::Kind::write: {
        auto written = performWrite(*action.text);
        co_await written;
        break;
    }
    case SyncEngine::Action::Kind::restore: {
        auto restored = performRestore(action.text, beforeStep);
        co_await restored;
        break;
    }
    case SyncEngine::Action::Kind::reportManualOverride: setState(AppState::manualOverrideDetected(action.text)); break;
    case SyncEngine::Action::Kind::doNothing: {
        auto checked = checkOwnedStatus();
        if (!co_await checked || stale())
            break;
        if (m_engineState.manualOverrideDetected)
            setState(AppState::manualOverrideDetected(std::nullopt));
        else
            setState(AppState::of(playing ? AppState::Kind::ready : AppState::Kind::noPlayback));
        break;
    }
    }
}

// --- Carrying actions out ---------------------------------------------------

QCoro::Task<> PresenceCoordinator::performWrite(QString text)
{
    QPointer<PresenceCoordinator> self(this);
    setState(AppState::of(AppState::Kind::syncing));
    PresenceTarget &target = *m_target;

    std::optional<QString> current;
    try {
        auto read = readTeamsStatus();
        current = co_await read;
    } catch (const std::exception &error) {
        if (self)
            handleTargetFailure(error);
        co_return;
    }
    if (!self)
        co_return;
    settleWith(current);
    if (m_engineState.lastWrittenByApp && current != m_engineState.lastWrittenByApp) {
        noteManualEdit(current);
        co_return;
    }

    // Stored before Teams is touched: after a quit in mid-write, the next run
    // still knows whose text Teams may show.
    setUnconfirmedWrite(UnconfirmedWrite{m_target->deliveredForm(text), current});
    try {
        auto applied = runOffThread(m_pool, [&target, text] { target.apply(text); });
        co_await applied;
    } catch (const std::exception &error) {
        if (self)
            handleTargetFailure(error);
        co_return;
    }
    if (!self)
        co_return;
    setUnconfirmedWrite(std::nullopt);
    // Recorded even if sync was switched off meanwhile: the text is in Teams, and the give-back waits for this.
    const QString written = m_target->lastAppliedStatus().value_or(text);
    noteSeen(written);
    SyncEngine::recordWrite(m_engineState, written, current, m_platform.clock.now());
    m_restoreStore.save(m_engineState);
    setLastWarnings(m_target->lastWarnings());
    m_consecutiveFailures = 0;
    m_consecutiveTeamsFailures = 0;
    m_consecutiveSelectorFailures = 0;
    setState(AppState::of(AppState::Kind::ready));
    Log::coordinator().info(u"Teams status updated: %1"_s.arg(Redact::status(written)));
}

QCoro::Task<std::optional<QString>> PresenceCoordinator::readTeamsStatus()
{
    QPointer<PresenceCoordinator> self(this);
    auto read = runOffThread(m_pool, [target = m_target] { return target->readCurrentStatus(); });
    const auto shown = co_await read;
    if (self)
        noteSeen(shown);
    co_return shown;
}

void PresenceCoordinator::noteSeen(const std::optional<QString> &shown)
{
    const TimePoint now = m_platform.clock.now();
    m_lastTargetContact = now;
    const auto text = shown && !shown->isEmpty() ? shown : std::nullopt;
    if (m_lastSeen && m_lastSeen->text == text)
        return;
    m_lastSeen = SeenStatus{text, now};
    Q_EMIT lastSeenStatusChanged(m_lastSeen);
}

std::optional<double> PresenceCoordinator::secondsUntilOwnedCheck() const
{
    if (m_teamsApp || !m_engineState.lastWrittenByApp || m_engineState.manualOverrideDetected)
        return std::nullopt;
    if (!m_lastTargetContact)
        return 0.0;
    return std::max(0.0, ownedStatusCheckInterval - secondsBetween(*m_lastTargetContact, m_platform.clock.now()));
}

QCoro::Task<bool> PresenceCoordinator::checkOwnedStatus()
{
    QPointer<PresenceCoordinator> self(this);
    if (secondsUntilOwnedCheck() != 0.0)
        co_return true;
    // Counted from the attempt, so that a failing target is not asked again at every tick.
    m_lastTargetContact = m_platform.clock.now();
    auto reading = readTeamsStatusHandlingFailure();
    const auto read = co_await reading;
    if (!self || !read)
        co_return false;
    const std::optional<QString> &current = *read;
    settleWith(current);
    if (m_engineState.lastWrittenByApp && current != m_engineState.lastWrittenByApp) {
        noteManualEdit(current);
        co_return false;
    }
    co_return true;
}

QCoro::Task<bool> PresenceCoordinator::settleUnconfirmed()
{
    QPointer<PresenceCoordinator> self(this);
    auto reading = readTeamsStatusHandlingFailure();
    const auto read = co_await reading;
    if (!self || !read)
        co_return false;
    // Ownership after a Teams launch is left to the write or give-back that reads next.
    settleUnconfirmedWith(*read);
    co_return true;
}

QCoro::Task<std::optional<std::optional<QString>>> PresenceCoordinator::readTeamsStatusHandlingFailure()
{
    QPointer<PresenceCoordinator> self(this);
    try {
        auto read = readTeamsStatus();
        co_return co_await read;
    } catch (const std::exception &error) {
        if (self)
            handleTargetFailure(error);
    }
    co_return std::nullopt;
}

// What a fresh reading of Teams tells about a write or give-back of unknown
// effect. Any other text than the app's is left to the caller, as the user's
// own edit.
bool PresenceCoordinator::settleUnconfirmedWith(const std::optional<QString> &shown)
{
    bool givenBack = false;
    if (const auto unconfirmed = m_unconfirmedWrite) {
        setUnconfirmedWrite(std::nullopt);
        if (shown == unconfirmed->delivered) {
            Log::coordinator().info(
                u"Teams took a status whose write was not confirmed: %1"_s.arg(Redact::status(shown)));
            SyncEngine::recordWrite(m_engineState, unconfirmed->delivered, unconfirmed->previous,
                                    m_platform.clock.now());
            m_restoreStore.save(m_engineState);
        }
    }
    if (const auto restore = m_unconfirmedRestore) {
        setUnconfirmedRestore(std::nullopt);
        if (shown == restore->delivered) {
            Log::coordinator().info(u"Teams took back the user's status, though the give-back was not confirmed"_s);
            givenBack = true;
            m_engineState.lastWrittenByApp.reset();
            m_engineState.idleSince.reset();
            m_engineState.savedUserStatus = statusNotKnown();
            m_restoreStore.clear();
        }
    }
    forgetCaptureIfUnowned();
    return givenBack;
}

bool PresenceCoordinator::settleWith(const std::optional<QString> &shown)
{
    const bool givenBack = settleUnconfirmedWith(shown);
    if (std::exchange(m_ownershipUnsettled, false) && m_engineState.lastWrittenByApp && !shown) {
        // The relaunched Teams has not shown the account's status (yet): write afresh, still owing the user theirs.
        Log::coordinator().info(u"Teams shows no status since its launch; the next write goes ahead"_s);
        m_engineState.lastWrittenByApp.reset();
        m_restoreStore.save(m_engineState);
    }
    return givenBack;
}

void PresenceCoordinator::forgetCaptureIfUnowned()
{
    const auto &state = m_engineState;
    if (!state.savedUserStatus || state.lastWrittenByApp || m_unconfirmedWrite || state.manualOverrideDetected)
        return;
    Log::coordinator().info(u"the app no longer owns a status; forgetting the user's status captured for it"_s);
    m_engineState.savedUserStatus = statusNotKnown();
    m_restoreStore.save(m_engineState);
}

bool PresenceCoordinator::owesGiveBack() const
{
    return (m_engineState.lastWrittenByApp && !m_engineState.manualOverrideDetected) || m_unconfirmedWrite
        || m_unconfirmedRestore;
}

void PresenceCoordinator::setUnconfirmedWrite(const std::optional<UnconfirmedWrite> &write)
{
    m_unconfirmedWrite = write;
    UnconfirmedWrite::store(m_platform.defaults, write);
}

void PresenceCoordinator::setUnconfirmedRestore(const std::optional<UnconfirmedRestore> &restore)
{
    m_unconfirmedRestore = restore;
    UnconfirmedRestore::store(m_platform.defaults, restore);
}

void PresenceCoordinator::noteManualEdit(const std::optional<QString> &shown)
{
    m_engineState.manualOverrideDetected = true;
    setState(AppState::manualOverrideDetected(shown));
    m_restoreStore.clear();
    Log::coordinator().info(u"manual status edit detected; pausing automatic updates"_s);
}

// A restore decided by a tick. Teams is read first, so that a status the user
// set by hand during the pause is not overwritten; and a restore that fails
// leaves the app owning the status, so the next tick decides it again.
QCoro::Task<> PresenceCoordinator::performRestore(std::optional<QString> text, SyncEngine::State beforeStep)
{
    QPointer<PresenceCoordinator> self(this);
    setState(AppState::of(AppState::Kind::syncing));
    std::optional<QString> owned = beforeStep.lastWrittenByApp;
    const auto keepOwnership = [&] {
        m_engineState.lastWrittenByApp = owned;
        m_engineState.idleSince = beforeStep.idleSince;
    };
    std::optional<QString> current;
    try {
        auto read = readTeamsStatus();
        current = co_await read;
    } catch (const std::exception &error) {
        if (self) {
            handleTargetFailure(error);
            keepOwnership();
        }
        co_return;
    }
    if (!self)
        co_return;
    // Settled against what the app owned before the step gave it up.
    m_engineState.lastWrittenByApp = owned;
    const bool givenBackBefore = settleWith(current);
    owned = std::exchange(m_engineState.lastWrittenByApp, std::nullopt);
    if (givenBackBefore || current == text || (text && current == m_target->restoredForm(*text))) {
        Log::coordinator().info(u"Teams already shows the status to give back"_s);
        finishRestore();
        co_return;
    }
    if (current != owned) {
        noteManualEdit(current);
        co_return;
    }
    auto givenBack = giveStatusBack(text);
    const auto failure = co_await givenBack;
    if (self && failure)
        keepOwnership();
}

QCoro::Task<std::optional<QString>> PresenceCoordinator::giveStatusBack(std::optional<QString> text)
{
    QPointer<PresenceCoordinator> self(this);
    setState(AppState::of(AppState::Kind::syncing));
    PresenceTarget &target = *m_target;
    const bool clears = !text || text->isEmpty();
    const QString expected = clears ? QString() : m_target->restoredForm(*text);
    const auto shownAfter = expected.isEmpty() ? std::nullopt : std::optional(expected);
    // Like a write: Teams may take it although the app cannot confirm it.
    setUnconfirmedRestore(UnconfirmedRestore{shownAfter});
    try {
        if (!clears) {
            auto applied = runOffThread(m_pool, [&target, status = *text] { target.restore(status); });
            co_await applied;
            Log::coordinator().info(u"restored the previous Teams status"_s);
        } else {
            auto cleared = runOffThread(m_pool, [&target] { target.clearStatus(); });
            co_await cleared;
            Log::coordinator().info(u"cleared the Teams status"_s);
        }
    } catch (const std::exception &error) {
        if (self)
            handleTargetFailure(error);
        co_return describe(error);
    }
    if (!self)
        co_return std::nullopt;
    setUnconfirmedRestore(std::nullopt);
    noteSeen(shownAfter);
    m_consecutiveTeamsFailures = 0;
    finishRestore();
    co_return std::nullopt;
}

void PresenceCoordinator::finishRestore()
{
    m_engineState.savedUserStatus = statusNotKnown();
    m_restoreStore.clear();
    setState(AppState::of(AppState::Kind::noPlayback));
}

QCoro::Task<std::optional<QString>> PresenceCoordinator::giveBackOwned()
{
    QPointer<PresenceCoordinator> self(this);
    if (!m_engineState.lastWrittenByApp && !m_unconfirmedWrite && !m_unconfirmedRestore)
        co_return std::nullopt;
    std::optional<QString> current;
    std::optional<QString> failure;
    try {
        auto reading = readTeamsStatus();
        current = co_await reading;
    } catch (const std::exception &error) {
        failure = describe(error);
        Log::coordinator().error(u"could not read Teams to give the status back: %1"_s.arg(Redact::error(error)));
    }
    if (!self)
        co_return failure;
    auto action = SyncEngine::Action::doNothing();
    if (!failure) {
        settleUnconfirmedWith(current);
        // A relaunched Teams that shows nothing yet still has the app's text in the account.
        const bool blankSinceLaunch = std::exchange(m_ownershipUnsettled, false) && !current;
        action = blankSinceLaunch && m_engineState.lastWrittenByApp ? SyncEngine::giveBackAction(m_engineState)
                                                                    : SyncEngine::disableAction(m_engineState, current);
    }
    if (action.kind == SyncEngine::Action::Kind::restore) {
        auto givenBack = giveStatusBack(action.text);
        failure = co_await givenBack;
        if (!self)
            co_return failure;
        // A failed give-back keeps the ownership (also in storage), so the
        // next start still gives the user's status back.
        if (!failure) {
            m_engineState = SyncEngine::State();
            m_restoreStore.clear();
        }
    } else if (m_engineState.lastWrittenByApp) {
        Log::coordinator().info(u"not restoring: Teams no longer shows the status this app wrote"_s);
        if (!failure) {
            // The user's edit stands: nothing is owed back, and switching on again finds a hand edit.
            m_engineState.manualOverrideDetected = true;
            m_restoreStore.clear();
        }
    }
    co_return failure;
}

QCoro::Task<std::optional<QString>> PresenceCoordinator::giveBackThen(std::function<void()> leave)
{
    QPointer<PresenceCoordinator> self(this);
    auto locking = m_exclusive.lock();
    const AsyncMutex::Guard turn = co_await locking;
    if (!self)
        co_return std::nullopt;
    auto givingBack = giveBackOwned();
    const auto failure = co_await givingBack;
    if (!self || failure)
        co_return failure;
    // Still holding the turn, so no tick writes in between.
    leave();
    co_return std::nullopt;
}

QCoro::Task<> PresenceCoordinator::giveBackAfterDisabling()
{
    QPointer<PresenceCoordinator> self(this);
    const std::stop_token retryStop = m_giveBackRetryStop.get_token();
    for (int attempt = 1;; ++attempt) {
        std::optional<QString> failure;
        {
            // A tick in flight finishes (and records its write) before the status is given back.
            auto locking = m_exclusive.lock();
            const AsyncMutex::Guard turn = co_await locking;
            if (!self)
                co_return;
            auto givingBack = giveBackOwned();
            failure = co_await givingBack;
            if (!self)
                co_return;
        }
        // Switched on again meanwhile: the new loop takes over from here.
        if (m_isEnabled)
            co_return;
        const bool teamsGone = m_teamsApp && !m_teamsApp->isTeamsRunning();
        if (!failure || attempt == giveBackAttempts || teamsGone || !owesGiveBack())
            break;
        Log::coordinator().info(u"the status could not be given back; trying again in %1 s"_s.arg(giveBackRetryDelay));
        ++m_giveBackRetriesWaiting;
        auto waited = m_platform.clock.sleepAsync(giveBackRetryDelay, retryStop);
        co_await waited;
        if (!self)
            co_return;
        --m_giveBackRetriesWaiting;
        if (retryStop.stop_requested() || m_isEnabled)
            co_return;
    }
    setState(m_pauseReason.value_or(AppState::of(AppState::Kind::disabled)));
    setCurrentPresence(std::nullopt);
    setRenderedStatus(std::nullopt);
}

// --- Failures -----------------------------------------------------------------

void PresenceCoordinator::handleSourceFailure(const PresenceSourceError &error)
{
    Log::spotify().error(u"source read failed: %1"_s.arg(error.errorDescription()));
    const auto failure = SourceFailure::from(error, m_platform.clock.now());
    if (failure.countsAsFailure)
        ++m_consecutiveFailures;
    setState(failure.state);
}

void PresenceCoordinator::handleTargetFailure(const std::exception &error)
{
    setLastWarnings(m_target->lastWarnings());
    const TargetFailure failure = m_target->classify(error);
    using Kind = TargetFailure::Kind;
    switch (failure.kind) {
    case Kind::accessibilityTreeUnavailable:
        return setState(AppState::of(AppState::Kind::teamsAccessibilityTreeUnavailable));
    case Kind::accessibilityPermissionMissing:
        return setState(AppState::of(AppState::Kind::teamsAccessibilityPermissionMissing));
    case Kind::teamsNotRunning: return setState(AppState::of(AppState::Kind::teamsNotRunning));
    case Kind::teamsSignedOut: return setState(AppState::of(AppState::Kind::teamsSignedOut));
    case Kind::accountNeedsAttention:
        Log::coordinator().error(u"Teams update failed: %1"_s.arg(Redact::error(error)));
        return setState(AppState::microsoftAccountNeedsAttention(failure.detail));
    case Kind::elementNotFound: {
        const int count = ++m_consecutiveSelectorFailures;
        if (count < 4) {
            Log::coordinator().error(
                u"selector '%1' not found (%2 in a row); retrying"_s.arg(failure.detail).arg(count));
            return setState(AppState::of(AppState::Kind::recovering));
        }
        Log::coordinator().error(
            u"selector '%1' missing %2 times in a row; pausing automatic updates"_s.arg(failure.detail).arg(count));
        return pauseSyncing(AppState::teamsSelectorsChanged(u"Could not find '"_s % failure.detail % u"'."_s));
    }
    case Kind::transient: break;
    }
    // Counted apart from source failures, so that reading the source does not end the back-off.
    ++m_consecutiveTeamsFailures;
    const AppState givenUp = failure.ofTheAccount ? AppState::microsoftGraphUnreachable(failure.detail)
                                                  : AppState::of(AppState::Kind::teamsAccessibilityTreeUnavailable);
    setState(m_consecutiveTeamsFailures < 3 ? AppState::of(AppState::Kind::recovering) : givenUp);
    Log::coordinator().error(u"Teams update failed: %1"_s.arg(Redact::error(error)));
}

// --- Teams lifecycle and the self-test -----------------------------------------

void PresenceCoordinator::onApplicationTerminated(const RunningApplication &application)
{
    if (!m_teamsApp || !m_teamsApp->isTeams(application))
        return;
    Log::coordinator().info(u"Teams quit"_s);
    m_teamsApp->handleTeamsRestart();
    m_knownTeamsPID.reset();
    if (m_isEnabled)
        setState(AppState::of(AppState::Kind::teamsNotRunning));
}

void PresenceCoordinator::onApplicationLaunched(const RunningApplication &application)
{
    if (!m_teamsApp || !m_teamsApp->isTeams(application))
        return;
    Log::coordinator().info(u"Teams launched; re-establishing accessibility"_s);
    m_teamsApp->handleTeamsRestart();
    m_knownTeamsPID = application.pid;
    // Ownership is kept: the status lives in the account, so the new Teams
    // shows what the app wrote, and the user's own status is still owed back.
    // The first read of the new Teams settles it.
    m_ownershipUnsettled = true;
    if (m_isEnabled) {
        setState(AppState::of(AppState::Kind::recovering));
        refreshSoon();
    } else if (owesGiveBack()) {
        // With syncing off nothing else would finish it.
        giveBackAfterDisabling();
    }
}

QCoro::Task<> PresenceCoordinator::runSelfTestIfNeeded(bool force)
{
    QPointer<PresenceCoordinator> self(this);
    if (!m_teamsApp)
        co_return;
    const auto version = m_teamsApp->installedTeamsVersion();
    TeamsVersionTracker tracker(m_platform.defaults);
    if (version && !force && tracker.lastVerifiedVersion() == version)
        co_return;
    if (!m_teamsApp->isTeamsRunning() || m_isSelfTesting)
        co_return;
    m_isSelfTesting = true;
    // Otherwise the start-up clean-up would pass for a busy Teams and the test be skipped.
    QFuture<void> cleanUp = m_flyoutCleanUp;
    co_await cleanUp;
    if (!self)
        co_return;

    std::optional<SelectorSelfTestReport> report;
    std::optional<QString> failure;
    bool busy = false;
    try {
        auto tested = runOffThread(m_pool, [teamsApp = m_teamsApp] { return teamsApp->runSelfTestIfIdle(); });
        report = co_await tested;
        busy = !report;
    } catch (const PresenceTargetError &error) {
        // Teams too busy to answer has shown nothing about its interface.
        busy = error.kind() == PresenceTargetError::Kind::notReady;
        if (!busy)
            failure = Redact::error(error);
    } catch (const std::exception &error) {
        failure = Redact::error(error);
    }
    if (!self)
        co_return;
    m_isSelfTesting = false;
    if (failure) {
        Log::selfTest().error(u"self-test could not run: %1"_s.arg(*failure));
        co_return;
    }
    if (busy) {
        Log::selfTest().info(u"Teams is busy; skipping the self-test for now"_s);
        m_selfTestOwed = force || m_selfTestOwed.value_or(false);
        co_return;
    }
    setLastSelfTest(report);
    const auto failures = report->failures();
    if (failures.isEmpty()) {
        tracker.recordSuccess(version);
        co_return;
    }
    QStringList missing;
    bool onlyNavigation = true;
    for (const auto &entry : failures) {
        missing.append(entry.selector);
        onlyNavigation = onlyNavigation && entry.selector == editorNavigation;
    }
    if (onlyNavigation) {
        Log::selfTest().error(u"self-test could not navigate to the status editor; not disabling sync"_s);
        setState(AppState::of(AppState::Kind::recovering));
        co_return;
    }
    pauseSyncing(AppState::teamsSelectorsChanged(u"Missing: "_s % missing.join(u", "_s) % u"."_s));
}

} // namespace brevito
