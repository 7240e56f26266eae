// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "core/coordinator/SelfTestRun.h"

#include "core/common/OffThread.h"
#include "core/log/Redact.h"
#include "core/presence/PresenceTargetError.h"
#include "core/presence/TeamsAppTarget.h"

using namespace Qt::Literals::StringLiterals;

namespace brevito {

namespace {

// Runs the Teams selector self-test on a thread pool and sorts what comes back into an outcome.
// attempt() passes a finished report to judge(), which decides from the report's failures alone,
// and turns exceptions derived from std::exception into outcomes instead of letting them reach the
// awaiting caller.
const auto editorNavigation = u"statusEditorNavigation"_s;

} // namespace

SelfTestRun SelfTestRun::judge(const SelectorSelfTestReport &report)
{
    SelfTestRun run{Outcome::passed, report, {}, {}};
    bool onlyNavigation = true;
    for (const auto &entry : report.failures()) {
        run.missing.append(entry.selector);
        // One other selector is enough to clear this for good: navigation plus one more failure
        // gives selectorsMissing, navigation alone gives navigationFailed.
        onlyNavigation = onlyNavigation && entry.selector == editorNavigation;
    }
    if (!run.missing.isEmpty())
        run.outcome = onlyNavigation ? Outcome::navigationFailed : Outcome::selectorsMissing;
    return run;
}

// Both references are used after the coroutine may have suspended, so the pool and the target must
// outlive the task.
QCoro::Task<SelfTestRun> SelfTestRun::attempt(QThreadPool &pool, TeamsAppTarget &teams)
{
    try {
        auto tested = runOffThread(pool, [&teams] { return teams.runSelfTestIfIdle(); });
        const auto report = co_await tested;
        // Without a report the default-constructed run is returned, whose outcome is busy.
        co_return report ? judge(*report) : SelfTestRun{};
    } catch (const PresenceTargetError &error) {
        // Not being ready says nothing about the selectors, so it counts as busy and carries no
        // failure text.
        if (error.kind() == PresenceTargetError::Kind::notReady)
            co_return SelfTestRun{};
        co_return SelfTestRun{Outcome::couldNotRun, std::nullopt, Redact::error(error), {}};
    } catch (const std::exception &error) {
        co_return SelfTestRun{Outcome::couldNotRun, std::nullopt, Redact::error(error), {}};
    }
}

} // namespace brevito
