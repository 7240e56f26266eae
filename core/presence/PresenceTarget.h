#pragma once

#include "core/presence/TargetAvailability.h"

#include <QString>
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
    virtual void clearStatus() = 0;
    virtual void prepare() = 0;
};

} // namespace brevito
