// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "core/teams/TeamsAccessibilityError.h"

using namespace Qt::Literals::StringLiterals;

namespace brevito {

// Builds an error whose base class carries the finished message while the kind and figures are
// kept beside it for callers to compare. The message comes from describe() before any member is
// set, which works because describe() is static and gets all it needs as arguments. Only
// treeUnavailable puts the figures into its text.
TeamsAccessibilityError::TeamsAccessibilityError(Kind kind, int attempts, double elapsed)
    : Error(describe(kind, attempts, elapsed)), m_kind(kind), m_attempts(attempts), m_elapsed(elapsed)
{ }

TeamsAccessibilityError TeamsAccessibilityError::treeUnavailable(int attempts, double elapsed)
{
    return TeamsAccessibilityError(Kind::treeUnavailable, attempts, elapsed);
}

QString TeamsAccessibilityError::describe(Kind kind, int attempts, double elapsed)
{
    switch (kind) {
    case Kind::treeUnavailable:
        // Precision 0 rounds the seconds to a whole number: 3 attempts and 12.4 read "after 3
        // attempts over 12 seconds".
        return u"Teams' interface did not become available to the Accessibility API after %1 attempts over %2 seconds."_s
            .arg(attempts)
            .arg(elapsed, 0, 'f', 0);
    case Kind::permissionMissing: return u"Accessibility permission is required to update the Teams status."_s;
    case Kind::notRunning: return u"Microsoft Teams is not running."_s;
    case Kind::couldNotReopenWindow: return u"Teams has no open window and it could not be reopened."_s;
    case Kind::couldNotUnminimize: return u"Teams is minimized and could not be restored."_s;
    case Kind::signedOut: return u"Teams is asking you to sign in. Syncing is paused until you're back in."_s;
    }
    Q_UNREACHABLE();
    return {};
}

} // namespace brevito
