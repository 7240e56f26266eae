// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include "core/presence/SelectorSelfTestReport.h"

#include <QCoro/QCoroTask>
#include <QStringList>
#include <optional>

class QThreadPool;

namespace brevito {

class TeamsAppTarget;

// One run of the selector self-test on a target that drives the Teams app,
// and what it means for syncing.
struct SelfTestRun {
    enum class Outcome {
        passed,
        // Teams was in use or too busy to answer: it showed nothing about its interface.
        busy,
        couldNotRun,
        // Only the way into the status editor failed, which may pass by itself.
        navigationFailed,
        selectorsMissing,
    };

    Outcome outcome = Outcome::busy;
    // Every finished run's report.
    std::optional<SelectorSelfTestReport> report;
    // couldNotRun: why, redacted.
    QString failure;
    // selectorsMissing: the selectors not found.
    QStringList missing;

    // What a finished report means.
    static SelfTestRun judge(const SelectorSelfTestReport &report);
    // Runs the test on the pool; touches nothing but the target.
    static QCoro::Task<SelfTestRun> attempt(QThreadPool &pool, TeamsAppTarget &teams);
};

} // namespace brevito
