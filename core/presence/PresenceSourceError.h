// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include "core/common/Error.h"

#include <optional>

namespace brevito {

// Why a playback source could not read.
class PresenceSourceError : public Error {
public:
    // The kind decides which payload fields carry meaning. A new one needs a factory, a case in
    // describe() and a place in isTransient().
    enum class Kind {
        permissionsMissing,
        rateLimited,
        network,
        serviceError,
        appleEventFailure,
        timedOut,
        parseFailure,
        notAuthorized,
        authorizationExpired,
        appNotRunning,
        automationPermissionDenied,
    };

    // The constructor is private, so new errors come from these factories, which keep kind and
    // payload fields matched.
    static PresenceSourceError permissionsMissing(const QString &permission);
    static PresenceSourceError rateLimited(double retryAfter);
    static PresenceSourceError network(const QString &message);
    static PresenceSourceError serviceError(int status, const std::optional<QString> &message);
    static PresenceSourceError appleEventFailure(int code, const QString &message);
    static PresenceSourceError timedOut(double seconds);
    static PresenceSourceError parseFailure(const QString &what);
    static PresenceSourceError notAuthorized();
    static PresenceSourceError authorizationExpired();
    static PresenceSourceError appNotRunning();
    static PresenceSourceError automationPermissionDenied();

    Kind kind() const { return m_payload.kind; }
    // Payload accessors; each is meaningful only for the cases that carry it.
    // permissionsMissing, network, parseFailure; the message of appleEventFailure
    const QString &text() const { return m_payload.text; }
    const std::optional<QString> &message() const { return m_payload.message; } // serviceError
    int status() const { return m_payload.code; } // serviceError
    // Reads the same field as status(), so check kind() first: 503 may be a service status or an
    // Apple Event code.
    int code() const { return m_payload.code; } // appleEventFailure
    double retryAfter() const { return m_payload.seconds; } // rateLimited
    double seconds() const { return m_payload.seconds; } // timedOut

    bool isTransient() const;
    bool requiresReauthorization() const;

    // The payload is enough, because the text is derived from it. Seconds compare exactly:
    // rateLimited(5.0) and rateLimited(5.5) differ although both texts say 5s.
    friend bool operator==(const PresenceSourceError &a, const PresenceSourceError &b)
    {
        return a.m_payload == b.m_payload;
    }

private:
    // One flat record for every kind. The factories use designated initialisers, which must follow
    // the declaration order here, so reordering these fields can stop them compiling.
    struct Payload {
        Kind kind = {};
        QString text = {};
        std::optional<QString> message = {};
        int code = 0;
        double seconds = 0;
        friend bool operator==(const Payload &, const Payload &) = default;
    };

    explicit PresenceSourceError(Payload payload);
    // Static because the constructor calls it while the base class is still being initialised.
    static QString describe(const Payload &payload);

    Payload m_payload;
};

} // namespace brevito
