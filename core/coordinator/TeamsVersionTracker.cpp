// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "core/coordinator/TeamsVersionTracker.h"

#include "core/platform/DefaultsDomain.h"

using namespace Qt::Literals::StringLiterals;

namespace brevito {

namespace {
// Keeps one version string in the defaults under this key and compares it with the installed
// version to decide whether a new self-test is due. Nothing is cached, so each check reads the
// stored value afresh.
const auto key = u"lastVerifiedTeamsVersion"_s;
}

std::optional<QString> TeamsVersionTracker::lastVerifiedVersion() const { return m_defaults.string(key); }

void TeamsVersionTracker::setLastVerifiedVersion(const std::optional<QString> &version)
{
    if (version)
        m_defaults.setString(key, *version);
    else
        m_defaults.remove(key);
}

bool TeamsVersionTracker::needsVerification(const std::optional<QString> &installed) const
{
    const auto stored = lastVerifiedVersion();
    // An unknown version on either side asks for verification, as does any difference, even a
    // downgrade.
    return !installed || !stored || *stored != *installed;
}

void TeamsVersionTracker::recordSuccess(const std::optional<QString> &version)
{
    // An unknown version must not reach the setter, which would erase the stored one.
    if (version)
        setLastVerifiedVersion(version);
}

} // namespace brevito
