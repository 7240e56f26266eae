// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include "core/platform/TimePoint.h"
#include "core/presence/TrackPresence.h"
#include "core/sync/KnownStatus.h"

#include <QObject>
#include <QString>
#include <optional>

namespace brevito {

// The per-tick decision: write, restore, report a manual edit, or wait.
// Pure: no clock, no I/O, nothing kept outside the State it is handed.
class SyncEngine {
    Q_GADGET

public:
    struct Configuration {
        double debounce = 5;
        double pauseGrace = 300;
        double frontmostDeferCap = 30;

        static Configuration defaultConfiguration();
        friend bool operator==(const Configuration &, const Configuration &) = default;
    };

    enum class TeamsInteraction { available, userIsInTeams, signInRequired, minimized };
    Q_ENUM(TeamsInteraction)

    struct Input {
        std::optional<TrackPresence> presence;
        std::optional<QString> rendered;
        KnownStatus observedTeamsStatus;
        TeamsInteraction teamsInteraction = TeamsInteraction::available;
    };

    struct State {
        std::optional<QString> lastWrittenByApp;
        KnownStatus savedUserStatus;
        std::optional<QString> pendingCandidate;
        std::optional<TimePoint> pendingSince;
        std::optional<TimePoint> lastWriteAt;
        std::optional<TimePoint> idleSince;
        bool manualOverrideDetected = false;
        std::optional<TimePoint> deferredSince;

        friend bool operator==(const State &, const State &) = default;
    };

    struct Action {
        enum class Kind { write, restore, reportManualOverride, doNothing };

        Kind kind = Kind::doNothing;
        // write: the text; restore: the text to set, absent to clear;
        // reportManualOverride: what Teams shows, absent for no message.
        std::optional<QString> text;

        static Action write(const QString &text) { return {Kind::write, text}; }
        static Action restore(const std::optional<QString> &text) { return {Kind::restore, text}; }
        static Action reportManualOverride(const std::optional<QString> &found)
        {
            return {Kind::reportManualOverride, found};
        }
        static Action doNothing() { return {}; }

        QString logLabel() const;
        friend bool operator==(const Action &, const Action &) = default;
    };

    SyncEngine() = default;
    explicit SyncEngine(Configuration configuration) : configuration(configuration) { }

    Action step(State &state, const Input &input, TimePoint now) const;
    static void recordWrite(State &state, const QString &status, const std::optional<QString> &previousTeamsStatus,
                            TimePoint at);
    static Action disableAction(const State &state, const std::optional<QString> &currentTeamsStatus);
    // Gives back what the state captured as the user's status.
    static Action giveBackAction(const State &state);

    Configuration configuration = Configuration::defaultConfiguration();

private:
    Action decide(State &next, const Input &input, TimePoint now) const;
};

} // namespace brevito
