// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "core/sync/SyncEngine.h"

#include "core/common/UnicodeText.h"

#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace brevito {

namespace {

// The captured user text, or absent (clear) when nothing or "no message" was captured.
std::optional<QString> capturedText(const KnownStatus &saved) { return saved ? *saved : std::nullopt; }

} // namespace

SyncEngine::Configuration SyncEngine::Configuration::defaultConfiguration() { return {}; }

// Gives the length in place of the text, which keeps status messages out of the log: a
// 12-character write reads "write(12 chars)". A restore without text reads "restore(clear)".
QString SyncEngine::Action::logLabel() const
{
    const auto characters = [](const QString &t) -> QString {
        return QString::number(UnicodeText::characterCount(t)) % u" chars"_s;
    };
    switch (kind) {
    case Kind::write: return u"write("_s % characters(text.value_or(QString())) % u")"_s;
    case Kind::restore: return u"restore("_s % (text ? characters(*text) : u"clear"_s) % u")"_s;
    case Kind::reportManualOverride: return u"reportManualOverride"_s;
    case Kind::doNothing: return u"doNothing"_s;
    }
    Q_UNREACHABLE();
    return {};
}

// Changes just the copy it is given, which step() may throw away. The order matters: a manual
// override outranks playback, and playback outranks the idle countdown.
SyncEngine::Action SyncEngine::decide(State &next, const Input &input, TimePoint now) const
{
    // Compared just when Teams was observed and the app owns a status. An observed "no message"
    // also differs from the app's text, so a user who clears the status overrides it too.
    if (input.observedTeamsStatus && next.lastWrittenByApp && *input.observedTeamsStatus != next.lastWrittenByApp) {
        if (next.manualOverrideDetected)
            return Action::doNothing();
        next.manualOverrideDetected = true;
        return Action::reportManualOverride(*input.observedTeamsStatus);
    }
    // The override holds even when the observed status matches again, as nothing in this function
    // resets the flag.
    if (next.manualOverrideDetected)
        return Action::doNothing();

    const bool playing = input.presence && input.presence->isPlaying && input.rendered && !input.rendered->isEmpty();
    if (playing) {
        next.idleSince.reset();
        if (next.lastWrittenByApp == input.rendered) {
            next.pendingCandidate.reset();
            next.pendingSince.reset();
            return Action::doNothing();
        }
        // With no earlier write the gap is the largest double, so the first write is not held
        // back.
        const double sinceLastWrite =
            next.lastWriteAt ? secondsBetween(*next.lastWriteAt, now) : std::numeric_limits<double>::max();
        // Debounce is a minimum gap between writes, not a quiet period. With 5 seconds and a write
        // at 10, a new text at 12 waits, and a tick at 15 writes whatever is rendered then.
        if (sinceLastWrite >= configuration.debounce) {
            next.pendingCandidate.reset();
            next.pendingSince.reset();
            return Action::write(*input.rendered);
        }
        next.pendingCandidate = input.rendered;
        // A newer candidate replaces the text but keeps the time at which waiting began.
        if (!next.pendingSince)
            next.pendingSince = now;
        return Action::doNothing();
    }

    next.pendingCandidate.reset();
    next.pendingSince.reset();
    if (!next.lastWrittenByApp)
        return Action::doNothing();
    if (!next.idleSince)
        next.idleSince = now;
    // With a grace of 30 seconds and idling since 100, a tick at 129 does nothing and one at 130
    // restores. Playback in between resets idleSince and starts the count afresh.
    if (secondsBetween(*next.idleSince, now) >= configuration.pauseGrace) {
        next.lastWrittenByApp.reset();
        next.idleSince.reset();
        return Action::restore(capturedText(next.savedUserStatus));
    }
    return Action::doNothing();
}

SyncEngine::Action SyncEngine::step(State &state, const Input &input, TimePoint now) const
{
    State next = state;
    const Action action = decide(next, input, now);
    const auto commit = [&] {
        next.deferredSince.reset();
        state = next;
        return action;
    };
    // Neither action touches Teams, so the new state is kept at once, whatever the user is doing
    // there. This also ends a running deferral.
    if (action.kind == Action::Kind::doNothing || action.kind == Action::Kind::reportManualOverride)
        return commit();

    switch (input.teamsInteraction) {
    case TeamsInteraction::available: return commit();
    case TeamsInteraction::userIsInTeams: {
        // With a cap of 60 seconds, an action first held back at 100 is still held at 159 and goes
        // through at 160, even with the user in Teams.
        const TimePoint since = state.deferredSince.value_or(now);
        if (secondsBetween(since, now) >= configuration.frontmostDeferCap)
            return commit();
        // Deferred: only the deferral start is remembered, so the same action
        // is decided afresh on the next tick.
        state.deferredSince = since;
        return Action::doNothing();
    }
    case TeamsInteraction::signInRequired:
    // The decided state is dropped and the old one stays untouched, including deferredSince, so
    // time spent here still counts towards the cap.
    case TeamsInteraction::minimized: return Action::doNothing();
    }
    Q_UNREACHABLE();
    return Action::doNothing();
}

void SyncEngine::recordWrite(State &state, const QString &status, const std::optional<QString> &previousTeamsStatus,
                             TimePoint at)
{
    // Captured just once. On later writes the previous status is usually the app's own, and saving
    // that would lose the user's text.
    if (!state.savedUserStatus)
        state.savedUserStatus = knownStatus(previousTeamsStatus);
    state.lastWrittenByApp = status;
    state.lastWriteAt = at;
}

// Gives the status back just when Teams still shows what the app wrote. An absent or different
// current status is left alone.
SyncEngine::Action SyncEngine::disableAction(const State &state, const std::optional<QString> &currentTeamsStatus)
{
    if (!state.lastWrittenByApp || !currentTeamsStatus)
        return Action::doNothing();
    if (*currentTeamsStatus != *state.lastWrittenByApp)
        return Action::doNothing();
    return giveBackAction(state);
}

// Makes no such check. When no text was captured, the restore clears the status.
SyncEngine::Action SyncEngine::giveBackAction(const State &state)
{
    return Action::restore(capturedText(state.savedUserStatus));
}

} // namespace brevito
