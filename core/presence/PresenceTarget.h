// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include "core/presence/TargetAvailability.h"
#include "core/presence/TargetFailure.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace brevito {

// A status target. The operations below availability() block while they
// drive the target's interface; callers run them off the main thread.
class PresenceTarget {
public:
    virtual ~PresenceTarget() = default;

    virtual QString id() const = 0;
    virtual QString displayName() const = 0;
    virtual TargetAvailability availability() = 0;
    // Nothing when no custom message is set.
    virtual std::optional<QString> readCurrentStatus() = 0;
    virtual void apply(const QString &status) = 0;
    // Gives the user's own status back: written as it was, changed only where
    // the target cannot hold it.
    virtual void restore(const QString &status) { apply(status); }
    virtual void clearStatus() = 0;
    virtual void prepare() = 0;

    // The choices a target may honour; by default it has none.
    virtual void setClearAfter(const QString &label) { Q_UNUSED(label); }
    virtual void setShowWhenMessaged(bool shown) { Q_UNUSED(shown); }
    // The text the target shows after a write of `status`; by default the status as it is.
    virtual QString deliveredForm(const QString &status) const { return status; }
    // The text the target shows after a restore of `status`.
    virtual QString restoredForm(const QString &status) const { return deliveredForm(status); }
    // The exact text of the last write that was committed and verified, when it knows better than the caller.
    virtual std::optional<QString> lastAppliedStatus() const { return std::nullopt; }
    // Non-fatal problems of the last write, in order.
    virtual QStringList lastWarnings() const { return {}; }
    // What a failure of one of its operations means; a target adds its own errors.
    virtual TargetFailure classify(const std::exception &error) const { return TargetFailure::of(error); }
};

} // namespace brevito
