// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <optional>

namespace brevito {

class DefaultsDomain;

// Remembers the Teams version for which the self-test last passed.
class TeamsVersionTracker {
public:
    explicit TeamsVersionTracker(DefaultsDomain &defaults) : m_defaults(defaults) { }

    std::optional<QString> lastVerifiedVersion() const;
    void setLastVerifiedVersion(const std::optional<QString> &version);
    // False only when both versions are known and equal.
    bool needsVerification(const std::optional<QString> &installed) const;
    void recordSuccess(const std::optional<QString> &version);

private:
    DefaultsDomain &m_defaults;
};

} // namespace brevito
