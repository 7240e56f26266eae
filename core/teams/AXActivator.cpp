// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "core/teams/AXActivator.h"

#include "core/log/Log.h"
#include "core/platform/Clock.h"
#include "core/teams/AXPoll.h"

#include <array>
#include <mutex>
#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace brevito::AXActivator {

namespace {

// Activates a control by AXPress and, when the expected state does not follow, by focus plus a key
// press. Success is judged by the caller's `expecting` test, not by the result code of a call. A
// process-wide count of consecutive failed presses, guarded by a mutex, decides whether AXPress is
// tried at all: a working press sets it back to zero, and at noOpLimit the press stage is skipped
// until resetNoOpCount runs. Focus is requested before a key is sent, because keys go to the
// process and not to an element.
constexpr int noOpLimit = 4;
constexpr double pressWait = 0.6;
constexpr double pollInterval = 0.08;
constexpr double focusWait = 0.25;
constexpr double focusInterval = 0.03;

struct NoOpTracker {
    std::mutex lock;
    int count = 0;
};

NoOpTracker &tracker()
{
    static NoOpTracker instance;
    return instance;
}

// Waits in two stages: 0.6 s after any accepted press, then the rest of the timeout only if
// `reacting` reports a busy control. With a timeout of 5 the second stage lasts up to 4.4 s.
bool pressWorked(const AXElement &element, Clock &clock, double timeout, const std::function<bool()> &expecting,
                 const std::function<bool()> &reacting)
{
    if (element.performAction(u"AXPress"_s) != AXErrorCode::success)
        return false;
    if (AXPoll::wait(clock, pressWait, pollInterval, expecting))
        return true;
    return reacting && reacting() && AXPoll::wait(clock, timeout - pressWait, pollInterval, expecting);
}

void recordNoOp()
{
    int count;
    {
        std::lock_guard guard(tracker().lock);
        count = ++tracker().count;
    }
    // Equality keeps this to one log line as the count passes 4.
    if (count == noOpLimit)
        Log::accessibility().info(u"AXPress has been a no-op %1 times; skipping it from now on"_s.arg(count));
}

void focus(const AXElement &element, Clock &clock)
{
    element.setFocused(true);
    const auto focused = [&] { return element.boolean(u"AXFocused"_s).value_or(false); };
    if (!focused())
        AXPoll::wait(clock, focusWait, focusInterval, focused);
}

} // namespace

ActivationOutcome activate(const AXElement &element, const AXKeyboard &keyboard, Clock &clock, double timeout,
                           const QString &label, const std::function<bool()> &expecting,
                           const std::function<bool()> &reacting)
{
    // Pressing a control that is already in the wanted state could toggle it away. Nothing is
    // pressed and the no-op count stays as it is.
    if (expecting())
        return ActivationOutcome::succeeded(ActivationMethod::axPress);

    if (noOpCount() < noOpLimit) {
        if (pressWorked(element, clock, timeout, expecting, reacting)) {
            {
                std::lock_guard guard(tracker().lock);
                tracker().count = 0;
            }
            Log::debug(Log::accessibility(),
                       [&]() -> QString { return u"activate["_s % label % u"]: AXPress worked"_s; });
            return ActivationOutcome::succeeded(ActivationMethod::axPress);
        }
        recordNoOp();
    }

    using Key = AXKeyboard::Key;
    using Attempt = std::pair<Key, ActivationMethod>;
    const Attempt returnFirst{Key::returnKey, ActivationMethod::returnKey};
    const Attempt spaceFirst{Key::space, ActivationMethod::spaceKey};
    const bool isCheckBox = element.role() == u"AXCheckBox"_s;
    // Each key gets the whole timeout, so a total failure takes at least twice that long.
    const std::array<Attempt, 2> order =
        isCheckBox ? std::array{spaceFirst, returnFirst} : std::array{returnFirst, spaceFirst};
    for (const auto &[key, method] : order) {
        focus(element, clock);
        keyboard.send(key);
        if (AXPoll::wait(clock, timeout, pollInterval, expecting)) {
            Log::accessibility().info(
                u"activate[%1]: AXPress was a no-op, %2 worked"_s.arg(label, ActivationMethods::rawValue(method)));
            return ActivationOutcome::succeeded(method);
        }
    }
    Log::accessibility().error(
        u"activate[%1]: AXPress, Return and Space all failed to produce the expected state"_s.arg(label));
    return ActivationOutcome::failed();
}

int noOpCount()
{
    std::lock_guard guard(tracker().lock);
    return tracker().count;
}

void resetNoOpCount()
{
    std::lock_guard guard(tracker().lock);
    tracker().count = 0;
}

} // namespace brevito::AXActivator
