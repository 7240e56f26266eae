// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "core/coordinator/PresenceCoordinator.h"

#include "core/common/Cancelled.h"
#include "core/common/OffThread.h"
#include "core/coordinator/PollInterval.h"
#include "core/coordinator/SelfTestRun.h"
#include "core/coordinator/SourceFailure.h"
#include "core/coordinator/TeamsVersionTracker.h"
#include "core/log/Log.h"
#include "core/log/Redact.h"
#include "core/platform/Clock.h"
#include "core/platform/Workspace.h"
#include "core/presence/PresenceSourceError.h"
#include "core/presence/PresenceTarget.h"
#include "core/presence/PresenceTargetError.h"
#include "core/presence/StatusMessage.h"
#include "core/presence/TeamsAppTarget.h"
#include "core/settings/AppSettings.h"

#include <QMetaEnum>
#include <QPointer>
#include <QTimer>
#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace brevito {

namespace {

// Polls a playback source, shows the track as a status on a target, and gives the user's own
// status back when playback ends or syncing stops. pollLoop runs tick, which reads the source,
// lets the sync engine choose an action and carries it out; then the loop sleeps for an interval
// taken from the resulting state. Ticks, give-backs and target switches take turns on m_exclusive,
// so that they do not interleave on the ledger or the target. Target calls run on m_pool, and a
// QPointer tells a resumed coroutine whether the coordinator still exists.
QString boolText(bool value) { return value ? u"true"_s : u"false"_s; }
// With sync off, nothing else would finish a give-back that failed for a passing reason.
constexpr int giveBackAttempts = 3;
// In seconds, waited between attempts: three attempts mean at most two waits, 60 s in all.
constexpr double giveBackRetryDelay = 30;

} // namespace

// The target is kept as a plain pointer and must outlive the coordinator. m_teamsApp stays null
// for a target that is not the Teams app, which turns off the window checks, the launch and quit
// handling and the self-test.
PresenceCoordinator::PresenceCoordinator(PresenceTarget &target, const Platform &platform,
                                         std::shared_ptr<PresenceSource> source, AppSettings &settings,
                                         RestoreStateStore restoreStore, QObject *parent)
    : QObject(parent), m_target(&target), m_teamsApp(dynamic_cast<TeamsAppTarget *>(&target)),
      m_source(std::move(source)), m_settings(settings), m_platform(platform), m_engine(settings.syncConfiguration()),
      m_ledger(platform.defaults, restoreStore)
{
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
        // Runs from the event loop, after construction. If syncing was switched on by then, the
        // loop deals with what is owed instead.
        if (!m_isEnabled && m_ledger.owesGiveBack())
            giveBackAfterDisabling();
    });
}

// The stop requests come first so that sleeping coroutines end. Jobs in the pool use the target
// through a plain pointer, so they are waited for before the members go away.
PresenceCoordinator::~PresenceCoordinator()
{
    m_loopStop.request_stop();
    m_giveBackRetryStop.request_stop();
    m_pool.waitForDone();
}

// --- Observable properties ----------------------------------------------------

void PresenceCoordinator::setState(const AppState &state)
{
    publish(m_state, state, &PresenceCoordinator::stateChanged);
}

void PresenceCoordinator::setCurrentPresence(const std::optional<TrackPresence> &presence)
{
    publish(m_currentPresence, presence, &PresenceCoordinator::currentPresenceChanged);
}

void PresenceCoordinator::setRenderedStatus(const std::optional<QString> &status)
{
    publish(m_renderedStatus, status, &PresenceCoordinator::renderedStatusChanged);
}

void PresenceCoordinator::setLastWarnings(const QStringList &warnings)
{
    publish(m_lastWarnings, warnings, &PresenceCoordinator::lastWarningsChanged);
}

void PresenceCoordinator::setLastSelfTest(const std::optional<SelectorSelfTestReport> &report)
{
    publish(m_lastSelfTest, report, &PresenceCoordinator::lastSelfTestChanged);
}

// --- Settings, switching, sources -------------------------------------------

void PresenceCoordinator::applySettings()
{
    m_engine.configuration = m_settings.syncConfiguration();
    // setTarget relies on these two calls to hand a newly chosen target its values.
    m_target->setClearAfter(m_settings.clearAfter());
    m_target->setShowWhenMessaged(m_settings.showWhenMessaged());
    Q_EMIT settingsApplied();
}

void PresenceCoordinator::setEnabled(bool enabled)
{
    const bool previous = m_isEnabled;
    m_isEnabled = enabled;
    // Emitted before the comparison, so listeners also hear of a call that changes nothing.
    Q_EMIT isEnabledChanged(enabled);
    if (enabled == previous)
        return;
    Log::coordinator().info(u"isEnabled %1 -> %2"_s.arg(boolText(previous), boolText(enabled)));
    if (enabled) {
        // Ends a give-back retry that is still sleeping. A stop source stays stopped for good, so
        // the next switch-off needs a new one.
        m_giveBackRetryStop.request_stop();
        m_giveBackRetryStop = std::stop_source();
        // Otherwise a later ordinary switch-off would end in the old pause reason instead of
        // disabled.
        m_pauseReason.reset();
        Log::coordinator().info(u"status sync enabled (source: %1)"_s.arg(m_source->displayName()));
        setState(AppState::of(AppState::Kind::ready));
        startLoop();
    } else {
        Log::coordinator().info(u"status sync disabled"_s);
        // Only asks the loop to stop. A tick in flight keeps its turn on m_exclusive until it is
        // done, and the give-back started next waits for that turn.
        m_loopStop.request_stop();
        giveBackAfterDisabling();
    }
}

void PresenceCoordinator::refreshSoon()
{
    // Restarting makes a tick in flight stale and reads the source anew, whereas pollNow lets that
    // tick finish and only cuts the sleep short.
    if (m_isEnabled)
        startLoop();
}

void PresenceCoordinator::pollNow()
{
    if (!m_isEnabled)
        return;
    // The flag covers a loop that is in the middle of a tick: there is no sleep to end then, and
    // the loop finds the flag before it would start one.
    m_wakeRequested = true;
    m_wake.request_stop();
}

void PresenceCoordinator::pauseSyncing(const AppState &reason)
{
    // Set before switching off, because giveBackAfterDisabling reads it for the final state once
    // the give-back is over.
    m_pauseReason = reason;
    setState(reason);
    setEnabled(false);
}

void PresenceCoordinator::startLoop()
{
    // The old loop is not waited for. The new one queues on m_exclusive until the old tick has
    // released it, and each loop keeps the token it was started with.
    m_loopStop.request_stop();
    m_loopStop = std::stop_source();
    pollLoop(m_loopStop.get_token());
}

QCoro::Task<> PresenceCoordinator::setTarget(PresenceTarget &target)
{
    // Choosing the current target again must not cause a give-back and a fresh write.
    if (&target == m_target)
        co_return;
    QPointer<PresenceCoordinator> self(this);
    const bool wasEnabled = m_isEnabled;
    // The user's own status comes back where it was taken from.
    if (wasEnabled)
        setEnabled(false);
    {
        // The give-back begun by setEnabled(false) has asked for its turn before this line does,
        // while m_target is still the old target.
        auto locking = m_exclusive.lock();
        const AsyncMutex::Guard turn = co_await locking;
        if (!self)
            co_return;
        Log::coordinator().info(u"status target: %1 -> %2"_s.arg(m_target->displayName(), target.displayName()));
        m_target = &target;
        m_teamsApp = dynamic_cast<TeamsAppTarget *>(&target);
        m_knownTeamsPID = m_teamsApp ? m_teamsApp->teamsPID() : std::nullopt;
        // Failures counted against the old target say nothing about the new one and would lengthen
        // its poll interval.
        m_targetFailures.ended();
        applySettings();
    }
    // Somebody may have switched syncing on while this waited; its loop is then already running.
    if (wasEnabled && !m_isEnabled)
        setEnabled(true);
}

void PresenceCoordinator::setSource(std::shared_ptr<PresenceSource> source)
{
    m_source = std::move(source);
    // A candidate still pending came from the old source, and the time it has waited must not
    // count for the new one.
    m_ledger.state().pendingCandidate.reset();
    m_ledger.state().pendingSince.reset();
    Log::coordinator().info(u"source switched to %1"_s.arg(m_source->displayName()));
    refreshSoon();
}

void PresenceCoordinator::resumeAfterManualOverride()
{
    // The books are cleared before the loop restarts, so the first new tick already steps without
    // the override. With syncing off only the books change.
    m_ledger.resumeAfterManualOverride();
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
            // Checked again because a switch-off or a restart may have happened while waiting for
            // the turn.
            if (!self || stop.stop_requested() || !m_isEnabled)
                co_return;
            auto ticked = tick(stop);
            co_await ticked;
            if (!self)
                co_return;
        }
        // Emitted after the turn is released, so a give-back or target switch can proceed from
        // here on.
        Q_EMIT tickFinished();
        if (stop.stop_requested())
            co_return;
        // The debt is cleared before the test starts; a Teams that is still busy puts it back. The
        // test is not awaited, so polling goes on meanwhile.
        if (m_selfTestOwed && !m_isSelfTesting)
            runSelfTestIfNeeded(*std::exchange(m_selfTestOwed, std::nullopt));
        // pollNow was called during the tick, which may have read the source before the change it
        // was called for.
        if (std::exchange(m_wakeRequested, false))
            continue;
        double interval =
            pollIntervalAfter(m_state, m_targetFailures.failures(), m_settings.pollInterval(), m_platform.clock.now());
        // Told of every change, the loop polls an idle source only as a backstop.
        if (m_state.kind() == AppState::Kind::noPlayback && m_source->announcesChanges())
            interval = std::max(interval, announcedIdleInterval);
        // Applied last, so a due check of the owned text also shortens the long idle wait. The
        // lower bound of one second keeps an overdue check, which gives 0, from making the loop
        // spin.
        if (const auto untilCheck = secondsUntilOwnedCheck())
            interval = std::min(interval, std::max(*untilCheck, 1.0));
        // A new source for each sleep, as a used one would end the next sleep at once. Nothing
        // suspends between the test of m_wakeRequested and this line, so a pollNow on this thread
        // cannot fall between the two.
        m_wake = std::stop_source();
        // Stopping the loop must end its sleep too. The callback holds its own copy of the wake
        // source, so it still reaches this sleep after a newer loop has replaced m_wake.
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
    // The order of the checks sets the priority: sign-in hides a minimized window, and minimized
    // hides frontmost. A target without the Teams app has no window to wait for.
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
    // Called by pollLoop with the turn on m_exclusive held, and the books are used on that
    // condition until the tick returns.
    QPointer<PresenceCoordinator> self(this);
    // A new source, a restarted loop or a switch-off makes what this tick read stale.
    const auto stale = [&] { return !self || stop.stop_requested() || !m_isEnabled; };
    if (stale())
        co_return;

    // This copy keeps the source alive during the fetch, even if setSource replaces m_source
    // meanwhile.
    const std::shared_ptr<PresenceSource> source = m_source;
    std::optional<TrackPresence> presence;
    try {
        auto read = source->fetch(stop);
        presence = co_await read;
    } catch (const PresenceSourceError &error) {
        // The error of a stale read is dropped, as it would overwrite a state set by a newer loop
        // or by the switch-off.
        if (!stale())
            handleSourceFailure(error);
        co_return;
    } catch (const Cancelled &) {
        co_return;
    } catch (const std::exception &error) {
        // An exception of another type shows as unreachable but leaves m_consecutiveFailures as it
        // is.
        if (!stale())
            setState(AppState::spotifyUnreachable(Redact::error(error)));
        co_return;
    }
    if (stale())
        co_return;

    // Only the count for the source starts over here. m_targetFailures, which drives the back-off,
    // ends with a successful write or give-back.
    m_consecutiveFailures = 0;
    setCurrentPresence(presence);
    std::optional<QString> rendered;
    if (presence)
        rendered =
            m_settings.statusTemplate().render(*presence, StatusMessage::characterLimit, m_settings.maskProfanity());
    const bool playing = presence && presence->isPlaying;
    // A paused track is still rendered and handed to the engine below, but observers get a text
    // only while it plays.
    setRenderedStatus(playing ? rendered : std::nullopt);

    const auto interaction = teamsInteraction();
    // Settled only when Teams may be touched; until then the engine decides
    // without it, and only a write or restore (which read Teams first) can act.
    if (m_ledger.hasUnconfirmed() && interaction == SyncEngine::TeamsInteraction::available) {
        auto settled = settleUnconfirmed();
        const bool read = co_await settled;
        // A failed read has already set its own state, so the tick ends without a step.
        if (!read || stale())
            co_return;
    }
    // The engine is told that the shown status is not known; the methods that carry out its action
    // read the target themselves.
    const SyncEngine::Input input{presence, rendered, statusNotKnown(), interaction};
    // The step changes the state in place and gives up the ownership when it decides on a restore,
    // so performRestore needs this copy to undo that after a failure.
    const SyncEngine::State beforeStep = m_ledger.state();
    const SyncEngine::Action action = m_engine.step(m_ledger.state(), input, m_platform.clock.now());
    Log::debug(Log::coordinator(), [&]() -> QString {
        return u"tick: enabled="_s % boolText(m_isEnabled) % u" source="_s
            % PresenceSourceKinds::rawValue(m_settings.sourceKind()) % u" playing="_s % boolText(playing)
            % u" interaction="_s
            % QString::fromLatin1(QMetaEnum::fromType<SyncEngine::TeamsInteraction>().valueToKey(int(interaction)))
            % u" override="_s % boolText(m_ledger.state().manualOverrideDetected) % u" owns="_s
            % boolText(m_ledger.state().lastWrittenByApp.has_value()) % u" action="_s % action.logLabel();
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
        // False means that the check has already set a state, for a failure or a manual edit,
        // which ready must not replace.
        if (!co_await checked || stale())
            break;
        // An override found earlier is still in force. What the target shows is not known here, so
        // the state carries no text.
        if (m_ledger.state().manualOverrideDetected)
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
    auto reading = readTeamsStatusHandlingFailure();
    const auto read = co_await reading;
    if (!self || !read)
        co_return;
    const std::optional<QString> current = *read;
    // If the app owns "A" and the target shows "B", the write is dropped as a manual edit. If it
    // owns nothing, whatever is shown passes and becomes the previous status recorded with the
    // write.
    if (!keepsOwnership(current))
        co_return;

    // Must follow keepsOwnership, which settles and clears an older unconfirmed entry. The
    // delivered form is stored because a later reading is compared with it exactly.
    m_ledger.expectWrite(UnconfirmedWrite{m_target->deliveredForm(text), current});
    auto applying = onTarget([text](PresenceTarget &target) { target.apply(text); });
    const auto failure = co_await applying;
    // After a failure the unconfirmed entry stays, and the next reading decides whether the text
    // arrived after all.
    if (!self || failure)
        co_return;
    // Recorded even if sync was switched off meanwhile: the text is in Teams, and the give-back waits for this.
    const QString written = m_target->lastAppliedStatus().value_or(text);
    noteSeen(written);
    m_ledger.recordWrite(written, current, m_platform.clock.now());
    setLastWarnings(m_target->lastWarnings());
    m_consecutiveFailures = 0;
    m_targetFailures.ended();
    setState(AppState::of(AppState::Kind::ready));
    Log::coordinator().info(u"Teams status updated: %1"_s.arg(Redact::status(written)));
}

QCoro::Task<std::optional<QString>> PresenceCoordinator::readTeamsStatus()
{
    QPointer<PresenceCoordinator> self(this);
    // Lets exceptions through to the caller, unlike readTeamsStatusHandlingFailure, so a failure
    // here neither changes the state nor pauses syncing.
    auto read = runOffThread(m_pool, [target = m_target] { return target->readCurrentStatus(); });
    const auto shown = co_await read;
    if (self)
        noteSeen(shown);
    co_return shown;
}

void PresenceCoordinator::noteSeen(const std::optional<QString> &shown)
{
    const TimePoint now = m_platform.clock.now();
    // Set even when the text is unchanged, because the next check of the owned text is timed from
    // the last contact.
    m_lastTargetContact = now;
    // An empty text and no text count as the same, so going from one to the other emits nothing.
    const auto text = shown && !shown->isEmpty() ? shown : std::nullopt;
    if (m_lastSeen && m_lastSeen->text == text)
        return;
    m_lastSeen = SeenStatus{text, now};
    Q_EMIT lastSeenStatusChanged(m_lastSeen);
}

std::optional<double> PresenceCoordinator::secondsUntilOwnedCheck() const
{
    // An empty result means no check is due at all: the target is the Teams app, nothing is owned,
    // or the user's edit stands.
    if (m_teamsApp || !m_ledger.state().lastWrittenByApp || m_ledger.state().manualOverrideDetected)
        return std::nullopt;
    if (!m_lastTargetContact)
        return 0.0;
    // Never below zero: an overdue check gives exactly 0.0, the value checkOwnedStatus compares
    // with.
    return std::max(0.0, ownedStatusCheckInterval - secondsBetween(*m_lastTargetContact, m_platform.clock.now()));
}

QCoro::Task<bool> PresenceCoordinator::checkOwnedStatus()
{
    QPointer<PresenceCoordinator> self(this);
    // An empty result differs from 0.0 as well, so both "no check" and "not yet" return true
    // without touching the target.
    if (secondsUntilOwnedCheck() != 0.0)
        co_return true;
    // Counted from the attempt, so that a failing target is not asked again at every tick.
    m_lastTargetContact = m_platform.clock.now();
    auto reading = readTeamsStatusHandlingFailure();
    const auto read = co_await reading;
    // The order matters: keepsOwnership may only run once the coordinator is known to exist and
    // the read to have succeeded.
    co_return self &&read &&keepsOwnership(*read);
}

bool PresenceCoordinator::keepsOwnership(const std::optional<QString> &current)
{
    // Settling comes first. A write that landed without confirmation becomes the owned text here;
    // compared before that, the app's own text would pass for an edit.
    m_ledger.settleWith(current, m_platform.clock.now());
    const auto &owned = m_ledger.state().lastWrittenByApp;
    if (!owned || current == owned)
        return true;
    noteManualEdit(current);
    return false;
}

QCoro::Task<bool> PresenceCoordinator::settleUnconfirmed()
{
    QPointer<PresenceCoordinator> self(this);
    auto reading = readTeamsStatusHandlingFailure();
    const auto read = co_await reading;
    if (!self || !read)
        co_return false;
    // Ownership after a Teams launch is left to the write or give-back that reads next.
    m_ledger.settleUnconfirmedWith(*read, m_platform.clock.now());
    co_return true;
}

// The outer optional is empty when the read failed and the failure has been handled; the inner one
// is empty when the target shows no status. Callers must test the outer one first.
QCoro::Task<std::optional<std::optional<QString>>> PresenceCoordinator::readTeamsStatusHandlingFailure()
{
    QPointer<PresenceCoordinator> self(this);
    std::optional<QString> shown;
    // The worker fills a local of this coroutine, which stays alive while suspended; it is read
    // only after the call has finished.
    auto reading = onTarget([&shown](PresenceTarget &target) { shown = target.readCurrentStatus(); });
    const auto failure = co_await reading;
    if (!self || failure)
        co_return std::nullopt;
    noteSeen(shown);
    co_return shown;
}

// Returns an empty optional on success and a description on failure. The failure has then already
// gone through handleTargetFailure, which sets the state and may pause syncing, so callers just
// stop.
QCoro::Task<std::optional<QString>> PresenceCoordinator::onTarget(std::function<void(PresenceTarget &)> call)
{
    QPointer<PresenceCoordinator> self(this);
    try {
        auto called = runOffThread(m_pool, [&target = *m_target, call = std::move(call)] { call(target); });
        co_await called;
    } catch (const std::exception &error) {
        // Without the coordinator the failure is still returned, but no member is touched.
        if (self)
            handleTargetFailure(error);
        co_return describe(error);
    }
    co_return std::nullopt;
}

void PresenceCoordinator::noteManualEdit(const std::optional<QString> &shown)
{
    m_ledger.noteManualEdit();
    setState(AppState::manualOverrideDetected(shown));
    Log::coordinator().info(u"manual status edit detected; pausing automatic updates"_s);
}

// A restore decided by a tick. Teams is read first, so that a status the user
// set by hand during the pause is not overwritten; and a restore that fails
// leaves the app owning the status, so the next tick decides it again.
QCoro::Task<> PresenceCoordinator::performRestore(std::optional<QString> text, SyncEngine::State beforeStep)
{
    QPointer<PresenceCoordinator> self(this);
    setState(AppState::of(AppState::Kind::syncing));
    // What the app owned before the step. This is the text the reading must match for a restore to
    // go ahead.
    std::optional<QString> owned = beforeStep.lastWrittenByApp;
    auto &books = m_ledger.state();
    // Undoes the step's surrender of ownership. idleSince goes back as well, so the idle time
    // already passed is not counted anew.
    const auto keepOwnership = [&] {
        books.lastWrittenByApp = owned;
        books.idleSince = beforeStep.idleSince;
    };
    auto reading = readTeamsStatusHandlingFailure();
    const auto read = co_await reading;
    if (!self)
        co_return;
    if (!read)
        co_return keepOwnership();
    const std::optional<QString> current = *read;
    // Settled against what the app owned before the step gave it up.
    books.lastWrittenByApp = owned;
    const bool givenBackBefore = m_ledger.settleWith(current, m_platform.clock.now());
    // Taken out again after settling, which may have changed it: to the text of a late-confirmed
    // write, or to nothing when a relaunched Teams shows no status.
    owned = std::exchange(books.lastWrittenByApp, std::nullopt);
    // The restored form is compared too, because the target may show the user's text in a form
    // that differs from the saved one.
    if (givenBackBefore || current == text || (text && current == m_target->restoredForm(*text))) {
        Log::coordinator().info(u"Teams already shows the status to give back"_s);
        finishRestore();
        co_return;
    }
    // With "A" owned, "B" to give back and "C" shown, "C" is the user's own and stays. With
    // nothing owned and nothing shown the two are equal, and the give-back goes ahead.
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
    // An empty saved text is treated like none: the target is cleared rather than given an empty
    // status.
    const bool clears = !text || text->isEmpty();
    const QString expected = clears ? QString() : m_target->restoredForm(*text);
    const auto shownAfter = expected.isEmpty() ? std::nullopt : std::optional(expected);
    // Like a write: Teams may take it although the app cannot confirm it.
    m_ledger.expectGiveBack(UnconfirmedRestore{shownAfter});
    auto givingBack = onTarget([clears, text](PresenceTarget &target) {
        if (clears)
            target.clearStatus();
        else
            target.restore(*text);
    });
    const auto failure = co_await givingBack;
    // The entry from expectGiveBack stays in place after a failure, so a later reading can still
    // find that the status was taken.
    if (!self || failure)
        co_return failure;
    Log::coordinator().info(clears ? u"cleared the Teams status"_s : u"restored the previous Teams status"_s);
    // No second reading is made; the expected form is noted as what the target now shows.
    noteSeen(shownAfter);
    m_targetFailures.ended();
    finishRestore();
    co_return std::nullopt;
}

void PresenceCoordinator::finishRestore()
{
    m_ledger.recordGiveBack();
    // After a switch-off this is only passing, as giveBackAfterDisabling sets the final state
    // afterwards.
    setState(AppState::of(AppState::Kind::noPlayback));
}

// The caller must hold the turn on m_exclusive. An empty result covers a finished give-back,
// nothing to give back, and a status left to the user; a text describes a failure.
QCoro::Task<std::optional<QString>> PresenceCoordinator::giveBackOwned()
{
    QPointer<PresenceCoordinator> self(this);
    auto &books = m_ledger.state();
    if (!books.lastWrittenByApp && !m_ledger.hasUnconfirmed())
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
        // settleWith would drop the ownership when a relaunched Teams shows nothing, and no
        // give-back would follow. So only the unconfirmed entries are settled here, and the launch
        // flag is taken separately.
        m_ledger.settleUnconfirmedWith(current, m_platform.clock.now());
        // A relaunched Teams that shows nothing yet still has the app's text in the account.
        const bool blankSinceLaunch = m_ledger.takeLaunchUnsettled() && !current;
        action = blankSinceLaunch && books.lastWrittenByApp ? SyncEngine::giveBackAction(books)
                                                            : SyncEngine::disableAction(books, current);
    }
    if (action.kind == SyncEngine::Action::Kind::restore) {
        auto givenBack = giveStatusBack(action.text);
        failure = co_await givenBack;
        if (!self)
            co_return failure;
        // A failed give-back keeps the ownership (also in storage), so the
        // next start still gives the user's status back.
        if (!failure)
            m_ledger.forgetAll();
    } else if (books.lastWrittenByApp) {
        Log::coordinator().info(u"not restoring: Teams no longer shows the status this app wrote"_s);
        // Switching on again finds a hand edit.
        if (!failure)
            m_ledger.noteManualEdit();
    }
    co_return failure;
}

// leave runs only after giveBackOwned reports no failure. Otherwise the description is returned
// and the caller decides what to do.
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
    // Taken before the first suspension: switching on stops this source and then replaces it, and
    // a token taken later would belong to the new one.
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
        // Retrying is pointless without a running Teams. onApplicationLaunched starts a new
        // give-back if one is still owed then.
        const bool teamsGone = m_teamsApp && !m_teamsApp->isTeamsRunning();
        if (!failure || attempt == giveBackAttempts || teamsGone || !m_ledger.owesGiveBack())
            break;
        Log::coordinator().info(u"the status could not be given back; trying again in %1 s"_s.arg(giveBackRetryDelay));
        ++m_giveBackRetriesWaiting;
        // The turn was released at the end of the block above, so others can use the target during
        // this wait.
        auto waited = m_platform.clock.sleepAsync(giveBackRetryDelay, retryStop);
        co_await waited;
        if (!self)
            co_return;
        --m_giveBackRetriesWaiting;
        if (retryStop.stop_requested() || m_isEnabled)
            co_return;
    }
    // Also reached when the attempts are used up. A pause reason wins over plain disabled, so the
    // user still sees why syncing stopped.
    setState(m_pauseReason.value_or(AppState::of(AppState::Kind::disabled)));
    setCurrentPresence(std::nullopt);
    setRenderedStatus(std::nullopt);
}

// --- Failures -----------------------------------------------------------------

void PresenceCoordinator::handleSourceFailure(const PresenceSourceError &error)
{
    Log::spotify().error(u"source read failed: %1"_s.arg(error.errorDescription()));
    const auto failure = SourceFailure::from(error, m_platform.clock.now());
    // Some source failures set a state without adding to the count, as SourceFailure decides.
    if (failure.countsAsFailure)
        ++m_consecutiveFailures;
    setState(failure.state);
}

void PresenceCoordinator::handleTargetFailure(const std::exception &error)
{
    setLastWarnings(m_target->lastWarnings());
    const auto response = m_targetFailures.add(m_target->classify(error), Redact::error(error));
    if (response.logLine)
        Log::coordinator().error(*response.logLine);
    // Pausing starts a give-back that waits for the turn held by the current tick. With syncing
    // already off, setEnabled returns early, so a failure during a give-back does not start
    // another one.
    if (response.pausesSyncing)
        pauseSyncing(response.state);
    else
        setState(response.state);
}

// --- Teams lifecycle and the self-test -----------------------------------------

void PresenceCoordinator::onApplicationTerminated(const RunningApplication &application)
{
    if (!m_teamsApp || !m_teamsApp->isTeams(application))
        return;
    Log::coordinator().info(u"Teams quit"_s);
    m_teamsApp->handleTeamsRestart();
    m_knownTeamsPID.reset();
    // With syncing off the state shown stays as it is. The ledger is left alone either way, so
    // what is owed survives the quit.
    if (m_isEnabled)
        setState(AppState::of(AppState::Kind::teamsNotRunning));
}

void PresenceCoordinator::onApplicationLaunched(const RunningApplication &application)
{
    if (!m_teamsApp || !m_teamsApp->isTeams(application))
        return;
    Log::coordinator().info(u"Teams launched; re-establishing accessibility"_s);
    m_teamsApp->handleTeamsRestart();
    // The process id comes from the launch event, not from another query of the Teams app.
    m_knownTeamsPID = application.pid;
    // Ownership is kept: the status lives in the account, so the new Teams
    // shows what the app wrote, and the user's own status is still owed back.
    // The first read of the new Teams settles it.
    m_ledger.teamsLaunched();
    // Restarting the loop also makes a tick stale that began with the previous Teams process.
    if (m_isEnabled) {
        setState(AppState::of(AppState::Kind::recovering));
        refreshSoon();
    } else if (m_ledger.owesGiveBack()) {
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
    // An installed version that cannot be determined does not skip the test, and force skips this
    // comparison.
    if (version && !force && tracker.lastVerifiedVersion() == version)
        co_return;
    // Nothing suspends between this test and setting the flag, so two calls cannot both get past
    // it.
    if (!m_teamsApp->isTeamsRunning() || m_isSelfTesting)
        co_return;
    m_isSelfTesting = true;
    // Otherwise the start-up clean-up would pass for a busy Teams and the test be skipped.
    QFuture<void> cleanUp = m_flyoutCleanUp;
    co_await cleanUp;
    if (!self)
        co_return;

    auto attempt = SelfTestRun::attempt(m_pool, *m_teamsApp);
    const SelfTestRun run = co_await attempt;
    if (!self)
        co_return;
    // Cleared before the switch, since its branches return on their own and a flag left set would
    // block later tests.
    m_isSelfTesting = false;
    using Outcome = SelfTestRun::Outcome;
    switch (run.outcome) {
    case Outcome::couldNotRun: Log::selfTest().error(u"self-test could not run: %1"_s.arg(run.failure)); co_return;
    case Outcome::busy:
        Log::selfTest().info(u"Teams is busy; skipping the self-test for now"_s);
        // The loop picks this up after its next tick. A forced request stays forced: with force
        // false and true already owed, true remains.
        m_selfTestOwed = force || m_selfTestOwed.value_or(false);
        co_return;
    case Outcome::passed:
        setLastSelfTest(run.report);
        // The other outcomes record no success, so a later call does not take this version for
        // verified.
        tracker.recordSuccess(version);
        co_return;
    case Outcome::navigationFailed:
        setLastSelfTest(run.report);
        Log::selfTest().error(u"self-test could not navigate to the status editor; not disabling sync"_s);
        setState(AppState::of(AppState::Kind::recovering));
        co_return;
    case Outcome::selectorsMissing:
        setLastSelfTest(run.report);
        // Switches syncing off and gives the user's status back; the missing selectors remain as
        // the state shown afterwards.
        pauseSyncing(AppState::teamsSelectorsChanged(u"Missing: "_s % run.missing.join(u", "_s) % u"."_s));
        co_return;
    }
}

} // namespace brevito
