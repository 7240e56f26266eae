// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include "core/coordinator/AppState.h"
#include "core/presence/TargetFailure.h"

#include <QString>
#include <optional>

namespace brevito {

// Failed target calls since the last one that worked, and what each new one
// means: the state to show, whether syncing pauses, and the log line. Counted
// apart from source failures, so that reading the source does not end the back-off.
class TargetFailureStreak {
public:
    // A selector missing this often in a row is taken for a changed Teams.
    static constexpr int selectorFailuresBeforePausing = 4;
    // Transient failures in a row before the state stops saying it is recovering.
    static constexpr int failuresBeforeGivingUp = 3;

    struct Response {
        AppState state;
        bool pausesSyncing = false;
        // Nothing when the failure needs no line of its own.
        std::optional<QString> logLine;
    };

    // `errorText`: the error as the log may show it.
    Response add(const TargetFailure &failure, const QString &errorText);
    void ended();
    // Drives the back-off.
    int failures() const { return m_failures; }

private:
    int m_failures = 0;
    int m_selectorFailures = 0;
};

} // namespace brevito
