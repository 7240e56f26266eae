// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include "core/common/Error.h"

namespace brevito {

// Why Teams could not be made automatable.
class TeamsAccessibilityError : public Error {
public:
    // Each kind needs its own message in describe(): the switch there has no default and ends in
    // Q_UNREACHABLE(), so a kind without a case would be undefined behaviour.
    enum class Kind {
        treeUnavailable,
        permissionMissing,
        notRunning,
        couldNotReopenWindow,
        couldNotUnminimize,
        signedOut
    };

    static TeamsAccessibilityError treeUnavailable(int attempts, double elapsed);
    static TeamsAccessibilityError permissionMissing() { return TeamsAccessibilityError(Kind::permissionMissing); }
    static TeamsAccessibilityError notRunning() { return TeamsAccessibilityError(Kind::notRunning); }
    static TeamsAccessibilityError couldNotReopenWindow()
    {
        return TeamsAccessibilityError(Kind::couldNotReopenWindow);
    }
    static TeamsAccessibilityError couldNotUnminimize() { return TeamsAccessibilityError(Kind::couldNotUnminimize); }
    static TeamsAccessibilityError signedOut() { return TeamsAccessibilityError(Kind::signedOut); }

    Kind kind() const { return m_kind; }
    int attempts() const { return m_attempts; }
    double elapsed() const { return m_elapsed; }

    // The seconds are compared exactly, so two treeUnavailable errors with 12.1 and 12.4 differ
    // although both messages say 12 seconds.
    friend bool operator==(const TeamsAccessibilityError &a, const TeamsAccessibilityError &b)
    {
        return a.m_kind == b.m_kind && a.m_attempts == b.m_attempts && a.m_elapsed == b.m_elapsed;
    }

private:
    // Private, so that outside code goes through the factories, which pass figures for
    // treeUnavailable alone; the other kinds keep the zeros.
    explicit TeamsAccessibilityError(Kind kind, int attempts = 0, double elapsed = 0);
    static QString describe(Kind kind, int attempts, double elapsed);

    Kind m_kind;
    int m_attempts;
    double m_elapsed;
};

} // namespace brevito
