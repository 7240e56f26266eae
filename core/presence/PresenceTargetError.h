// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include "core/common/Error.h"
#include "core/presence/TargetAvailability.h"

namespace brevito {

// Why the status target could not do what it was asked.
class PresenceTargetError : public Error {
public:
    // The kind decides which accessors below carry meaning, so test kind() before reading any of
    // them.
    enum class Kind { notReady, elementNotFound, activationFailed, verificationFailed, clearDurationUnavailable };

    static PresenceTargetError notReady(const TargetAvailability &availability);
    static PresenceTargetError elementNotFound(const QString &selector, const QString &stage);
    static PresenceTargetError activationFailed(const QString &control);
    static PresenceTargetError verificationFailed(const QString &expected, const QString &actual);
    static PresenceTargetError clearDurationUnavailable(const QString &requested);

    Kind kind() const { return m_payload.kind; }
    // For every other kind this is the default ready(), which then says nothing about the target.
    const TargetAvailability &availability() const { return m_payload.availability; } // notReady
    // The accessors share two strings and do not check the kind: on an elementNotFound error,
    // expected() returns the selector.
    const QString &selector() const { return m_payload.first; } // elementNotFound
    const QString &stage() const { return m_payload.second; } // elementNotFound
    const QString &control() const { return m_payload.first; } // activationFailed
    const QString &expected() const { return m_payload.first; } // verificationFailed
    const QString &actual() const { return m_payload.second; } // verificationFailed
    const QString &requested() const { return m_payload.first; } // clearDurationUnavailable

    QString logDescription() const override;

    // The Error base is left out of the comparison; its text is derived from the payload anyway.
    friend bool operator==(const PresenceTargetError &a, const PresenceTargetError &b)
    {
        return a.m_payload == b.m_payload;
    }

private:
    // Comparison covers the unused fields too, which works because the factories leave them at
    // their defaults.
    struct Payload {
        Kind kind = {};
        // TargetAvailability has no default constructor, so the kinds that do not use it need this
        // starting value.
        TargetAvailability availability = TargetAvailability::ready();
        QString first = {};
        QString second = {};
        friend bool operator==(const Payload &, const Payload &) = default;
    };

    explicit PresenceTargetError(Payload payload);
    static QString describe(const Payload &payload);

    Payload m_payload;
};

} // namespace brevito
