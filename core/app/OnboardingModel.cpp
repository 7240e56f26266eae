// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "core/app/OnboardingModel.h"

#include "core/app/AccountConnection.h"
#include "core/app/AppEnvironment.h"
#include "core/common/Cancelled.h"
#include "core/common/DesktopTexts.h"
#include "core/common/OffThread.h"
#include "core/coordinator/PresenceCoordinator.h"
#include "core/log/Log.h"
#include "core/platform/Workspace.h"
#include "core/presence/PresenceSource.h"
#include "core/presence/PresenceSourceError.h"
#include "core/settings/AppSettings.h"
#include "core/spotify/SpotifyAutomation.h"
#include "core/spotify/SpotifyLocalSource.h"
#include "core/teams/TeamsAccessibility.h"
#include "core/teams/TeamsProcesses.h"

#include <QThreadPool>

using namespace Qt::Literals::StringLiterals;

namespace brevito {

namespace {

// Tracks whether the status can be written and whether Spotify can be read, and derives from both
// whether setup may finish. The first answer comes from refresh(), repeated by a timer while
// polling, or from the signed-in account. The second comes from checkSource(), a coroutine that
// goes from cheap checks through the consent prompt to one real read, and leaves a denied read to
// judgeDeniedAutomation(). Both coroutines carry a QPointer because the model may be destroyed
// while they are suspended.
const QString notYetRead = u"Couldn't read Spotify yet. Try again."_s;
const QString blocked =
    u"Spotify access is blocked. Enable Brevito under System Settings \u25B8 Privacy & Security \u25B8 Automation."_s;

} // namespace

OnboardingModel::OnboardingModel(AppEnvironment &environment, QObject *parent)
    : QObject(parent), m_environment(environment)
{
    // Only the interval is set here. The timer stays idle until startPolling(), so the refresh
    // below supplies the first values.
    m_timer.setInterval(pollIntervalMilliseconds);
    connect(&m_timer, &QTimer::timeout, this, &OnboardingModel::refresh);
    refresh();
}

bool OnboardingModel::usesAccount() const
{
    return m_environment.settings().statusTarget() == StatusTargetKind::microsoft365;
}

bool OnboardingModel::canReachTeams() const
{
    return usesAccount() ? m_environment.microsoftAccount().isConnected() : m_hasAccessibility;
}

// Ready includes a paused track, so nothing has to be playing to finish.
bool OnboardingModel::canFinish() const { return canReachTeams() && m_sourceCheck.kind() == SourceCheck::Kind::ready; }

OnboardingModel::SourceHint OnboardingModel::sourceHint() const
{
    Workspace &workspace = m_environment.platform().workspace;
    const QString spotify = SpotifyLocalSource::bundleIdentifier();
    // Installation is tested first because a missing player is not running either and would
    // otherwise be reported as merely closed.
    if (!workspace.urlForApplication(spotify))
        return SourceHint::notInstalled;
    if (workspace.runningApplications(spotify).isEmpty())
        return SourceHint::notRunning;
    return SourceHint::consent;
}

QString OnboardingModel::hintText(SourceHint hint)
{
    switch (hint) {
    case SourceHint::notInstalled: return DesktopTexts::current().setupSourceMissingHint;
    case SourceHint::notRunning: return DesktopTexts::current().setupSourceClosedHint;
    case SourceHint::consent: return DesktopTexts::current().setupSourceConsent;
    }
    Q_UNREACHABLE();
    return {};
}

bool OnboardingModel::finishEnabled() const { return canFinish() || m_environment.settings().hasCompletedOnboarding(); }

void OnboardingModel::refresh()
{
    const Platform &platform = m_environment.platform();
    const bool hasAccessibility = TeamsAccessibility::hasAccessibilityPermission(platform.accessibility);
    const bool teamsRunning = TeamsProcesses::runningApp(platform.workspace).has_value();
    // Comparing first keeps the poll silent while nothing changes. The field is written before the
    // signal, so a slot that calls the getter sees the new value.
    if (hasAccessibility != m_hasAccessibility) {
        m_hasAccessibility = hasAccessibility;
        Q_EMIT hasAccessibilityChanged(hasAccessibility);
    }
    if (teamsRunning != m_teamsRunning) {
        m_teamsRunning = teamsRunning;
        Q_EMIT teamsRunningChanged(teamsRunning);
    }
}

void OnboardingModel::startPolling()
{
    m_timer.start();
    // Reads at once, so that the first update does not wait for a full interval.
    refresh();
}

void OnboardingModel::stopPolling() { m_timer.stop(); }

void OnboardingModel::finish(bool startSyncing)
{
    // Setup counts as completed even when the user chooses not to start syncing; the coordinator
    // is then left as it is.
    m_environment.settings().setHasCompletedOnboarding(true);
    if (startSyncing)
        m_environment.coordinator().setEnabled(true);
    stopPolling();
}

void OnboardingModel::setSourceCheck(const SourceCheck &check)
{
    // Unlike refresh(), this emits without comparing, so a repeated check that fails the same way
    // is still announced.
    m_sourceCheck = check;
    Q_EMIT sourceCheckChanged(check);
}

void OnboardingModel::setRecoveryAction(const std::optional<RecoveryAction> &action)
{
    m_recoveryAction = action;
    Q_EMIT recoveryActionChanged(action);
}

QCoro::Task<> OnboardingModel::checkSource()
{
    QPointer<OnboardingModel> self(this);
    setSourceCheck(SourceCheck::checking());
    // Withdraws the offer of an earlier check, which would otherwise stay beside a result it does
    // not belong to.
    setRecoveryAction(std::nullopt);
    // The platform copy and the environment pointer live in the coroutine, so steps after a
    // suspension need not go through this model. The environment itself has to outlive the check.
    const Platform platform = m_environment.platform();
    AppEnvironment *environment = &m_environment;

    // Awaited before activeSource() is called below, because the repair can change which source
    // the settings choose.
    auto repaired = environment->repairSourceKind();
    co_await repaired;
    if (!self)
        co_return;

    const QString spotify = SpotifyLocalSource::bundleIdentifier();
    if (!platform.workspace.urlForApplication(spotify)) {
        setSourceCheck(SourceCheck::failed(DesktopTexts::current().sourceMissing));
        co_return;
    }
    if (platform.workspace.runningApplications(spotify).isEmpty()) {
        setSourceCheck(SourceCheck::failed(DesktopTexts::current().sourceClosed));
        co_return;
    }

    // Asked first without prompting; an undecided user is then asked by the system.
    auto consented = runOffThread(*QThreadPool::globalInstance(), [platform, spotify] {
        const auto permission = SpotifyAutomation::permission(platform.consent, spotify, false);
        if (permission.kind() == AutomationPermission::Kind::notDetermined)
            SpotifyAutomation::permission(platform.consent, spotify, true);
    });
    // The answer is not used here: a refusal shows up in the read below as
    // automationPermissionDenied. Running off the main thread keeps the window responsive while
    // the system waits for the user.
    co_await consented;
    if (!self)
        co_return;

    // Holding the shared pointer keeps this source alive while its fetch is suspended, even if the
    // settings choose another one meanwhile.
    const std::shared_ptr<PresenceSource> source = environment->activeSource();
    std::optional<TrackPresence> presence;
    // C++ does not allow co_await inside a catch block, so the flag carries the denial out to
    // where the follow-up question can be awaited.
    bool automationDenied = false;
    try {
        auto read = source->fetch({});
        presence = co_await read;
    } catch (const PresenceSourceError &error) {
        switch (error.kind()) {
        case PresenceSourceError::Kind::appleEventFailure:
            Log::spotify().error(u"onboarding source check failed, Apple Event "_s + QString::number(error.code()));
            setSourceCheck(SourceCheck::failed(notYetRead));
            break;
        case PresenceSourceError::Kind::timedOut: setSourceCheck(SourceCheck::failed(notYetRead)); break;
        case PresenceSourceError::Kind::appNotRunning:
            setSourceCheck(SourceCheck::failed(DesktopTexts::current().sourceClosed));
            break;
        case PresenceSourceError::Kind::automationPermissionDenied: automationDenied = true; break;
        default: setSourceCheck(SourceCheck::failed(error.errorDescription()));
        }
        if (!automationDenied)
            co_return;
    } catch (const Cancelled &) {
        // A cancelled read says nothing about Spotify, so the check returns to its initial state
        // instead of showing a failure.
        setSourceCheck(SourceCheck::notChecked());
        co_return;
    } catch (const std::exception &error) {
        setSourceCheck(SourceCheck::failed(describe(error)));
        co_return;
    }
    if (automationDenied) {
        auto judged = judgeDeniedAutomation(self);
        co_await judged;
        co_return;
    }
    if (!self)
        co_return;
    if (!presence) {
        setSourceCheck(SourceCheck::failed(DesktopTexts::current().sourceIdle));
        co_return;
    }
    const AppSettings &settings = environment->settings();
    // A paused track proves that Spotify can be read, so it gives ready without text. A playing
    // one adds a preview made with the user's own template and profanity setting.
    setSourceCheck(SourceCheck::ready(
        presence->isPlaying ? std::optional(settings.statusTemplate().render(*presence, 280, settings.maskProfanity()))
                            : std::nullopt));
}

// Finds out why a read was denied by asking for the permission again without prompting, then picks
// the message to match. Only a denied or unclassified answer leads to the settings offer.
QCoro::Task<> OnboardingModel::judgeDeniedAutomation(QPointer<OnboardingModel> self)
{
    const Platform platform = m_environment.platform();
    auto asked = runOffThread(*QThreadPool::globalInstance(), [platform] {
        return SpotifyAutomation::permission(platform.consent, SpotifyLocalSource::bundleIdentifier(), false);
    });
    const AutomationPermission permission = co_await asked;
    if (!self)
        co_return;
    switch (permission.kind()) {
    // Permission is there now although the read was refused, so the user is told to try again, not
    // sent to the settings.
    case AutomationPermission::Kind::granted: setSourceCheck(SourceCheck::failed(notYetRead)); co_return;
    case AutomationPermission::Kind::targetNotRunning:
        setSourceCheck(SourceCheck::failed(DesktopTexts::current().sourceClosed));
        co_return;
    // Still undecided, so another check can bring up the system's question and no recovery action
    // is needed.
    case AutomationPermission::Kind::notDetermined:
        setSourceCheck(SourceCheck::failed(
            u"Spotify access is required. Choose Check Spotify and allow access when macOS asks."_s));
        co_return;
    // Treated like a denial below, with the raw status logged because the message shown does not
    // reveal it.
    case AutomationPermission::Kind::unknown:
        Log::spotify().error(u"automation consent unclassified: "_s + QString::number(permission.status()));
        break;
    case AutomationPermission::Kind::denied: break;
    }
    setSourceCheck(SourceCheck::failed(blocked));
    setRecoveryAction(RecoveryAction::openAutomationSettings);
}

} // namespace brevito
